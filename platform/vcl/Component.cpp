/*
 * Implements the component helpers over QObject. Class names decide what is a component or a form,
 * and a depth-first walk of the child tree lists a form's components for lookup by name. Shared
 * properties are read from the tool tip for widgets, or otherwise from dynamic properties, falling
 * back to a default when absent. Setters skip storing a default the object does not already hold.
 */
#include "platform/vcl/Component.h"

#include "platform/vcl/Form.h"

#include <QMetaObject>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace vcl {

namespace {
// Names of the dynamic properties that keep the shared values; widgets keep Hint as their tool tip
// instead.
const char* const kHint = "vclHint";
const char* const kShowHint = "vclShowHint";
const char* const kCharset = "vclFontCharset";
const char* const kHelpKeyword = "vclHelpKeyword";
const char* const kHelpType = "vclHelpType";

// Whether the component holds the property itself. A property it does not
// hold reads as its default, so writing the default there is skipped: each
// new property costs a search of the class's properties and an event, for
// every component a language file touches.
bool holds(const QObject* component, const char* name)
{
    const QList<QByteArray> names = component->dynamicPropertyNames();
    return std::any_of(names.cbegin(), names.cend(), [name](const QByteArray& n) { return n == name; });
}

// A nested form and all its descendants are skipped; non-component children are not listed but are
// searched through.
void collect(const QObject* parent, QList<QObject*>& out)
{
    for (QObject* child : parent->children()) {
        if (IsForm(child))
            continue;
        if (IsComponent(child))
            out.append(child);
        collect(child, out);
    }
}
} // namespace

QString ClassName(const QObject* component)
{
    return component ? QString::fromLatin1(component->metaObject()->className()) : QString();
}

bool IsComponent(const QObject* object)
{
    if (!object)
        return false;
    // "T" and a letter: TLabel, but also TgradientPanel, which the stored
    // files spell so.
    const char* name = object->metaObject()->className();
    // name[1] exists whenever name[0] is 'T', at worst as the terminating zero: "TLabel" gives 'L'
    // and counts, "T" alone gives '\0' and does not.
    const char c = name[0] == 'T' ? name[1] : '\0';
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsForm(const QObject* object)
{
    return qobject_cast<const TForm*>(object) != nullptr;
}

TForm* OwnerForm(const QObject* component)
{
    // Starts at the component itself, so a form is its own owner.
    for (const QObject* o = component; o; o = o->parent()) {
        if (IsForm(o))
            return static_cast<TForm*>(const_cast<QObject*>(o));
    }
    return nullptr;
}

QList<QObject*> OwnedComponents(const QObject* form)
{
    QList<QObject*> out;
    if (form)
        collect(form, out);
    return out;
}

QObject* FindComponent(const QObject* form, const QString& name)
{
    // Rebuilds the owned list on each call; the first match in walk order wins when names differ
    // only in case.
    for (QObject* c : OwnedComponents(form)) {
        if (c->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

QString Hint(const QObject* component)
{
    if (auto* w = qobject_cast<const QWidget*>(component))
        return w->toolTip();
    return component ? component->property(kHint).toString() : QString();
}

void SetHint(QObject* component, const QString& hint)
{
    if (auto* w = qobject_cast<QWidget*>(component)) {
        // Leaves an unchanged tool tip alone.
        if (w->toolTip() != hint)
            w->setToolTip(hint);
    } else if (component && (!hint.isEmpty() || holds(component, kHint))) {
        component->setProperty(kHint, hint);
    }
}

bool ShowHint(const QObject* component)
{
    return component && component->property(kShowHint).toBool();
}

void SetShowHint(QObject* component, bool show)
{
    if (component && (show || holds(component, kShowHint)))
        component->setProperty(kShowHint, show);
}

int FontCharset(const QObject* component)
{
    const QVariant v = component ? component->property(kCharset) : QVariant();
    // A charset never stored reads as DefaultCharset.
    return v.isValid() ? v.toInt() : DefaultCharset;
}

void SetFontCharset(QObject* component, int charset)
{
    if (component && (charset != DefaultCharset || holds(component, kCharset)))
        component->setProperty(kCharset, charset);
}

QString HelpKeyword(const QObject* component)
{
    return component ? component->property(kHelpKeyword).toString() : QString();
}

void SetHelpKeyword(QObject* component, const QString& keyword)
{
    if (component && (!keyword.isEmpty() || holds(component, kHelpKeyword)))
        component->setProperty(kHelpKeyword, keyword);
}

THelpType HelpType(const QObject* component)
{
    // Any stored value other than htContext, or none, reads as htKeyword.
    return component && component->property(kHelpType).toInt() == htContext ? htContext : htKeyword;
}

void SetHelpType(QObject* component, THelpType type)
{
    if (component && (type != htKeyword || holds(component, kHelpType)))
        component->setProperty(kHelpType, int(type));
}

} // namespace vcl
