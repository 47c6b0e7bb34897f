/*
 * Builds and runs a modal message window from a copy of TMyDialogData. The constructor creates the
 * window, installs this object as its event filter and calls layout. layout adds the optional
 * title strip, the icon, the message, the reason entry, the separating bevel, the gradient footer
 * and the buttons, and fixes the window's size. buildCheckBox can later add a check box, moving
 * the bevel, buttons and footer down. Show places the window, starts the time-out timer and runs
 * the modal loop, while the event filter raises and focuses the window when shown and turns Enter
 * and Esc into button clicks through keyPressed.
 */
#include "dialogs/MyDialogComp.h"

#include "customisation/LumCustom.h"
#include "dialogs/WrappingCheckBox.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bevel.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GradientPanel.h"
#include "platform/vcl/Image.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Shape.h"
#include "platform/vcl/XiButton.h"
#include "utilities/Fonts.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace {

// Distance from one button's left edge to the next; n buttons need a window at least ButtonStep *
// n + 20 wide.
constexpr int ButtonStep = 99;
// Height of the gradient footer; the window ends at the footer's bottom.
constexpr int FooterHeight = 54;

QColor darkened(const QColor& c)
{
    // Each channel loses 48, stopping at 0: (240, 240, 240) becomes (192, 192, 192), the end
    // colour of the footer gradient.
    return QColor(std::max(0, c.red() - 48), std::max(0, c.green() - 48), std::max(0, c.blue() - 48));
}

QString filledPlaceholders(QString text, const TLumCustom* custom)
{
    if (!custom)
        return text;
    const std::pair<const char*, const QString*> values[] = {
        {"<COMPANYNAME>", &custom->fCompanyName},       {"<COMPANYSTREET>", &custom->fCompanyStreet},
        {"<COMPANYCITY>", &custom->fCompanyPLZCity},    {"<COMPANYEMAIL>", &custom->fCompanyEMail},
        {"<COMPANYPHONE>", &custom->fCompanyPhone},     {"<COMPANYFAX>", &custom->fCompanyFax},
        {"<COMPANYWEBSITE>", &custom->fCompanyWebsite}, {"<COPYRIGHT>", &custom->fCopyRight},
        {"<PROGRAMNAME>", &custom->fProgramName},
    };
    // Replacement runs in table order and ignores case, so a value that itself holds a later
    // placeholder is filled too.
    for (const auto& [placeholder, value] : values)
        text.replace(QLatin1String(placeholder), *value, Qt::CaseInsensitive);
    return text;
}

QStyle::StandardPixmap iconOf(TMsgDlgType type, bool* any)
{
    *any = true;
    switch (type) {
    case mtWarning:
        return QStyle::SP_MessageBoxWarning;
    case mtError:
        return QStyle::SP_MessageBoxCritical;
    case mtInformation:
        return QStyle::SP_MessageBoxInformation;
    case mtConfirmation:
        return QStyle::SP_MessageBoxQuestion;
    case mtCustom:
        break;
    }
    *any = false;
    // mtCustom and values outside the enumeration report no icon, and layout then ignores the
    // returned value.
    return QStyle::SP_CustomBase;
}

} // namespace

TMyDialogComp::TMyDialogComp(const TMyDialogData& data) : fDaten(data)
{
    // The window is owned through the unique pointer, not through a Qt parent.
    fMsgDlg = std::make_unique<TForm>();
    fMsgDlg->setObjectName(QStringLiteral("MyMsgDlg"));
    fMsgDlg->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                            | Qt::MSWindowsFixedSizeDialogHint);
    QFont font(QStringLiteral("Segoe UI"));
    fMsgDlg->setFont(font);
    // Whatever StayOnTop says, the dialog comes up above the program's other
    // windows when it is shown.
    fMsgDlg->installEventFilter(this);
    layout();
}

TMyDialogComp::~TMyDialogComp()
{
    // The timer is stopped first, so it cannot fire into a window being destroyed.
    if (fTimer)
        fTimer->stop();
    // The window goes first; it must not report to a dialog half gone.
    fMsgDlg->removeEventFilter(this);
    fMsgDlg.reset();
}

void TMyDialogComp::layout()
{
    TForm* w = fMsgDlg.get();
    int W = 340;
    int H = 140;

    const QString text = filledPlaceholders(fDaten.Msg, fDaten.LumCustom);

    const int n = fDaten.Buttons.Count();
    // Four buttons give W = max(340, 416) = 416.
    W = std::max(340, ButtonStep * n + 20);
    // A single button is centred (it is 100 wide: 340 / 2 - 50 = 120). More buttons are
    // right-aligned, so two in a 340-wide window start at 340 - 198 - 15 = 127.
    const int x0 = n == 1 ? W / 2 - 50 : W - ButtonStep * n - 15;

    w->resize(W, H);
    if (fDaten.BGColor != clNone) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, ColorFromBGR(fDaten.BGColor));
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    }

    const bool glass = IsCompositionEnabled();
    // With composition on, a black 32-pixel strip carries the application title, and the message
    // and icon below are moved down by 32.
    if (glass) {
        fDShapeTop = new TShape(w);
        fDShapeTop->setGeometry(0, 0, W, 32);
        fDShapeTop->SetBrushColor(Qt::black);
        fDShapeTop->SetPenColor(Qt::black);
        fDLabelTitle = new TLabel(fDShapeTop);
        fDLabelTitle->move(4, 4);
        QFont f = w->font();
        f.setPointSize(10);
        f.setBold(true);
        fDLabelTitle->setFont(f);
        fDLabelTitle->SetFontColor(Qt::white);
        fDLabelTitle->SetCaption(Application::Title());
        fDLabelTitle->adjustSize();
    }

    bool withIcon = false;
    const QStyle::StandardPixmap icon = iconOf(fDaten.DlgType, &withIcon);
    fDImage = new TImage(w);
    fDImage->setObjectName(QStringLiteral("fDImage"));
    int messageWidth = W - 20;
    fContentLeft = 16;
    if (withIcon) {
        const int size = w->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, w);
        const QPixmap pm = w->style()->standardIcon(icon, nullptr, w).pixmap(size, size);
        fDImage->SetPicture(pm);
        // A screen reader says what kind of message it is.
        static const char* const kinds[] = {"Warning", "Error", "Information", "Question"};
        // The type is clamped to 3 so the index stays inside the four names.
        fDImage->setAccessibleName(QString::fromLatin1(kinds[std::min<int>(fDaten.DlgType, 3)]));
        fDImage->setGeometry(16, 16, pm.width(), pm.height());
        // Beside the icon, the text starts at 64 and keeps 10 pixels on the right, giving W - 74.
        fContentLeft = 64;
        messageWidth = W - 74;
    } else {
        fDImage->setGeometry(16, 16, 0, 0);
        fDImage->hide();
    }

    fDLabel = new TLabel(w);
    fDLabel->setObjectName(QStringLiteral("fDLabel"));
    fDLabel->setWordWrap(true);
    fDLabel->setTextFormat(Qt::PlainText);
    fDLabel->SetCaption(text);
    fDLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // At least one line high, even for a message that measures less.
    const int labelHeight = std::max(fDLabel->heightForWidth(messageWidth), fDLabel->fontMetrics().height());
    fDLabel->setGeometry(fContentLeft, 16, messageWidth, labelHeight);
    // The 130 extra pixels hold the space below the message, the bevel at H - 80 and the footer; a
    // 20-pixel message gives H = 150.
    H = labelHeight + 130;
    if (glass) {
        H += 32;
        fDLabel->move(fDLabel->x(), fDLabel->y() + 32);
        fDImage->move(fDImage->x(), fDImage->y() + 32);
    }

    if (fDaten.Reason.Use) {
        if (!fDaten.Reason.Title.isEmpty())
            H += 12;
        // The reason adds 60 pixels, or 72 with a title: with H = 150 and a title, H becomes 222,
        // the title sits at 76, the 40-high entry at 92 and the bevel at 142.
        H += 60;
        fMemo = new QPlainTextEdit(w);
        fMemo->setObjectName(QStringLiteral("fMemo"));
        fMemo->setGeometry(fContentLeft, H - 130, W - fContentLeft - 20, 40);
        fMemo->setPlainText(fDaten.Reason.Text);
        connect(fMemo, &QPlainTextEdit::textChanged, this, [this] {
            // The entry holds at most as many characters as the record does.
            const QString t = fMemo->toPlainText();
            if (t.size() > TMyDialogData::MaxReasonTextLength) {
                // Blocking signals keeps the shortened text from calling this handler again.
                QSignalBlocker block(fMemo);
                fMemo->setPlainText(t.left(TMyDialogData::MaxReasonTextLength));
                fMemo->moveCursor(QTextCursor::End);
            }
            // Any edit, even one that undoes itself, cancels the time-out.
            reasonCheck();
        });
        if (!fDaten.Reason.Title.isEmpty()) {
            fDMemoT = new TLabel(w);
            fDMemoT->setObjectName(QStringLiteral("fDMemoT"));
            QFont bold = w->font();
            bold.setBold(true);
            fDMemoT->setFont(bold);
            fDMemoT->SetCaption(fDaten.Reason.Title);
            fDMemoT->adjustSize();
            fDMemoT->move(fContentLeft, H - 146);
        }
    }

    fBevel = new TBevel(w);
    fBevel->SetShape(TBevel::bsTopLine);
    // Everything below hangs from the bevel: the footer sits 2 pixels under it, the buttons 10
    // under it, and the window height is bevel + 2 + 54. H = 150 gives the bevel at 70 and a
    // height of 126.
    fBevel->setGeometry(0, H - 80, W, 2);

    fShape = new TgradientPanel(w);
    fShape->setObjectName(QStringLiteral("fShape"));
    layoutFooter();

    if (!fDaten.Buttons.Empty()) {
        int x = x0;
        for (int i = 0; i < MsgDlgBtnCount; ++i) {
            const auto b = TMsgDlgBtn(i);
            // A slot that already holds a button is skipped, so each kind of button appears only
            // once.
            if (!fDaten.Buttons.Contains(b) || FMsgBtn.at(std::size_t(i)))
                continue;
            auto* button = new TXiButton(w);
            button->SetColorScheme(TXiButton::csNeoSilver);
            const int result = ButtonModalResult(b);
            button->SetModalResult(result);
            QString caption = DefaultButtonCaption(b);
            // Custom captions are chosen by modal result, not by button order: result 1 takes the
            // list's first entry, and results beyond the list keep the default caption.
            if (fDaten.DlgButtons && result >= 1 && result <= fDaten.DlgButtons->size())
                caption = fDaten.DlgButtons->at(result - 1);
            button->SetCaption(caption);
            button->setGeometry(x, fBevel->y() + 10, 100, 33);
            button->raise();
            connect(button, &QPushButton::clicked, this, [this, result] {
                // A button with result 0 closes nothing.
                if (result != 0)
                    fMsgDlg->SetModalResult(result);
            });
            FMsgBtn.at(std::size_t(i)) = button;
            x += ButtonStep;
        }
    }

    w->setFixedSize(W, fShape->y() + FooterHeight);

    // This runs before the timer exists, so the first check disables the blocked buttons for an
    // empty reason without cancelling the time-out.
    if (fDaten.Reason.Use)
        reasonCheck();

    if (fDaten.TimeOut > 0) {
        fTimer = new QTimer(this);
        fTimer->setSingleShot(true);
        // QTimer takes an int, so longer time-outs are capped at INT_MAX milliseconds.
        fTimer->setInterval(int(std::min<std::uint32_t>(fDaten.TimeOut, std::uint32_t(INT_MAX))));
        connect(fTimer, &QTimer::timeout, this, [this] {
            fTimer->stop();
            fMsgDlg->repaint();
            // TimeOutResult tells the caller that no button was chosen.
            fMsgDlg->SetModalResult(TimeOutResult);
        });
    }

    if (fDaten.StayOnTop)
        w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

void TMyDialogComp::layoutFooter()
{
    const QColor face = fMsgDlg->palette().color(QPalette::Window);
    fShape->SetBeginColor(face);
    fShape->SetEndColor(darkened(face));
    fShape->setGeometry(0, fBevel->y() + 2, fMsgDlg->width(), FooterHeight);
    // Lowered so the buttons, which overlap the footer's area, stay visible above it.
    fShape->lower();
}

void TMyDialogComp::reasonCheck()
{
    if (fDaten.TimeOut > 0 && fTimer) {
        // Typing cancels the automatic close for good.
        fTimer->stop();
        fTimer->deleteLater();
        // With fTimer cleared, Show never starts the timer and TimerRunning reports false.
        fTimer = nullptr;
    }
    // Without blocked buttons or a reason entry, no button changes state.
    if (fDaten.Reason.BlockBtn.Empty() || !fMemo)
        return;
    // Text made only of whitespace counts as empty.
    const bool filled = !fMemo->toPlainText().trimmed().isEmpty();
    for (int i = 0; i < MsgDlgBtnCount; ++i) {
        if (fDaten.Reason.BlockBtn.Contains(TMsgDlgBtn(i)) && FMsgBtn.at(std::size_t(i)))
            FMsgBtn.at(std::size_t(i))->setEnabled(filled);
    }
}

void TMyDialogComp::buildCheckBox(const QString& caption)
{
    // A second call reuses the box and changes only its caption and geometry.
    if (!fCheckBox) {
        fCheckBox = new WrappingCheckBox(fMsgDlg.get());
        fCheckBox->setObjectName(QStringLiteral("fCheckBox"));
    }
    fCheckBox->setText(caption);
    // Below the message, as wide as the window leaves it: 16 pixels on the
    // right as on the left of a dialog without an icon. A long caption wraps
    // and the box grows by its lines.
    const int width = std::max(1, fMsgDlg->width() - fContentLeft - 16);
    // The box takes the bevel's old place; the bevel, buttons and footer then move below it, and
    // the window grows to match.
    fCheckBox->setGeometry(fContentLeft, fBevel->y(), width, fCheckBox->heightForWidth(width));
    fCheckBox->show();
    fBevel->move(fBevel->x(), fBevel->y() + fCheckBox->height() + 10);
    for (TXiButton* b : FMsgBtn) {
        if (b)
            b->move(b->x(), fBevel->y() + 10);
    }
    layoutFooter();
    fMsgDlg->setFixedSize(fMsgDlg->width(), fShape->y() + FooterHeight);
}

void TMyDialogComp::placeWindow()
{
    QWidget* w = fMsgDlg.get();
    // The frame's size is known once the window exists on the desktop.
    w->winId();
    // The monitor of the program's active window, when it has one.
    QScreen* monitor = nullptr;
    if (QWidget* active = QApplication::activeWindow(); active && active != w) {
        const QRect r = active->frameGeometry();
        if (r.width() > 0 && r.height() > 0) {
            const QPoint centre(r.left() + r.width() / 2, r.top() + r.height() / 2);
            // The screen under the active window's centre, or the window's own screen when no
            // screen lies there.
            monitor = QGuiApplication::screenAt(centre);
            if (!monitor)
                monitor = active->screen();
        }
    }
    if (monitor) {
        // Once centred on that monitor the dialog counts as placed, so Position no longer applies.
        fDaten.Position = poDesigned;
        const QRect m = monitor->geometry();
        const QSize frame = w->frameGeometry().size();
        w->move(m.left() + m.width() / 2 - frame.width() / 2, m.top() + m.height() / 2 - frame.height() / 2);
        return;
    }
    QWidget* centreOn = nullptr;
    // Positions without a centring rule leave the window where the window system puts it.
    switch (fDaten.Position) {
    case poDesigned:
    case poDefault:
    case poDefaultPosOnly:
    case poDefaultSizeOnly:
        return;
    case poMainFormCenter:
    case poOwnerFormCenter:
        centreOn = Application::MainForm();
        break;
    case poScreenCenter:
    case poDesktopCenter:
        break;
    }
    const QSize frame = w->frameGeometry().size();
    // A hidden or missing main form falls back to the primary screen's available area.
    if (centreOn && centreOn->isVisible()) {
        const QRect r = centreOn->frameGeometry();
        w->move(r.left() + (r.width() - frame.width()) / 2, r.top() + (r.height() - frame.height()) / 2);
        return;
    }
    // Without a window to centre on, the screen's centre.
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect m = screen->availableGeometry();
    w->move(m.left() + (m.width() - frame.width()) / 2, m.top() + (m.height() - frame.height()) / 2);
}

int TMyDialogComp::Show()
{
    placeWindow();
    // The time-out counts from showing: a timer that ran out before the
    // window was up would leave it open for good.
    if (fTimer)
        fTimer->start();
    // Returns what ShowModal returns: the result that a button or the timer set.
    return fMsgDlg->ShowModal();
}

bool TMyDialogComp::isCheckBoxChecked() const
{
    return fCheckBox && fCheckBox->isChecked();
}

QString TMyDialogComp::reasonText() const
{
    return fMemo ? fMemo->toPlainText() : QString();
}

bool TMyDialogComp::TimerRunning() const
{
    return fTimer && fTimer->isActive();
}

TXiButton* TMyDialogComp::DefaultButton() const
{
    // OK, else Yes, else Retry; else the first button that closes.
    for (TMsgDlgBtn b : {mbOK, mbYes, mbRetry}) {
        if (TXiButton* button = Button(b))
            return button;
    }
    // As a last resort, the first button in enumeration order whose result closes the dialog.
    for (int i = 0; i < MsgDlgBtnCount; ++i) {
        if (TXiButton* button = FMsgBtn.at(std::size_t(i)); button && button->ModalResult() != 0)
            return button;
    }
    return nullptr;
}

TXiButton* TMyDialogComp::CancelButton() const
{
    return Button(mbCancel);
}

bool TMyDialogComp::keyPressed(int key)
{
    // Esc is always consumed: it clicks an enabled cancel button, or closes the window when there
    // is no cancel button.
    if (key == Qt::Key_Escape) {
        if (TXiButton* cancel = CancelButton()) {
            // A cancel button blocked by an empty reason stays so for Esc.
            if (cancel->isEnabled())
                cancel->click();
        } else {
            fMsgDlg->close();
        }
        return true;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // The focused button, as Space presses it; else the default one.
    TXiButton* target = DefaultButton();
    for (TXiButton* b : FMsgBtn) {
        if (b && b->hasFocus())
            target = b;
    }
    // A disabled target, such as a button blocked by an empty reason, ignores Enter, and Enter is
    // still consumed.
    if (target && target->isEnabled())
        target->click();
    return true;
}

bool TMyDialogComp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == fMsgDlg.get() && event->type() == QEvent::Show) {
        fMsgDlg->raise();
        fMsgDlg->activateWindow();
        // The reason wants typing first; otherwise the default button
        // starts the Tab order's round.
        if (fMemo)
            fMemo->setFocus();
        else if (TXiButton* b = DefaultButton())
            b->setFocus();
    }
    // Keys the focused control leaves (buttons leave Enter and Esc, the
    // reason entry Esc) travel up to the window.
    if (watched == fMsgDlg.get() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is ignored so that the keypad's Enter counts as Enter; any other
        // modifier leaves the key to the window.
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods == Qt::NoModifier && keyPressed(key->key()))
            return true;
    }
    // Other events and unhandled keys go on to the window as usual.
    return QObject::eventFilter(watched, event);
}
