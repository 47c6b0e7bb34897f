/*
 * Walks a window's accessibility tree depth first and records each visible node with its role,
 * name, description, value, an object name and a slash-joined path. IsControlRole picks out the
 * roles a user works, and UnnamedControls joins the two to report controls without a name.
 */
#include "tests/support/AccessibilityWalk.h"

#include <QAccessibleInterface>
#include <QWidget>

namespace testsupport {

namespace {

// The name comes from the object or its nearest named ancestor. With no name anywhere, the
// object's class name is used; a null object gives an empty string.
QString objectNameOf(QObject* object)
{
    for (QObject* o = object; o; o = o->parent()) {
        if (!o->objectName().isEmpty())
            return o->objectName();
    }
    return object ? QString::fromLatin1(object->metaObject()->className()) : QString();
}

void walk(QAccessibleInterface* node, const QString& path, int depth, QList<AccessibleNode>& out)
{
    // The tree of a window is shallow; a cycle (a child answering its
    // parent) must end the walk, not the test program.
    if (!node || !node->isValid() || depth > 64 || node->state().invisible)
        return;
    AccessibleNode n;
    n.role = node->role();
    n.name = node->text(QAccessible::Name);
    n.description = node->text(QAccessible::Description);
    n.value = node->text(QAccessible::Value);
    n.objectName = objectNameOf(node->object());
    // Paths join object names with '/', as in "Main/Panel/ok".
    n.path = path.isEmpty() ? n.objectName : path + u'/' + n.objectName;
    out.append(n);
    const int count = node->childCount();
    for (int i = 0; i < count; ++i)
        walk(node->child(i), n.path, depth + 1, out);
}

} // namespace

QList<AccessibleNode> VisibleAccessibleNodes(QWidget* window)
{
    QList<AccessibleNode> out;
    walk(QAccessible::queryAccessibleInterface(window), QString(), 0, out);
    return out;
}

bool IsControlRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::Dial:
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Graphic:
    case QAccessible::Chart:
    case QAccessible::ProgressBar:
    case QAccessible::Indicator:
    case QAccessible::Table:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::PageTab:
    case QAccessible::PageTabList:
    case QAccessible::ToolBar:
    case QAccessible::MenuBar:
        return true;
    default:
        return false;
    }
}

QStringList UnnamedControls(QWidget* window)
{
    QStringList out;
    for (const AccessibleNode& n : VisibleAccessibleNodes(window)) {
        // trimmed() makes a name of only spaces count as no name.
        if (IsControlRole(n.role) && n.name.trimmed().isEmpty())
            out << QStringLiteral("%1 (role 0x%2)").arg(n.path).arg(int(n.role), 0, 16);
    }
    return out;
}

} // namespace testsupport
