#pragma once

#include <QAccessible>
#include <QList>
#include <QString>

class QWidget;

namespace testsupport {

// One node of a window's accessibility tree, as a screen reader gets it.
struct AccessibleNode {
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString description;
    QString value;
    QString objectName; // of the object behind it, or of its nearest named parent
    QString path; // the object names from the window down, for messages
};

// Walks the accessibility tree of a window (QAccessible::queryAccessibleInterface
// on it, then child(i) recursively) and lists every node that is not
// invisible, in tree order.
QList<AccessibleNode> VisibleAccessibleNodes(QWidget* window);

// Whether a node of this role is a control a user reads or works: fields,
// lists, buttons, sliders, pictures, tables, tabs, indicators, tool and
// menu bars. Containers, panes, status bars and plain texts (which name
// themselves by their text) are not.
bool IsControlRole(QAccessible::Role role);

// The visible controls (IsControlRole) that have no accessible name, as
// "path (role)" lines: what a test expects to be empty.
QStringList UnnamedControls(QWidget* window);

} // namespace testsupport
