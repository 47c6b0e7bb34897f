/*
 * Tests the table that turns a setting number into a store root, key path and value name, and the
 * typed readers built on it. The fixture deletes the SOFTWARE tree of both roots before each test.
 * Afterwards it restores the module-root table and the machine store's write access, so no test
 * sees another's values or changes. Also covered are the beep switch and how the configuration
 * root follows the account-control policy and the machine store's writability.
 */
#include "utilities/Settings.h"
#include "platform/registry/RegistryStore.h"
#include "tests/support/TestSupport.h"
#include "utilities/ConfigConstants.h"
#include "utilities/SettingsBeep.h"
#include "utilities/WindowsVersion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using registry::Key;

// Fresh settings for every test; root constants restored afterwards.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every configuration key lies under SOFTWARE, so deleting it in both roots removes any
        // value a test wrote.
        for (const char* k : {R"(SOFTWARE)"}) {
            Key::DeleteKey(HKEY_CURRENT_USER, k);
            Key::DeleteKey(HKEY_LOCAL_MACHINE, k);
        }
        // Saved because LookupTablePlacesEverySetting overwrites this global table, which would
        // otherwise leak into later tests.
        m_rootModules = cfgRootModules;
    }
    void TearDown() override
    {
        cfgRootModules = m_rootModules;
        // Undoes SetRootReadOnly from the account-control test; without it later tests could not
        // write the machine store.
        registry::SetRootReadOnly(HKEY_LOCAL_MACHINE, false);
    }
    std::unique_ptr<Key> key(const QString& path, HKEY root = HKEY_CURRENT_USER) { return Key::Open(root, path, true); }
    TRootModules m_rootModules;
};

TEST_F(SettingsTest, InitialConstantsFollowTheDefaultBranding)
{
    EXPECT_EQ(cfgKeyGlobal, R"(SOFTWARE\corvane\Lumora-Hybrid\)");
    EXPECT_EQ(cfgKeyKernel, R"(SOFTWARE\corvane\Lumora-Hybrid\Kernel\)");
    EXPECT_EQ(cfgKeyModuleIDs, R"(SOFTWARE\corvane\Lumora-Hybrid\Module\IDs\)");
    EXPECT_TRUE(cfgKeyDesktopLogger.endsWith(R"(\WINDTL\)"));
    EXPECT_EQ(cfgLogFile, "Lumora.log");
    EXPECT_EQ(cfgRootConfig, HKEY_CURRENT_USER);
    for (HKEY r : cfgRootModules)
        EXPECT_EQ(r, HKEY_CURRENT_USER);
}

TEST_F(SettingsTest, LookupTablePlacesEverySetting)
{
    cfgRootModules = TRootModules{};
    for (int i = 1; i <= TRootModules::Count; ++i)
        cfgRootModules[i] = HKEY(0x80000100u + std::uint32_t(i)); // tells the positions apart
    auto pos = [](int i) { return HKEY(0x80000100u + std::uint32_t(i)); };
    struct Case {
        int number;
        HKEY root;
        QString key;
        QString name;
    };
    // Setting 13 expects the current-user root rather than a module position, so it does not go
    // through the table; 15 and 16 show the suffix "x7" appended to their names, while 19 ends in
    // an underscore without it.
    const Case cases[] = {
        {0, pos(1), cfgKeyKernel, "WriteDebugInfo"},
        {6, pos(12), cfgKeyMotionDetect, "MotionFrameRate"},
        {8, pos(9), cfgKeyMessenger, "LastReportDay"},
        {10, pos(10), cfgKeyVideoSource, "CaptureMethode"},
        {12, pos(7), cfgKeyAudioSource, "SampleFreq"},
        {13, HKEY_CURRENT_USER, cfgKeyLiveViewer, "HighQualityDecoding"},
        {15, pos(11), cfgKeyDBFileSys, "DRIVEx7"},
        {16, pos(10), cfgKeyVideoSource, "IPCamMaximumCountx7"},
        {17, pos(5), cfgKeyVideoWriter, "LatencyTime"},
        {19, pos(11), cfgKeyDBFileSys, "MaxRecDays_"},
        {22, pos(1), cfgKeyGlobal, "AutoConfigDone"},
        {23, pos(1), cfgKeyRemoteServer, "MaxSendQueueSize"},
        {25, pos(1), cfgKeyKernel, "Enable_WM_NULL"},
        {26, pos(1), cfgKeyGlobal, "DisableBeep"},
        {30, pos(1), cfgKeyKernel, "MDNSAutoScan"},
    };
    for (const Case& c : cases) {
        HKEY root{};
        QString keyPath, name;
        // The fourth argument is the suffix for names that take one; settings whose names have
        // none ignore it.
        ASSERT_TRUE(GetSettingInfo(c.number, root, keyPath, "x7", name)) << c.number;
        EXPECT_EQ(root, c.root) << c.number;
        EXPECT_EQ(keyPath, c.key) << c.number;
        EXPECT_EQ(name, c.name) << c.number;
    }
    // 24 is a gap inside the numbered range and 31 lies just past the last entry, so the table has
    // holes as well as ends.
    for (int unknown : {24, 31, -1, 1000}) {
        HKEY root{};
        QString keyPath, name;
        EXPECT_FALSE(GetSettingInfo(unknown, root, keyPath, "", name)) << unknown;
    }
}

TEST_F(SettingsTest, ReadSettingBoolFallsBackToTheDefault)
{
    // Setting 24 has no table entry, so the given default comes back unchanged.
    EXPECT_TRUE(ReadSettingBool(24, true, ""));
    EXPECT_FALSE(ReadSettingBool(0, false, "")); // no key
    EXPECT_TRUE(ReadSettingBool(0, true, ""));
    auto kernel = key(cfgKeyKernel);
    ASSERT_TRUE(kernel);
    EXPECT_TRUE(ReadSettingBool(0, true, "")); // key, no value

    // Any nonzero integer counts as true, as the value 2 shows.
    ASSERT_TRUE(kernel->WriteInteger("WriteDebugInfo", 2));
    EXPECT_TRUE(ReadSettingBool(0, false, ""));
    ASSERT_TRUE(kernel->WriteInteger("WriteDebugInfo", 0));
    EXPECT_FALSE(ReadSettingBool(0, true, ""));
    // A string value is not read as a boolean, so the default wins whichever it is.
    ASSERT_TRUE(kernel->WriteString("WriteDebugInfo", "1")); // not an integer
    EXPECT_TRUE(ReadSettingBool(0, true, ""));
    EXPECT_FALSE(ReadSettingBool(0, false, ""));

    // A given name (trimmed) replaces the table's.
    ASSERT_TRUE(kernel->WriteInteger("Other", 1));
    EXPECT_TRUE(ReadSettingBool(0, false, "  Other "));
    // A name that trims to nothing yields the default false here.
    EXPECT_FALSE(ReadSettingBool(0, false, "   "));
}

TEST_F(SettingsTest, UnreadableStoreIsNotTakenForAMissingSetting)
{
    QTemporaryDir dir;
    const QByteArray oldDir = qgetenv("FOCIMO_SETTINGS_DIR");
    // The store is pointed at a temporary folder so its database can be broken without touching
    // any other; CloseAll makes the next access reopen there.
    qputenv("FOCIMO_SETTINGS_DIR", dir.path().toUtf8());
    registry::CloseAll();
    // An empty store answers NotFound, in contrast with the failed status further down.
    EXPECT_EQ(LookUpSettingBool(0, "").status, registry::ReadStatus::NotFound);
    ASSERT_TRUE(key(cfgKeyKernel)->WriteInteger("WriteDebugInfo", 1));
    const auto stored = LookUpSettingBool(0, "");
    EXPECT_TRUE(stored.found() && stored.value);
    registry::CloseAll();

    // A folder where the database should be: no way to read, for root too.
    const QString db = registry::DatabasePath(HKEY_CURRENT_USER);
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(db + suffix);
    // A directory in place of the database file makes opening fail, so the lookup must report an
    // error with a message rather than NotFound.
    ASSERT_TRUE(QDir().mkpath(db));
    const auto failed = LookUpSettingBool(0, "");
    EXPECT_TRUE(failed.failed());
    EXPECT_FALSE(failed.error.isEmpty());
    EXPECT_TRUE(ReadSettingBool(0, true, "")) << "the typed read still gives the default";

    registry::CloseAll();
    // CloseAll comes first so the next open uses the restored folder, not the broken one.
    qputenv("FOCIMO_SETTINGS_DIR", oldDir);
}

TEST_F(SettingsTest, BeepObeysDisableBeep)
{
    testsupport::BeepCounter beeps;
    SettingsBeep(800, 100);
    EXPECT_EQ(beeps.count(), 1);
    // With DisableBeep at 1 the second call makes no sound, so the count stays at one.
    ASSERT_TRUE(key(cfgKeyGlobal)->WriteInteger("DisableBeep", 1));
    SettingsBeep(800, 100);
    EXPECT_EQ(beeps.count(), 1);
}

TEST_F(SettingsTest, AccountControlFollowsTheMachineStore)
{
    // Writable machine store, no policy: configuration is machine-wide.
    EXPECT_FALSE(IsUACEnabled());
    // With no EnableLUA value and a writable machine store, account control counts as off and
    // configuration is machine-wide.
    EXPECT_EQ(GetConfigRootKey(), HKEY_LOCAL_MACHINE);

    auto policy = key(R"(SOFTWARE\Microsoft\Windows\CurrentVersion\Policies\System)", HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(policy);
    ASSERT_TRUE(policy->WriteInteger("EnableLUA", 1));
    EXPECT_TRUE(IsUACEnabled());
    EXPECT_EQ(GetConfigRootKey(), HKEY_CURRENT_USER);
    // Setting the policy to 0 turns it off again, and the root returns to the machine store.
    ASSERT_TRUE(policy->WriteInteger("EnableLUA", 0));
    EXPECT_EQ(GetConfigRootKey(), HKEY_LOCAL_MACHINE);

    // A user who may not write the machine store works per user.
    registry::SetRootReadOnly(HKEY_LOCAL_MACHINE, true);
    // A read-only machine store makes account control count as on even though EnableLUA is 0.
    EXPECT_TRUE(IsUACEnabled());
    EXPECT_EQ(GetConfigRootKey(), HKEY_CURRENT_USER);
    // GetWindowsVersion is expected to report at least 11 here.
    EXPECT_GE(GetWindowsVersion(), 11);
}

} // namespace
