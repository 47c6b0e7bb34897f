/*
 * Tests that drive the calculator window the way a user does: show it, pick a chip and a
 * resolution, type, paste or use the menus in its fields, then read back the result labels and the
 * five bars' colours. Each test gets a fresh TVodiDivovavezoForm from the fixture, and some set
 * its members (focal limits, a forced chip) before show(), because the tests expect the window to
 * fix its mode and layout when it is first shown. The distance and width fields stay disabled
 * until a chip is chosen, so choose() comes before any typing. The expected figures follow density
 * = horizontal pixels / width and objective = sensor width × distance / width; with a 1/3" chip
 * (4.92 mm), 1920x1080, 10 m and 5 m this gives 384 pix/m and 9.84, shown as "9.8 mm".
 */
#include "calculator/MyTrackBar.h"
#include "calculator/VodiDivovavezoForm.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Notebook.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/Shape.h"
#include "platform/vcl/SpinEdit.h"
#include "platform/vcl/StatusBar.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using testsupport::BeepCounter;
using testsupport::ChooseItem;

namespace {

// The suffixes the lists and result labels carry: a chip entry ends in an inch sign, an angle in a
// space and a degree sign.
const QString kInch = QStringLiteral("\"");
const QString kDeg = QStringLiteral(" \u00B0");

class CalculatorWindow : public ::testing::Test {
protected:
    // Built before the test body runs, so a test can set members such as m_dFocalLengthMin before
    // the first show.
    std::unique_ptr<TVodiDivovavezoForm> form = std::make_unique<TVodiDivovavezoForm>();

    void show()
    {
        form->show();
        form->activateWindow();
        // A fatal assertion in a helper only leaves the helper; the test goes on, and gtest still
        // records the failure.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Replaces a field's text the way a user does: select all, type.
    void typeInto(TSpinEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        // Backspace removes the selected text, so the typed characters replace the field's whole
        // content rather than being inserted into it.
        QTest::keyClick(field, Qt::Key_Backspace);
        // Each character is sent as the key of its Latin-1 code, so this helper suits ASCII digits
        // and letters; other scripts are typed with testsupport::TypeText.
        for (QChar c : text)
            QTest::keyClick(field, c.toLatin1());
    }

    void choose(const QString& chip, const QString& resolution)
    {
        // The second list is chosen after the chip, matching the order in which the window enables
        // its inputs.
        ASSERT_TRUE(ChooseItem(form->ComboBoxChipsize, chip));
        ASSERT_TRUE(ChooseItem(form->ComboBoxRes, resolution));
    }

    // The field's inner line edit, which holds the selection, the cursor and the context menu.
    static QLineEdit* editorOf(TSpinEdit* field) { return field->findChild<QLineEdit*>(); }

    // Opens a field's context menu as a right click on it does and hands the
    // menu to act while it is up.
    static void withContextMenu(TSpinEdit* field, const std::function<void(QMenu*)>& act)
    {
        QLineEdit* editor = editorOf(field);
        bool shown = false;
        // The menu opens inside sendEvent and runs there until it closes, so this zero timer fires
        // while it is up; shown stays false when no popup is active at that moment.
        QTimer::singleShot(0, field, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            shown = true;
            act(menu);
            // A menu that act left open is closed here, so sendEvent returns and the test can go
            // on.
            if (menu->isVisible())
                menu->close();
        });
        const QPoint at(4, 4);
        // A mouse-reason event at (4, 4) inside the editor, with the global position mapped from
        // that point, as a right click there would give.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, editor->mapToGlobal(at));
        QApplication::sendEvent(editor, &event);
        EXPECT_TRUE(shown) << "no context menu came up";
        // The focus comes back to the field once the menu is gone.
        QApplication::processEvents();
    }

    // An entry of a menu by its words, without the accelerator's "&" and the
    // shortcut.
    static QAction* entry(QMenu* menu, const QString& words)
    {
        for (QAction* action : menu->actions()) {
            // For "&Paste\tCtrl+V" the part before the tab is "&Paste", and dropping "&" gives
            // "Paste".
            if (action->text().section(u'\t', 0, 0).remove(u'&') == words)
                return action;
        }
        return nullptr;
    }

    QString objective() const { return form->LabelResultObjective->text(); }
    QString ppm() const { return form->LabelResultPPM->text(); }
    QString angle() const { return form->LabelResultAngle->text(); }

    // The five bars, group to plate, as G, Y or R.
    QString bars() const
    {
        QString out;
        // Order fixed as group, person, face, details, plate; a pen colour that differs from the
        // fill fails the test, and any colour but the three verdict colours shows as '?'.
        for (TShape* s : {form->ShapeGroup, form->ShapePerson, form->ShapeFace, form->ShapeDetails, form->ShapePlate}) {
            const QColor c = s->BrushColor();
            EXPECT_EQ(s->PenColor(), c);
            out += c == TVodiDivovavezoForm::ScenarioGreen ? u'G' :
                c == TVodiDivovavezoForm::ScenarioYellow   ? u'Y' :
                c == TVodiDivovavezoForm::ScenarioRed      ? u'R' :
                                                             u'?';
        }
        return out;
    }
};

// A 1 m width at 1 m gives 320/1 = 320 pix/m and 2·atan(0.5) = 53.1°; with no chip chosen the
// objective is 0.0 mm.
TEST_F(CalculatorWindow, FirstShowComputesTheDefaultsWithTheInputsDisabled)
{
    show();
    EXPECT_EQ(form->windowTitle(), "Focimo");
    EXPECT_EQ(form->LabelTitle->text(), "Focimo");
    EXPECT_EQ(form->ComboBoxChipsize->currentText(), "---");
    EXPECT_EQ(form->ComboBoxRes->currentText(), "320x240");
    EXPECT_EQ(form->CalcMode(), lmObjectiveSize);
    EXPECT_EQ(form->NotebookObjective->ActivePage(), "Required");
    EXPECT_EQ(objective(), "0.0 mm");
    EXPECT_EQ(ppm(), "320 pix/m");
    EXPECT_EQ(angle(), "53.1" + kDeg);
    EXPECT_EQ(bars(), "GGGGG");
    for (QWidget* w : std::initializer_list<QWidget*>{form->SpinEditDistance, form->SpinEditWidth, form->ZoomTrackBar,
                                                      form->LabelDistance, form->LabelWidth, form->LabelResultObjective,
                                                      form->LabelObjective, form->LabelResultAngle,
                                                      form->LabelViewAngle, form->LabelResultTrackMM})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Only the chip and resolution inputs and the density result are usable before a chip is
    // chosen.
    for (QWidget* w : std::initializer_list<QWidget*>{form->ComboBoxChipsize, form->LabelChipsize, form->ComboBoxRes,
                                                      form->LabelResolution, form->LabelResultPPM, form->LabelPPM})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(form->ChangeAllowed());
}

TEST_F(CalculatorWindow, ListsHoldEveryChipSizeSortedAndEveryResolutionInOrder)
{
    QStringList chips;
    for (const char* t : {"---", "1", "1/1.7", "1/1.8", "1/2", "1/2.3", "1/2.5", "1/2.7", "1/2.8", "1/3", "1/3.2",
                          "1/3.6", "1/4", "1/6", "1/8", "2/3"})
        chips << (QString::fromLatin1(t) + (t[0] == '-' ? QString() : kInch));
    // The list is in text order, so "1/1.7" precedes "1/2" and "2/3" comes last; only "---" has no
    // inch sign.
    EXPECT_EQ(form->ComboBoxChipsize->Items(), chips);
    // Each entry still carries its own chip size.
    EXPECT_EQ(form->ComboBoxChipsize->ItemData(form->ComboBoxChipsize->findText("1/3" + kInch)), ccs1_3);
    EXPECT_EQ(form->ComboBoxChipsize->ItemData(form->ComboBoxChipsize->findText("2/3" + kInch)), ccs2_3);
    EXPECT_EQ(form->ComboBoxRes->count(), 12);
    EXPECT_EQ(form->ComboBoxRes->itemText(0), "320x240");
    EXPECT_EQ(form->ComboBoxRes->itemText(9), "1920x1080");
    EXPECT_EQ(form->ComboBoxRes->itemText(11), "2560x1440");
}

TEST_F(CalculatorWindow, EveryKeystrokeRecomputes)
{
    show();
    choose("1/3" + kInch, "1920x1080");
    EXPECT_TRUE(form->SpinEditDistance->isEnabled());
    EXPECT_TRUE(form->LabelResultObjective->isEnabled());
    typeInto(form->SpinEditDistance, "10");
    typeInto(form->SpinEditWidth, "5");
    EXPECT_EQ(objective(), "9.8 mm");
    EXPECT_EQ(ppm(), "384 pix/m");
    EXPECT_EQ(angle(), "28.1" + kDeg);
    EXPECT_EQ(bars(), "GGGGG");

    // Appending '0' to "5" makes 50 m: 1920/50 = 38.4, shown as "38 pix/m".
    QTest::keyClick(form->SpinEditWidth, '0'); // width 50
    EXPECT_EQ(ppm(), "38 pix/m");
    EXPECT_EQ(bars(), "GYRRR");
    // 1920/20 = 96 pix/m turns the person bar green again while face, details and plate stay red.
    typeInto(form->SpinEditWidth, "20");
    EXPECT_EQ(ppm(), "96 pix/m");
    EXPECT_EQ(bars(), "GGRRR");
}

TEST_F(CalculatorWindow, BarsChangeColourExactlyAtTheirThresholds)
{
    show();
    ASSERT_TRUE(ChooseItem(form->ComboBoxChipsize, "1" + kInch));
    struct {
        const char* resolution;
        const char* width;
        const char* ppm;
        const char* bars;
    } cases[] = {
        {"640x480", "4", "160 pix/m", "GGGYR"}, // face good at exactly 160
        {"2048x1152", "13", "158 pix/m", "GGYYR"}, // 157.5 rounds to even
        {"1920x1080", "16", "120 pix/m", "GGYRR"}, // face minimum at exactly 120
        {"1280x1024", "11", "116 pix/m", "GGRRR"}, {"1600x900", "8", "200 pix/m", "GGGGY"},
        {"2560x1440", "128", "20 pix/m", "GRRRR"}, // typed beyond the field's maximum
        {"320x240", "16", "20 pix/m", "GRRRR"},    {"320x240", "22", "15 pix/m", "YRRRR"},
        {"320x240", "23", "14 pix/m", "RRRRR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        ASSERT_TRUE(ChooseItem(form->ComboBoxRes, c.resolution));
        typeInto(form->SpinEditWidth, c.width);
        EXPECT_EQ(ppm(), c.ppm);
        EXPECT_EQ(bars(), c.bars);
    }
}

TEST_F(CalculatorWindow, FieldsTakeOnlyDigitsAndBeepAtLetters)
{
    show();
    choose("1" + kInch, "320x240");
    typeInto(form->SpinEditWidth, "12");
    EXPECT_EQ(form->SpinEditWidth->Text(), "12");
    // 320/12 = 26.7 is shown as "27 pix/m".
    EXPECT_EQ(ppm(), "27 pix/m");

    BeepCounter beeps;
    QTest::keyClick(form->SpinEditWidth, 'a');
    EXPECT_EQ(beeps.count(), 1);
    for (char c : {'.', '+', '-'})
        QTest::keyClick(form->SpinEditWidth, c);
    QTest::keyClick(form->SpinEditWidth, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(beeps.count(), 1) << "signs, separator and control keys are dropped silently";
    // Return counts as a refused key and beeps, unlike the silently dropped signs and control keys
    // above.
    QTest::keyClick(form->SpinEditWidth, Qt::Key_Return);
    EXPECT_EQ(beeps.count(), 2);
    EXPECT_EQ(form->SpinEditWidth->Text(), "12");

    // Up and Down step by one within the limits.
    QTest::keyClick(form->SpinEditWidth, Qt::Key_Up);
    EXPECT_EQ(form->SpinEditWidth->Text(), "13");
    QTest::keyClick(form->SpinEditWidth, Qt::Key_Down);
    QTest::keyClick(form->SpinEditWidth, Qt::Key_Down);
    EXPECT_EQ(form->SpinEditWidth->Text(), "11");

    // No text at all counts as 1 m.
    form->SpinEditWidth->selectAll();
    QTest::keyClick(form->SpinEditWidth, Qt::Key_Delete);
    EXPECT_EQ(form->SpinEditWidth->Text(), "");
    // An empty field is taken as 1 m, so the density returns to 320/1 without a beep.
    EXPECT_EQ(ppm(), "320 pix/m");
    EXPECT_EQ(beeps.count(), 2);
}

TEST_F(CalculatorWindow, APasteIsTakenOnlyWhenTheFieldThenHoldsAWholeNumberInRange)
{
    show();
    choose("1" + kInch, "320x240");
    TSpinEdit* field = form->SpinEditWidth; // 1 to 100 m, three characters
    QLineEdit* editor = editorOf(field);
    // A drop is taken by neither the field nor its editor.
    EXPECT_FALSE(field->acceptDrops());
    EXPECT_FALSE(editor->acceptDrops());

    enum Way {
        CtrlV,
        ShiftInsert,
        ContextMenu
    };
    struct Case {
        // For example {1, 1, "5"} replaces the "2" of "12" to give "15", and 320/15 = 21.3 shows
        // "21 pix/m".
        int start, length; // the selection, or the cursor when length is 0
        const char* pasted;
        const char* text; // after the paste; nullptr: refused
        const char* ppm;
    };
    const Case cases[] = {
        {0, 2, "40", "40", "8 pix/m"},   {0, 2, " 7\r\n", "7", "46 pix/m"}, // a spreadsheet cell's line break
        {1, 1, "5", "15", "21 pix/m"},   {0, 0, "0", "012", "27 pix/m"},
        {2, 0, "0", nullptr, nullptr}, // 120 m is beyond the field's maximum
        {0, 2, "12.", nullptr, nullptr}, {0, 2, "12,5", nullptr, nullptr},
        {0, 2, "250", nullptr, nullptr}, {0, 2, "1234", nullptr, nullptr}, // not cut to three characters
        {0, 2, "0", nullptr, nullptr},   {0, 2, "-5", nullptr, nullptr},
        {0, 2, "+5", nullptr, nullptr},  {0, 2, "1e2", nullptr, nullptr},
        {0, 2, "5 5", nullptr, nullptr}, {0, 2, "\u0665", nullptr, nullptr}, // Arabic-Indic five
        {0, 2, "", nullptr, nullptr},
    };
    for (Way way : {CtrlV, ShiftInsert, ContextMenu}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "way " << way << ", pasting \"" << c.pasted << "\" at " << c.start);
            // Every case starts again from "12" (27 pix/m), so a refusal is seen as an unchanged
            // text and density.
            typeInto(field, "12");
            ASSERT_EQ(ppm(), "27 pix/m");
            if (c.length > 0)
                editor->setSelection(c.start, c.length);
            else
                editor->setCursorPosition(c.start);
            QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
            BeepCounter beeps;
            switch (way) {
            case CtrlV:
                QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
                break;
            case ShiftInsert:
                QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
                break;
            case ContextMenu:
                withContextMenu(field, [&](QMenu* menu) {
                    QAction* paste = entry(menu, "Paste");
                    ASSERT_NE(paste, nullptr);
                    // Nothing to paste: the entry says so.
                    ASSERT_EQ(paste->isEnabled(), *c.pasted != 0);
                    if (paste->isEnabled())
                        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(paste).center());
                });
                if (*c.pasted == 0)
                    continue;
                break;
            }
            // An accepted paste makes no sound; a refused one leaves the text as it was and beeps
            // once.
            if (c.text) {
                EXPECT_EQ(field->Text(), c.text);
                EXPECT_EQ(ppm(), c.ppm);
                EXPECT_EQ(beeps.count(), 0);
            } else {
                EXPECT_EQ(field->Text(), "12") << "refused whole";
                EXPECT_EQ(ppm(), "27 pix/m");
                EXPECT_EQ(beeps.count(), 1);
            }
        }
    }
}

TEST_F(CalculatorWindow, EveryShortcutTheFieldsMenuListsWorks)
{
    show();
    choose("1" + kInch, "320x240");
    TSpinEdit* field = form->SpinEditWidth;
    QLineEdit* editor = editorOf(field);
    typeInto(field, "25");
    ASSERT_EQ(ppm(), "13 pix/m");

    // The shortcuts as the menu lists them.
    std::map<QString, QKeySequence> listed;
    // Shortcuts are read from the text after the tab in each entry, as the menu shows them.
    withContextMenu(field, [&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            const QString shortcut = action->text().section(u'\t', 1);
            if (!shortcut.isEmpty())
                listed[action->text().section(u'\t', 0, 0).remove(u'&')] = QKeySequence::fromString(
                    shortcut, QKeySequence::NativeText);
        }
    });
    // A std::map is ordered by key, so the names come out alphabetically whatever the menu order.
    std::vector<QString> names;
    for (const auto& [name, keys] : listed)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<QString>{"Copy", "Cut", "Paste", "Redo", "Select All", "Undo"}));
    auto press = [&](const char* name) {
        // A missing entry ends only this lambda, so later steps of the test still run.
        ASSERT_TRUE(listed.count(name)) << name;
        QTest::keySequence(field, listed[name]);
    };

    BeepCounter beeps;
    // Clearing the clipboard first means the text checked after Copy can only have come from the
    // field.
    QGuiApplication::clipboard()->clear();
    editor->setCursorPosition(0);
    press("Select All");
    EXPECT_EQ(editor->selectedText(), "25");
    press("Copy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "25");
    press("Cut");
    EXPECT_EQ(field->Text(), "");
    // 320/25 = 12.8 was shown as "13"; after Cut the empty field counts as 1 m.
    EXPECT_EQ(ppm(), "320 pix/m") << "no text counts as 1 m";
    press("Undo");
    EXPECT_EQ(field->Text(), "25");
    EXPECT_EQ(ppm(), "13 pix/m");
    press("Redo");
    EXPECT_EQ(field->Text(), "");
    press("Paste");
    EXPECT_EQ(field->Text(), "25");
    EXPECT_EQ(ppm(), "13 pix/m");
    EXPECT_EQ(beeps.count(), 0);
}

TEST_F(CalculatorWindow, AnInputMethodTypesOneCharacterAsAKeyAndSeveralAsAPaste)
{
    show();
    choose("1" + kInch, "320x240");
    TSpinEdit* field = form->SpinEditWidth;
    // The commit string arrives as one input-method event; selectAll first makes it replace "12"
    // rather than add to it.
    auto commit = [&](const QString& text, bool selectAll) {
        typeInto(field, "12");
        if (selectAll)
            field->selectAll();
        QInputMethodEvent event(QString(), {});
        event.setCommitString(text);
        QApplication::sendEvent(field, &event);
    };
    struct Case {
        const char* committed;
        bool selectAll;
        const char* text;
        int beeps;
    };
    const Case cases[] = {
        {"5", false, "125", 0}, // typed beyond the maximum, as a key would be
        {".", false, "12", 0}, // dropped silently, as the key is
        {"a", false, "12", 1},  {"40", true, "40", 0},  {"12.", true, "12", 1},
        {"3.5", true, "12", 1}, {"250", true, "12", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.committed);
        BeepCounter beeps;
        commit(QString::fromUtf8(c.committed), c.selectAll);
        EXPECT_EQ(field->Text(), c.text);
        EXPECT_EQ(beeps.count(), c.beeps);
        // The expected density is worked out from the resulting text, so it covers accepted and
        // refused commits alike.
        EXPECT_EQ(ppm(), QString::number(qRound(320.0 / field->Text().toInt())) + " pix/m");
    }
}

TEST_F(CalculatorWindow, DigitsOfOtherScriptsBeepLikeLetters)
{
    show();
    choose("1" + kInch, "320x240");
    typeInto(form->SpinEditDistance, "7");
    BeepCounter beeps;
    // Arabic-Indic one and two, extended Arabic-Indic three, Devanagari
    // four, full-width five.
    const QString foreign = QStringLiteral("\u0661\u0662\u06F3\u096A\uFF15");
    testsupport::TypeText(form->SpinEditDistance, foreign);
    // One beep per character: the five foreign digits here are each a single UTF-16 unit.
    EXPECT_EQ(beeps.count(), foreign.size());
    EXPECT_EQ(form->SpinEditDistance->Text(), "7");
    testsupport::TypeText(form->SpinEditDistance, QStringLiteral("5"));
    // After the refused characters, an ASCII digit is still appended to the kept "7".
    EXPECT_EQ(form->SpinEditDistance->Text(), "75");
    EXPECT_EQ(beeps.count(), foreign.size());
}

TEST_F(CalculatorWindow, OpensInTheMiddleOfTheScreen)
{
    show();
    const QRect screen = form->screen()->availableGeometry();
    // A tolerance of 2 pixels, measured as a Manhattan distance, between the frame's centre and
    // the available area's centre.
    EXPECT_LE((form->frameGeometry().center() - screen.center()).manhattanLength(), 2)
        << form->frameGeometry().topLeft().x() << "," << form->frameGeometry().topLeft().y();
    // Moved by the user, it stays where it was put when shown again.
    form->move(5, 7);
    form->hide();
    form->show();
    EXPECT_EQ(form->pos(), QPoint(5, 7));
}

TEST_F(CalculatorWindow, AWidthBeyondTheMaximumIsUsedUntilTheFieldIsLeft)
{
    show();
    choose("1/3" + kInch, "1920x1080");
    typeInto(form->SpinEditWidth, "250");
    EXPECT_EQ(form->SpinEditWidth->Text(), "250");
    // 1920/250 = 7.68 shows "8 pix/m" while the field still has focus.
    EXPECT_EQ(ppm(), "8 pix/m");
    form->SpinEditDistance->setFocus(); // leave the field
    QApplication::processEvents();
    EXPECT_EQ(form->SpinEditWidth->Text(), "100");
    // On leaving, the width is clamped to the maximum of 100: 1920/100 = 19.2 shows "19".
    EXPECT_EQ(ppm(), "19 pix/m");
    typeInto(form->SpinEditWidth, "1234");
    // Typed key by key, the fourth character is cut off, whereas a four-character paste is refused
    // as a whole.
    EXPECT_EQ(form->SpinEditWidth->Text(), "123") << "at most three characters";
}

TEST_F(CalculatorWindow, NumbersFollowTheLocale)
{
    EXPECT_EQ(TVodiDivovavezoForm::FormatNumber(1234.56, 1), "1,234.6");
    EXPECT_EQ(TVodiDivovavezoForm::FormatNumber(12345, 0), "12,345");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(TVodiDivovavezoForm::FormatNumber(1234.56, 1), "1.234,6");
    // EXPECT failures do not leave the test early, so this line still runs and the window below is
    // checked in US English.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    show();
    choose("1" + kInch, "1920x1080");
    typeInto(form->SpinEditDistance, "999");
    // 999 m at 1 m width with a 1" chip needs 14,745.2 mm, shown with the locale's group
    // separator.
    EXPECT_EQ(objective(), "14,745.2 mm");
}

TEST_F(CalculatorWindow, FixedObjectiveLetsDistanceAndWidthFollowEachOther)
{
    // Equal limits before the first show select the fixed-objective mode and its page.
    form->m_dFocalLengthMin = 8;
    form->m_dFocalLengthMax = 8;
    show();
    EXPECT_EQ(form->CalcMode(), lmObjectiveSizeFixed);
    EXPECT_EQ(form->NotebookObjective->ActivePage(), "Fixed");
    EXPECT_EQ(form->LabelFixObjective->text(), "8.0 mm");
    // Without a chip there is no sensor: everything shows zero.
    EXPECT_EQ(ppm(), "0 pix/m");
    EXPECT_EQ(angle(), "0.0" + kDeg);

    choose("1/3" + kInch, "1920x1080");
    typeInto(form->SpinEditDistance, "10");
    // At 8 mm, 10 m gives 4.92·10/8 = 6.15 m, shown whole; 1920/6.15 = 312 pix/m and
    // 2·atan(6.15/20) = 34.2°.
    EXPECT_EQ(form->SpinEditWidth->Text(), "6"); // 6.15 m
    EXPECT_EQ(ppm(), "312 pix/m");
    EXPECT_EQ(angle(), "34.2" + kDeg);

    typeInto(form->SpinEditWidth, "4");
    EXPECT_EQ(form->SpinEditDistance->Text(), "7"); // 6.50 m
    // The density belongs to the typed width; a second calculation from the
    // updated distance would have shown 446 pix/m.
    EXPECT_EQ(ppm(), "480 pix/m");
    EXPECT_TRUE(form->ChangeAllowed());
}

TEST_F(CalculatorWindow, ZoomRangeMovesTheSliderAndMarksTheLimits)
{
    // Different limits select the range page, whose slider runs from 0 at 3.5 mm to 100 at 8 mm.
    form->m_dFocalLengthMin = 3.5;
    form->m_dFocalLengthMax = 8;
    show();
    EXPECT_EQ(form->CalcMode(), lmObjectiveSizeRange);
    EXPECT_EQ(form->NotebookObjective->ActivePage(), "Range");
    EXPECT_EQ(form->LabelFocalMin->text(), "3.5");
    EXPECT_EQ(form->LabelFocalMax->text(), "8.0");

    choose("1/3" + kInch, "1920x1080");
    typeInto(form->SpinEditWidth, "9");
    typeInto(form->SpinEditDistance, "22"); // needs 12.03 mm
    EXPECT_EQ(form->LabelResultTrackMM->text(), "12.0 mm");
    EXPECT_EQ(form->LabelFocalMax->FontColor(), QColor(Qt::red));
    EXPECT_EQ(form->LabelFocalMin->FontColor(), QColor(Qt::black));
    // 12.03 mm is beyond the 8 mm limit: the maximum label turns red and the slider stays at its
    // end.
    EXPECT_EQ(form->ZoomTrackBar->Position(), 100);

    typeInto(form->SpinEditWidth, "5");
    typeInto(form->SpinEditDistance, "2"); // needs 1.97 mm
    EXPECT_EQ(form->LabelResultTrackMM->text(), "2.0 mm");
    EXPECT_EQ(form->LabelFocalMin->FontColor(), QColor(Qt::red));
    EXPECT_EQ(form->LabelFocalMax->FontColor(), QColor(Qt::black));
    EXPECT_EQ(form->ZoomTrackBar->Position(), 0);
    EXPECT_EQ(form->SpinEditWidth->Text(), "5") << "moving the slider from code does not recompute";

    // The user moves the slider to the middle: 5.75 mm.
    form->ZoomTrackBar->setFocus();
    // Twenty-five Page Up presses take the slider from 0 to 50, halfway: 3.5 + 0.5·4.5 = 5.75 mm.
    for (int i = 0; i < 25; ++i)
        QTest::keyClick(form->ZoomTrackBar, Qt::Key_PageUp);
    EXPECT_EQ(form->ZoomTrackBar->Position(), 50);
    EXPECT_EQ(form->LabelResultTrackMM->text(), "5.8 mm");
    EXPECT_EQ(form->LabelFocalMin->FontColor(), QColor(Qt::black));
    EXPECT_EQ(form->SpinEditWidth->Text(), "2"); // 4.92 * 2 / 5.75 = 1.71 m
    // The density uses the unrounded 1.71 m: 1920/1.71 = 1122, not the 960 that the shown "2"
    // would give.
    EXPECT_EQ(ppm(), "1,122 pix/m");
}

TEST_F(CalculatorWindow, LongFocalLengthsAreShownWhole)
{
    form->m_dFocalLengthMin = 1000;
    form->m_dFocalLengthMax = 12500.5;
    show();
    ASSERT_EQ(form->NotebookObjective->ActivePage(), "Range");
    TLabel* minimum = form->LabelFocalMin;
    TLabel* maximum = form->LabelFocalMax;
    EXPECT_EQ(minimum->text(), "1,000.0");
    EXPECT_EQ(maximum->text(), "12,500.5");
    for (TLabel* label : {minimum, maximum}) {
        // Each label must be wide enough for its whole text and lie inside the notebook page.
        const int needed = label->fontMetrics().horizontalAdvance(label->text());
        EXPECT_GE(label->contentsRect().width(), needed) << label->text().toStdString();
        EXPECT_GE(label->x(), 0);
        EXPECT_LE(label->geometry().right(), form->NotebookObjective->width() - 1);
    }
    // Side by side, nothing covered: label, slider, label.
    EXPECT_LT(minimum->geometry().right(), form->ZoomTrackBar->x());
    EXPECT_LT(form->ZoomTrackBar->geometry().right(), maximum->x());
    EXPECT_GE(form->ZoomTrackBar->width(), 30);
}

TEST_F(CalculatorWindow, ShortFocalLengthsKeepTheDesignedRangeLayout)
{
    form->m_dFocalLengthMin = 3.5;
    form->m_dFocalLengthMax = 8;
    show();
    // Exact geometries, so a change to the layout for long texts also shows up for short ones.
    EXPECT_EQ(form->LabelFocalMin->geometry(), QRect(2, 19, 36, 18));
    EXPECT_EQ(form->ZoomTrackBar->geometry(), QRect(41, 18, 78, 21));
    EXPECT_EQ(form->LabelFocalMax->geometry(), QRect(122, 19, 40, 18));
}

TEST_F(CalculatorWindow, AForcedChipIsSelectedAndLocked)
{
    // Both set before show; with m_bShowCopyright false the first tab is hidden.
    form->m_ChipForced = ccs1_2_7;
    form->m_bShowCopyright = false;
    show();
    EXPECT_EQ(form->ComboBoxChipsize->currentText(), "1/2.7" + kInch);
    EXPECT_FALSE(form->ComboBoxChipsize->isEnabled());
    EXPECT_FALSE(form->LabelChipsize->isEnabled());
    EXPECT_TRUE(form->SpinEditDistance->isEnabled());
    EXPECT_FALSE(form->TabSheet1->TabVisible());
    // The chip list is locked on the forced entry while the distance field is enabled as though a
    // chip had been chosen.
    EXPECT_EQ(objective(), "5.0 mm"); // 13.6 / 2.7 at 1 m by 1 m
}

TEST_F(CalculatorWindow, ShowsTheFirstTabOnEveryShowing)
{
    show();
    EXPECT_TRUE(form->TabSheet1->TabVisible());
    // Another page is made active before hiding; the next show must return to page 0.
    form->PageControl1->SetActivePageIndex(1);
    form->hide();
    show();
    EXPECT_EQ(form->PageControl1->ActivePageIndex(), 0);
}

} // namespace
