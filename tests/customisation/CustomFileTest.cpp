/*
 * Tests how TLumCustom loads a customisation file. Each test builds the file's bytes with
 * TCustomFileWriter or RawFile and writes them into a temporary program folder through the
 * CustomFile fixture. It then calls LoadCustomFile or a lookup and compares fields against a
 * snapshot of a freshly constructed TLumCustom, so one comparison shows that nothing else changed.
 * The cases cover the default file beside the program, explicit paths, strings-only loads, GetData
 * and GetBitmap lookups, replacement pictures from the Images folder, and damaged or unreadable
 * files. The fixture sets fAppPath before any load, because default-rule loads and Images
 * replacements resolve against that path.
 */
#include "customisation/CustomFileFormat.h"
#include "customisation/LumCustom.h"
#include "tests/customisation/CustomTestSupport.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using customfile::TCustomFileWriter;
using customtest::RawEntry;

namespace {

// Everything a customisation file can change, as text, to compare states.
QStringList Snapshot(const TLumCustom& c)
{
    // Texts go in first, then the camera limit, then colours, then pictures, so a failing
    // comparison can be located by its position in the list.
    QStringList s;
    // Taking addresses lets one loop cover text fields that live in different objects, including
    // the video centre's alternative title, without copying each field by hand.
    for (const QString* f : std::initializer_list<const QString*>{
             &c.fCompanyName, &c.fCompanyStreet, &c.fCompanyPLZCity, &c.fCompanyEMail, &c.fCompanyPhone, &c.fCompanyFax,
             &c.fCompanyWebsite, &c.fCopyRight, &c.fVideoFolder, &c.fProgramName, &c.fProgramNameShort, &c.fUpdateUrl,
             &c.fCamProfWhiteList, &c.fProgramNameOLD, &c.fVideoFolderOLD, &c.fCompanyNameOLD, &c.m_strReportUrl,
             &c.m_strReportReceiver, &c.VideoCenter()->m_strAlternativeTitle})
        s << *f;
    s << QString::number(c.fMaxCameras);
    const TVexColorSettings& k = *c.Colors();
    const TVexVideoCenterSettings& v = *c.VideoCenter();
    // Colours are written in base 16 so a mismatch shows the differing bytes; the list mixes setup
    // colours and video centre colours because a file can change both.
    for (std::int32_t col : {k.fColorTitleBegin,
                             k.fColorTitleEnd,
                             k.fColorTitleText,
                             k.fColorSetupBGB,
                             k.fColorSetupBGE,
                             k.fColorSetupBG,
                             k.FColorSetupTxt1,
                             k.fColorSetupTxt2,
                             k.fColorSetupTxtWarn,
                             k.fColorSetupTxtHeader,
                             k.FColorMSLayoutBlock,
                             v.m_colorBackground,
                             v.m_colorBackgroundController,
                             v.m_colorBlock,
                             v.m_colorIdentText,
                             v.m_colorBlockBorder,
                             v.m_colorBlockHover,
                             v.m_colorToolbarBegin,
                             v.m_colorToolbarEnd,
                             v.m_colorControllerRoot,
                             v.m_colorControllerText})
        s << QString::number(col, 16);
    const TVexCustImages& im = *c.Images();
    // Each picture becomes either "none" or its size plus the name of its centre pixel's colour,
    // for example "384x288:" followed by that colour. That is enough to tell a replaced picture
    // from the default without comparing every pixel.
    for (const QImage* p : {&im.BMPCompanyLogo().Picture, &im.JPGSmallBackground(), &im.JPGCameraLost(),
                            &im.JPGCameraWait(), &im.JPGCameraNoUrl(), &im.JPGSurfaceConfig(), &im.JPGVideoOut(),
                            &im.JPGHiddenLoss(), &im.BMPTrashCan().Picture, &im.BMPTrashCanCover().Picture})
        s << (p->isNull() ? QStringLiteral("none") :
                            QString::number(p->width()) + "x" + QString::number(p->height()) + ":"
                      + p->pixelColor(p->width() / 2, p->height() / 2).name());
    return s;
}

// Each test gets its own temporary program folder and a TLumCustom built with defaults.
class CustomFile : public ::testing::Test {
protected:
    // Path() ends in a slash, so fAppPath can be joined directly with file names such as the
    // customisation file or "Images/...".
    void SetUp() override { custom.fAppPath = folder.Path(); }

    // Writes the file beside the "program" and loads it by the default rule.
    bool Load(const QByteArray& bytes, bool stringsOnly = false)
    {
        // The bytes are stored under customfile::FileName, and an empty name makes LoadCustomFile
        // fall back to that file beside fAppPath.
        folder.Write(customfile::FileName, bytes);
        return custom.LoadCustomFile(QString(), stringsOnly);
    }
    // This overload serialises the writer first, so tests can pass a writer or raw bytes
    // interchangeably.
    bool Load(const TCustomFileWriter& w, bool stringsOnly = false) { return Load(w.Build(), stringsOnly); }

    customtest::ProgramFolder folder;
    TLumCustom custom;
    // Taken from a separate default-constructed object when the fixture is built, so later changes
    // to custom never affect the reference.
    const QStringList defaults = Snapshot(TLumCustom());
};

TEST_F(CustomFile, MissingFileLeavesDefaultsAndResetsMaxCameras)
{
    // Set to something other than the default so the test shows that a failed load actively resets
    // the limit to 32 rather than just leaving it.
    custom.fMaxCameras = 5;
    EXPECT_FALSE(custom.LoadCustomFile(folder.File("nothing.dat"), false));
    EXPECT_EQ(custom.fMaxCameras, 32);
    EXPECT_EQ(Snapshot(custom), defaults);
}

// A FIFO or a device in the file's place is passed over at once, as a
// missing file is: never waited on, never read without end.
TEST_F(CustomFile, WhatIsNoFileLeavesDefaultsAtOnce)
{
    const QString fifo = folder.File("fifo.dat");
    // A FIFO with no writer would block an ordinary open or read, and /dev/zero never reaches an
    // end, so both cases prove the loader rejects anything that is not a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& name : {fifo, QStringLiteral("/dev/zero")}) {
        EXPECT_FALSE(custom.LoadCustomFile(name, false)) << name.toStdString();
        EXPECT_EQ(Snapshot(custom), defaults);
    }
}

TEST_F(CustomFile, CountOnlyFileIsValidAndChangesNothing)
{
    // Two zero bytes form a 16-bit entry count of zero with no index and no data area, which loads
    // successfully with nothing to apply.
    EXPECT_TRUE(Load(QByteArray("\0\0", 2)));
    EXPECT_EQ(custom.fCountOfFiles, 0);
    EXPECT_EQ(Snapshot(custom), defaults);
}

TEST_F(CustomFile, EveryTextAndColourCodeReachesItsField)
{
    // The codes are not contiguous, so each is paired with a getter for the field it must reach.
    const std::vector<std::pair<int, std::function<QString(const TLumCustom&)>>> texts = {
        {0, [](auto& c) { return c.fCompanyName; }},
        {1, [](auto& c) { return c.fCompanyStreet; }},
        {2, [](auto& c) { return c.fCompanyPLZCity; }},
        {3, [](auto& c) { return c.fCompanyEMail; }},
        {4, [](auto& c) { return c.fCompanyPhone; }},
        {5, [](auto& c) { return c.fCompanyFax; }},
        {6, [](auto& c) { return c.fCompanyWebsite; }},
        {7, [](auto& c) { return c.fCopyRight; }},
        {8, [](auto& c) { return c.fProgramName; }},
        {9, [](auto& c) { return c.fVideoFolder; }},
        {18, [](auto& c) { return c.fUpdateUrl; }},
        {64, [](auto& c) { return c.fProgramNameShort; }},
        {68, [](auto& c) { return c.fProgramNameOLD; }},
        {69, [](auto& c) { return c.fCompanyNameOLD; }},
        {70, [](auto& c) { return c.fVideoFolderOLD; }},
        {74, [](auto& c) { return c.fCamProfWhiteList; }},
        {77, [](auto& c) { return c.m_strReportUrl; }},
        {78, [](auto& c) { return c.m_strReportReceiver; }},
        {79, [](auto& c) { return c.VideoCenter()->m_strAlternativeTitle; }},
    };
    // Code 91 belongs to the setup colours even though it comes after the video centre codes 80 to
    // 89.
    const std::vector<std::pair<int, std::function<std::int32_t(const TLumCustom&)>>> colors = {
        {12, [](auto& c) { return c.Colors()->fColorTitleBegin; }},
        {13, [](auto& c) { return c.Colors()->fColorTitleEnd; }},
        {14, [](auto& c) { return c.Colors()->fColorTitleText; }},
        {57, [](auto& c) { return c.Colors()->fColorSetupBGB; }},
        {58, [](auto& c) { return c.Colors()->fColorSetupBGE; }},
        {59, [](auto& c) { return c.Colors()->fColorSetupBG; }},
        {60, [](auto& c) { return c.Colors()->FColorSetupTxt1; }},
        {61, [](auto& c) { return c.Colors()->fColorSetupTxt2; }},
        {62, [](auto& c) { return c.Colors()->fColorSetupTxtWarn; }},
        {63, [](auto& c) { return c.Colors()->fColorSetupTxtHeader; }},
        {91, [](auto& c) { return c.Colors()->FColorMSLayoutBlock; }},
        {80, [](auto& c) { return c.VideoCenter()->m_colorBackground; }},
        {81, [](auto& c) { return c.VideoCenter()->m_colorBlock; }},
        {82, [](auto& c) { return c.VideoCenter()->m_colorIdentText; }},
        {83, [](auto& c) { return c.VideoCenter()->m_colorBlockBorder; }},
        {84, [](auto& c) { return c.VideoCenter()->m_colorBackgroundController; }},
        {85, [](auto& c) { return c.VideoCenter()->m_colorBlockHover; }},
        {86, [](auto& c) { return c.VideoCenter()->m_colorToolbarBegin; }},
        {87, [](auto& c) { return c.VideoCenter()->m_colorToolbarEnd; }},
        {88, [](auto& c) { return c.VideoCenter()->m_colorControllerRoot; }},
        {89, [](auto& c) { return c.VideoCenter()->m_colorControllerText; }},
    };
    TCustomFileWriter w;
    for (const auto& [code, get] : texts)
        ASSERT_TRUE(w.AddText(code, QStringLiteral("Wert-%1 \u00e4\u00ff").arg(code)));
    for (const auto& [code, get] : colors)
        w.AddColor(code, 0x010203 * code);
    // The camera limit travels as decimal text, not as a colour entry.
    w.AddText(cvnMaxCameras, "16");
    ASSERT_TRUE(Load(w));

    for (const auto& [code, get] : texts)
        EXPECT_EQ(get(custom), QStringLiteral("Wert-%1 \u00e4\u00ff").arg(code)) << "code " << code;
    for (const auto& [code, get] : colors)
        EXPECT_EQ(get(custom), 0x010203 * code) << "code " << code;
    EXPECT_EQ(custom.fMaxCameras, 16);
    // Every entry counts, the camera limit included, and fCustomData keeps the whole file, index
    // and all, so its size matches the built bytes.
    EXPECT_EQ(custom.fCountOfFiles, w.Count());
    EXPECT_EQ(custom.fCustomData.size(), w.Build().size());
}

TEST_F(CustomFile, MaxCamerasIsADecimalOfAtLeastOne)
{
    // Zero, negatives, non-digits, an empty text, trailing letters and a number beyond the int
    // range all fall back to the default of 32; only positive decimals are taken.
    const std::pair<const char*, int> cases[] = {
        {"16", 16}, {"1", 1}, {"0", 32}, {"-5", 32}, {"abc", 32}, {"", 32}, {"12x", 32}, {"99999999999", 32},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        TCustomFileWriter w;
        w.AddText(cvnMaxCameras, QString::fromLatin1(text));
        ASSERT_TRUE(Load(w));
        EXPECT_EQ(custom.fMaxCameras, expected);
    }
}

// Loading applies entries in file order, so the second entry overwrites the first, while GetData
// stops at the first matching entry.
TEST_F(CustomFile, LastOccurrenceAppliesWhileGetDataTakesTheFirst)
{
    TCustomFileWriter w;
    w.AddText(cvnCompanyName, "First GmbH");
    w.AddText(cvnCompanyName, "Second AG");
    ASSERT_TRUE(Load(w));
    EXPECT_EQ(custom.fCompanyName, "Second AG");
    QByteArray data;
    ASSERT_TRUE(custom.GetData(cvnCompanyName, &data));
    // GetData hands back the stored bytes, which are still enciphered, so they must pass through
    // DecipherText before they can be compared.
    EXPECT_EQ(customfile::DecipherText(QString::fromLatin1(data)), "First GmbH");
}

TEST_F(CustomFile, ReservedCodesChangeNothing)
{
    TCustomFileWriter w;
    // None of these codes has a field, and 200 lies beyond every named code; they are still
    // counted as entries, hence the count of 7.
    for (int reserved : {19, 20, 21, 66, 75, 90, 200})
        w.AddText(reserved, "Intruder");
    ASSERT_TRUE(Load(w));
    EXPECT_EQ(custom.fCountOfFiles, 7);
    EXPECT_EQ(Snapshot(custom), defaults);
}

TEST_F(CustomFile, PicturesComeFromDataOrFromTheImagesFolder)
{
    TCustomFileWriter w;
    // The small background and camera lost entries are overridden by smalllogo.jpg and
    // videolost.jpg in Images, whereas the logo and video out have no such file and come from the
    // entry data.
    w.AddData(cvnSmallBackground, customtest::Picture(Qt::red, "JPEG"));
    w.AddData(cvnCameraLost, customtest::Picture(Qt::blue, "JPEG"));
    w.AddData(cvnCompanyLogo, customtest::Picture(Qt::yellow, "BMP"));
    w.AddData(cvnJPGVideoOut, customtest::Picture(Qt::cyan, "JPEG"));
    folder.WritePicture("Images/smalllogo.jpg", Qt::green);
    folder.WritePicture("Images/videolost.jpg", Qt::magenta);
    // Set before loading to show that a logo taken from the file comes back with Transparent
    // cleared.
    custom.Images()->BMPCompanyLogo().Transparent = true;
    ASSERT_TRUE(Load(w));

    const TVexCustImages& im = *custom.Images();
    EXPECT_TRUE(customtest::MostlyColor(im.JPGSmallBackground(), Qt::green));
    EXPECT_TRUE(customtest::MostlyColor(im.JPGCameraLost(), Qt::magenta));
    EXPECT_TRUE(customtest::MostlyColor(im.BMPCompanyLogo().Picture, Qt::yellow));
    EXPECT_FALSE(im.BMPCompanyLogo().Transparent);
    EXPECT_TRUE(customtest::MostlyColor(im.JPGVideoOut(), Qt::cyan));
    // Codes the file does not carry keep their default, even with a file in Images.
    EXPECT_EQ(im.JPGCameraWait().size(), QSize(384, 288));
}

TEST_F(CustomFile, ReplacementLogoIsAJpegTurnedIntoTheBitmap)
{
    TCustomFileWriter w;
    w.AddData(cvnCompanyLogo, customtest::Picture(Qt::yellow, "BMP"));
    folder.WritePicture("Images/corporatelogo.jpg", Qt::darkGreen, "JPEG", QSize(60, 30));
    ASSERT_TRUE(Load(w));
    EXPECT_EQ(custom.Images()->BMPCompanyLogo().Picture.size(), QSize(60, 30));
    EXPECT_TRUE(customtest::MostlyColor(custom.Images()->BMPCompanyLogo().Picture, Qt::darkGreen));
}

TEST_F(CustomFile, StringsOnlyAppliesTextsAndColoursButKeepsNoData)
{
    TCustomFileWriter w;
    w.AddText(cvnCompanyName, "Strings Only Ltd");
    w.AddColor(cvnColTitleBegin, 0x123456);
    w.AddData(cvnSmallBackground, customtest::Picture(Qt::red, "JPEG"));
    // The blink camera bitmap and the common folder data are raw entries, used to show that
    // strings-only keeps none of them for later lookups.
    w.AddData(cvnBMPBlinkCam, customtest::Picture(Qt::red, "BMP"));
    w.AddData(cvnCommonFolder, "raw");
    ASSERT_TRUE(Load(w, true));

    EXPECT_EQ(custom.fCompanyName, "Strings Only Ltd");
    EXPECT_EQ(custom.Colors()->fColorTitleBegin, 0x123456);
    // The picture entry is skipped, so the small background keeps its default 384x288 size.
    EXPECT_EQ(custom.Images()->JPGSmallBackground().size(), QSize(384, 288));
    EXPECT_TRUE(custom.fCustomData.isEmpty());
    // Skipped entries are still counted: all five.
    EXPECT_EQ(custom.fCountOfFiles, 5);
    TVexBitmap bmp;
    QByteArray data;
    // Covers every one-byte code, so no entry can be reached by GetBitmap or GetData after a
    // strings-only load.
    for (int code = 0; code <= 255; ++code) {
        EXPECT_FALSE(custom.GetBitmap(TCustomVarName(code), &bmp, false)) << code;
        EXPECT_FALSE(custom.GetData(TCustomVarName(code), &data)) << code;
    }
}

TEST_F(CustomFile, GetDataAndGetBitmapHandOutEntries)
{
    const QByteArray icon = customtest::Picture(Qt::blue, "BMP", QSize(16, 16));
    TCustomFileWriter w;
    // An empty entry comes before the real icon under the same code, which separates GetData,
    // which skips empty entries, from GetBitmap, which does not.
    w.AddData(cvnBMPFreeCam, QByteArray());
    w.AddData(cvnBMPFreeCam, icon);
    w.AddData(cvnBMPLockedCam, icon);
    w.AddData(cvnCameraWait, customtest::Picture(Qt::red, "JPEG"));
    w.AddData(cvnBMPUsedCam, "not a bitmap");
    ASSERT_TRUE(Load(w));

    QByteArray data;
    // A null output pointer makes the call fail even though the entry exists.
    EXPECT_FALSE(custom.GetData(cvnBMPFreeCam, nullptr));
    ASSERT_TRUE(custom.GetData(cvnBMPFreeCam, &data)); // the empty entry is skipped
    EXPECT_EQ(data, icon);
    // The lookup for a code the file lacks fails and clears data, which still held the icon from
    // the previous call.
    EXPECT_FALSE(custom.GetData(cvnBMPHiddenCam, &data));
    EXPECT_TRUE(data.isEmpty());

    TVexBitmap bmp;
    EXPECT_FALSE(custom.GetBitmap(cvnBMPLockedCam, nullptr, true));
    // The third argument sets the Transparent flag on the returned bitmap.
    ASSERT_TRUE(custom.GetBitmap(cvnBMPLockedCam, &bmp, true));
    EXPECT_EQ(bmp.Picture.size(), QSize(16, 16));
    EXPECT_TRUE(bmp.Transparent);
    // GetBitmap takes the first entry only, and that one is empty.
    EXPECT_FALSE(custom.GetBitmap(cvnBMPFreeCam, &bmp, false));
    // The entry exists but does not decode, so the call fails and bmp keeps the Transparent flag
    // left by the earlier successful call.
    EXPECT_FALSE(custom.GetBitmap(cvnBMPUsedCam, &bmp, false));
    EXPECT_TRUE(bmp.Transparent) << "a failed load leaves the bitmap alone";

    // "Images/VideoWait.jpg" stands in for the wait picture's data.
    folder.Write("Images/VideoWait.jpg", "replacement bytes");
    // The replacement was written after loading, so GetData reads the Images folder at call time
    // and prefers that file to the entry's data.
    ASSERT_TRUE(custom.GetData(cvnCameraWait, &data));
    EXPECT_EQ(data, "replacement bytes");
}

TEST_F(CustomFile, FileBesideTheProgramOrNamedExplicitly)
{
    TCustomFileWriter beside;
    beside.AddText(cvnCompanyName, "Beside");
    // Two files, each changing one different field, show which file each load used.
    folder.Write(customfile::FileName, beside.Build());
    TCustomFileWriter named;
    named.AddText(cvnCompanyStreet, "Named Street");
    folder.Write("other/brand.dat", named.Build());

    // A name made only of spaces counts as no name, so the file beside the program is loaded.
    ASSERT_TRUE(custom.LoadCustomFile("  ", false));
    EXPECT_EQ(custom.fCompanyName, "Beside");
    // A second load overwrites only what the new file holds.
    ASSERT_TRUE(custom.LoadCustomFile(folder.File("other/brand.dat"), false));
    EXPECT_EQ(custom.fCompanyName, "Beside");
    EXPECT_EQ(custom.fCompanyStreet, "Named Street");
    // The count reflects only the latest file, which has a single entry.
    EXPECT_EQ(custom.fCountOfFiles, 1);
}

TEST_F(CustomFile, UnreadableFileReportsFalseAndKeepsNoData)
{
    // A folder in the file's place exists but cannot be read as a file.
    QDir(folder.Path()).mkpath("locked.dat");
    // Preset so the test shows that a failed read clears earlier data instead of keeping it.
    custom.fCustomData = "old";
    EXPECT_FALSE(custom.LoadCustomFile(folder.File("locked.dat")));
    EXPECT_TRUE(custom.fCustomData.isEmpty());
    EXPECT_EQ(Snapshot(custom), defaults);

    // Permission bits do not stop root, so the unreadable-file half would not fail under root.
    if (geteuid() == 0)
        return; // root reads every file
    TCustomFileWriter w;
    w.AddText(cvnCompanyName, "Locked");
    folder.Write(customfile::FileName, w.Build());
    // Empty permissions remove every read, write and execute bit for every class of user.
    QFile::setPermissions(folder.File(customfile::FileName), QFileDevice::Permissions());
    custom.fCustomData = "old";
    EXPECT_FALSE(custom.LoadCustomFile());
    EXPECT_TRUE(custom.fCustomData.isEmpty());
    EXPECT_EQ(Snapshot(custom), defaults);
}

// --- Damaged files ------------------------------------------------------------

TEST_F(CustomFile, EntriesOutsideTheFileEmptyTextsZeroColoursKeepPictures)
{
    // An offset of the int64 maximum overflows once it is added to a position inside the file.
    constexpr auto kMax64 = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMax32 = std::numeric_limits<std::int32_t>::max();
    // Each entry breaks the bounds in a different way, and only the phone entry points inside the
    // two-byte data area.
    const QVector<RawEntry> entries = {
        {cvnCompanyName, kMax64, 4}, // offset overflows the position
        {cvnCompanyStreet, 0, kMax32}, // size far past the end
        {cvnCompanyPLZCity, -1000, 2}, // before the start of the file
        {cvnCompanyEMail, 0, -4}, // negative size
        {cvnColTitleBegin, 1 << 20, 4}, // colour past the end
        {cvnColTitleEnd, 0, -1}, // colour of negative size
        {cvnSmallBackground, kMax64 - 1, 10}, // picture past the end
        {cvnCompanyPhone, 0, 2}, // the one valid text: "41" -> deciphered
    };
    // Offsets count from the start of the area after the index, here 2 + 8 × 13 = 106 bytes into
    // the file, so the phone entry at offset 0 with size 2 reads the area's first two bytes.
    ASSERT_TRUE(Load(customtest::RawFile(std::int16_t(entries.size()), entries, "4142")));
    EXPECT_EQ(custom.fCompanyName, "");
    EXPECT_EQ(custom.fCompanyStreet, "");
    EXPECT_EQ(custom.fCompanyPLZCity, "");
    EXPECT_EQ(custom.fCompanyEMail, "");
    // Texts out of bounds become empty and colours become zero rather than keeping their defaults,
    // whereas the picture below keeps its default.
    EXPECT_EQ(custom.Colors()->fColorTitleBegin, 0);
    EXPECT_EQ(custom.Colors()->fColorTitleEnd, 0);
    EXPECT_EQ(custom.Images()->JPGSmallBackground().size(), QSize(384, 288));
    EXPECT_EQ(custom.fCompanyPhone, customfile::DecipherText("41"));
    EXPECT_EQ(custom.fCountOfFiles, entries.size());

    QByteArray data;
    TVexBitmap bmp;
    // Entries that point outside the file are not handed out by GetData or GetBitmap either.
    EXPECT_FALSE(custom.GetData(cvnCompanyName, &data));
    EXPECT_FALSE(custom.GetData(cvnCompanyPLZCity, &data));
    EXPECT_FALSE(custom.GetBitmap(cvnCompanyStreet, &bmp, false));
    EXPECT_FALSE(custom.GetBitmap(cvnSmallBackground, &bmp, false));
}

TEST_F(CustomFile, BrokenIndexAppliesNothing)
{
    const QByteArray text = customfile::EncipherText("Applied").toLatin1();
    const QVector<RawEntry> one = {{cvnCompanyName, 0, std::int32_t(text.size())}};
    // The number of whole 13-byte index entries that fit in the file after the two count bytes:
    // the real entry plus the text bytes. A 10-byte text, for instance, gives (13 + 10) / 13 = 1.
    const int complete = int((13 + text.size()) / 13);
    struct Case {
        const char* name;
        QByteArray bytes;
        int count;
    };
    const Case cases[] = {
        {"empty file", QByteArray(), 0},
        {"one byte", QByteArray(1, '\x05'), 0},
        {"negative count", customtest::RawFile(-1, one, text), 0},
        {"most negative count", customtest::RawFile(std::numeric_limits<std::int16_t>::min(), one, text), 0},
        // The text after the only entry is read as index too, as far as it goes.
        {"count beyond the index", customtest::RawFile(3, one, text), complete},
        {"largest count", customtest::RawFile(std::numeric_limits<std::int16_t>::max(), one, text), complete},
        {"index cut inside an entry", customtest::RawFile(1, one, text).left(9), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLumCustom fresh;
        fresh.fAppPath = folder.Path();
        folder.Write(customfile::FileName, c.bytes);
        // Every one of these files is read, so the load reports true even though the index is
        // broken.
        EXPECT_TRUE(fresh.LoadCustomFile());
        EXPECT_EQ(fresh.fCountOfFiles, c.count);
        EXPECT_EQ(fresh.fIndex.size(), c.count);
        // Even when whole entries are read, nothing is applied, and the raw bytes are still kept
        // in fCustomData.
        EXPECT_EQ(Snapshot(fresh), defaults);
        EXPECT_EQ(fresh.fCustomData, c.bytes);
    }
}

TEST_F(CustomFile, UndecodablePictureStopsTheReadingThere)
{
    TCustomFileWriter w;
    w.AddText(cvnCompanyName, "Before");
    // The bytes begin like a JPEG but do not decode, so reading stops at this entry and the later
    // street entry is never applied.
    w.AddData(cvnCameraLost, "\xFF\xD8 not really a JPEG");
    w.AddText(cvnCompanyStreet, "After");
    ASSERT_TRUE(Load(w));
    EXPECT_EQ(custom.fCompanyName, "Before");
    // The street keeps the value it had before loading, because the entry after the failed picture
    // was not reached.
    EXPECT_EQ(custom.fCompanyStreet, "Lindenweg 12");
    EXPECT_EQ(custom.Images()->JPGCameraLost().size(), QSize(384, 288));
    // The data stays for GetData.
    QByteArray data;
    // The street entry still lies in the kept data, so GetData finds it even though loading never
    // applied it.
    EXPECT_TRUE(custom.GetData(cvnCompanyStreet, &data));
}

TEST_F(CustomFile, UndecodableReplacementStopsTheReadingToo)
{
    TCustomFileWriter w;
    w.AddText(cvnCompanyName, "Before");
    w.AddData(cvnCameraNoUrl, customtest::Picture(Qt::red, "JPEG"));
    w.AddText(cvnCompanyStreet, "After");
    // VideoIPCam.jpg replaces the no-URL picture; its bytes do not decode, so reading stops there
    // just as with undecodable entry data.
    folder.Write("Images/VideoIPCam.jpg", "garbage");
    ASSERT_TRUE(Load(w));
    EXPECT_EQ(custom.fCompanyName, "Before");
    EXPECT_EQ(custom.fCompanyStreet, "Lindenweg 12");
    EXPECT_EQ(custom.Images()->JPGCameraNoUrl().size(), QSize(384, 288));

    // Strings only never touches pictures, so the same file reads through.
    TLumCustom strings;
    strings.fAppPath = folder.Path();
    // The same file and the same Images folder, loaded with strings only.
    ASSERT_TRUE(strings.LoadCustomFile(QString(), true));
    EXPECT_EQ(strings.fCompanyStreet, "After");
}

TEST_F(CustomFile, TextsThatAreNotHexAreKeptAsRead)
{
    TCustomFileWriter w;
    // AddData stores the bytes without enciphering them, so the loader sees text that is not hex
    // and keeps it as it reads it.
    w.AddData(cvnCompanyName, "Plain Name");
    w.AddData(cvnCompanyStreet, QByteArray("\xE4rger 5", 7)); // Latin-1 bytes
    w.AddData(cvnMaxCameras, "abc");
    ASSERT_TRUE(Load(w));
    EXPECT_EQ(custom.fCompanyName, "Plain Name");
    EXPECT_EQ(custom.fCompanyStreet, QString::fromUtf8("\u00e4rger 5"));
    // "abc" is not a decimal, so the camera limit falls back to 32.
    EXPECT_EQ(custom.fMaxCameras, 32);
}

TEST_F(CustomFile, ColourAtTheEndOfTheFileCountsMissingBytesAsZero)
{
    // The first colour covers only the two area bytes; the second starts at the end of the area
    // with size zero.
    const QVector<RawEntry> entries = {{cvnColSetupBG, 0, 2}, {cvnColSetupTxt1, 2, 0}};
    ASSERT_TRUE(Load(customtest::RawFile(2, entries, QByteArray("\x11\x22", 2))));
    // Bytes are read little-endian with the missing upper bytes taken as zero: 0x11 and 0x22 give
    // 0x2211.
    EXPECT_EQ(custom.Colors()->fColorSetupBG, 0x2211);
    // An empty colour entry at the very end reads nothing: zero.
    EXPECT_EQ(custom.Colors()->FColorSetupTxt1, 0);
}

} // namespace
