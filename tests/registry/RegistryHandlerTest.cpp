// The handler's typed reads, writes, their recording and failure reports.
#include "registry/RegistryHandler.h"

#include "platform/registry/RegistryStore.h"
#include "utilities/ConfigConstants.h"
#include "utilities/StringCipher.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <array>
#include <cmath>
#include <limits>

namespace {

// Fixture that gives each test a fresh handler, opened on HKEY_CURRENT_USER, and gathers every
// error text it reports so that tests can count them.
class HandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The callback also checks that the reported sender is this handler. Tests then count the
        // reports through errors.size().
        handler.SetOnError([this](QObject* sender, const QString& text) {
            EXPECT_EQ(sender, &handler);
            errors.append(text);
        });
        ASSERT_TRUE(handler.OpenReg(HKEY_CURRENT_USER));
    }
    // Clears the read-only flag on the root after every test. A test that sets it and stops early
    // would otherwise leave later tests unable to write.
    void TearDown() override { registry::SetRootReadOnly(HKEY_CURRENT_USER, false); }

    TRegistryHandler handler;
    QStringList errors;
};

TEST_F(HandlerTest, ReadsGiveTheirDefaultOnlyForMissingValues)
{
    ASSERT_TRUE(handler.OpenKey("Reads", true));
    ASSERT_TRUE(handler.WriteInt("Fifty", 50));
    ASSERT_TRUE(handler.WriteStr("Text", "fifty"));
    ASSERT_TRUE(handler.WriteFloat("Ratio", 2.5));
    ASSERT_TRUE(handler.WriteBool("On", true));

    // The range clamps the stored value and the default alike. Stored 50 in 1..10 gives 10, a
    // missing value with default 0 gives 1, and 50 in 60..70 gives 60.
    EXPECT_EQ(handler.ReadInt("Fifty", 0, TRange{1, 10}), 10);
    EXPECT_EQ(handler.ReadInt("Missing", 0, TRange{1, 10}), 1);
    EXPECT_EQ(handler.ReadInt("Fifty", 0, TRange{60, 70}), 60);
    // 0x1'0000'0007 keeps only its low 32 bits, so the default read back is 7.
    EXPECT_EQ(handler.ReadInt("Missing", 0x1'0000'0007LL), 7) << "the default is cut to its low 32 bits";
    EXPECT_EQ(handler.ReadFloat("Ratio", 0), 2.5);
    EXPECT_TRUE(handler.ReadBool("On", false));
    EXPECT_EQ(handler.ReadStr("text", "x"), "fifty") << "names ignore letter case";
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_FALSE(handler.LastReadFailed());

    // A value of the wrong kind is a failed read, told as such.
    EXPECT_EQ(handler.ReadInt("Text", 3), 3);
    // Reading a string value as an int fails, and the caller gets its own default back.
    EXPECT_TRUE(handler.LastReadFailed());
    EXPECT_EQ(handler.ReadStr("Fifty", "d"), "d");
    EXPECT_TRUE(handler.LastReadFailed());
    EXPECT_EQ(handler.ReadFloat("Fifty", 1.5), 1.5);
    EXPECT_EQ(handler.ReadDouble("Text", 4.5), 4.5);
    // Each of the four wrong-kind reads above adds exactly one error text.
    EXPECT_EQ(errors.size(), 4) << errors.join('\n').toStdString();
    // A missing value is not a failure, and it resets LastReadFailed.
    EXPECT_EQ(handler.ReadInt("Missing", 3), 3);
    EXPECT_FALSE(handler.LastReadFailed());
}

// ReadBin needs the stored size to equal the requested size. A request of 8 for 4 stored bytes
// fails without a report, while a request of 2 fails with one.
TEST_F(HandlerTest, ReadBinTakesExactlyItsSize)
{
    ASSERT_TRUE(handler.OpenKey("Bin", true));
    const std::array<char, 4> four{1, 2, 3, 4};
    ASSERT_TRUE(handler.WriteBin("Four", four.data(), 4));

    std::array<char, 8> buffer{};
    EXPECT_TRUE(handler.ReadBin("Four", buffer.data(), 4));
    EXPECT_EQ(buffer[3], 4);
    EXPECT_FALSE(handler.ReadBin("Four", buffer.data(), 8)) << "a smaller value";
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_FALSE(handler.ReadBin("Four", buffer.data(), 2)) << "a larger value";
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(handler.getValueBinarySize("Four"), 4);
    // getValueBinarySize gives -1 when the value does not exist.
    EXPECT_EQ(handler.getValueBinarySize("None"), -1);

    handler.CloseReg();
    buffer.fill(9);
    // Once CloseReg has run, ReadBin fails and zero-fills the whole buffer, so the 9s put there
    // beforehand are gone.
    EXPECT_FALSE(handler.ReadBin("Four", buffer.data(), 8));
    EXPECT_EQ(buffer, (std::array<char, 8>{})) << "no key open: the buffer is cleared";
}

TEST_F(HandlerTest, ReadStrCryptedDeciphersWithTheCipherKey)
{
    ASSERT_TRUE(handler.OpenKey("Secret", true));
    // The value is stored already enciphered with CipherKey(), and ReadStrCrypted deciphers it. A
    // missing value gives the default as it stands.
    ASSERT_TRUE(handler.WriteStr("Password", EncryptStr("s3cret", CipherKey())));
    EXPECT_EQ(handler.ReadStrCrypted("Password", "none"), "s3cret");
    EXPECT_EQ(handler.ReadStrCrypted("Missing", "none"), "none");
}

TEST_F(HandlerTest, WritesAreRecordedWithOneHeaderPerOpenedKey)
{
    handler.SetWriteExport(true);
    // A write before any OpenKey fails and is reported, but it adds nothing to RegExportList.
    EXPECT_FALSE(handler.WriteInt("Early", 1)) << "no key open yet";
    EXPECT_TRUE(handler.RegExportList.isEmpty());

    const QString camera = cfgKeyGlobal + "WorkConfig\\Camera01";
    ASSERT_TRUE(handler.OpenKey(camera, true));
    ASSERT_TRUE(handler.WriteInt("Width", 255));
    ASSERT_TRUE(handler.WriteInt("Offset", -1));
    const std::array<unsigned char, 2> bytes{0x01, 0xAB};
    ASSERT_TRUE(handler.WriteBin("Mask", bytes.data(), 2));
    ASSERT_TRUE(handler.WriteBool("On", true));
    ASSERT_TRUE(handler.WriteStr("", "default"));
    ASSERT_TRUE(handler.WriteFloat("Gain", 1234567.25));
    ASSERT_TRUE(handler.WriteDouble("Zoom", 0.1));
    // Opening the same key a second time starts a new section: a blank line, then the header
    // again.
    ASSERT_TRUE(handler.OpenKey(camera, false));
    ASSERT_TRUE(handler.WriteStr("Name", "Gate \"A\" \\ 1"));

    // Recording formats: 255 becomes eight hex digits, while -1 shows sixteen Fs. Bytes are joined
    // as hex, true is dword 1, an empty name is @, a float keeps its digits after "float:", and a
    // double is written as a quoted string. Quotes and backslashes inside strings are not escaped.
    EXPECT_EQ(handler.RegExportList,
              QStringList({
                  "",
                  "[HKEY_CURRENT_USER\\GLOBAL_REG_KEY\\WorkConfig\\Camera01]",
                  "Width=dword:000000FF",
                  "Offset=dword:FFFFFFFFFFFFFFFF",
                  "Mask=hex:01AB",
                  "On=dword:00000001",
                  "@=\"default\"",
                  "Gain=float:1234567.25",
                  "Zoom=\"0.1\"",
                  "",
                  "[HKEY_CURRENT_USER\\GLOBAL_REG_KEY\\WorkConfig\\Camera01]",
                  "Name=\"Gate \"A\" \\ 1\"",
              }));
    // Although it is recorded with sixteen hex digits, -1 reads back as -1.
    EXPECT_EQ(handler.ReadInt("Offset", 0), -1);
    // Only the write made before a key was open produced an error.
    EXPECT_EQ(errors.size(), 1) << "the write without a key is told";
}

// Headers as recorded: root name, separator, the redirection turned back,
// the global key as a token (also for the global key itself).
TEST_F(HandlerTest, HeaderRewriteRules)
{
    // Each case gives a root, a key to open and a replacement prefix, then the header line the
    // recording is expected to carry.
    struct Case {
        HKEY root;
        QString key;
        QString replaceWith;
        QString header;
    };
    const QString global = cfgKeyGlobal;
    // chopped(1) drops the global key's last character, its trailing separator. Both forms must
    // still map to the GLOBAL_REG_KEY token, but "-Extra" after the chopped form must not.
    const QString globalNoSlash = global.chopped(1);
    // Rules shown by the cases: one leading separator is dropped, and the global prefix is matched
    // without regard to case. A key that begins with the replacement prefix has that prefix
    // swapped once, also without regard to case; a second "Elsewhere" stays. A replacement of only
    // spaces changes nothing.
    const std::array cases{
        Case{HKEY_CURRENT_USER, "Plain\\Key", "", "[HKEY_CURRENT_USER\\Plain\\Key]"},
        Case{HKEY_CURRENT_USER, "\\Plain", "", "[HKEY_CURRENT_USER\\Plain]"},
        Case{HKEY_CURRENT_USER, global + "Kernel", "", "[HKEY_CURRENT_USER\\GLOBAL_REG_KEY\\Kernel]"},
        Case{HKEY_CURRENT_USER, globalNoSlash, "", "[HKEY_CURRENT_USER\\GLOBAL_REG_KEY\\]"},
        Case{HKEY_CURRENT_USER, global.toLower() + "x", "", "[HKEY_CURRENT_USER\\GLOBAL_REG_KEY\\x]"},
        Case{HKEY_CURRENT_USER, globalNoSlash + "-Extra", "", "[HKEY_CURRENT_USER\\" + globalNoSlash + "-Extra]"},
        Case{HKEY_LOCAL_MACHINE, "\\Elsewhere\\" + global.mid(9) + "Kernel", "\\Elsewhere\\",
             "[HKEY_LOCAL_MACHINE\\GLOBAL_REG_KEY\\Kernel]"},
        Case{HKEY_CURRENT_USER, "\\Elsewhere\\Elsewhere\\x", "\\elsewhere\\",
             "[HKEY_CURRENT_USER\\Software\\Elsewhere\\x]"},
        Case{HKEY_CURRENT_USER, "Keep", "   ", "[HKEY_CURRENT_USER\\Keep]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        TRegistryHandler h;
        h.SetWriteExport(true);
        h.SetReplaceWith(c.replaceWith);
        ASSERT_TRUE(h.OpenReg(c.root));
        ASSERT_TRUE(h.OpenKey(c.key, true));
        ASSERT_TRUE(h.WriteInt("v", 1));
        // The three entries are the blank separator, the header and the single value line, so
        // index 1 is the header.
        ASSERT_EQ(h.RegExportList.size(), 3);
        EXPECT_EQ(h.RegExportList.at(1), c.header);
    }
}

// With the root read-only, writes, deletes and key creation each fail once with one report each.
// Nothing is recorded, the stored value stays, and opening an existing key without create still
// works.
TEST_F(HandlerTest, FailedWritesAreToldAndKeepWhatIsStored)
{
    handler.SetWriteExport(true);
    ASSERT_TRUE(handler.OpenKey("Guarded", true));
    ASSERT_TRUE(handler.WriteStr("Name", "before"));
    handler.RegExportList.clear();

    registry::SetRootReadOnly(HKEY_CURRENT_USER, true);
    EXPECT_FALSE(handler.WriteStr("Name", "after"));
    EXPECT_FALSE(handler.WriteInt("Count", 1));
    EXPECT_FALSE(handler.DeleteValue("Name"));
    EXPECT_EQ(errors.size(), 3) << errors.join('\n').toStdString();
    EXPECT_TRUE(handler.RegExportList.isEmpty()) << "failed writes are not recorded";
    EXPECT_EQ(handler.ReadStr("Name", "x"), "before");
    EXPECT_FALSE(handler.OpenKey("Guarded\\New", true));
    EXPECT_EQ(errors.size(), 4);
    EXPECT_TRUE(handler.OpenKey("Guarded", false)) << "reading goes on";
    EXPECT_EQ(handler.ReadStr("Name", "x"), "before");
}

TEST_F(HandlerTest, OpeningAndClosing)
{
    ASSERT_TRUE(handler.OpenKey("Cycle\\Sub", true));
    ASSERT_TRUE(handler.WriteInt("n", 5));
    // Opening the same root again returns false but reports nothing, as the empty error list at
    // the end confirms. The key that was open stays open.
    EXPECT_FALSE(handler.OpenReg(HKEY_CURRENT_USER)) << "the same root again";
    EXPECT_EQ(handler.ReadInt("n", 0), 5) << "and the open key stays";

    // KeyExists closes the open key, so the next ReadInt has no key and gives its default.
    EXPECT_TRUE(handler.KeyExists("Cycle"));
    EXPECT_EQ(handler.ReadInt("n", 0), 0) << "KeyExists closes the open key";
    EXPECT_FALSE(handler.KeyExists("Cycle\\None"));

    QStringList names;
    ASSERT_TRUE(handler.GetKeysIn("Cycle", &names));
    EXPECT_EQ(names, QStringList{"Sub"});
    // The same list is reused, and GetValuesInKey replaces its contents rather than appending to
    // them.
    ASSERT_TRUE(handler.GetValuesInKey("Cycle\\Sub", &names));
    EXPECT_EQ(names, QStringList{"n"});
    EXPECT_FALSE(handler.GetValuesInKey("Cycle\\None", &names));

    ASSERT_TRUE(handler.OpenKey("Moved", true));
    // MoveKey refuses when the target exists. After the target is deleted, the move carries the
    // subkeys and values across and removes the source.
    EXPECT_FALSE(handler.MoveKey("Cycle", "Moved")) << "the target exists";
    ASSERT_TRUE(handler.DeleteKey("Moved"));
    EXPECT_TRUE(handler.MoveKey("Cycle", "Moved"));
    EXPECT_FALSE(handler.KeyExists("Cycle"));
    ASSERT_TRUE(handler.OpenKey("Moved\\Sub", false));
    EXPECT_EQ(handler.ReadInt("n", 0), 5);

    // After CloseReg, OpenKey and KeyExists fail without a report, and OpenReg succeeds again.
    handler.CloseReg();
    EXPECT_FALSE(handler.OpenKey("Moved\\Sub", false));
    EXPECT_FALSE(handler.KeyExists("Moved"));
    EXPECT_TRUE(handler.OpenReg(HKEY_CURRENT_USER));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(HandlerTest, HandleOperationsReadOrWrite)
{
    ASSERT_TRUE(handler.OpenKey("Handle", true));
    // The last argument chooses between the two operations. True writes the given value and
    // returns it, here cut to its low 32 bits, 9. False reads the stored value, falling back to
    // the default when it is missing.
    EXPECT_EQ(handler.HandleInt("i", 0x1'0000'0009LL, 0, true), 9);
    EXPECT_EQ(handler.HandleInt("i", 0, 1, false), 9);
    EXPECT_EQ(handler.HandleStr("s", "on", "", true), "on");
    EXPECT_EQ(handler.HandleStr("s", "", "off", false), "on");
    EXPECT_TRUE(handler.HandleBool("b", true, false, true));
    EXPECT_TRUE(handler.HandleBool("b", false, false, false));
    EXPECT_EQ(handler.HandleFloat("f", -0.5, 0, true), -0.5);
    EXPECT_EQ(handler.HandleFloat("f", 0, 1, false), -0.5);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN is written and read back as NaN.
    EXPECT_TRUE(std::isnan(handler.HandleFloat("n", nan, 0, true)));
    EXPECT_TRUE(std::isnan(handler.ReadFloat("n", 0)));
}

// The handler does not keep the client alive: destroying the QObject makes LumKernelCli() return
// nullptr.
TEST_F(HandlerTest, KernelClientLinkClearsWhenTheClientGoes)
{
    auto client = std::make_unique<QObject>();
    handler.SetLumKernelCli(client.get());
    EXPECT_EQ(handler.LumKernelCli(), client.get());
    client.reset();
    EXPECT_EQ(handler.LumKernelCli(), nullptr);
}

} // namespace
