// Export and import text: line kinds, value forms, headers, hostile input,
// the alternative target and the round trip.
#include "registry/RegistryHandler.h"

#include "platform/registry/RegistryStore.h"
#include "tests/support/ChildProcess.h"
#include "utilities/ConfigConstants.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <csignal>
#include <vector>

using registry::Key;

namespace {

// Twenty sections of twenty values, 400 in all; the value at section k, index v holds k * 20 + v,
// so Key3\Value5 holds 65.
constexpr int BulkSections = 20;
constexpr int BulkValues = 20;

// Sections "Bulk\Key<n>" of integer values; with `refused`, a value in the
// middle section whose name the store refuses (longer than its limit).
QStringList bulkText(bool refused)
{
    QStringList text;
    for (int k = 0; k < BulkSections; ++k) {
        // Each section starts with an empty line and then its header, the layout an export writes.
        text << "" << QString("[HKEY_CURRENT_USER\\Bulk\\Key%1]").arg(k);
        for (int v = 0; v < BulkValues; ++v) {
            // arg(n, 8, 16, '0') pads to eight hex digits, so k = 19, v = 19 gives 399 as
            // "dword:0000018f", a form the import reads as hex.
            text << QString("Value%1=dword:%2").arg(v).arg(k * BulkValues + v, 8, 16, QChar('0'));
            // The over-long value comes only once: in section Key10, right after Value10. Sections
            // Key0 to Key9 and part of Key10 come before it.
            if (refused && k == BulkSections / 2 && v == BulkValues / 2)
                text << QString(20000, 'n') + "=dword:00000001";
        }
    }
    return text;
}

// An import that dies halfway, by SIGKILL as a crash or "kill -9" stops it:
// the refused value in its middle section is where it dies.
FOCIMO_CHILD_ROLE(dyingimport)
{
    TRegistryHandler handler;
    // SIGKILL cannot be caught, so no cleanup runs. The process dies at the first error it is
    // told, which is the refused name in section Key10.
    handler.SetOnError([](QObject*, const QString&) { std::raise(SIGKILL); });
    const QStringList text = bulkText(true);
    handler.ImportConfiguration(&text, HKEY_CURRENT_USER, QString());
}

// The same text without the refused value must import with no error. A failed assertion here turns
// the child's exit code to 1 through RunChildRoleIfAsked.
FOCIMO_CHILD_ROLE(import)
{
    TRegistryHandler handler;
    int errors = 0;
    handler.SetOnError([&](QObject*, const QString&) { ++errors; });
    const QStringList text = bulkText(false);
    ASSERT_TRUE(handler.ImportConfiguration(&text, HKEY_CURRENT_USER, QString()));
    EXPECT_EQ(errors, 0);
}

// Every OnError message is collected in errors, so each test can count what it was told. TearDown
// lifts the read-only flag so a test that stops between setting and clearing it cannot leave
// HKEY_CURRENT_USER read only for later tests.
class TextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        handler.SetOnError([this](QObject*, const QString& text) { errors.append(text); });
    }
    void TearDown() override { registry::SetRootReadOnly(HKEY_CURRENT_USER, false); }

    // The tests use it on keys that do not exist yet and then write to them, asserting each write.
    static std::unique_ptr<Key> make(const QString& path) { return Key::Open(HKEY_CURRENT_USER, path, true); }

    // With both flags set, the text has section headers and each subkey's own section.
    // BranchExportLineKinds shows that with both flags clear, only the key's value lines remain.
    QStringList exportBranch(const QString& path)
    {
        QStringList list;
        handler.ExportRegistryBranch(HKEY_CURRENT_USER, path, &list, true, true);
        return list;
    }

    // The names of every key below the root, depth first.
    static QStringList allKeys()
    {
        QStringList out;
        // Held in a std::function so the lambda can call itself. The prefix grows by "name\" per
        // level, giving paths such as "A\B". A subkey that does not open is still listed but not
        // descended into.
        std::function<void(const Key&, const QString&)> walk = [&](const Key& k, const QString& path) {
            for (const QString& name : k.SubKeyNames()) {
                out.append(path + name);
                if (auto sub = k.OpenSubKey(name, false))
                    walk(*sub, path + name + "\\");
            }
        };
        // An empty path opens the root itself. If it fails to open, the list stays empty, which
        // the tests read as "nothing was written".
        if (auto root = Key::Open(HKEY_CURRENT_USER, "", false))
            walk(*root, "");
        return out;
    }

    TRegistryHandler handler;
    QStringList errors;
};

TEST_F(TextTest, BranchExportLineKinds)
{
    auto top = make("Branch");
    ASSERT_TRUE(top->WriteInteger("Width", 255));
    // The length 3 is given so the leading zero byte is part of the data; it exports as "0010FF".
    ASSERT_TRUE(top->WriteBinary("Mask", QByteArray("\x00\x10\xFF", 3)));
    // The value with the empty name is the key's default; the export writes it as "@".
    ASSERT_TRUE(top->WriteString("", "default"));
    // An expandable string is exported in the same quoted form as a plain string.
    ASSERT_TRUE(top->WriteExpandString("Path", "%HOME%\\x"));
    // The export writes this value as the bare line `""`, which ImportValueForms shows an import
    // skips.
    ASSERT_TRUE(top->WriteValue("Odd", registry::Value::Binary("zz", 7)));
    // -2 is written in its 32-bit two's complement form, FFFFFFFE.
    ASSERT_TRUE(make("Branch\\Sub")->WriteInteger("Neg", -2));

    // The trailing backslash of the path does not appear in the header.
    EXPECT_EQ(exportBranch("Branch\\"),
              QStringList({
                  "",
                  "[HKEY_CURRENT_USER\\Branch]",
                  "Width=dword:000000FF",
                  "Mask=hex:0010FF",
                  "@=\"default\"",
                  "Path=\"%HOME%\\x\"",
                  "\"\"",
                  "",
                  "[HKEY_CURRENT_USER\\Branch\\Sub]",
                  "Neg=dword:FFFFFFFE",
              }));
    QStringList flat;
    handler.ExportRegistryBranch(HKEY_CURRENT_USER, "Branch", &flat, false, false);
    // Five lines: the five value lines of Branch alone.
    EXPECT_EQ(flat.size(), 5) << "no headers, no subkeys";
    EXPECT_TRUE(errors.isEmpty());
}

// Value lines as read back: what each form writes, and what it skips.
TEST_F(TextTest, ImportValueForms)
{
    struct Case {
        QString line;
        registry::Value stored; // kind rkNone: nothing written
        int unreadable = 0; // times told as an unreadable number
    };
    // Some traced cases. A dword keeps the low 32 bits of up to 16 digits: 123456789 gives
    // 0x23456789, sixteen Fs give -1, and 17 digits are unreadable, stored as 0 and told once. Hex
    // reads digits in pairs: "01x2AB" gives 01, then 00 for the unreadable "x2" (told), then AB. A
    // trailing odd digit is told and dropped, so "ABC" keeps only AB. A float is stored as the
    // eight bytes of a double: 2.5 is 0x4004000000000000, low byte first.
    const std::array cases{
        Case{"S=\"text\"", registry::Value::String("text")},
        Case{"S=\"a \"quoted\" = text\"", registry::Value::String("a \"quoted\" = text")},
        Case{"S=\"", registry::Value::String("")},
        Case{"S=\"unterminated",
             registry::Value::String("untermina"
                                     "te")},
        Case{"I=dword:ff", registry::Value::Integer(255)},
        Case{"I=dword:FFFFFFFFFFFFFFFF", registry::Value::Integer(-1)},
        Case{"I=dword:123456789", registry::Value::Integer(0x23456789)},
        Case{"I=dword:zz", registry::Value::Integer(0), 1},
        Case{"I=dword:", registry::Value::Integer(0), 1},
        Case{"I=dword:1FFFFFFFFFFFFFFFF", registry::Value::Integer(0), 1},
        Case{"B=hex:0010FF", registry::Value::Binary(QByteArray("\x00\x10\xFF", 3))},
        Case{"B=hex:0g1", registry::Value::Binary(QByteArray(1, '\0')), 2},
        Case{"B=hex:01x2AB", registry::Value::Binary(QByteArray("\x01\x00\xAB", 3)), 1},
        Case{"B=hex:ABC", registry::Value::Binary(QByteArray("\xAB", 1)), 1},
        Case{"B=hex:", registry::Value::Binary(QByteArray())},
        Case{"F=float:2.5", registry::Value::Binary(QByteArray("\0\0\0\0\0\0\x04\x40", 8))},
        Case{"F=float:nonsense", registry::Value::Binary(QByteArray(8, '\0')), 1},
        Case{"a=b=\"c\"", registry::Value{}},
        Case{"N=", registry::Value{}},
        Case{"N=other:1", registry::Value{}},
        Case{"\"\"", registry::Value{}},
        Case{"no equals sign", registry::Value{}},
    };
    std::vector<qsizetype> told;
    handler.SetOnUnreadableNumber([&](qsizetype index, const QString&) { told.push_back(index); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // Forms is removed before each case so that ValueNames shows only this case's value.
        // DeleteKey may fail when the key is absent, hence the Exists alternative.
        ASSERT_TRUE(Key::DeleteKey(HKEY_CURRENT_USER, "Forms") || !Key::Exists(HKEY_CURRENT_USER, "Forms"));
        told.clear();
        // The header names HKEY_LOCAL_MACHINE, yet the value is read back under HKEY_CURRENT_USER:
        // the root passed to the import decides where it lands, not the header's first part.
        const QStringList text{"[HKEY_LOCAL_MACHINE\\Forms]", c.line};
        ASSERT_TRUE(handler.ImportConfiguration(&text, HKEY_CURRENT_USER, ""));
        // Told with the line's index in the list, and written all the same.
        EXPECT_EQ(told, std::vector<qsizetype>(std::size_t(c.unreadable), 1));
        const QStringList names = make("Forms")->ValueNames();
        // A skipped line must leave no value at all, not even an empty one.
        if (c.stored.kind == registry::rkNone) {
            EXPECT_TRUE(names.isEmpty()) << names.join(',').toStdString();
            continue;
        }
        ASSERT_EQ(names.size(), 1);
        EXPECT_EQ(make("Forms")->ReadValue(names.first()), c.stored);
    }
    // "a=b=..." is cut at its first "="; its form "b=..." is no form at all.
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(TextTest, ImportHeadersFollowTheRules)
{
    struct Case {
        QString header;
        QString replaceWith;
        QString key; // where the value lands
    };
    // The token GLOBAL_REG_KEY in a header resolves to cfgKeyGlobal, matched without regard to
    // case. The header's first part, whatever it says ("ANYTHING" included), is dropped.
    const QString global = cfgKeyGlobal;
    const std::array cases{
        Case{"[HKEY_CURRENT_USER\\GLOBAL_REG_KEY\\WorkConfig\\Camera01]", "", global + "WorkConfig\\Camera01"},
        Case{"[HKEY_LOCAL_MACHINE\\global_reg_key\\Kernel]", "", global + "Kernel"},
        Case{"[HKEY_CURRENT_USER\\GLOBAL_REG_KEY\\]", "", global},
        Case{"[ANYTHING\\Plain\\Key]", "", "Plain\\Key"},
        Case{"[HKEY_CURRENT_USER\\Software\\Vendor]", "\\Redirected\\", "Redirected\\Vendor"},
        Case{"[HKEY_CURRENT_USER\\GLOBAL_REG_KEY\\Kernel]", "\\Redirected\\",
             "Redirected\\" + global.mid(9) + "Kernel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header.toStdString());
        handler.SetReplaceWith(c.replaceWith);
        const QStringList text{c.header, "v=dword:00000007"};
        ASSERT_TRUE(handler.ImportConfiguration(&text, HKEY_CURRENT_USER, ""));
        // Asserting the opened key checks that the import made the key at exactly this path.
        auto key = Key::Open(HKEY_CURRENT_USER, c.key, false, Key::Access::Write);
        ASSERT_TRUE(key);
        EXPECT_EQ(key->ReadInteger("v"), 7);
        // The value is removed so that a later case landing on the same key cannot pass on an
        // earlier case's v.
        ASSERT_TRUE(key->DeleteValue("v"));
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// Hostile headers are refused, their values told as not written, and
// nothing lands anywhere; the next sound section is imported.
TEST_F(TextTest, HostileHeadersAreRefused)
{
    // Empty parts, "." and ".." parts, control characters (tab, NUL, DEL) and a 5000-character
    // part.
    const std::array hostile{
        QString("[HKEY_CURRENT_USER\\A\\\\B]"),
        QString("[HKEY_CURRENT_USER\\\\A]"),
        QString("[HKEY_CURRENT_USER\\A\\..\\B]"),
        QString("[HKEY_CURRENT_USER\\..]"),
        QString("[HKEY_CURRENT_USER\\.\\A]"),
        QString("[HKEY_CURRENT_USER\\A\tB]"),
        QString("[HKEY_CURRENT_USER\\A") + QChar(0) + "B]",
        QString("[HKEY_CURRENT_USER\\A\x7f]"),
        QString("[HKEY_CURRENT_USER\\") + QString(5000, 'n') + "]",
        // One part, no root: the part is the key, and is checked as one.
        QString("[..]"),
        QString("[.]"),
        QString("[A\x01B]"),
    };
    for (const QString& header : hostile) {
        SCOPED_TRACE(header.left(60).toStdString());
        errors.clear();
        const QStringList text{header, "v=\"x\"", "w=dword:1"};
        EXPECT_TRUE(handler.ImportConfiguration(&text, HKEY_CURRENT_USER, ""));
        // Three messages: the refused header, then one for each of its two values.
        EXPECT_EQ(errors.size(), 3) << errors.join('\n').toStdString();
        EXPECT_TRUE(allKeys().isEmpty()) << allKeys().join(',').toStdString();
    }
    errors.clear();
    // Three messages: the value before any header, the ".." header, and that header's value. Only
    // Good is written.
    const QStringList mixed{"v=\"before any section\"", "[HKEY_CURRENT_USER\\A\\..]", "v=\"x\"",
                            "[HKEY_CURRENT_USER\\Good]", "v=\"y\""};
    // Its return value is not what this case checks; the messages and the keys are.
    handler.ImportConfiguration(&mixed, HKEY_CURRENT_USER, "");
    EXPECT_EQ(errors.size(), 3);
    EXPECT_EQ(allKeys(), QStringList{"Good"});
}

// Beyond its limits an import is refused as a whole: the sound sections
// before the line that breaks one are not kept either, and what is refused
// is told once, with the line.
TEST_F(TextTest, AnImportBeyondItsLimitsKeepsNothing)
{
    QStringList deepest;
    // MaxKeyDepth parts of "k": the deepest header still allowed. One more "\k" passes the limit.
    for (int i = 0; i < registry::MaxKeyDepth; ++i)
        deepest << "k";
    const QString deep = "[HKEY_CURRENT_USER\\" + deepest.join('\\');
    // Two bytes per character plus the terminating zero character: (maxText + 1) * 2 equals
    // MaxImportValueBytes when that limit is even, so one more character passes it.
    const qsizetype maxText = TRegistryHandler::MaxImportValueBytes / 2 - 1; // with its terminating zero
    // Two hex digits per byte: 2 * maxHex digits give exactly the limit, and two more give one
    // byte beyond it.
    const qsizetype maxHex = TRegistryHandler::MaxImportValueBytes;
    struct Case {
        QString line;
        bool refused;
    };
    const std::array cases{
        Case{deep + "]", false},
        Case{deep + "\\k]", true},
        Case{"S=\"" + QString(maxText, 'x') + "\"", false},
        Case{"S=\"" + QString(maxText + 1, 'x') + "\"", true},
        Case{"B=hex:" + QString(2 * maxHex, 'A'), false},
        Case{"B=hex:" + QString(2 * maxHex + 2, 'A'), true},
    };
    std::vector<qsizetype> refusedAt;
    handler.SetOnImportRefused([&](qsizetype index, const QString& why) {
        refusedAt.push_back(index);
        EXPECT_FALSE(why.isEmpty());
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.left(40).toStdString());
        // The regex keeps names with no backslash, which are the top-level keys. Deleting them
        // clears Before, Limit and After left by the previous case.
        for (const QString& key : allKeys().filter(QRegularExpression("^[^\\\\]+$")))
            ASSERT_TRUE(Key::DeleteKey(HKEY_CURRENT_USER, key));
        refusedAt.clear();
        // The indices are 0 for the empty line, 1 Before, 2 its value, 3 Limit, 4 the case's line,
        // 5 After and 6 its value. That is why a refusal is told at 4.
        const QStringList text{"",     "[HKEY_CURRENT_USER\\Before]", "v=dword:1", "[HKEY_CURRENT_USER\\Limit]",
                               c.line, "[HKEY_CURRENT_USER\\After]",  "w=dword:2"};
        qsizetype next = 0;
        // ImportLines pulls lines one at a time from the callback. Returning false with the
        // failure string left empty ends the input normally.
        const bool kept = handler.ImportLines(
            [&](QString* line, QString*) {
                if (next == text.size())
                    return false;
                *line = text[next++];
                return true;
            },
            HKEY_CURRENT_USER, "");
        EXPECT_EQ(kept, !c.refused);
        // A refusal at index 4 also takes away Before, which was sound and came earlier: the
        // import is kept whole or not at all.
        EXPECT_EQ(Key::Exists(HKEY_CURRENT_USER, "Before"), !c.refused);
        EXPECT_EQ(Key::Exists(HKEY_CURRENT_USER, "After"), !c.refused);
        EXPECT_EQ(refusedAt, c.refused ? std::vector<qsizetype>{4} : std::vector<qsizetype>{});
        // Refusals go to OnImportRefused; none of them reaches OnError while that is set.
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').left(300).toStdString();
    }

    // A source that fails refuses the import as well; the list form tells
    // OnError when nobody listens for refusals.
    handler.SetOnImportRefused({});
    int given = 0;
    EXPECT_FALSE(handler.ImportLines(
        [&](QString* line, QString* failure) {
            if (++given == 3) {
                *failure = "the disk went away";
                return false;
            }
            *line = given == 1 ? "[HKEY_CURRENT_USER\\Source]" : "v=dword:1";
            return true;
        },
        HKEY_CURRENT_USER, ""));
    EXPECT_FALSE(Key::Exists(HKEY_CURRENT_USER, "Source"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("line 3") && errors[0].contains("the disk went away")) << errors[0].toStdString();
    errors.clear();
    const QStringList tooDeep{"[HKEY_CURRENT_USER\\Fine]", "v=dword:1", deep + "\\k]"};
    // ImportConfiguration still returns true here, yet it keeps nothing, Fine included, and tells
    // one message.
    EXPECT_TRUE(handler.ImportConfiguration(&tooDeep, HKEY_CURRENT_USER, ""));
    EXPECT_FALSE(Key::Exists(HKEY_CURRENT_USER, "Fine"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("512")) << errors[0].toStdString();
}

// Copying one camera's settings to another: the exported key's own values go
// into the target, its subkeys below it; nothing lands elsewhere.
TEST_F(TextTest, AlternativeTargetTakesTheExportedKeysPlace)
{
    const QString cameras = cfgKeyGlobal + "WorkConfig\\";
    auto cam = make(cameras + "Camera01");
    ASSERT_TRUE(cam->WriteString("Name", "Gate"));
    ASSERT_TRUE(make(cameras + "Camera01\\Motion")->WriteInteger("Level", 3));
    ASSERT_TRUE(make(cameras + "Camera01\\Motion\\Zone")->WriteInteger("Size", 4));
    QStringList text;
    // The exported header uses the GLOBAL_REG_KEY token rather than the resolved path, as the next
    // assertion checks.
    ASSERT_TRUE(handler.ExportConfiguration(wcCam01, &text, HKEY_CURRENT_USER));
    ASSERT_EQ(text.at(1), "[HKEY_CURRENT_USER\\GLOBAL_REG_KEY\\WorkConfig\\Camera01]");

    // Three targets: a sibling key, the exported key itself written with a leading and a trailing
    // backslash, and a subkey of the exported key. The text was exported before any of them, so
    // Copy never brings itself in.
    for (const QString& target : {cameras + "Camera02", "\\" + cameras + "Camera01\\", cameras + "Camera01\\Copy"}) {
        SCOPED_TRACE(target.toStdString());
        ASSERT_TRUE(handler.ImportConfiguration(&text, HKEY_CURRENT_USER, target));
        // IsEven compares the Motion subtree, Zone included, at the source and at the target.
        EXPECT_TRUE(
            handler.IsEven(HKEY_CURRENT_USER, cameras + "Camera01\\Motion", HKEY_CURRENT_USER, target + "\\Motion"));
        EXPECT_EQ(Key::Find(HKEY_CURRENT_USER, target).key->ReadString("Name"), "Gate");
    }
    // The exported key's own name is never nested below the target.
    EXPECT_FALSE(Key::Exists(HKEY_CURRENT_USER, cameras + "Camera02\\Camera01"));
    EXPECT_FALSE(Key::Exists(HKEY_CURRENT_USER, cameras + "Camera01\\Camera01"));

    // A section not below the first is refused rather than placed anywhere.
    errors.clear();
    const QStringList stray{text.at(1), "a=\"1\"", "[HKEY_CURRENT_USER\\Elsewhere]", "b=\"2\""};
    ASSERT_TRUE(handler.ImportConfiguration(&stray, HKEY_CURRENT_USER, "Target"));
    // Two messages: the Elsewhere header and its value b. The first section's value a still lands
    // in Target.
    EXPECT_EQ(errors.size(), 2) << errors.join('\n').toStdString();
    EXPECT_FALSE(Key::Exists(HKEY_CURRENT_USER, "Elsewhere"));
    EXPECT_FALSE(Key::Exists(HKEY_CURRENT_USER, "Target\\Elsewhere"));
    EXPECT_EQ(Key::Find(HKEY_CURRENT_USER, "Target").key->ValueNames(), QStringList{"a"});
    EXPECT_TRUE(errors.first().contains("refused"));
}

// A complete export begins with the global key, whose header ends in the
// token's "\": every section of it lands below the target all the same.
TEST_F(TextTest, CompleteExportGoesWholeBelowAnAlternativeTarget)
{
    ASSERT_TRUE(make(cfgKeyGlobal)->WriteInteger("Top", 1));
    ASSERT_TRUE(make(cfgKeyGlobal + "WorkConfig\\Camera01")->WriteString("Name", "Gate"));
    ASSERT_TRUE(make(cfgKeyKernel)->WriteInteger("Port", 80));
    QStringList text;
    ASSERT_TRUE(handler.ExportConfiguration(wcComplete, &text, HKEY_CURRENT_USER));
    // The complete export's first header is the token followed by a backslash.
    ASSERT_EQ(text.at(1), "[HKEY_CURRENT_USER\\GLOBAL_REG_KEY\\]");

    // The global key's values land at Restore itself, and WorkConfig and Kernel land below it.
    ASSERT_TRUE(handler.ImportConfiguration(&text, HKEY_CURRENT_USER, "Restore"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(handler.IsEven(HKEY_CURRENT_USER, cfgKeyGlobal, HKEY_CURRENT_USER, "Restore"));
    EXPECT_EQ(Key::Find(HKEY_CURRENT_USER, "Restore\\WorkConfig\\Camera01").key->ReadString("Name"), "Gate");
    EXPECT_EQ(Key::Find(HKEY_CURRENT_USER, "Restore\\Kernel").key->ReadInteger("Port"), 80);

    // The whole root exported ends in "\" the same way.
    QStringList all;
    handler.ExportRegistryBranch(HKEY_CURRENT_USER, "", &all, true, true);
    ASSERT_EQ(all.at(1), "[HKEY_CURRENT_USER\\]");
    // The root export also holds Restore, so Copy receives that as well; only the kernel copy is
    // checked.
    ASSERT_TRUE(handler.ImportConfiguration(&all, HKEY_CURRENT_USER, "Copy"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(Key::Find(HKEY_CURRENT_USER, "Copy\\" + cfgKeyKernel).key->ReadInteger("Port"), 80);
}

class RoundTripTest : public TextTest, public ::testing::WithParamInterface<QString> { };

// Exported, imported into an empty store, exported again: the same text,
// with or without a redirection of the path.
TEST_P(RoundTripTest, GivesTheSameText)
{
    handler.SetReplaceWith(GetParam());
    // With the "\Moved\" redirection, the data is written where the redirection points:
    // cfgKeyGlobal with its first eight characters replaced by Moved.
    const QString stored = GetParam().isEmpty() ? cfgKeyGlobal : QString(cfgKeyGlobal).replace(0, 8, "Moved");
    auto top = make(stored + "Kernel");
    ASSERT_TRUE(top->WriteString("Title", "Lens \\ \"calc\""));
    ASSERT_TRUE(top->WriteString("", "default"));
    ASSERT_TRUE(top->WriteExpandString("Folder", "%HOME%/videos"));
    ASSERT_TRUE(top->WriteInteger("Count", -7));
    ASSERT_TRUE(top->WriteBinary("Empty", QByteArray()));
    auto sub = make(stored + "Kernel\\Lens");
    double focal = 35.125;
    // The eight raw bytes of a double, written as binary; 35.125 is exact in binary, so no digits
    // are lost.
    ASSERT_TRUE(sub->WriteBinary("Focal", QByteArray(reinterpret_cast<const char*>(&focal), 8)));
    // 0x7fffffff is the largest positive 32-bit value.
    ASSERT_TRUE(sub->WriteInteger("Max", 0x7fffffff));

    QStringList first;
    ASSERT_TRUE(handler.ExportConfiguration(wcKernel, &first, HKEY_CURRENT_USER));
    // Even when read from the moved path, the header names the token, so the redirection applies
    // on export as well as on import.
    EXPECT_EQ(first.at(1), "[HKEY_CURRENT_USER\\GLOBAL_REG_KEY\\Kernel]");
    // Removing the first part of the stored path empties the store, as the next line checks.
    ASSERT_TRUE(Key::DeleteKey(HKEY_CURRENT_USER, stored.section('\\', 0, 0)));
    ASSERT_TRUE(allKeys().isEmpty());

    ASSERT_TRUE(handler.ImportConfiguration(&first, HKEY_CURRENT_USER, ""));
    QStringList second;
    ASSERT_TRUE(handler.ExportConfiguration(wcKernel, &second, HKEY_CURRENT_USER));
    // Identical lists mean both the order and the formatting of the export come back unchanged
    // after an import.
    EXPECT_EQ(second, first);
    EXPECT_EQ(Key::Find(HKEY_CURRENT_USER, stored + "Kernel").key->ReadString("Folder"), "%HOME%/videos")
        << "an expandable string comes back as a string";
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Paths, RoundTripTest, ::testing::Values(QString(), QString("\\Moved\\")));

TEST_F(TextTest, ExportConfigurationAreas)
{
    ASSERT_TRUE(make(cfgKeyGlobal)->WriteInteger("Top", 1));
    ASSERT_TRUE(make(cfgKeyKernel)->WriteInteger("K", 2));
    ASSERT_TRUE(make(cfgKeyJPGImageServer + "Sub")->WriteInteger("J", 3));

    QStringList list;
    // LastChanges yields false and writes nothing.
    EXPECT_FALSE(handler.ExportConfiguration(wcLastChanges, &list, HKEY_CURRENT_USER));
    EXPECT_TRUE(list.isEmpty());
    // Remote returns false but fills the list: the kernel section with its value, and the image
    // server's header alone, without its Sub section.
    EXPECT_FALSE(handler.ExportConfiguration(wcRemote, &list, HKEY_CURRENT_USER));
    EXPECT_EQ(list,
              QStringList({"", "[HKEY_CURRENT_USER\\GLOBAL_REG_KEY\\Kernel]", "K=dword:00000002", "",
                           "[HKEY_CURRENT_USER\\GLOBAL_REG_KEY\\JPGImageServer]"}))
        << list.join('\n').toStdString();
    // A null list gives false.
    EXPECT_FALSE(handler.ExportConfiguration(wcAlarm, nullptr, HKEY_CURRENT_USER));

    list.clear();
    ASSERT_TRUE(handler.ExportConfiguration(wcComplete, &list, HKEY_CURRENT_USER));
    for (const QString& line : list) {
        if (line.startsWith('[')) {
            // Every header of a complete export lies below the global token.
            EXPECT_TRUE(line.startsWith("[HKEY_CURRENT_USER\\GLOBAL_REG_KEY\\")) << line.toStdString();
        }
    }
    EXPECT_EQ(list.at(1), "[HKEY_CURRENT_USER\\GLOBAL_REG_KEY\\]");
}

TEST_F(TextTest, IsEvenComparesValueLinesOnly)
{
    ASSERT_TRUE(make("One\\Sub")->WriteInteger("a", 1));
    ASSERT_TRUE(make("Two\\Other")->WriteInteger("a", 1));
    // A trailing backslash names the same key.
    EXPECT_TRUE(handler.IsEven(HKEY_CURRENT_USER, "One", HKEY_CURRENT_USER, "One\\"));
    // One\Sub and Two\Other have the same value lines, and since key names are not compared, the
    // two branches are even.
    EXPECT_TRUE(handler.IsEven(HKEY_CURRENT_USER, "One", HKEY_CURRENT_USER, "Two"));
    ASSERT_TRUE(make("Two\\Other")->WriteInteger("a", 2));
    EXPECT_FALSE(handler.IsEven(HKEY_CURRENT_USER, "One", HKEY_CURRENT_USER, "Two"));
}

TEST_F(TextTest, ImportIntoAReadOnlyStoreTellsEveryValue)
{
    ASSERT_TRUE(make("Kept")->WriteString("v", "old"));
    const QStringList text{"",          "[HKEY_CURRENT_USER\\Kept]", "v=\"new\"",
                           "w=dword:1", "[HKEY_CURRENT_USER\\New]",  "x=hex:00"};
    registry::SetRootReadOnly(HKEY_CURRENT_USER, true);
    EXPECT_TRUE(handler.ImportConfiguration(&text, HKEY_CURRENT_USER, ""));
    // Cleared at once, so that make() below can open Kept to read it.
    registry::SetRootReadOnly(HKEY_CURRENT_USER, false);
    // Neither section's key opens for writing: each key and each value told.
    EXPECT_EQ(errors.size(), 5) << errors.join('\n').toStdString();
    EXPECT_EQ(make("Kept")->ReadString("v"), "old");
    EXPECT_FALSE(Key::Exists(HKEY_CURRENT_USER, "New"));

    const QStringList empty;
    // An empty list succeeds; a null list fails.
    EXPECT_TRUE(handler.ImportConfiguration(&empty, HKEY_CURRENT_USER, ""));
    EXPECT_FALSE(handler.ImportConfiguration(nullptr, HKEY_CURRENT_USER, ""));
}

// An import is one transaction: a process killed in the middle of one
// leaves nothing of it, and one that finished left all of it.
TEST(ImportMultiProcessTest, AKilledImportLeavesNothingAndAFinishedOneAll)
{
    auto dying = testsupport::StartChild("dyingimport");
    // A 60-second wait. A SIGKILL death shows as CrashExit.
    ASSERT_TRUE(dying->waitForFinished(60000));
    ASSERT_EQ(dying->exitStatus(), QProcess::CrashExit);
    // Nothing of Bulk is left, though ten whole sections came before the kill.
    EXPECT_FALSE(Key::Exists(HKEY_CURRENT_USER, "Bulk"));

    auto importer = testsupport::StartChild("import");
    ASSERT_TRUE(importer->waitForFinished(60000));
    ASSERT_EQ(importer->exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(importer->exitCode(), 0);
    for (int k = 0; k < BulkSections; ++k) {
        auto key = Key::Open(HKEY_CURRENT_USER, QString("Bulk\\Key%1").arg(k), false);
        ASSERT_TRUE(key) << k;
        EXPECT_EQ(key->ValueNames().size(), BulkValues);
        // The last value of each section holds k * 20 + 19: 399 for Key19.
        EXPECT_EQ(key->ReadInteger(QString("Value%1").arg(BulkValues - 1)), k * BulkValues + BulkValues - 1);
    }
}

} // namespace
