/*
 * Moves a window's controls from the old dialog fonts to Segoe UI, and tells whether the desktop
 * composes windows. SetSegoeFonts walks the components the window owns and tests each widget
 * against the listed class names. It switches a widget's family only when IsOldDialogFont accepts
 * the current one.
 */
#include "utilities/Fonts.h"

#include "platform/shell/Shell.h"
#include "platform/vcl/Component.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTreeView>
#include <QWidget>

#include <exception>

namespace {

// The classes whose font is switched, in the order they are tried.
constexpr const char* FontClasses[] = {
    "TPageControl", "TMemo",     "TTabSheet", "TButton",      "TSpeedButton", "TForm",
    "TXiButton",    "TLabel",    "TEdit",     "TLabeledEdit", "TGroupBox",    "TPanel",
    "TNotebook",    "TCheckBox", "TComboBox", "TToolBar",     "TCoolBar",     "TVirtualStringTree",
    "TStatusBar",
};

void setFamily(QWidget* w, const QString& family)
{
    QFont f = w->font();
    f.setFamily(family);
    w->setFont(f);
}

} // namespace

bool IsOldDialogFont(const QString& name)
{
    return name == u"Tahoma" || name == u"MS Sans Serif";
}

void SetSegoeFonts(QWidget* window)
{
    if (!window || !QFontDatabase::families().contains(window->font().family()))
        return;
    const QString segoe = QStringLiteral("Segoe UI");
    try {
        for (QObject* component : vcl::OwnedComponents(window)) {
            auto* w = qobject_cast<QWidget*>(component);
            if (!w)
                continue;
            for (const char* cls : FontClasses) {
                if (!w->inherits(cls))
                    continue;
                // A widget inheriting several listed classes is visited once per class. After the
                // first switch its family is no longer an old one, so later passes leave it alone.
                if (IsOldDialogFont(w->font().family()))
                    setFamily(w, segoe);
                if (qstrcmp(cls, "TVirtualStringTree") == 0) {
                    // The tree's header is switched to Segoe UI whatever its current family.
                    if (auto* tree = qobject_cast<QTreeView*>(w); tree && tree->header())
                        setFamily(tree->header(), segoe);
                }
            }
        }
    } catch (const std::exception& e) {
        shell::OutputDebugString(QStringLiteral("Exception in SetSegoeFonts:") + QString::fromLocal8Bit(e.what()));
    }
}

bool IsCompositionEnabled()
{
    // Wayland compositors always compose; for X11 there is no dependable
    // answer without asking the window manager, so none is assumed.
    return QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}
