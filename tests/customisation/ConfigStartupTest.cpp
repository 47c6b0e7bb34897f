/*
 * Tests the start-up that rebuilds the process-wide configuration strings and registry roots from
 * a customisation file beside the program. They also cover the customisation object's own rebuild
 * of part of those strings, the root rule, and the command-line tool that writes the file. The
 * fixture snapshots each string listed by AllStrings, plus both roots, in SetUp and writes them
 * back in TearDown, so a test may change them freely. Brand turns a text description into such a
 * file in the fixture's folder, and ConfigurationStartup then reads it from there.
 */
#include "customisation/ConfigStartup.h"
#include "customisation/CustomFileFormat.h"
#include "customisation/LumCustom.h"
#include "platform/shell/AtomicFile.h"
#include "tests/customisation/CustomTestSupport.h"
#include "tests/support/TestSupport.h"
#include "utilities/ConfigConstants.h"
#include "utilities/WindowsVersion.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/xattr.h>
#include <tuple>

namespace {

// Pairs a constant's name, used only in failure messages, with a pointer to the global, so the
// value can be read and restored in place.
struct NamedKey {
    const char* name;
    QString* value;
};

// Every string constant, named for messages.
std::vector<NamedKey> AllStrings()
{
    // The fixture's save and restore and the all-key checks walk this list, so a constant left out
    // of it is neither restored nor checked.
    return {
        {"cfgLogFile", &cfgLogFile},
        {"cfgLogTextFile", &cfgLogTextFile},
        {"cfgProgramTitle", &cfgProgramTitle},
        {"cfgVideoFolder", &cfgVideoFolder},
        {"cfgCompanyName", &cfgCompanyName},
        {"cfgProgramName", &cfgProgramName},
        {"cfgAppDataName", &cfgAppDataName},
        {"cfgKeyCompany", &cfgKeyCompany},
        {"cfgKeyGlobal", &cfgKeyGlobal},
        {"cfgKeyConfig", &cfgKeyConfig},
        {"cfgKeyShell", &cfgKeyShell},
        {"cfgKeyDataLogging", &cfgKeyDataLogging},
        {"cfgKeyImageServer", &cfgKeyImageServer},
        {"cfgKeyJPGImageServer", &cfgKeyJPGImageServer},
        {"cfgKeyIPCameraModule", &cfgKeyIPCameraModule},
        {"cfgKeyPlayer", &cfgKeyPlayer},
        {"cfgKeyMultiScreen", &cfgKeyMultiScreen},
        {"cfgKeyModuleIDs", &cfgKeyModuleIDs},
        {"cfgKeyKernel", &cfgKeyKernel},
        {"cfgKeyModuleGroup", &cfgKeyModuleGroup},
        {"cfgKeyLiveViewer", &cfgKeyLiveViewer},
        {"cfgKeyBackupServer", &cfgKeyBackupServer},
        {"cfgKeyVideoWriter", &cfgKeyVideoWriter},
        {"cfgKeyRadarData", &cfgKeyRadarData},
        {"cfgKeyPellin", &cfgKeyPellin},
        {"cfgKeyAudioSource", &cfgKeyAudioSource},
        {"cfgKeyVideoWriterFlag", &cfgKeyVideoWriterFlag},
        {"cfgKeyMessenger", &cfgKeyMessenger},
        {"cfgKeyVideoSource", &cfgKeyVideoSource},
        {"cfgKeyDBFileSys", &cfgKeyDBFileSys},
        {"cfgKeyMotionDetect", &cfgKeyMotionDetect},
        {"cfgKeyRemoteServer", &cfgKeyRemoteServer},
        {"cfgKeyRemoteClient", &cfgKeyRemoteClient},
        {"cfgKeyDesktopLogger", &cfgKeyDesktopLogger},
        {"cfgKeyServerWatch", &cfgKeyServerWatch},
        {"cfgKeyPeopleCounter", &cfgKeyPeopleCounter},
        {"cfgKeyCrosslineDetection", &cfgKeyCrosslineDetection},
        {"cfgPathVideoDay", &cfgPathVideoDay},
        {"cfgPathVideoCamera", &cfgPathVideoCamera},
    };
}

// The constants are process-wide: each test starts from the initial values
// and puts them back.
class ConfigConstants : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Pushed in list order; TearDown matches them back by index.
        for (const NamedKey& k : AllStrings())
            saved.push_back(*k.value);
        savedRoot = cfgRootConfig;
        savedModules = cfgRootModules;
    }
    void TearDown() override
    {
        // Restores by position, so AllStrings must return its entries in the same order as during
        // SetUp.
        auto keys = AllStrings();
        for (std::size_t i = 0; i < keys.size(); ++i)
            *keys[i].value = saved[i];
        cfgRootConfig = savedRoot;
        cfgRootModules = savedModules;
    }

    // A customisation file beside the "program" made with the OEM tool's code.
    void Brand(const QString& description)
    {
        QString error;
        const auto bytes = customfile::BuildFromDescription(description, folder.Path(), &error);
        // An empty result means the description was rejected; the tool's error text is shown and
        // the test stops before writing any file.
        ASSERT_TRUE(bytes) << error.toStdString();
        folder.Write(customfile::FileName, *bytes);
    }

    // Temporary folder standing in as the program folder; ConfigurationStartup is pointed at its
    // Path.
    customtest::ProgramFolder folder;
    std::vector<QString> saved;
    HKEY savedRoot{};
    TRootModules savedModules;
};

const QString kInitial = QStringLiteral("SOFTWARE\\corvane\\Lumora-Hybrid\\");

TEST_F(ConfigConstants, WithoutAFileOnlyTheRootsAreSet)
{
    const std::vector<QString> before = saved;
    // Both roots are moved away first, so finding them equal to GetConfigRootKey afterwards proves
    // the start-up set them without any file.
    cfgRootConfig = HKEY_USERS;
    cfgRootModules.Fill(HKEY_USERS);
    ConfigurationStartup(folder.Path());

    auto keys = AllStrings();
    // Every string must equal its snapshot from SetUp, since no file was there to change it.
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(*keys[i].value, before[i]) << keys[i].name;
    EXPECT_EQ(cfgKeyKernel, kInitial + "Kernel\\");
    EXPECT_EQ(cfgLogFile, "Lumora.log");
    EXPECT_TRUE(cfgKeyDesktopLogger.endsWith("\\WINDTL\\"));

    const HKEY root = GetConfigRootKey();
    EXPECT_EQ(cfgRootConfig, root);
    for (HKEY module : cfgRootModules)
        EXPECT_EQ(module, root);
}

TEST_F(ConfigConstants, BrandedStartUpRebuildsFromTheFile)
{
    Brand("Name = Nordlicht Systems\n"
          "ProgramName = Argus-Pro\n"
          "VideoFolder = ArgusVideos\n");
    ConfigurationStartup(folder.Path());

    // Built as the company and program names between the registry prefix and trailing separators,
    // as each branded key below begins.
    const QString prefix = QStringLiteral("SOFTWARE\\Nordlicht Systems\\Argus-Pro\\");
    EXPECT_EQ(cfgKeyCompany, "SOFTWARE\\Nordlicht Systems\\");
    EXPECT_EQ(cfgKeyGlobal, prefix);
    EXPECT_EQ(cfgCompanyName, "Nordlicht Systems");
    EXPECT_EQ(cfgProgramName, "Argus-Pro");
    EXPECT_EQ(cfgVideoFolder, "ArgusVideos");
    EXPECT_EQ(cfgProgramTitle, "Argus-Pro");
    EXPECT_EQ(cfgLogFile, "Argus-Pro.log");
    // The text log name is the program name followed directly by Log.txt, with no separator.
    EXPECT_EQ(cfgLogTextFile, "Argus-ProLog.txt");
    // Not taken from the description, so branding leaves it as it was.
    EXPECT_EQ(cfgAppDataName, "CORVANE_APPDATA");
    EXPECT_EQ(cfgKeyKernel, prefix + "Kernel\\");
    EXPECT_EQ(cfgKeyConfig, prefix + "CONFIG_%s\\");
    EXPECT_EQ(cfgKeyModuleIDs, prefix + "Module\\IDs\\");
    EXPECT_EQ(cfgKeyDesktopLogger, prefix + "DesktopLogger\\");
    EXPECT_EQ(cfgKeyCrosslineDetection, prefix + "CrosslineDetection\\");
    // The format placeholders stay intact; only the folder name inside the templates changes.
    EXPECT_EQ(cfgPathVideoDay, "%s:\\ArgusVideos\\Camera%s\\%d\\%s\\Day%s\\");
    EXPECT_EQ(cfgPathVideoCamera, "%s:\\ArgusVideos\\Camera%s\\");
    // Two module keys keep their default paths.
    EXPECT_EQ(cfgKeyIPCameraModule, kInitial + "IPCameraModule\\");
    EXPECT_EQ(cfgKeyRemoteServer, kInitial + "RemoteServer\\");
    // Every other key must now start with the branded prefix; cfgKeyCompany is skipped because it
    // ends at the company level.
    for (const NamedKey& k : AllStrings()) {
        const QString name = QString::fromLatin1(k.name);
        if (name.startsWith("cfgKey") && name != "cfgKeyCompany" && name != "cfgKeyIPCameraModule"
            && name != "cfgKeyRemoteServer") {
            EXPECT_TRUE(k.value->startsWith(prefix)) << k.name;
        }
    }
    EXPECT_EQ(cfgRootConfig, GetConfigRootKey());

    // Windows created afterwards carry the branded video folder.
    EXPECT_EQ(TLumCustom().fVideoFolder, "ArgusVideos");
}

TEST_F(ConfigConstants, ValuesTheFileLacksComeFromTheComponentDefaults)
{
    // Only a street is given, so the names come from the component's defaults; their case differs
    // from kInitial, which shows that the start-up rebuilds the keys rather than keeping them.
    Brand("Street = Only a street 1\n");
    ConfigurationStartup(folder.Path());
    EXPECT_EQ(cfgKeyGlobal, "SOFTWARE\\Corvane\\LUMORA-HYBRID\\");
    EXPECT_EQ(cfgLogFile, "LUMORA-HYBRID.log");
    EXPECT_EQ(cfgKeyDesktopLogger, "SOFTWARE\\Corvane\\LUMORA-HYBRID\\DesktopLogger\\");
}

TEST_F(ConfigConstants, NamesFromTheFileCannotMovePathsOrBreakTemplates)
{
    // Characters that could change paths or format strings are dropped: the name becomes four dots
    // plus EvilCos, the program Prodgram, and a video folder of only dots falls back to the
    // default.
    Brand("Name = ..\\..\\Evil/Co%s\n"
          "ProgramName = Pro%d:gram*\n"
          "VideoFolder = ..\n");
    ConfigurationStartup(folder.Path());
    EXPECT_EQ(cfgKeyGlobal, "SOFTWARE\\....EvilCos\\Prodgram\\");
    EXPECT_EQ(cfgKeyConfig, "SOFTWARE\\....EvilCos\\Prodgram\\CONFIG_%s\\");
    EXPECT_EQ(cfgLogFile, "Prodgram.log");
    EXPECT_EQ(cfgVideoFolder, "LumoraVideos");
    EXPECT_EQ(cfgPathVideoCamera, "%s:\\LumoraVideos\\Camera%s\\");
}

TEST_F(ConfigConstants, FixConstValuesRebuildsItsOwnSet)
{
    TLumCustom custom;
    custom.fCompanyName = "Runtime Co";
    custom.fProgramName = "Relabel";
    custom.fVideoFolder = "RelabelVideos";
    // Rebuilds the globals from this object's own names, with no file involved.
    custom.FixConstValues();

    const QString prefix = QStringLiteral("SOFTWARE\\Runtime Co\\Relabel\\");
    EXPECT_EQ(cfgKeyGlobal, prefix);
    EXPECT_EQ(cfgCompanyName, "Runtime Co");
    EXPECT_EQ(cfgVideoFolder, "RelabelVideos");
    EXPECT_EQ(cfgLogFile, "Relabel.log");
    EXPECT_EQ(cfgProgramTitle, "Relabel");
    EXPECT_EQ(cfgKeyKernel, prefix + "Kernel\\");
    EXPECT_EQ(cfgKeyDesktopLogger, prefix + "DesktopLogger\\");
    EXPECT_EQ(cfgPathVideoDay, "%s:\\RelabelVideos\\Camera%s\\%d\\%s\\Day%s\\");
    // Start-up-only constants and the keys FixConstValues leaves alone.
    EXPECT_EQ(cfgProgramName, "Lumora-Hybrid");
    EXPECT_EQ(cfgKeyCompany, "SOFTWARE\\corvane\\");
    // Each of these keys must still start with the initial prefix, showing this rebuild does not
    // touch it.
    for (const QString* kept : {&cfgKeyRadarData, &cfgKeyPellin, &cfgKeyServerWatch, &cfgKeyPeopleCounter,
                                &cfgKeyCrosslineDetection, &cfgKeyIPCameraModule, &cfgKeyRemoteServer})
        EXPECT_TRUE(kept->startsWith(kInitial)) << kept->toStdString();
}

TEST_F(ConfigConstants, RootRuleFollowsConfigHKEY)
{
    TLumCustom custom;
    // A fresh object's ConfigHKEY matches the root the start-up applies, so either path lands on
    // the same key.
    EXPECT_EQ(custom.ConfigHKEY(), GetConfigRootKey());
    cfgRootConfig = HKEY_USERS;
    cfgRootModules.Fill(HKEY_USERS);
    ApplyConfigRootRule(custom);
    EXPECT_EQ(cfgRootConfig, custom.ConfigHKEY());
    // Module positions run from 1 to Count inclusive, which is why the loop starts at 1.
    for (int position = 1; position <= TRootModules::Count; ++position)
        EXPECT_EQ(cfgRootModules[position], custom.ConfigHKEY()) << position;
}

// The OEM tool itself, on the example description checked in with the tests.
TEST_F(ConfigConstants, ToolMakesAFileTheStartUpReads)
{
    const QString description = testsupport::FixturePath("customisation/example-brand.txt");
    QProcess tool;
    // The tool takes a description and an output path; its location comes from the build through
    // this macro.
    tool.start(QStringLiteral(MAKECUSTOMFILE_PATH), {description, folder.File(customfile::FileName)});
    // Waits up to thirty seconds; a hang fails the assertion instead of blocking the run.
    ASSERT_TRUE(tool.waitForFinished(30000));
    // Standard error is printed on failure to show why the tool rejected the description.
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    ConfigurationStartup(folder.Path());
    EXPECT_EQ(cfgKeyKernel, "SOFTWARE\\Example Optics\\Vista Hybrid\\Kernel\\");

    TLumCustom custom;
    // LoadCustomFile reads from fAppPath, so it is set before loading.
    custom.fAppPath = folder.Path();
    ASSERT_TRUE(custom.LoadCustomFile());
    // The non-ASCII address shows that text passes through tool and loader as UTF-8.
    EXPECT_EQ(custom.fCompanyEMail, QString::fromUtf8("b\u00fcro@example-optics.example"));
    EXPECT_EQ(custom.Colors()->fColorTitleBegin, 0x00336699);
    EXPECT_EQ(custom.Colors()->fColorTitleEnd, 0x00996633);
    EXPECT_EQ(custom.fMaxCameras, 64);

    // A broken description gives an error and no file.
    QTemporaryDir out;
    // A missing description must give a non-zero exit and leave no output file behind.
    tool.start(QStringLiteral(MAKECUSTOMFILE_PATH),
               {testsupport::FixturePath("customisation/missing.txt"), out.filePath("x.dat")});
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_NE(tool.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(out.filePath("x.dat")));
}

// The tool replaces its output as every file the programs replace: keeping
// the file's rights, with the data and the folder synced (the power-cut
// tests of shell::AtomicFile), removing what a killed run left beside it.
TEST_F(ConfigConstants, ToolReplacesItsOutputAsEveryReplacementDoes)
{
    QTemporaryDir out;
    const QString file = out.filePath(customfile::FileName);
    // Named like a replacement's temporary file; with the mark set below, the tool must remove it
    // when it replaces the output.
    const QString leftover = file + QStringLiteral(".saving-4242-beef");
    for (const QString& path : {file, leftover}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // As the replacement that was killed marked it.
    ASSERT_EQ(::setxattr(QFile::encodeName(leftover).constData(), shell::TemporaryMark, "1", 1, 0), 0);
    // Owner-only rights; the tool must keep them, and Qt reports the current user's flags beside
    // the owner's when the test owns the file.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    QProcess tool;
    tool.start(QStringLiteral(MAKECUSTOMFILE_PATH),
               {testsupport::FixturePath("customisation/example-brand.txt"), file});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    // Hidden is listed too, so only the output may remain in the folder, with no temporary file of
    // any kind.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).join(u' '), customfile::FileName);
    EXPECT_EQ(QFile::permissions(file), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    TLumCustom custom;
    // A trailing separator is added to the folder path before loading.
    custom.fAppPath = out.path() + u'/';
    ASSERT_TRUE(custom.LoadCustomFile());
    EXPECT_EQ(custom.fMaxCameras, 64);
}

// The tool as every command-line tool: --help on standard output with exit
// 0, naming every value a description may use; wrong usage on standard
// error with exit 2.
TEST_F(ConfigConstants, ToolHelpNamesEveryValueAndWrongUsageExitsTwo)
{
    // Runs the tool with a thirty-second limit and returns exit code, standard output and standard
    // error as text; a timeout fails only an expectation, so the caller still checks what came
    // back.
    const auto run = [](const QStringList& args) {
        QProcess tool;
        tool.start(QStringLiteral(MAKECUSTOMFILE_PATH), args);
        EXPECT_TRUE(tool.waitForFinished(30000));
        return std::make_tuple(tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()),
                               QString::fromUtf8(tool.readAllStandardError()));
    };
    // Help wins even when it follows a positional argument.
    for (const QStringList& args : {QStringList{"--help"}, QStringList{"-h"}, QStringList{"a.txt", "--help"}}) {
        const auto [code, out, err] = run(args);
        EXPECT_EQ(code, 0) << args.join(u' ').toStdString();
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        EXPECT_TRUE(out.startsWith(QStringLiteral("Usage: makecustomfile"))) << out.toStdString();
        // Walks each number up to CustomVarNameLast, skipping those that are not known names; the
        // help must show both a description's name and the enumerator name for each.
        for (int c = 0; c <= CustomVarNameLast; ++c) {
            if (!IsKnownCustomVarName(c))
                continue;
            EXPECT_TRUE(out.contains(GetCVNameAsString(TCustomVarName(c)))) << c;
            EXPECT_TRUE(out.contains(EnumeratorName(c))) << c;
        }
    }
    QTemporaryDir out;
    const QString description = testsupport::FixturePath("customisation/example-brand.txt");
    // Four wrong usages: nothing, only a description, an unknown option, and one output path too
    // many.
    for (const QStringList& args : {QStringList{}, QStringList{description}, QStringList{"--bogus", description, "x"},
                                    QStringList{description, out.filePath("a.dat"), out.filePath("b.dat")}}) {
        const auto [code, stdOut, err] = run(args);
        EXPECT_EQ(code, 2) << args.join(u' ').toStdString();
        EXPECT_TRUE(stdOut.isEmpty()) << stdOut.toStdString();
        // One line naming the problem, one pointing to --help.
        const QStringList lines = err.trimmed().split(u'\n');
        ASSERT_EQ(lines.size(), 2) << err.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("makecustomfile: "))) << err.toStdString();
        EXPECT_EQ(lines[1], QStringLiteral("Try 'makecustomfile --help'.")) << err.toStdString();
    }
    // The folder held the would-be outputs of the last case, so it must still be empty.
    EXPECT_TRUE(QDir(out.path()).isEmpty()) << "wrong usage writes nothing";
}

} // namespace
