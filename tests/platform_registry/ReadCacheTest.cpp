// Repeated reads of a held key are answered from memory.
#include "platform/registry/RegistryStore.h"
#include "tests/platform_registry/StoreTest.h"
#include "tests/support/QtHashCounter.h"

#include <gtest/gtest.h>

using registry::Key;

namespace {

// Each name of each key keeps its own answer in the cache (letter case
// ignored, as the store does), and no name or path is hashed through Qt's
// qHash, whose hash of a short text costs over 100 ns on some machines.
TEST_F(StoreTest, CachedReadsKeepEachAnswerAndHashNoTextThroughQt)
{
    const QString one = QStringLiteral(R"(Software\Cache\One)");
    const QString two = QStringLiteral(R"(Software\Cache\Two)");
    // Lengths around the hash's steps of four units, and names whose case
    // changes beyond ASCII.
    const QStringList names = {QString(),
                               QStringLiteral("a"),
                               QStringLiteral("ab"),
                               QStringLiteral("abc"),
                               QStringLiteral("abcd"),
                               QStringLiteral("abcde"),
                               QStringLiteral("Value25"),
                               QStringLiteral("Value250"),
                               QString::fromUtf16(u"Grüne"),
                               QString::fromUtf16(u"\u00C4rger \U0001F600")};
    {
        auto first = create(one);
        auto second = create(two);
        ASSERT_TRUE(first && second);
        for (int i = 0; i < names.size(); ++i) {
            ASSERT_TRUE(first->WriteInteger(names[i], i));
            ASSERT_TRUE(second->WriteInteger(names[i], 100 + i));
        }
    }

    testsupport::QtHashCounter hashes;
    for (int round = 0; round < 3; ++round) {
        // The first round fills the cache, the others are answered from it.
        auto first = Key::Open(HKEY_CURRENT_USER, one, false);
        auto second = Key::Open(HKEY_CURRENT_USER, two.toUpper(), false);
        ASSERT_TRUE(first && second);
        for (int i = 0; i < names.size(); ++i) {
            EXPECT_EQ(first->ReadInteger(names[i]), i) << i;
            EXPECT_EQ(first->ReadInteger(names[i].toUpper()), i) << i;
            EXPECT_EQ(second->ReadInteger(names[i].toLower()), 100 + i) << i;
            EXPECT_EQ(first->Read(names[i] + u'x').status, registry::ReadStatus::NotFound) << i;
        }
        EXPECT_FALSE(Key::Open(HKEY_CURRENT_USER, one + QStringLiteral("\\Missing"), false));
    }
    EXPECT_EQ(hashes.count(), 0);
}

} // namespace
