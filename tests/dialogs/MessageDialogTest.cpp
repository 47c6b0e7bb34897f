/*
 * Tests the message dialog. TMsgDialogBuilder gathers the message, type, buttons, help context,
 * time-out and options into its Data, and build() turns them into a TMyDialogComp whose window,
 * button row, icon, label, footer, reason entry and check box are checked for geometry, content
 * and behaviour. Modal tests register a callback with WhenModalShown before calling Show; the
 * callback drives the shown window with clicks and keys until it closes, and Show returns the
 * modal result. The helpers make, shownButtons and click shorten building a plain dialog, reading
 * the row left to right and clicking a widget's centre. The hook tests route core-library messages
 * and beeps through the dialog and clear the hooks afterwards.
 */
#include "customisation/LumCustom.h"
#include "dialogs/MessageDialogs.h"
#include "dialogs/MsgDialogBuilder.h"
#include "dialogs/MyDialogComp.h"
#include "platform/shell/Beep.h"
#include "platform/vcl/Bevel.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GradientPanel.h"
#include "platform/vcl/Image.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/XiButton.h"
#include "tests/support/AccessibilityWalk.h"
#include "tests/support/TestSupport.h"
#include "utilities/MessageHook.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

using testsupport::TypeText;
using testsupport::WhenModalShown;

namespace {

std::unique_ptr<TMyDialogComp> make(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons,
                                    std::uint32_t timeOut = 0, const QStringList* captions = nullptr)
{
    // Uses a fresh builder with help context 0, so the dialog has no reason entry, customisation
    // or background colour.
    TMsgDialogBuilder b;
    return b.dialog(msg, type, buttons, 0, timeOut, captions).build();
}

// The buttons shown, left to right.
QList<TXiButton*> shownButtons(const TMyDialogComp& d)
{
    QList<TXiButton*> list;
    // Button returns null for buttons that were not asked for, so only shown ones are collected;
    // sorting by x gives screen order whatever the enum order.
    for (int i = 0; i < MsgDlgBtnCount; ++i) {
        if (TXiButton* b = d.Button(TMsgDlgBtn(i)))
            list.append(b);
    }
    std::sort(list.begin(), list.end(), [](TXiButton* a, TXiButton* b) { return a->x() < b->x(); });
    return list;
}

void click(QWidget* w)
{
    // The point is in the widget's own coordinates, so it lands on the widget's centre.
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

TEST(MessageDialogLayout, WidthAndButtonRowFollowTheNumberOfButtons)
{
    const TMsgDlgButtons all = {mbYes,    mbNo,  mbOK,      mbCancel,   mbAbort, mbRetry,
                                mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp,  mbClose};
    struct Case {
        TMsgDlgButtons buttons;
        int width;
        int firstLeft;
    } const cases[] = {
        {{mbOK}, 340, 120}, // one button is centred
        {{mbOK, mbCancel}, 340, 127},
        {{mbYes, mbNo, mbCancel, mbHelp}, 416, 5},
        {all, 1208, 5},
    };
    for (const Case& c : cases) {
        auto d = make(QStringLiteral("Question?"), mtConfirmation, c.buttons);
        const QList<TXiButton*> row = shownButtons(*d);
        SCOPED_TRACE(row.size());
        EXPECT_EQ(d->Window()->width(), c.width);
        ASSERT_EQ(row.size(), c.buttons.Count());
        EXPECT_EQ(row.first()->x(), c.firstLeft);
        for (qsizetype i = 0; i < row.size(); ++i) {
            EXPECT_EQ(row.at(i)->size(), QSize(100, 33));
            // Every button sits 10 px below the separator.
            EXPECT_EQ(row.at(i)->y(), d->Separator()->y() + 10);
            if (i > 0) {
                EXPECT_EQ(row.at(i)->x() - row.at(i - 1)->x(), 99);
            }
        }
        if (row.size() > 1) {
            EXPECT_EQ(d->Window()->width() - (row.last()->x() + row.last()->width()), 14);
        }
        // The footer runs under the buttons to the bottom of the window.
        EXPECT_EQ(d->Footer()->geometry(), QRect(0, d->Separator()->y() + 2, c.width, 54));
        EXPECT_EQ(d->Window()->height(), d->Footer()->y() + 54);
    }
    // The buttons stand in the order of the button table.
    auto d = make(QStringLiteral("x"), mtWarning, {mbClose, mbYes, mbCancel});
    const QList<TXiButton*> row = shownButtons(*d);
    ASSERT_EQ(row.size(), 3);
    EXPECT_EQ(row.at(0)->Caption(), "&Yes");
    EXPECT_EQ(row.at(1)->Caption(), "Cancel");
    EXPECT_EQ(row.at(2)->Caption(), "Close");
    EXPECT_EQ(row.at(0)->ColorScheme(), TXiButton::csNeoSilver);
}

TEST(MessageDialogLayout, IconByTypeAndTheTextBesideIt)
{
    QStyle* style = QApplication::style();
    const struct {
        TMsgDlgType type;
        QStyle::StandardPixmap icon;
    } cases[] = {
        {mtWarning, QStyle::SP_MessageBoxWarning},
        {mtError, QStyle::SP_MessageBoxCritical},
        {mtInformation, QStyle::SP_MessageBoxInformation},
        {mtConfirmation, QStyle::SP_MessageBoxQuestion},
    };
    for (const auto& c : cases) {
        auto d = make(QStringLiteral("Text"), c.type, {mbOK});
        SCOPED_TRACE(int(c.type));
        const QPixmap shown = d->IconImage()->Picture();
        ASSERT_FALSE(shown.isNull());
        // The expected icon is the style's standard one, scaled to the shown pixmap's size. Both
        // images are converted to ARGB32, so only pixels are compared and not storage formats.
        const QPixmap expected = style->standardIcon(c.icon).pixmap(shown.size());
        EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_ARGB32),
                  expected.toImage().convertToFormat(QImage::Format_ARGB32));
        EXPECT_EQ(d->IconImage()->pos(), QPoint(16, 16));
        EXPECT_EQ(d->MessageLabel()->geometry().left(), 64);
        // With the icon at 16,16 the label starts at 64 and is 266 wide, ending at 330.
        EXPECT_EQ(d->MessageLabel()->width(), 340 - 74);
    }
    auto custom = make(QStringLiteral("Text"), mtCustom, {mbOK});
    EXPECT_TRUE(custom->IconImage()->Picture().isNull());
    // Without an icon the label moves up to the icon's place at 16,16 and widens to 320.
    EXPECT_EQ(custom->MessageLabel()->geometry().topLeft(), QPoint(16, 16));
    EXPECT_EQ(custom->MessageLabel()->width(), 340 - 20);
}

TEST(MessageDialogLayout, ALongMessageWrapsAndMakesTheWindowTaller)
{
    auto shortOne = make(QStringLiteral("One line."), mtInformation, {mbOK});
    auto longOne = make(QStringLiteral("A rather long message. ").repeated(20), mtInformation, {mbOK});
    EXPECT_GT(longOne->MessageLabel()->height(), 3 * shortOne->MessageLabel()->height());
    // The window grows by exactly the label's extra height and by nothing else.
    EXPECT_EQ(longOne->Window()->height() - shortOne->Window()->height(),
              longOne->MessageLabel()->height() - shortOne->MessageLabel()->height());
    EXPECT_TRUE(longOne->MessageLabel()->wordWrap());
}

TEST(MessageDialogBuilder, MessagesAndReasonTextsAreCheckedAndCut)
{
    TMsgDialogBuilder b;
    // Empty text, spaces and a mix of tabs, line breaks and a control character all count as blank
    // and are replaced.
    for (const QString& blank : {QString(), QStringLiteral("   "), QStringLiteral("\t\r\n \x01")}) {
        b.dialog(blank, mtError, {mbOK}, 0, 0, nullptr);
        EXPECT_EQ(b.Data().Msg, "<no message>");
    }
    b.dialog(QStringLiteral("  padded \n"), mtError, {mbOK}, 7, 300, nullptr);
    EXPECT_EQ(b.Data().Msg, "  padded \n") << "a message with content is kept as it is";
    EXPECT_EQ(b.Data().HelpCtx, 7);
    EXPECT_EQ(b.Data().TimeOut, 300u);
    // Defaults that dialog() sets when nothing else is asked for.
    EXPECT_EQ(b.Data().BGColor, clNone);
    EXPECT_EQ(b.Data().Position, poMainFormCenter);

    b.dialog(QString(2000, u'x'), mtError, {mbOK}, 0, 0, nullptr);
    // 2000 characters are cut to 1023.
    EXPECT_EQ(b.Data().Msg.size(), 1023);
    // A character outside the basic plane is not cut in half.
    b.dialog(QString(1022, u'x') + QStringLiteral("\U0001F600"), mtError, {mbOK}, 0, 0, nullptr);
    EXPECT_EQ(b.Data().Msg, QString(1022, u'x'));

    // The reason title is cut to 100 characters and the reason text to 250.
    b.withReason(QString(150, u't'), QString(400, u'r'), {mbOK}).withPosition(poScreenCenter);
    EXPECT_TRUE(b.Data().Reason.Use);
    EXPECT_EQ(b.Data().Reason.Title.size(), 100);
    EXPECT_EQ(b.Data().Reason.Text.size(), 250);
    EXPECT_EQ(b.Data().Position, poScreenCenter);

    // dialog() starts afresh: a reused builder forgets the reason.
    b.dialog(QStringLiteral("again"), mtWarning, {mbYes, mbNo}, 0, 0, nullptr);
    EXPECT_FALSE(b.Data().Reason.Use);
    EXPECT_TRUE(b.Data().Reason.Title.isEmpty());
    EXPECT_EQ(b.Data().Position, poMainFormCenter);
}

TEST(MessageDialogContent, PlaceholdersAreFilledOnlyWithACustomisation)
{
    // Placeholders are matched whatever their case, as CompanyName, COMPANYPHONE and programname
    // show, and are filled from the customisation's fields.
    TLumCustom custom;
    custom.fCompanyName = QStringLiteral("Acme");
    custom.fCompanyPhone = QStringLiteral("+1 555");
    custom.fProgramName = QStringLiteral("Lens Tool");
    const QString msg = QStringLiteral("<CompanyName> (<COMPANYPHONE>) runs <programname>.");
    TMsgDialogBuilder b;
    auto filled =
        b.dialog(msg, mtInformation, {mbOK}, 0, 0, nullptr).withCustomProperties(clNone, &custom, false).build();
    EXPECT_EQ(filled->MessageLabel()->Caption(), "Acme (+1 555) runs Lens Tool.");
    auto plain = make(msg, mtInformation, {mbOK});
    EXPECT_EQ(plain->MessageLabel()->Caption(), msg);
}

TEST(MessageDialogContent, CustomCaptionsAreLookedUpByModalResult)
{
    // Line m - 1 captions the button of modal result m.
    const QStringList captions = {QStringLiteral("Okay"),  QStringLiteral("Abbrechen"), QStringLiteral("Stop"),
                                  QStringLiteral("Again"), QStringLiteral("Skip"),      QStringLiteral("Ja")};
    auto d = make(QStringLiteral("x"), mtConfirmation, {mbYes, mbNo, mbOK, mbCancel, mbHelp}, 0, &captions);
    EXPECT_EQ(d->Button(mbOK)->Caption(), "Okay");
    EXPECT_EQ(d->Button(mbCancel)->Caption(), "Abbrechen");
    EXPECT_EQ(d->Button(mbYes)->Caption(), "Ja");
    EXPECT_EQ(d->Button(mbNo)->Caption(), "&No") << "result 7 is beyond the list";
    EXPECT_EQ(d->Button(mbHelp)->Caption(), "&Help") << "help has no result to look up";
    EXPECT_EQ(d->Button(mbAbort), nullptr);
}

TEST(MessageDialogContent, BackgroundColourAndFooterGradient)
{
    TMsgDialogBuilder b;
    // $00C86414: red 20, green 100, blue 200.
    auto d = b.dialog(QStringLiteral("x"), mtInformation, {mbOK}, 0, 0, nullptr)
                 .withCustomProperties(0x00C86414, nullptr, true)
                 .build();
    EXPECT_EQ(d->Window()->palette().color(QPalette::Window), QColor(20, 100, 200));
    EXPECT_EQ(d->Footer()->BeginColor(), QColor(20, 100, 200));
    // Each channel is lowered by 48 and clamped at zero: 20 becomes 0, 100 becomes 52 and 200
    // becomes 152.
    EXPECT_EQ(d->Footer()->EndColor(), QColor(0, 52, 152)) << "48 darker, never below 0";
    EXPECT_TRUE(d->Window()->windowFlags() & Qt::WindowStaysOnTopHint);

    d->Window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d->Window()));
    // The grabbed footer has the begin colour in its top row and the end colour in its bottom row,
    // so the gradient runs downwards.
    const QImage footer = d->Footer()->grab().toImage();
    EXPECT_EQ(footer.pixelColor(2, 0), QColor(20, 100, 200));
    EXPECT_EQ(footer.pixelColor(2, footer.height() - 1), QColor(0, 52, 152));
    d->Window()->hide();

    auto plain = make(QStringLiteral("x"), mtInformation, {mbOK});
    EXPECT_FALSE(plain->Window()->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(MessageDialogReason, ChosenButtonsStayDisabledWhileTheReasonIsBlank)
{
    TMsgDialogBuilder b;
    auto d = b.dialog(QStringLiteral("Delete the camera?"), mtConfirmation, {mbOK, mbCancel}, 0, 0, nullptr)
                 .withReason(QStringLiteral("Why?"), QString(), {mbOK})
                 .build();
    ASSERT_NE(d->ReasonEdit(), nullptr);
    ASSERT_NE(d->ReasonTitleLabel(), nullptr);
    EXPECT_EQ(d->ReasonTitleLabel()->Caption(), "Why?");
    EXPECT_TRUE(d->ReasonTitleLabel()->font().bold());
    EXPECT_LT(d->ReasonTitleLabel()->y(), d->ReasonEdit()->y());
    // The reason entry is 40 px tall and starts at 64, the label's left edge. It is 340 - 64 - 20
    // = 256 wide and ends above the separator.
    EXPECT_EQ(d->ReasonEdit()->geometry(), QRect(64, d->ReasonEdit()->y(), 340 - 64 - 20, 40));
    EXPECT_LT(d->ReasonEdit()->geometry().bottom(), d->Separator()->y());

    int result = -1;
    // The callback runs while Show blocks on the modal window. OK is in the blocked set and starts
    // disabled; Cancel is not and stays enabled.
    WhenModalShown([&](QWidget*) {
        TXiButton* ok = d->Button(mbOK);
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_TRUE(d->Button(mbCancel)->isEnabled());
        TypeText(d->ReasonEdit(), QStringLiteral("   "));
        EXPECT_FALSE(ok->isEnabled()) << "blanks are no reason";
        TypeText(d->ReasonEdit(), QStringLiteral("old"));
        EXPECT_TRUE(ok->isEnabled());
        // Select-all and Backspace empty the entry, so the following text replaces "old" rather
        // than adding to it.
        d->ReasonEdit()->selectAll();
        QTest::keyClick(d->ReasonEdit(), Qt::Key_Backspace);
        EXPECT_FALSE(ok->isEnabled()) << "erased again";
        TypeText(d->ReasonEdit(), QStringLiteral("broken"));
        click(ok);
    });
    result = d->Show();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(d->reasonText(), "broken") << "readable after the dialog closed";
}

TEST(MessageDialogReason, TheEntryHoldsAtMost250Characters)
{
    TMsgDialogBuilder b;
    // An empty title creates no title label, and the blocked set is empty.
    auto d = b.dialog(QStringLiteral("x"), mtCustom, {mbOK}, 0, 0, nullptr)
                 .withReason(QString(), QString(248, u'a'), {})
                 .build();
    EXPECT_EQ(d->ReasonTitleLabel(), nullptr);
    d->Window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d->Window()));
    // The cursor goes to the end so that typing appends. Of the five typed characters only two fit
    // into the 250-character limit.
    d->ReasonEdit()->moveCursor(QTextCursor::End);
    TypeText(d->ReasonEdit(), QStringLiteral("bcdef"));
    EXPECT_EQ(d->reasonText(), QString(248, u'a') + QStringLiteral("bc"));
    d->Window()->hide();
}

TEST(MessageDialogTimeOut, ClosesByItselfWithResult99)
{
    auto d = make(QStringLiteral("Closing soon"), mtInformation, {mbOK}, 150);
    // Nobody clicks, so Show returns only when the 150 ms time-out fires, and the window is hidden
    // by then.
    EXPECT_EQ(d->Show(), TimeOutResult);
    EXPECT_FALSE(d->Window()->isVisible());
}

TEST(MessageDialogTimeOut, TypingAReasonKeepsItOpen)
{
    TMsgDialogBuilder b;
    auto d = b.dialog(QStringLiteral("Closing soon"), mtInformation, {mbOK}, 0, 800, nullptr)
                 .withReason(QStringLiteral("Note"), QString(), {})
                 .build();
    WhenModalShown([&](QWidget* window) {
        EXPECT_TRUE(d->TimerRunning()) << "the reason check after the layout does not stop it";
        TypeText(d->ReasonEdit(), QStringLiteral("x"));
        EXPECT_FALSE(d->TimerRunning());
        // Waiting 1200 ms outlasts the 800 ms time-out, which shows that typing stopped the timer
        // for good.
        QTest::qWait(1200);
        EXPECT_TRUE(window->isVisible());
        click(d->Button(mbOK));
    });
    EXPECT_EQ(d->Show(), 1);
}

TEST(MessageDialogButtons, EachButtonClosesWithItsModalResultButHelp)
{
    const struct {
        TMsgDlgBtn button;
        int result;
    } cases[] = {{mbYes, 6},    {mbNo, 7},   {mbOK, 1},       {mbCancel, 2},    {mbAbort, 3}, {mbRetry, 4},
                 {mbIgnore, 5}, {mbAll, 12}, {mbNoToAll, 13}, {mbYesToAll, 14}, {mbClose, 8}};
    for (const auto& c : cases) {
        auto d = make(QStringLiteral("x"), mtConfirmation, {c.button, mbHelp});
        WhenModalShown([&](QWidget* window) {
            // processEvents lets a close that the help click might cause take effect before
            // visibility is checked.
            click(d->Button(mbHelp));
            QApplication::processEvents();
            EXPECT_TRUE(window->isVisible()) << "help does not close";
            click(d->Button(c.button));
        });
        EXPECT_EQ(d->Show(), c.result) << c.button;
    }
    // The window's close box answers Cancel.
    auto d = make(QStringLiteral("x"), mtConfirmation, {mbYes, mbNo});
    // Closing by the close box answers Cancel's result even though no Cancel button is shown.
    WhenModalShown([](QWidget* window) { window->close(); });
    EXPECT_EQ(d->Show(), 2);
}

// A screen reader finds every control of the dialog named, the icon by the
// kind of message it stands for.
TEST(MessageDialogAccessibility, EveryControlIsNamedTheIconByItsKind)
{
    for (const TMsgDlgType type : {mtWarning, mtError, mtInformation, mtConfirmation, mtCustom}) {
        auto d = make(QStringLiteral("x"), type, {mbYes, mbNo, mbCancel});
        d->buildCheckBox(QStringLiteral("Do not ask again"));
        WhenModalShown([&](QWidget* window) {
            // UnnamedControls lists controls without an accessible name, so an empty list means
            // every control is named. The check box built just before is included.
            EXPECT_EQ(testsupport::UnnamedControls(window), QStringList()) << type;
            window->close();
        });
        d->Show();
    }
    // The error icon is named after its kind.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(make(QStringLiteral("x"), mtError, {mbOK})->IconImage())
                  ->text(QAccessible::Name),
              QStringLiteral("Error"));
}

// Esc answers the cancel button (or, without one, what the close box
// answers); Enter the default button, or the button that has the focus.
// Keys go to whatever has the focus, as a user's do.
TEST(MessageDialogKeys, EscCancelsAndEnterPressesTheDefaultButton)
{
    const auto keyToFocus = [](QWidget* window, Qt::Key key) {
        // Without a focus widget the key goes to the window itself.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(target, key);
    };
    // A key that should close the dialog and did not fails the case; the
    // close box then ends it (answering 2, which no Enter case expects).
    const auto closingKey = [&](QWidget* window, Qt::Key key) {
        keyToFocus(window, key);
        if (window->isVisible()) {
            ADD_FAILURE() << "the key left the dialog open";
            window->close();
        }
    };
    const struct {
        TMsgDlgButtons buttons;
        Qt::Key key;
        int result;
    } cases[] = {
        {{mbOK, mbCancel}, Qt::Key_Escape, 2}, {{mbYes, mbNo, mbCancel}, Qt::Key_Escape, 2},
        {{mbYes, mbNo}, Qt::Key_Escape, 2},    {{mbOK}, Qt::Key_Escape, 2},
        {{mbOK, mbCancel}, Qt::Key_Return, 1}, {{mbOK, mbCancel}, Qt::Key_Enter, 1},
        {{mbYes, mbNo}, Qt::Key_Return, 6},    {{mbAbort, mbRetry, mbIgnore}, Qt::Key_Return, 4},
        {{mbNo, mbClose}, Qt::Key_Return, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "buttons " << c.buttons.Bits << " key " << c.key);
        auto d = make(QStringLiteral("x"), mtConfirmation, c.buttons);
        WhenModalShown([&](QWidget* window) { closingKey(window, c.key); });
        EXPECT_EQ(d->Show(), c.result);
    }

    // Tab moves the focus along the row; Enter presses the focused button.
    auto d = make(QStringLiteral("x"), mtConfirmation, {mbYes, mbNo, mbCancel});
    WhenModalShown([&](QWidget* window) {
        // After one Tab the focus is on No. Enter then answers 7, where Yes and No without the Tab
        // give 6.
        keyToFocus(window, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), d->Button(mbNo));
        closingKey(window, Qt::Key_Return);
    });
    EXPECT_EQ(d->Show(), 7);

    // A reason entry takes Enter as a new line; Esc still cancels. A
    // default button blocked by an empty reason is not pressed by Enter.
    TMsgDialogBuilder b;
    auto r = b.dialog(QStringLiteral("Why?"), mtConfirmation, {mbOK, mbCancel}, 0, 0, nullptr)
                 .withReason(QStringLiteral("Reason"), QString(), {mbOK})
                 .build();
    WhenModalShown([&](QWidget* window) {
        r->ReasonEdit()->setFocus();
        // Return inside the reason entry is a new line and does not close the dialog.
        QTest::keyClick(r->ReasonEdit(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(window->isVisible());
        // Return sent to the window would press the default OK, but the empty reason blocks it.
        QTest::keyClick(window, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(window->isVisible()) << "a blocked button was pressed";
        QTest::keyClick(r->ReasonEdit(), Qt::Key_Escape);
        if (window->isVisible()) {
            ADD_FAILURE() << "Esc left the dialog open";
            window->close();
        }
    });
    EXPECT_EQ(r->Show(), 2);
}

TEST(MessageDialogCheckBox, BuildingItTwiceRecaptionsTheSameBoxAndMovesTheRowDownAgain)
{
    auto d = make(QStringLiteral("Continue?"), mtConfirmation, {mbYes, mbNo});
    const int separator0 = d->Separator()->y();
    const int height0 = d->Window()->height();
    d->buildCheckBox(QStringLiteral("Do not ask again"));
    QCheckBox* box = d->CheckBox();
    ASSERT_NE(box, nullptr);
    // The check box takes the separator's old place at the content's left edge.
    EXPECT_EQ(box->y(), separator0);
    EXPECT_EQ(box->x(), d->ContentLeft());
    EXPECT_EQ(box->geometry().right(), d->Window()->width() - 17) << "16 pixels from the right edge";
    const int separator1 = d->Separator()->y();
    // The separator, and with it the buttons and footer, moves down by the box's height plus 10.
    EXPECT_EQ(separator1, separator0 + box->height() + 10);
    d->buildCheckBox(QStringLiteral("Never ask again"));
    // A second build reuses the same box, changes its caption and shifts the row down once more by
    // the same amount.
    EXPECT_EQ(d->CheckBox(), box);
    EXPECT_EQ(box->text(), "Never ask again");
    EXPECT_EQ(d->Separator()->y(), separator1 + box->height() + 10);
    for (TMsgDlgBtn b : {mbYes, mbNo})
        EXPECT_EQ(d->Button(b)->y(), d->Separator()->y() + 10);
    EXPECT_EQ(d->Footer()->y(), d->Separator()->y() + 2);
    EXPECT_EQ(d->Window()->height(), d->Footer()->y() + 54);
    EXPECT_GT(d->Window()->height(), height0);

    EXPECT_FALSE(d->isCheckBoxChecked());
    WhenModalShown([&](QWidget*) {
        // The click lands at x 8, near the box's indicator, at half its height, and checks the
        // box. The state stays readable after Show returns.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        click(d->Button(mbNo));
    });
    EXPECT_EQ(d->Show(), 7);
    EXPECT_TRUE(d->isCheckBoxChecked());
    // A dialog without a check box reports it as unchecked.
    EXPECT_FALSE(make(QStringLiteral("x"), mtCustom, {mbOK})->isCheckBoxChecked());
}

// A caption longer than the window is wide wraps at its words: the box
// grows by as many lines as it needs, stays inside the window, above the
// separator, with and without an icon, and a click on its last line checks
// it as a click on its first does.
TEST(MessageDialogCheckBox, ALongCaptionWrapsInsideTheWindow)
{
    const QString caption = QStringLiteral("Do not show this message again for the rest of the session, not even "
                                           "when the same camera reports the same fault once more");
    for (const TMsgDlgType type : {mtConfirmation, mtCustom}) {
        SCOPED_TRACE(type);
        auto d = make(QStringLiteral("Continue?"), type, {mbYes, mbNo});
        d->buildCheckBox(caption);
        QCheckBox* box = d->CheckBox();
        ASSERT_NE(box, nullptr);
        WhenModalShown([&](QWidget* window) {
            // The box's rectangle is mapped into window coordinates so it can be compared with the
            // window's rectangle.
            const QRect inWindow(box->mapTo(window, QPoint(0, 0)), box->size());
            EXPECT_TRUE(window->rect().contains(inWindow))
                << "box " << inWindow.x() << "," << inWindow.y() << " " << inWindow.width() << "x" << inWindow.height()
                << " in a window " << window->width() << "x" << window->height();
            const int line = box->fontMetrics().lineSpacing();
            EXPECT_GE(box->height(), 2 * line) << "the caption takes more than one line";
            EXPECT_LE(box->geometry().bottom(), d->Separator()->y());
            EXPECT_EQ(box->text(), caption);
            // The click aims at the middle of the last line, half a line spacing above the bottom
            // edge.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() - line / 2));
            EXPECT_TRUE(box->isChecked()) << "the last line is part of the box";
            click(d->Button(mbYes));
        });
        EXPECT_EQ(d->Show(), 6);
        EXPECT_TRUE(d->isCheckBoxChecked());
    }
}

TEST(MessageDialogShow, ComesUpInTheMiddleOfTheScreen)
{
    auto d = make(QStringLiteral("Where am I?"), mtInformation, {mbOK});
    QPoint at;
    WhenModalShown([&](QWidget* window) {
        at = window->frameGeometry().center();
        click(d->Button(mbOK));
    });
    EXPECT_EQ(d->Show(), 1);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The frame's centre may lie at most 2 px, measured as a Manhattan distance, from the primary
    // screen's centre.
    EXPECT_LE((at - screen.center()).manhattanLength(), 2);
}

TEST(MessageDialogShow, ShowMyMsgDlgReturnsTheResult)
{
    WhenModalShown([](QWidget* window) {
        // The message label is found by its object name, and the "&No" button by its caption.
        auto* label = window->findChild<TLabel*>(QStringLiteral("fDLabel"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Caption(), "Save changes?");
        for (TXiButton* b : window->findChildren<TXiButton*>()) {
            if (b->Caption() == u"&No")
                click(b);
        }
    });
    EXPECT_EQ(ShowMyMsgDlg(QStringLiteral("Save changes?"), mtConfirmation, {mbYes, mbNo}, 0, 0, nullptr, clNone,
                           nullptr, false),
              7);
}

TEST(MessageDialogHook, CoreLibrariesShowTheirMessagesInTheDialog)
{
    InstallMessageDialogHook(0);
    QString shown;
    WhenModalShown([&](QWidget* window) {
        shown = window->findChild<TLabel*>(QStringLiteral("fDLabel"))->Caption();
        for (TXiButton* b : window->findChildren<TXiButton*>())
            click(b);
    });
    // Through the hook, the title and the text are joined by an empty line in the label. The
    // callback clicks every button, and the first click closes the dialog.
    ShowMessage(TMessageKind::mkError, QStringLiteral("Tracer"), QStringLiteral("Tracer is not assigned."));
    EXPECT_EQ(shown, "Tracer\n\nTracer is not assigned.");

    // With a time-out nobody needs to be there.
    InstallMessageDialogHook(100);
    // With a 100 ms time-out installed, ShowMessage returns by itself and leaves no modal widget
    // behind.
    ShowMessage(TMessageKind::mkWarning, QString(), QStringLiteral("unattended"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Clearing the hook keeps later tests from opening dialogs.
    SetMessageHook({});
}

// The beeps of the Core libraries sound on the GUI thread, also when they
// come from another thread.
TEST(MessageDialogHook, CoreLibrariesBeepOnTheGuiThread)
{
    InstallMessageDialogHook(0);
    std::vector<bool> onGuiThread;
    const auto before = shell::SetBeepObserver(
        [&] { onGuiThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread()); });
    HookedBeep(3000, 100);
    // A beep from a worker thread is expected on the GUI thread. qWaitFor keeps processing events
    // for up to 5 s until both beeps have been recorded.
    std::thread other([] { HookedBeep(1000, 100); });
    other.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return onGuiThread.size() == 2; }, 5000));
    EXPECT_EQ(onGuiThread, (std::vector<bool>{true, true}));
    // The old observer is restored and both hooks are cleared for later tests.
    shell::SetBeepObserver(before);
    SetMessageHook({});
    SetBeepHook({});
}

} // namespace
