// The styling operations of TLumCustom: the branding's colours onto the
// button pack's buttons and panels and onto gradient panels.
#include "customisation/ColorShift.h"
#include "customisation/LumCustom.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Component.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GradientPanel.h"
#include "platform/vcl/XiButton.h"
#include "platform/vcl/XiPanel.h"

#include <QPointer>
#include <functional>

namespace {

// Every component of the form, or of each of the application's windows when
// there is no form, that is of class T. The application's windows are found
// again by name, as the original walk did, so a window that went away in
// the meantime is skipped.
template<typename T>
void forEachOwned(TForm* ownerForm, const std::function<void(T*)>& apply)
{
    auto walk = [&](const QObject* form) {
        for (QObject* c : vcl::OwnedComponents(form)) {
            if (auto* t = qobject_cast<T*>(c))
                apply(t);
        }
    };
    if (ownerForm) {
        walk(ownerForm);
        return;
    }
    QList<QPointer<TForm>> forms;
    for (TForm* f : Application::Forms()) {
        if (!f->objectName().isEmpty())
            forms.append(f);
    }
    for (const QPointer<TForm>& f : forms) {
        if (!f)
            continue;
        for (TForm* again : Application::Forms()) {
            if (again == f.data() && again->objectName() == f->objectName()) {
                walk(again);
                break;
            }
        }
    }
}

} // namespace

void TLumCustom::StyleXIButtons(TForm* OwnerForm, int Rounded, const QColor& ColorLight, const QColor& ColorDark)
{
    const QColor L = ColorLight;
    const QColor D = ColorDark;
    forEachOwned<TXiButton>(OwnerForm, [&](TXiButton* b) {
        b->SetColor(TXiButton::ColorFace, L);
        b->SetColor(TXiButton::ColorGrad, D);
        b->SetColor(TXiButton::ColorDark, ShiftLuminance(D, -20));
        b->SetColor(TXiButton::ColorLight, ShiftLuminance(L, 20));
        b->SetColor(TXiButton::ColorBorder, ShiftLuminance(D, -60));
        b->SetColor(TXiButton::ColorFocusRect, ShiftLuminance(D, 10));
        b->SetColor(TXiButton::OverColorFace, ShiftLuminance(L, 30));
        b->SetColor(TXiButton::OverColorGrad, ShiftLuminance(D, 30));
        b->SetColor(TXiButton::OverColorDark, ShiftLuminance(D, 10));
        b->SetColor(TXiButton::OverColorLight, ShiftLuminance(L, 50));
        b->SetColor(TXiButton::OverColorBorder, ShiftLuminance(D, -60));
        b->SetColor(TXiButton::DownColorFace, ShiftLuminance(L, -30));
        b->SetColor(TXiButton::DownColorGrad, ShiftLuminance(D, -30));
        b->SetColor(TXiButton::DownColorDark, L);
        b->SetColor(TXiButton::DownColorLight, ShiftLuminance(D, -50));
        b->SetColor(TXiButton::DownColorBorder, ShiftLuminance(D, -60));
        b->SetColor(TXiButton::DisabledColorFace, D);
        b->SetColor(TXiButton::DisabledColorGrad, D);
        b->SetColor(TXiButton::DisabledColorDark, ShiftLuminance(D, -20));
        b->SetColor(TXiButton::DisabledColorLight, ShiftLuminance(D, -20));
        b->SetColor(TXiButton::DisabledColorBorder, ShiftLuminance(D, -60));
        b->SetRounded(Rounded);
    });
}

void TLumCustom::StyleXIPanel(TForm* OwnerForm, const QColor& ColorFace, const QColor& ColorGrad)
{
    forEachOwned<TXiPanel>(OwnerForm, [&](TXiPanel* p) {
        p->SetColor(0, ColorFace);
        p->SetColor(1, ColorGrad);
        p->SetColor(2, ShiftLuminance(ColorFace, 30));
        p->SetColor(3, ShiftLuminance(ColorGrad, -30));
    });
}

void TLumCustom::ChangeGradientPanel(TgradientPanel* Panel) const
{
    if (!Panel)
        return;
    const QColor begin = ColorFromBGR(fColorSettings->fColorTitleBegin);
    const QColor end = ColorFromBGR(fColorSettings->fColorTitleEnd);
    // Straight into the fields: the panel shows them at its next painting.
    if (Panel->FBeginColor != begin)
        Panel->FBeginColor = begin;
    if (Panel->FEndColor != end)
        Panel->FEndColor = end;
    QPalette pal = Panel->palette();
    pal.setColor(QPalette::WindowText, ColorFromBGR(fColorSettings->fColorTitleText));
    Panel->setPalette(pal);
    Panel->update();
}
