/*
 * Tests the store within one process: values and names written through a Key come back with the
 * same kind, content and spelling, and limits on name length, key depth, roots and write access
 * give clear refusals. Each test builds keys with StoreTest's create helper in the store kept
 * under m_dir. Where a test calls registry::CloseAll before reading, the next Key::Open
 * reconnects, so the answer comes from the database file rather than from the connection that
 * wrote it. The last test swaps in a fixture database to check that a store in the earlier name
 * format reads and writes as before.
 */
#include "platform/registry/RegistryStore.h"
#include "tests/platform_registry/StoreTest.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>

using registry::Key;
using registry::Value;
using Access = registry::Key::Access;

namespace {

TEST_F(StoreTest, ValuesKeepTheirKindAndContent)
{
    auto key = create(R"(SOFTWARE\corvane\Test)");
    ASSERT_TRUE(key);
    // Holds a lone surrogate and an embedded NUL, so the read-back checks that strings keep every
    // 16-bit unit, not just valid text up to the first zero.
    const QString awkward = QString::fromUtf16(u"Grüße \u20ac") + QChar(0xD800) + QChar(0) + QStringLiteral("end");
    const QByteArray bytes("\x00\x01\xff\x00", 4);
    // A binary value given an explicit kind number, written through WriteValue; the equality at
    // the end checks that both kind and bytes come back.
    const Value qword = Value::Binary(QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8), 11);

    EXPECT_TRUE(key->WriteString("Text", awkward));
    EXPECT_TRUE(key->WriteExpandString("Path", "%HOME%/x"));
    EXPECT_TRUE(key->WriteInteger("Number", -5));
    EXPECT_TRUE(key->WriteBinary("Blob", bytes));
    // An empty binary must read back as an empty array, not as a missing value.
    EXPECT_TRUE(key->WriteBinary("Empty", {}));
    // The empty name is a value of its own and is stored and read like any other.
    EXPECT_TRUE(key->WriteString("", "default value"));
    EXPECT_TRUE(key->WriteValue("Opaque", qword));

    // Read back through a fresh connection, as another process would.
    key.reset();
    registry::CloseAll();
    // The path is spelled in other letter case than when created, so the open also checks
    // case-insensitive lookup on a fresh connection.
    auto again = Key::Open(HKEY_CURRENT_USER, R"(software\CORVANE\test)", false);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->ReadString("text"), awkward);
    // The expand kind survives: ReadValue reports the flag set, while ReadString below still
    // returns the text.
    EXPECT_EQ(again->ReadValue("PATH"), Value::String("%HOME%/x", true));
    EXPECT_EQ(again->ReadString("Path"), "%HOME%/x");
    EXPECT_EQ(again->ReadInteger("number"), -5);
    EXPECT_EQ(again->ReadBinary("blob"), bytes);
    EXPECT_EQ(again->ReadBinary("Empty"), QByteArray());
    EXPECT_EQ(again->ReadString(""), "default value");
    EXPECT_EQ(again->ReadValue("opaque"), qword);
    // The size counts 16-bit units plus a terminator, two bytes each: awkward has 12 units, so (12
    // + 1) * 2 = 26 bytes.
    EXPECT_EQ(again->ReadValue("Text")->DataSize(), std::uint32_t(awkward.size() + 1) * 2);

    // A read of the wrong kind gives nothing, with a reason.
    EXPECT_FALSE(again->ReadInteger("Text"));
    // A wrong-kind read sets LastError, so callers can tell it from a missing value.
    EXPECT_FALSE(again->LastError().isEmpty());
    EXPECT_FALSE(again->ReadString("Number"));
    EXPECT_FALSE(again->ReadBinary("Number"));
    EXPECT_FALSE(again->ReadValue("Missing"));
    EXPECT_FALSE(again->ValueExists("Missing"));
    EXPECT_TRUE(again->ValueExists("NUMBER"));
}

TEST_F(StoreTest, NamesIgnoreCaseAndKeepTheFirstSpelling)
{
    // Leading, doubled and trailing backslashes are dropped, as Path() shows.
    auto key = create(R"(\Software\\Mixed\)");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->Path(), R"(Software\Mixed)");
    ASSERT_TRUE(key->WriteInteger("Zeta", 1));
    ASSERT_TRUE(key->WriteInteger("alpha", 2));
    ASSERT_TRUE(key->WriteInteger("Mid", 3));
    ASSERT_TRUE(key->WriteInteger("ZETA", 4)); // overwrites, keeps place and spelling
    // Values list in the order first written, not sorted.
    EXPECT_EQ(key->ValueNames(), QStringList({"Zeta", "alpha", "Mid"}));
    EXPECT_EQ(key->ReadInteger("zeta"), 4);

    for (const char* name : {"beta", "Alpha", "gamma", "ALPHA"})
        ASSERT_TRUE(key->OpenSubKey(name, true));
    // Subkeys list alphabetically, not in creation order (beta was made first), and "Alpha" keeps
    // its first spelling though "ALPHA" was opened later.
    EXPECT_EQ(key->SubKeyNames(), QStringList({"Alpha", "beta", "gamma"}));
    EXPECT_TRUE(Key::Exists(HKEY_CURRENT_USER, R"(SOFTWARE\MIXED\alpha)"));
    EXPECT_TRUE(key->SubKeyExists("GAMMA"));
    EXPECT_TRUE(key->HasSubKeys());
}

TEST_F(StoreTest, OpeningWithoutCreateNeverMakesKeys)
{
    QString error;
    EXPECT_FALSE(Key::Open(HKEY_CURRENT_USER, "Nothing", false, Access::Read, &error));
    // The exact text is checked, so callers may compare against it.
    EXPECT_EQ(error, "Key not found");
    EXPECT_FALSE(Key::Exists(HKEY_CURRENT_USER, "Nothing"));
    ASSERT_TRUE(create(R"(A\B)"));
    // The parent A\B exists but C does not; opening without create must fail and leave nothing
    // behind.
    EXPECT_FALSE(Key::Open(HKEY_CURRENT_USER, R"(A\B\C)", false));
    EXPECT_FALSE(Key::Exists(HKEY_CURRENT_USER, R"(A\B\C)"));

    // A key opened for reading refuses writes.
    auto ro = Key::Open(HKEY_CURRENT_USER, "A", false, Access::Read);
    ASSERT_TRUE(ro);
    EXPECT_FALSE(ro->WriteInteger("x", 1));
    EXPECT_EQ(ro->LastError(), "Access denied");
    // Deleting a subkey through a read-only handle is refused too, and the branch stays.
    EXPECT_FALSE(ro->DeleteSubKey("B"));
    EXPECT_TRUE(Key::Exists(HKEY_CURRENT_USER, R"(A\B)"));
}

TEST_F(StoreTest, BadNamesAndRootsGetAClearAnswer)
{
    // 256 units is one too many for a key name; 255 below is accepted.
    const QString tooLong(256, u'k');
    QString error;
    EXPECT_FALSE(Key::Open(HKEY_CURRENT_USER, "A\\" + tooLong, true, Access::Write, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(create("A\\" + QString(255, u'k')));

    auto key = create("Values");
    // Value names allow up to 16383 units; 16384 is refused.
    EXPECT_FALSE(key->WriteInteger(QString(16384, u'v'), 1));
    EXPECT_TRUE(key->WriteInteger(QString(16383, u'v'), 1));

    // HKEY_USERS is not a root this store serves.
    EXPECT_FALSE(Key::Open(HKEY_USERS, "A", true, Access::Write, &error));
    // A path of a lone backslash names the root itself, which cannot be deleted; the check that
    // "Values" remains shows nothing under it was taken.
    EXPECT_FALSE(Key::DeleteKey(HKEY_CURRENT_USER, R"(\)", &error));
    EXPECT_TRUE(Key::Exists(HKEY_CURRENT_USER, "Values"));
}

// As in the registry, a key lies at most 512 levels deep, however it is made.
TEST_F(StoreTest, KeysLieAtMost512LevelsDeep)
{
    // Builds a path of the given number of levels, for example path(3) gives "k\k\k".
    const auto path = [](int levels) {
        QStringList parts;
        for (int i = 0; i < levels; ++i)
            parts << QStringLiteral("k");
        return parts.join(u'\\');
    };
    QString error;
    // The refusal must create no intermediate keys, which the check on "k" confirms.
    EXPECT_FALSE(Key::Open(HKEY_CURRENT_USER, path(registry::MaxKeyDepth + 1), true, Access::Write, &error));
    EXPECT_TRUE(error.contains("512")) << error.toStdString();
    EXPECT_FALSE(Key::Exists(HKEY_CURRENT_USER, "k"));

    auto deep = create(path(registry::MaxKeyDepth - 2));
    ASSERT_TRUE(deep);
    // With MaxKeyDepth 512, as the errors report, deep lies at 510, so a\b\c would reach 513 and
    // is refused, while a\b reaches exactly 512.
    EXPECT_FALSE(deep->OpenSubKey(R"(a\b\c)", true, Access::Write, &error));
    EXPECT_TRUE(error.contains("512")) << error.toStdString();
    ASSERT_TRUE(deep->OpenSubKey(R"(a\b)", true));
    EXPECT_TRUE(Key::Exists(HKEY_CURRENT_USER, path(registry::MaxKeyDepth - 2) + R"(\a\b)"));

    // A branch two levels high moves to 510 levels, not to 511.
    ASSERT_TRUE(create(R"(Branch\One\Two)"));
    // Branch\One\Two is three levels; placed under a 511-level target, Two would lie at 513.
    EXPECT_FALSE(Key::MoveKey(HKEY_CURRENT_USER, "Branch", path(registry::MaxKeyDepth - 1), &error));
    EXPECT_TRUE(error.contains("512")) << error.toStdString();
    // Here Branch sits at 510 (509 levels plus Branch), so Two lies at 512 and the move succeeds.
    EXPECT_TRUE(Key::MoveKey(HKEY_CURRENT_USER, "Branch", path(registry::MaxKeyDepth - 3) + R"(\Branch)", &error))
        << error.toStdString();
}

TEST_F(StoreTest, DeleteKeyTakesTheWholeBranch)
{
    auto top = create(R"(Top)");
    auto deep = create(R"(Top\One\Two\Three)");
    ASSERT_TRUE(deep->WriteString("v", "x"));
    ASSERT_TRUE(create(R"(Top\Other)"));
    ASSERT_TRUE(create(R"(Topping)")); // a sibling with the same prefix stays

    // The source path differs in case from how the keys were created.
    EXPECT_TRUE(Key::DeleteKey(HKEY_CURRENT_USER, R"(TOP\one)"));
    EXPECT_FALSE(Key::Exists(HKEY_CURRENT_USER, R"(Top\One\Two\Three)"));
    EXPECT_FALSE(Key::Exists(HKEY_CURRENT_USER, R"(Top\One)"));
    EXPECT_TRUE(Key::Exists(HKEY_CURRENT_USER, R"(Top\Other)"));
    EXPECT_TRUE(Key::Exists(HKEY_CURRENT_USER, R"(Topping)"));

    // A handle to a deleted key fails cleanly and does not bring it back.
    EXPECT_FALSE(deep->WriteString("v", "y"));
    // The handle stays usable for error reporting; writes, reads and subkey creation through it
    // all fail rather than recreating the key.
    EXPECT_EQ(deep->LastError(), "Key has been deleted");
    EXPECT_FALSE(deep->ReadString("v"));
    EXPECT_FALSE(deep->OpenSubKey("Four", true));
    EXPECT_FALSE(Key::Exists(HKEY_CURRENT_USER, R"(Top\One)"));
    // A second delete of the same branch reports failure.
    EXPECT_FALSE(Key::DeleteKey(HKEY_CURRENT_USER, R"(Top\One)"));

    ASSERT_TRUE(top->WriteInteger("a", 1));
    EXPECT_TRUE(top->DeleteValue("A"));
    // DeleteValue ignores case and returns false once the value is gone.
    EXPECT_FALSE(top->DeleteValue("A"));
    EXPECT_EQ(top->ValueNames(), QStringList());
    EXPECT_TRUE(top->DeleteSubKey("other"));
    EXPECT_FALSE(top->HasSubKeys());
}

TEST_F(StoreTest, MoveKeyCarriesTheBranch)
{
    auto src = create(R"(Old\Branch)");
    ASSERT_TRUE(src->WriteInteger("n", 7));
    auto child = create(R"(Old\Branch\Child)");
    ASSERT_TRUE(child->WriteString("s", "kept"));

    // The source is matched ignoring case, and the missing parents New and Place are created for
    // the target.
    EXPECT_TRUE(Key::MoveKey(HKEY_CURRENT_USER, R"(old\branch)", R"(New\Place\Renamed)"));
    EXPECT_FALSE(Key::Exists(HKEY_CURRENT_USER, R"(Old\Branch)"));
    auto moved = Key::Open(HKEY_CURRENT_USER, R"(New\Place\Renamed\Child)", false);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->ReadString("s"), "kept");
    EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, "New\\Place", false)->SubKeyNames(), QStringList{"Renamed"});
    // Open handles follow the key.
    EXPECT_TRUE(src->WriteInteger("m", 8));
    EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, R"(New\Place\Renamed)", false)->ReadInteger("m"), 8);

    ASSERT_TRUE(create("Busy"));
    QString error;
    EXPECT_FALSE(Key::MoveKey(HKEY_CURRENT_USER, R"(New\Place\Renamed)", "BUSY", &error));
    // An existing target, matched ignoring case, blocks the move instead of being merged or
    // replaced.
    EXPECT_EQ(error, "Target key exists");
    // Moving a key into its own branch is refused.
    EXPECT_FALSE(Key::MoveKey(HKEY_CURRENT_USER, "New", R"(new\Place\Inside)", &error));
    EXPECT_FALSE(Key::MoveKey(HKEY_CURRENT_USER, "Missing", "Elsewhere", &error));
    // A failed move from a missing source creates nothing at the target.
    EXPECT_FALSE(Key::Exists(HKEY_CURRENT_USER, "Elsewhere"));
    EXPECT_TRUE(Key::Exists(HKEY_CURRENT_USER, R"(New\Place\Renamed\Child)"));
}

TEST_F(StoreTest, RootsAreSeparateStores)
{
    ASSERT_TRUE(create("Shared", HKEY_CURRENT_USER)->WriteInteger("who", 1));
    ASSERT_TRUE(create("Shared", HKEY_LOCAL_MACHINE)->WriteInteger("who", 2));
    EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, "Shared", false)->ReadInteger("who"), 1);
    EXPECT_EQ(Key::Open(HKEY_LOCAL_MACHINE, "Shared", false)->ReadInteger("who"), 2);
    // Each root has its own database file, so the same path in two roots holds separate values.
    EXPECT_NE(registry::DatabasePath(HKEY_CURRENT_USER), registry::DatabasePath(HKEY_LOCAL_MACHINE));
    EXPECT_TRUE(registry::DatabasePath(HKEY_CURRENT_USER).startsWith(m_dir.path()));
    EXPECT_TRUE(registry::Flush(HKEY_CURRENT_USER));
}

TEST_F(StoreTest, ReadOnlyRootRefusesEveryWrite)
{
    auto key = create("Machine", HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(key->WriteInteger("v", 1));
    EXPECT_TRUE(registry::IsRootWritable(HKEY_LOCAL_MACHINE));
    // Read-only is set per root; HKEY_CURRENT_USER stays writable.
    registry::SetRootReadOnly(HKEY_LOCAL_MACHINE, true);
    EXPECT_FALSE(registry::IsRootWritable(HKEY_LOCAL_MACHINE));
    EXPECT_TRUE(registry::IsRootWritable(HKEY_CURRENT_USER));

    // A handle opened before the switch is refused as well.
    EXPECT_FALSE(key->WriteInteger("v", 2));
    QString error;
    EXPECT_FALSE(Key::Open(HKEY_LOCAL_MACHINE, "Machine", false, Access::Write, &error));
    EXPECT_EQ(error, "Access denied");
    EXPECT_FALSE(Key::Open(HKEY_LOCAL_MACHINE, "New", true));
    EXPECT_FALSE(Key::DeleteKey(HKEY_LOCAL_MACHINE, "Machine"));
    EXPECT_FALSE(Key::MoveKey(HKEY_LOCAL_MACHINE, "Machine", "Moved"));
    // A batch on a read-only root never becomes active.
    EXPECT_FALSE(registry::WriteBatch(HKEY_LOCAL_MACHINE).Active());
    // Reading goes on, also through a connection opened read-only.
    EXPECT_EQ(Key::Open(HKEY_LOCAL_MACHINE, "machine", false)->ReadInteger("v"), 1);
    registry::CloseAll();
    // After reconnecting, the root is still read-only and still readable.
    EXPECT_FALSE(Key::Open(HKEY_LOCAL_MACHINE, "Machine", false, Access::Write));
    EXPECT_EQ(Key::Open(HKEY_LOCAL_MACHINE, "machine", false)->ReadInteger("v"), 1);
}

TEST_F(StoreTest, BatchKeepsNothingUntilCommitted)
{
    auto key = create("Batch");
    {
        // Writes made while a batch is active succeed at once, but leaving the scope without
        // Commit discards every one of them.
        registry::WriteBatch batch(HKEY_CURRENT_USER);
        ASSERT_TRUE(batch.Active());
        ASSERT_TRUE(key->WriteInteger("a", 1));
        ASSERT_TRUE(key->OpenSubKey("Sub", true));
    } // dropped
    EXPECT_FALSE(key->ValueExists("a"));
    EXPECT_FALSE(key->HasSubKeys());
    {
        registry::WriteBatch batch(HKEY_CURRENT_USER);
        // One hundred writes are made in one batch; after CloseAll a fresh connection must see all
        // of them.
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(key->WriteInteger(QString::number(i), i));
        EXPECT_TRUE(batch.Commit());
    }
    registry::CloseAll();
    EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, "Batch", false)->ValueNames().size(), 100);
}

// Names are free 16-bit text: units that are no characters (U+FFFE, U+FFFF),
// surrogates without their partner and U+FFFD itself are each a name of
// their own, listed, opened, read and deleted by the name the store lists.
TEST_F(StoreTest, NamesKeepEvery16BitUnit)
{
    const QString names[] = {
        QString(QChar(0xFFFF)),
        QStringLiteral("a") + QChar(0xFFFE) + QStringLiteral("b"),
        QString(QChar(0xFFFD)),
        QString(QChar(0xD800)),
        QStringLiteral("low") + QChar(0xDC00),
        QString(QChar(0xDC00)) + QChar(0xD800), // a pair the wrong way round
        QString(QChar(0xDBFF)) + QStringLiteral("x"),
        QString::fromUtf16(u"\U0001F600 pair"),
        QStringLiteral("nul") + QChar(0) + QStringLiteral("inside"),
    };
    auto parent = create("Odd");
    ASSERT_TRUE(parent);
    for (const QString& name : names) {
        // Each odd name is used both as a subkey name and as a value name.
        ASSERT_TRUE(parent->OpenSubKey(name, true));
        ASSERT_TRUE(parent->WriteString(name, name + QStringLiteral(" value")));
    }
    parent.reset();
    registry::CloseAll(); // read back as another process would

    auto odd = Key::Open(HKEY_CURRENT_USER, "Odd", false, Access::Write);
    ASSERT_TRUE(odd);
    QStringList expected(std::begin(names), std::end(names));
    QStringList keys = odd->SubKeyNames();
    QStringList values = odd->ValueNames();
    EXPECT_EQ(values, expected); // in the order written
    // Subkeys are compared after sorting both lists with QString's ordering by 16-bit units, so
    // the check does not depend on the order the store lists odd names in.
    std::sort(expected.begin(), expected.end());
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, expected);
    // Each value is read, found as a key and deleted by the exact name the store listed, proving
    // the listed names round-trip.
    for (const QString& name : odd->ValueNames()) {
        EXPECT_EQ(odd->ReadString(name), name + QStringLiteral(" value"));
        EXPECT_TRUE(Key::Exists(HKEY_CURRENT_USER, QStringLiteral("Odd\\") + name));
        EXPECT_TRUE(odd->DeleteValue(name)) << odd->LastError().toStdString();
    }
    for (const QString& name : odd->SubKeyNames())
        EXPECT_TRUE(Key::DeleteKey(HKEY_CURRENT_USER, QStringLiteral("Odd\\") + name));
    EXPECT_TRUE(odd->ValueNames().isEmpty());
    EXPECT_FALSE(odd->HasSubKeys());
}

// A store written before names were kept unit by unit reads as it did, and
// the names it holds that were lost on reading (U+FFFF here) come back.
TEST_F(StoreTest, AStoreOfEarlierVersionsReadsTheSame)
{
    // Closes every connection before the fixture replaces the database file.
    registry::CloseAll();
    ASSERT_TRUE(QFile::copy(testsupport::FixturePath("platform_registry/names-before-lossless.db"),
                            registry::DatabasePath(HKEY_CURRENT_USER)));
    // Gives the copied fixture owner read and write permission so the store can open and write it.
    QFile::setPermissions(registry::DatabasePath(HKEY_CURRENT_USER), QFile::ReadOwner | QFile::WriteOwner);
    auto software = Key::Open(HKEY_CURRENT_USER, "Software", false);
    ASSERT_TRUE(software);
    const QString nonchar = QStringLiteral("A") + QChar(0xFFFF) + QStringLiteral("B");
    EXPECT_EQ(software->SubKeyNames(),
              QStringList({nonchar, QString::fromUtf8("Grüße"), "Plain", QString::fromUtf8("日本語")}));
    // The path is spelled in other case than the stored keys, "Grüße" and "Ünïcödé" as listed
    // further down, so lookup of old non-ASCII names still ignores case.
    auto umlauts = Key::Open(HKEY_CURRENT_USER, QString::fromUtf8(R"(SOFTWARE\GRÜßE\ünïcödé)"), false);
    ASSERT_TRUE(umlauts);
    EXPECT_EQ(umlauts->ValueNames(),
              QStringList({"Wert", QString::fromUtf8("Ω"), QStringLiteral("x") + QChar(0xFFFF) + QStringLiteral("y")}));
    EXPECT_EQ(umlauts->ReadString("wert"), QString::fromUtf8("Straße"));
    EXPECT_EQ(umlauts->ReadInteger(QString::fromUtf8("ω")), 42);
    // The value whose name holds U+FFFF is reached by the name the store lists.
    EXPECT_EQ(umlauts->ReadString(umlauts->ValueNames().value(2)), "nonchar");
    auto emoji = Key::Open(HKEY_CURRENT_USER, QString::fromUtf8(R"(Software\日本語\😀)"), false, Access::Write);
    ASSERT_TRUE(emoji);
    EXPECT_EQ(emoji->ReadBinary("mixedcase"), QByteArray("\x00\xff\x10", 3));
    EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, "Software\\" + nonchar, false)->ReadInteger("V"), 1);
    // Written to, the names it had still meet the same keys and values.
    ASSERT_TRUE(emoji->WriteInteger("MIXEDCASE", 7));
    // Writing "MIXEDCASE" overwrites the stored value and keeps its stored spelling "MixedCase".
    EXPECT_EQ(emoji->ValueNames(), QStringList({"MixedCase"}));
    ASSERT_TRUE(Key::Open(HKEY_CURRENT_USER, QString::fromUtf8(R"(software\grüße\Neu)"), true));
    // A key created under an old name, reached by a lowercase path, lists beside the existing
    // subkey.
    EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, QString::fromUtf8(R"(Software\Grüße)"), false)->SubKeyNames(),
              QStringList({"Neu", QString::fromUtf8("Ünïcödé")}));
}

} // namespace
