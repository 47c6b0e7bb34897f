#include "calculator/SettingsWarmUp.h"
#include "calculator/VodiDivovavezoForm.h"
#include "customisation/LumCustom.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/Shape.h"
#include "platform/vcl/SpinEdit.h"
#include "platform/vcl/StatusBar.h"
#include "translation/LanguageSelection.h"
#include "translation/LumTranslator.h"
#include "translation/LumTranslatorForm.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QKeyEvent>
#include <QLocale>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Catches the links the window hands to the desktop.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    // Registers this object for the three schemes, so a link with one of them that goes through
    // QDesktopServices reaches open instead of the desktop.
    LinkCatcher()
    {
        for (const char* scheme : {"mailto", "http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // Unregisters the schemes, so the catcher must outlive the clicks it is meant to catch, and
    // later tests get the desktop's own handling back.
    ~LinkCatcher() override
    {
        for (const char* scheme : {"mailto", "http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // URLs as strings in the order they arrived; tests compare the whole list, so both order and
    // count matter.
    QStringList opened;
public slots:
    // Named by the string "open" in setUrlHandler, so it must stay a slot with this name and a
    // QUrl parameter.
    void open(const QUrl& url) { opened << url.toString(); }
};

// Sets the process-wide default locale for one test and, on destruction, resets it to English
// (United States), not to whatever was the default before.
class LocaleScope {
public:
    explicit LocaleScope(QLocale::Language language, QLocale::Territory territory)
    {
        QLocale::setDefault(QLocale(language, territory));
    }
    ~LocaleScope() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

// Every test starts as a user who has not chosen a language yet.
class WindowIntegration : public ::testing::Test {
protected:
    // An empty file name is the unchosen state; asserting stops the test if it cannot be stored,
    // since every expectation depends on it.
    void SetUp() override { ASSERT_TRUE(SetLanguageFile(QString())); }
};

// Processing events after show lets the work done on showing, such as applying the language and
// computing the results, finish before a test reads any label.
std::unique_ptr<TVodiDivovavezoForm> shownWindow()
{
    auto form = std::make_unique<TVodiDivovavezoForm>();
    form->show();
    QApplication::processEvents();
    return form;
}

TEST_F(WindowIntegration, CopyrightTabShowsTheBuiltInCompanyButNoFax)
{
    auto form = shownWindow();
    // Default-constructed, it holds the built-in values the labels are compared with.
    const TLumCustom defaults;
    EXPECT_EQ(form->TabSheet1->Caption(), "Copyright");
    EXPECT_EQ(form->LabelCompany->text(), defaults.fCompanyName);
    EXPECT_EQ(form->LabelStreet->text(), defaults.fCompanyStreet);
    EXPECT_EQ(form->LabelCity->text(), defaults.fCompanyPLZCity);
    EXPECT_EQ(form->LabelEMAil->text(), defaults.fCompanyEMail);
    EXPECT_EQ(form->LabelPhone->text(), defaults.fCompanyPhone);
    EXPECT_EQ(form->LabelUrl->text(), defaults.fCompanyWebsite);
    // Every string contains the empty string, so an empty fax would make the loop below fail on
    // every label; this assertion turns that into one clear failure.
    ASSERT_FALSE(defaults.fCompanyFax.isEmpty());
    // Searches every TLabel in the window, not only the contact labels, and names an offending
    // label by its objectName.
    for (TLabel* label : form->findChildren<TLabel*>())
        EXPECT_FALSE(label->text().contains(defaults.fCompanyFax)) << label->objectName().toStdString();
}

TEST_F(WindowIntegration, EnglishSystemShowsEnglishTexts)
{
    auto form = shownWindow();
    // With no language chosen the raw English texts show, ampersands included, and results use a
    // point as decimal separator.
    EXPECT_EQ(form->LabelChipsize->text(), "&Chipsize");
    EXPECT_EQ(form->LabelDistance->text(), "&Distance to object");
    EXPECT_EQ(form->LabelPlate->text(), "Read a licence plate");
    EXPECT_EQ(form->PageControl1->tabText(0), "Objective");
    EXPECT_EQ(form->StatusBar1->PanelText(0), " Information is supplied without liability");
    EXPECT_EQ(form->LabelResultObjective->text(), "0.0 mm");
}

TEST_F(WindowIntegration, GermanSystemShowsGermanTextsAndNumbers)
{
    // Must come before the window is built, because the default language file follows the locale;
    // the assertion checks that mapping before relying on it.
    LocaleScope german(QLocale::German, QLocale::Germany);
    ASSERT_EQ(DefaultLanguageFileName(), "german.ldb");
    auto form = shownWindow();
    EXPECT_EQ(form->LabelChipsize->text(), QString::fromUtf8("&Chipgröße"));
    EXPECT_EQ(form->LabelResolution->text(), QString::fromUtf8("&Auflösung"));
    EXPECT_EQ(form->LabelDistance->text(), "&Entfernung zum Objekt");
    EXPECT_EQ(form->LabelWidth->text(), "Szenen&breite");
    EXPECT_EQ(form->LabelFace->text(), "Gesicht erkennen");
    EXPECT_EQ(form->PageControl1->tabText(0), "Objektiv");
    EXPECT_EQ(form->StatusBar1->PanelText(0), QString::fromUtf8(" Angaben ohne Gewähr"));
    // The results are computed after the language is applied.
    EXPECT_EQ(form->LabelResultObjective->text(), "0,0 mm");
    // The comma in both results shows the German locale's number format.
    EXPECT_EQ(form->LabelResultAngle->text(), QString::fromUtf8("53,1 °"));
}

TEST_F(WindowIntegration, LanguageFileBesideTheProgramWinsOverTheUsersChoice)
{
    ASSERT_TRUE(SetLanguageFile(GetLanguageFolder() + "german.ldb"));
    const QString local = GetProgramFolder() + "language.ldb";
    // Removes the written file when the test ends, even when an ASSERT returns early, so no later
    // test finds a language file beside the program.
    struct Remove {
        QString path;
        ~Remove() { QFile::remove(path); }
    } cleanup{local};
    {
        // Kept in its own scope so the file is closed and written out before the window reads it.
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Only the first three lines name this program in a well-formed line; the others name
        // another program, break the format or name a control that does not exist, and must be
        // skipped without stopping the load.
        f.write("<FOCIMO>|VodiDivovavezoForm|TLabel|LabelChipsize|Sensor|||1|\r\n"
                "<FOCIMO>|VodiDivovavezoForm|TLabel|LabelResultPPM|nonsense|||1|\r\n"
                "<FOCIMO>|VodiDivovavezoForm|TMyVars|MyVars1|||Local notice;|1|\r\n"
                "<OTHER>|VodiDivovavezoForm|TLabel|LabelWidth|Wrong program|||1|\r\n"
                "not a line of the format\r\n"
                "<FOCIMO>|VodiDivovavezoForm|TLabel|NoSuchLabel|Nothing|||1|\r\n");
    }
    auto form = shownWindow();
    EXPECT_EQ(form->LabelChipsize->text(), "Sensor");
    EXPECT_EQ(form->LabelWidth->text(), "Szenen&breite") << "what language.ldb lacks comes from the chosen language";
    // The label's text is overwritten by the computed result, so the local entry for it never
    // shows.
    EXPECT_EQ(form->LabelResultPPM->text(), "320 pix/m");
    EXPECT_EQ(form->StatusBar1->PanelText(0), " Local notice");
}

// The program looks the language files up on a thread while it connects to
// the display and hands them to the window: they are the files the window
// would have found, and only its first showing takes them.
TEST_F(WindowIntegration, LanguageFilesLookedUpBeforeTheWindowServeItsFirstShowingOnly)
{
    ASSERT_TRUE(SetLanguageFile(GetLanguageFolder() + "german.ldb"));
    // Built with true, it looks the language files up on its own thread; Wait blocks until that
    // lookup is done, so LanguageFiles can be read.
    SettingsWarmUp warmUp(true);
    warmUp.Wait();
    ASSERT_TRUE(warmUp.LanguageFiles().has_value());
    // The handed-over files must equal what StartLanguageFiles gives when called directly with
    // German chosen.
    EXPECT_EQ(*warmUp.LanguageFiles(), StartLanguageFiles());
    // Once told that the application is there, the thread runs its task
    // (the program's: the window's fonts) and ends; one never told ends
    // without.
    std::thread::id ranOn;
    // The task records the thread it ran on; Finish waits for the thread, otherwise ranOn could
    // still be unset when it is read below.
    warmUp.ApplicationReady([&ranOn] {
        SettingsWarmUp::LookUpFonts(TVodiDivovavezoForm::FamilyFonts);
        ranOn = std::this_thread::get_id();
    });
    warmUp.Finish();
    // A non-default id proves the task ran; differing from this thread's id proves it did not run
    // inline.
    EXPECT_NE(ranOn, std::thread::id());
    EXPECT_NE(ranOn, std::this_thread::get_id());
    // Built with false, it does no lookup, so there is nothing to hand over.
    EXPECT_FALSE(SettingsWarmUp(false).LanguageFiles().has_value()) << "the plan window looks them up itself";

    // A choice made after the lookup shows from the next showing on.
    ASSERT_TRUE(SetLanguageFile(GetLanguageFolder() + "english.ldb"));
    auto form = std::make_unique<TVodiDivovavezoForm>();
    // The files were gathered while German was chosen, so the first showing is German although
    // English is chosen by now.
    form->UseLanguageFiles(*warmUp.LanguageFiles());
    form->show();
    QApplication::processEvents();
    EXPECT_EQ(form->LabelWidth->text(), "Szenen&breite");
    EXPECT_EQ(form->LabelResultObjective->text(), "0,0 mm");
    // Hiding and showing again: the handed-over files served only the first showing, so this one
    // follows the current choice and turns English.
    form->hide();
    form->show();
    QApplication::processEvents();
    EXPECT_EQ(form->LabelWidth->text(), "Scene &Width");
    EXPECT_EQ(form->LabelResultObjective->text(), "0.0 mm");
}

TEST_F(WindowIntegration, ContactLabelsOpenMailAndWebLinks)
{
    LinkCatcher links;
    auto form = shownWindow();
    // Page 1 holds the contact labels; it is made active so the clicks reach visible widgets.
    form->PageControl1->SetActivePageIndex(1);
    QTest::mouseClick(form->LabelEMAil, Qt::LeftButton);
    QTest::mouseClick(form->LabelUrl, Qt::LeftButton);
    QTest::mouseClick(form->LabelPhone, Qt::LeftButton);
    // Only the mail and web labels open links, in click order; the phone label opens none. The
    // mail link is the address behind the mailto scheme.
    EXPECT_EQ(links.opened,
              QStringList({"mailto:" + form->LumCustom1->fCompanyEMail, form->LumCustom1->fCompanyWebsite}));
}

TEST_F(WindowIntegration, AnEmptyCompanyMailStillOpensAMailLink)
{
    LinkCatcher links;
    auto form = shownWindow();
    // Cleared after showing, so the click takes the address as it is at click time, and an empty
    // address still yields a bare mailto link.
    form->LumCustom1->fCompanyEMail.clear();
    form->PageControl1->SetActivePageIndex(1);
    QTest::mouseClick(form->LabelEMAil, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(links.opened, QStringList({"mailto:"}));
}

TEST_F(WindowIntegration, DraggingTheTopBarLeavesTheCursorAsItWas)
{
    auto form = shownWindow();
    QTest::mousePress(form->ShapeTopBar, Qt::LeftButton, {}, QPoint(200, 10));
    QTest::mouseRelease(form->ShapeTopBar, Qt::LeftButton, {}, QPoint(200, 10));
    QTest::mousePress(form->LabelTitle, Qt::RightButton, {}, QPoint(5, 5));
    // A null override cursor means nothing was left pushed on the application's cursor stack by
    // the press, release and right click.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(WindowIntegration, CtrlTStartsTheEditorOnceWhicheverKeyIsLetGoFirst)
{
    auto form = shownWindow();
    form->activateWindow();
    // Waited for here, and again after each case, because the editor window opens and closes in
    // between.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    TLumTranslator* translator = form->LumTranslator1;
    int starts = 0;
    // Counts each start and closes the editor's window on the next turn of the event loop, so the
    // translator turns inactive before the next case.
    translator->OnStart = [&](QObject*) {
        ++starts;
        QTimer::singleShot(0, translator->Transform(), &QWidget::close);
    };
    // What the keyboard sends, as a sequence of presses (+) and releases
    // (-); an autorepeat is a release and a press while the key is held.
    struct Key {
        QEvent::Type type;
        Qt::Key key;
        bool control; // Ctrl held as the event comes
        // Passed as the autorepeat flag of the QKeyEvent.
        bool repeat = false;
    };
    const Key ctrlDown{QEvent::KeyPress, Qt::Key_Control, true};
    const Key ctrlUp{QEvent::KeyRelease, Qt::Key_Control, false};
    const Key tDown{QEvent::KeyPress, Qt::Key_T, true};
    // T released while Ctrl is still held; tUp below is the release after Ctrl already went up.
    const Key tUpWithCtrl{QEvent::KeyRelease, Qt::Key_T, true};
    const Key tUp{QEvent::KeyRelease, Qt::Key_T, false};
    const Key tRepeatUp{QEvent::KeyRelease, Qt::Key_T, true, true};
    const Key tRepeatDown{QEvent::KeyPress, Qt::Key_T, true, true};
    const struct {
        const char* what;
        std::vector<Key> keys;
        // Expected number of editor starts for the sequence; a Ctrl press alone after a finished
        // Ctrl+T must not start it again.
        int starts;
    } cases[] = {
        {"T let go first", {ctrlDown, tDown, tUpWithCtrl, ctrlUp}, 1},
        {"Ctrl let go first", {ctrlDown, tDown, ctrlUp, tUp}, 1},
        {"T held down", {ctrlDown, tDown, tRepeatUp, tRepeatDown, tRepeatUp, tRepeatDown, tUpWithCtrl, ctrlUp}, 1},
        {"T alone", {{QEvent::KeyPress, Qt::Key_T, false}, tUp}, 0},
        {"Ctrl alone", {ctrlDown, ctrlUp}, 0},
        {"Ctrl with R",
         {ctrlDown, {QEvent::KeyPress, Qt::Key_R, true}, {QEvent::KeyRelease, Qt::Key_R, true}, ctrlUp},
         0},
        {"Ctrl+T, then Ctrl alone", {ctrlDown, tDown, ctrlUp, tUp, ctrlDown, ctrlUp}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset per case, since the callback counts across the whole test.
        starts = 0;
        // From whichever control has the focus.
        form->SpinEditWidth->setFocus();
        for (const Key& k : c.keys) {
            // Modifiers follow the Ctrl state at that event: set on Ctrl's own press, already
            // cleared on its release, as a keyboard reports them.
            const Qt::KeyboardModifiers modifiers = k.control ? Qt::ControlModifier : Qt::NoModifier;
            // T carries a different text with Ctrl held than without, R with Ctrl has its own
            // text, and Ctrl alone carries none.
            const QString text = k.key == Qt::Key_T ? (k.control ? QStringLiteral("\x14") : QStringLiteral("t")) :
                k.key == Qt::Key_R                  ? QStringLiteral("\x12") :
                                                      QString();
            QKeyEvent event(k.type, k.key, modifiers, text, k.repeat);
            // Delivered at once and straight to the spin edit, so the focus set above does not
            // decide the receiver.
            QApplication::sendEvent(form->SpinEditWidth, &event);
        }
        // A first short wait lets the zero-delay close run, then up to 100 more waits of 20 ms,
        // about two seconds, for the editor to end.
        QTest::qWait(20);
        for (int i = 0; i < 100 && translator->IsActive(); ++i)
            QTest::qWait(20);
        EXPECT_EQ(starts, c.starts);
        EXPECT_FALSE(translator->IsActive());
        // Activation is restored so the next case starts as the first one did.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
}

} // namespace

#include "WindowIntegrationTest.moc"
