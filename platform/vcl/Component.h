#pragma once

// The component model the rest of the system is written against.
//
// A component is a QObject whose C++ class carries the class name the system
// stores in its files ("TLabel", "TComboBox", "TVodiDivovavezoForm" ...): all
// of our component classes live in the global namespace and are named exactly
// so, with Q_OBJECT, so the meta-object's class name *is* the stored class
// name and QObject::inherits() answers class membership (derived classes
// count). Qt's own classes never start with "T", which is how the walks below
// skip a widget's internal children.
//
// A component's Name is its objectName().

#include <QList>
#include <QObject>
#include <QString>

class TForm;

namespace vcl {

// The class name as stored in language and customisation files.
QString ClassName(const QObject* component);

// True for objects of our component classes (not Qt internals).
bool IsComponent(const QObject* object);

// True for forms (top-level windows of ours).
bool IsForm(const QObject* object);

// The form a component belongs to: the nearest enclosing form, or the
// object itself when it is a form; nullptr when there is none.
TForm* OwnerForm(const QObject* component);

// The components a form owns, in their order: its descendants in creation
// order (depth first, children in the order they were added), not descending
// into other forms. Qt-internal children are passed through, not listed.
QList<QObject*> OwnedComponents(const QObject* form);

// The owned component with this Name (letter case ignored), or nullptr.
QObject* FindComponent(const QObject* form, const QString& name);

// A component's own properties that several classes share. They are kept as
// dynamic properties on the QObject so that every class has them without a
// common C++ base: Hint (the tool tip for widgets), ShowHint, the font's
// character set (Qt has none, so it is only kept), HelpKeyword, HelpType.
QString Hint(const QObject* component);
void SetHint(QObject* component, const QString& hint);
bool ShowHint(const QObject* component);
void SetShowHint(QObject* component, bool show);
int FontCharset(const QObject* component);
void SetFontCharset(QObject* component, int charset);
QString HelpKeyword(const QObject* component);
void SetHelpKeyword(QObject* component, const QString& keyword);
enum THelpType {
    htKeyword = 0,
    htContext = 1
};
THelpType HelpType(const QObject* component);
void SetHelpType(QObject* component, THelpType type);

// The character set a font gets when nothing else says (DEFAULT_CHARSET).
inline constexpr int DefaultCharset = 1;

} // namespace vcl
