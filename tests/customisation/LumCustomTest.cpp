/*
 * Tests the branding component TLumCustom: its built-in defaults, Qt ownership, generated default
 * pictures, the blue-green-red colour form, the table of variable display names, placeholder
 * expansion and insertion, and link opening. The placeholder tests depend on the default field
 * values pinned in the first test, so changing a default means changing both places. Link tests
 * reroute the desktop's URL handlers to a local catcher object, so no browser or mail client is
 * started.
 */
#include "customisation/LumCustom.h"
#include "tests/customisation/CustomTestSupport.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QUrl>
#include <gtest/gtest.h>

// Takes the links the desktop would open.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    // Every URL handed to Open, in the order it arrived; the link tests check its size and
    // entries.
    QList<QUrl> opened;
public slots:
    // The slot's name must stay "Open", because OpenLinkTest::SetUp registers it by that string
    // and QDesktopServices invokes it by name for each handled scheme.
    void Open(const QUrl& url) { opened.append(url); }
};

namespace {

// The fields ending in OLD, the counters, the index and the custom data start empty, while
// branding text and URLs have fixed values that later tests reuse.
TEST(LumCustomDefaults, NewInstanceHasTheBuiltInBranding)
{
    TLumCustom custom;
    EXPECT_EQ(custom.fMaxCameras, 32);
    EXPECT_TRUE(custom.fProgramNameOLD.isEmpty());
    EXPECT_TRUE(custom.fCompanyNameOLD.isEmpty());
    EXPECT_TRUE(custom.fVideoFolderOLD.isEmpty());
    EXPECT_TRUE(custom.fCamProfWhiteList.isEmpty());
    EXPECT_EQ(custom.fCountOfFiles, 0);
    EXPECT_TRUE(custom.fIndex.isEmpty());
    EXPECT_TRUE(custom.fCustomData.isEmpty());

    EXPECT_EQ(custom.fCompanyName, "Corvane");
    EXPECT_EQ(custom.fCompanyStreet, "Lindenweg 12");
    EXPECT_EQ(custom.fCompanyPLZCity, "12345 Musterstadt");
    EXPECT_EQ(custom.fCompanyEMail, "support@corvane.example");
    EXPECT_EQ(custom.fCompanyPhone, "+49 30 1234567");
    EXPECT_EQ(custom.fCompanyFax, "+49 30 1234568");
    EXPECT_EQ(custom.fCompanyWebsite, "https://www.corvane.example");
    EXPECT_TRUE(custom.fCopyRight.contains(custom.fCompanyName));
    EXPECT_EQ(custom.fProgramName, "LUMORA-HYBRID");
    EXPECT_EQ(custom.fProgramNameShort, "Lumora");
    EXPECT_EQ(custom.fVideoFolder, "LumoraVideos");
    EXPECT_EQ(custom.fUpdateUrl, "https://www.corvane.example/updates/");
    EXPECT_EQ(custom.m_strReportUrl, "https://www.corvane.example/report/upload");
    EXPECT_EQ(custom.m_strReportReceiver, "support@corvane.example");
    // fAppPath is the executable's folder with a trailing slash, so file names can be appended
    // directly.
    EXPECT_EQ(custom.fAppPath, QCoreApplication::applicationDirPath() + "/");

    // Published names reach the same fields.
    EXPECT_EQ(custom.property("CompanyName").toString(), "Corvane");
    // Reading through property() checks that the values are exposed to Qt's meta-object system
    // under these names.
    EXPECT_EQ(custom.property("MaxCameras").toInt(), 32);
    EXPECT_STREQ(custom.metaObject()->className(), "TLumCustom");

    // The test dereferences both pointers without a check, so a newly built instance is expected
    // to provide them; colour fields hold integers in the blue-green-red form.
    const TVexColorSettings& c = *custom.Colors();
    EXPECT_EQ(c.FOwner, nullptr);
    EXPECT_EQ(c.fColorTitleBegin, 0xD68759);
    EXPECT_EQ(c.fColorSetupTxtWarn, 0x0080FF);
    EXPECT_EQ(c.FColorMSLayoutBlock, 0x800000);
    const TVexVideoCenterSettings& v = *custom.VideoCenter();
    EXPECT_EQ(v.m_colorBackground, 0x342A1F);
    EXPECT_EQ(v.m_colorControllerText, 0xEEEEEE);
    EXPECT_TRUE(v.m_strAlternativeTitle.isEmpty());
}

// Qt parent ownership: when owner goes out of scope it deletes its children, and the QPointer,
// which tracks QObject destruction, becomes null.
TEST(LumCustomDefaults, OwnerFreesTheComponent)
{
    QPointer<TLumCustom> custom;
    {
        QObject owner;
        custom = new TLumCustom(&owner);
        custom->setObjectName("LumCustom1");
        // findChild by object name confirms that the component was registered as a child of owner.
        EXPECT_EQ(owner.findChild<TLumCustom*>("LumCustom1"), custom.data());
    }
    EXPECT_TRUE(custom.isNull());
}

// Default pictures are generated in code: each has a fixed size and fills its background with a
// colour in blue-green-red form, while the two trash-can pictures stay null.
TEST(LumCustomDefaults, DefaultPicturesAreDrawnInTheirSizesAndColours)
{
    TLumCustom custom;
    const TVexCustImages& im = *custom.Images();
    EXPECT_TRUE(im.BMPTrashCan().Picture.isNull());
    EXPECT_TRUE(im.BMPTrashCanCover().Picture.isNull());

    struct Case {
        const char* name;
        const QImage& picture;
        QSize size;
        std::int32_t background;
    };
    // All are 384 wide; VideoOut is 60 high, the logo 298 by 120, and the rest 288 high.
    const Case cases[] = {
        {"CameraNoUrl", im.JPGCameraNoUrl(), {384, 288}, 0x800000},
        {"CompanyLogo", im.BMPCompanyLogo().Picture, {298, 120}, 0xFFFFFF},
        {"SmallBackground", im.JPGSmallBackground(), {384, 288}, 0x936300},
        {"CameraLost", im.JPGCameraLost(), {384, 288}, 0x000080},
        {"CameraWait", im.JPGCameraWait(), {384, 288}, 0x936300},
        {"SurfaceConfig", im.JPGSurfaceConfig(), {384, 288}, 0xFFFFFF},
        {"VideoOut", im.JPGVideoOut(), {384, 60}, 0xFFFFFF},
        {"HiddenLoss", im.JPGHiddenLoss(), {384, 288}, 0x936300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.picture.size(), c.size);
        // A corner away from the text shows the background.
        EXPECT_EQ(c.picture.pixelColor(c.size.width() - 2, c.size.height() - 2), ColorFromBGR(c.background));
    }
    // Text lines are drawn from (20, 20): the logo's first line is dark on white.
    bool dark = false;
    // Scans a 100 by 20 pixel box starting at (20, 20); a lightness under 100 counts as dark, and
    // both loops stop at the first such pixel.
    for (int y = 20; y < 40 && !dark; ++y)
        for (int x = 20; x < 120 && !dark; ++x)
            dark = im.BMPCompanyLogo().Picture.pixelColor(x, y).lightness() < 100;
    EXPECT_TRUE(dark);
}

TEST(LumCustomColors, StoredFormIsBlueGreenRed)
{
    // 0x0080FF read as 0x00BBGGRR gives blue 0x00, green 0x80 and red 0xFF, which is QColor(255,
    // 128, 0); converting back yields the same integer.
    EXPECT_EQ(ColorFromBGR(0x0080FF), QColor(255, 128, 0));
    EXPECT_EQ(ColorToBGR(QColor(255, 128, 0)), 0x0080FF);
}

TEST(CustomVarName, DisplayNamesAndReservedCodes)
{
    // The same lookup is reachable as a free function and as a static member of TLumCustom.
    EXPECT_EQ(GetCVNameAsString(cvnCompanyName), "Name");
    EXPECT_EQ(GetCVNameAsString(cvnUpdateUrl), "Update Url (folder)");
    EXPECT_EQ(GetCVNameAsString(cnvJPGHiddenLoss), "Hidden Loss Image");
    EXPECT_EQ(GetCVNameAsString(cvnMaxCameras), "Cameras Maximum");
    EXPECT_EQ(TLumCustom::GetCVNameAsString(cvnColMSLayoutBlock), "Desktop Layout Button Background");
    // Unassigned codes in 0..255 give an empty name, and IsKnownCustomVarName rejects them.
    for (int reserved : {19, 20, 21, 66, 75, 90, 92, 255}) {
        SCOPED_TRACE(reserved);
        EXPECT_TRUE(GetCVNameAsString(TCustomVarName(reserved)).isEmpty());
        EXPECT_FALSE(IsKnownCustomVarName(reserved));
    }
    int named = 0;
    // Counting non-empty names over all 256 codes pins the size of the table at 86, so adding or
    // removing a name must update this number.
    for (int code = 0; code <= 255; ++code)
        named += GetCVNameAsString(TCustomVarName(code)).isEmpty() ? 0 : 1;
    EXPECT_EQ(named, 86);
    // EnumeratorName returns the identifier as it is spelled in the source.
    EXPECT_EQ(EnumeratorName(cnvTrashMain), "cnvTrashMain");
}

// --- Placeholders -----------------------------------------------------------

class PlaceHolders : public ::testing::Test {
protected:
    // Each test gets a fresh component, so changes to its fields never reach the next test.
    TLumCustom custom;
};

// Names match in any letter case and every occurrence is replaced; <COMPANYCITY> takes
// fCompanyPLZCity, and unknown names, names with inner spaces and empty input pass through
// unchanged.
TEST_F(PlaceHolders, FillMatchesAnyLetterCaseInOrder)
{
    struct Case {
        const char* in;
        QString out;
    };
    const Case cases[] = {
        {"<companyname>", "Corvane"},
        {"<CompanyName> / <COMPANYNAME>", "Corvane / Corvane"},
        {"Mail <COMPANYEMAIL>, fax <companyfax>", "Mail support@corvane.example, fax +49 30 1234568"},
        {"<PROGRAMNAME> (<PROGRAMNAMESHORT>)", "LUMORA-HYBRID (Lumora)"},
        {"<COMPANYCITY>", "12345 Musterstadt"},
        {"no placeholder here", "no placeholder here"},
        {"<UNKNOWN> <COMPANY NAME>", "<UNKNOWN> <COMPANY NAME>"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(custom.FillPlaceHolder(QString::fromUtf8(c.in)), c.out);
    }
}

// Replacements run in a fixed order on the running result, so <COMPANYNAME> first becomes
// "<PROGRAMNAMESHORT> Ltd", and the later short-name step expands that.
TEST_F(PlaceHolders, FillFeedsEachStepIntoTheNext)
{
    // A value that itself holds a later placeholder is expanded again.
    custom.fCompanyName = "<PROGRAMNAMESHORT> Ltd";
    EXPECT_EQ(custom.FillPlaceHolder("<COMPANYNAME>"), "Lumora Ltd");
    // An empty value removes its placeholder.
    custom.fCompanyFax.clear();
    EXPECT_EQ(custom.FillPlaceHolder("Fax: <COMPANYFAX>"), "Fax: ");
}

// The reverse of FillPlaceHolder: field values are found case-insensitively, even inside longer
// words, and replaced by their placeholder names in capitals.
TEST_F(PlaceHolders, PutReplacesValuesAnywhereIgnoringCase)
{
    EXPECT_EQ(custom.PutPlaceHolderIn("Welcome to corvane"), "Welcome to <COMPANYNAME>");
    EXPECT_EQ(custom.PutPlaceHolderIn("CorvaneWorks"), "<COMPANYNAME>Works");
    EXPECT_EQ(custom.PutPlaceHolderIn("nothing to do"), "nothing to do");
    // The long name goes first, so it is not split by the short one.
    EXPECT_EQ(custom.PutPlaceHolderIn("LUMORA-HYBRID and Lumora"), "<PROGRAMNAME> and <PROGRAMNAMESHORT>");
}

// Cleared fields must match nothing, so the text stays as it is even though it still holds their
// old values.
TEST_F(PlaceHolders, EmptyValuesReplaceNothing)
{
    custom.fCompanyStreet.clear();
    custom.fCompanyName.clear();
    EXPECT_EQ(custom.PutPlaceHolderIn("Lindenweg 12 Corvane"), "Lindenweg 12 Corvane");
}

TEST_F(PlaceHolders, RoundTripKeepsOnlyNonOverlappingValues)
{
    const QString plain = "<COMPANYNAME>, <COMPANYSTREET>, <PROGRAMNAME>";
    // Values that share no text survive a fill followed by a put unchanged.
    EXPECT_EQ(custom.PutPlaceHolderIn(custom.FillPlaceHolder(plain)), plain);

    // The copyright line holds the company name, which is replaced first.
    const QString back = custom.PutPlaceHolderIn(custom.FillPlaceHolder("<COPYRIGHT>"));
    EXPECT_NE(back, "<COPYRIGHT>");
    EXPECT_TRUE(back.contains("<COMPANYNAME>"));
    EXPECT_EQ(custom.FillPlaceHolder(back), custom.fCopyRight);
}

// --- Links --------------------------------------------------------------------

class OpenLinkTest : public ::testing::Test {
protected:
    // URL handlers are process-wide, so SetUp sends these four schemes to the catcher instead of
    // the desktop, and TearDown removes them so that no handler is left behind.
    void SetUp() override
    {
        for (const char* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "Open");
    }
    void TearDown() override
    {
        for (const char* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    LinkCatcher catcher;
    TLumCustom custom;
};

// Empty or whitespace-only links open nothing, and other links are trimmed first, so "  site "
// arrives as the plain site URL.
TEST_F(OpenLinkTest, BlankLinksDoNothingOthersReachTheDesktop)
{
    custom.OpenLink("   ");
    custom.OpenLink("");
    EXPECT_TRUE(catcher.opened.isEmpty());

    custom.OpenLink("mailto:" + custom.fCompanyEMail);
    custom.OpenLink("  " + custom.fCompanyWebsite + " ");
    // ASSERT stops the test before the indexing below if fewer than two links arrived.
    ASSERT_EQ(catcher.opened.size(), 2);
    EXPECT_EQ(catcher.opened[0], QUrl("mailto:support@corvane.example"));
    EXPECT_EQ(catcher.opened[1], QUrl("https://www.corvane.example"));
}

// SetUp registers a handler for file as well, so an empty list shows that OpenLink itself refused
// these links; the desktop was never asked.
TEST_F(OpenLinkTest, OnlyWebAndMailLinksAreOpened)
{
    // A branded web site could name anything; nothing but web and mail opens.
    custom.OpenLink("file:///etc/passwd");
    custom.OpenLink("/usr/bin/xterm");
    custom.OpenLink("javascript:alert(1)");
    EXPECT_TRUE(catcher.opened.isEmpty());
}

} // namespace

#include "LumCustomTest.moc"
