#include "platform/registry/RegistryStore.h"
#include "utilities/ConfigConstants.h"
#include "utilities/StringCipher.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

const QString Key = QStringLiteral("q7#Lm2$Vx9!Rt4&Z");

TEST(StringCipher, EveryCodeFrom1To255SurvivesTheRoundTrip)
{
    QString all;
    for (int c = 1; c <= 255; ++c)
        all += QChar(c);
    QSet<QString> forms;
    for (int i = 0; i < 40; ++i) {
        const QString enc = EncryptStr(all, Key);
        ASSERT_EQ(enc.size(), all.size() * 2 + 2);
        for (QChar c : enc)
            ASSERT_TRUE(QString("0123456789ABCDEF").contains(c)) << enc.toStdString();
        EXPECT_EQ(DecryptStr(enc, Key), all);
        EXPECT_EQ(DecryptStr(enc.toLower(), Key), all);
        forms.insert(enc);
    }
    EXPECT_GT(forms.size(), 1) << "different seeds give different forms";
    // Any key works both ways, even an empty one or one of other characters.
    for (const QString& key : {QString(), QString("k"), QString::fromUtf16(u"\u20ac\u00e4longer-than-sixteen")})
        EXPECT_EQ(DecryptStr(EncryptStr("Secret text", key), key), "Secret text");
}

TEST(StringCipher, EdgeCasesOfTheTextForm)
{
    EXPECT_EQ(EncryptStr("", Key), "");
    EXPECT_EQ(DecryptStr("", Key), "");
    EXPECT_EQ(DecryptStr("7", Key), "7");
    EXPECT_EQ(DecryptStr("Hello", Key), "Hello");
    EXPECT_EQ(DecryptStr("12g4", Key), "12g4");
    EXPECT_EQ(DecryptStr("12 34", Key), "12 34");
    EXPECT_EQ(DecryptStr("4F", Key), "");
    // Code 0 comes back as 255; codes above 255 lose their high part.
    EXPECT_EQ(DecryptStr(EncryptStr(QString(QChar(0)), Key), Key), QString(QChar(255)));
    EXPECT_EQ(DecryptStr(EncryptStr(QString(QChar(0x141)), Key), Key), QString(QChar(0x41 + 1)));
    // After seed 255, code 255 enciphers to the key character itself; it
    // must not come back as 0.
    const QString afterFF = QStringLiteral("FF%1").arg(int(Key[0].unicode()), 2, 16, QLatin1Char('0'));
    EXPECT_EQ(DecryptStr(afterFF, Key), QString(QChar(255)));

    const QString enc = EncryptStr("abc", Key);
    // Three digits decode the third alone; an odd last digit is not read.
    EXPECT_EQ(DecryptStr(enc.left(3), Key).size(), 1);
    EXPECT_EQ(DecryptStr(enc + "7", Key), "abc");
    // Blanks around the digits pass the test but end the decoding.
    EXPECT_EQ(DecryptStr(" " + enc, Key), "");
    EXPECT_EQ(DecryptStr(enc.left(4) + " ", Key), "a");
    EXPECT_EQ(DecryptStr(enc + "  ", Key), "abc");
}

TEST(StringCipher, KeyComesFromTheSettingWhenItIsValid)
{
    registry::CloseAll();
    EXPECT_EQ(CipherKey(), QString(BuiltInCipherKey));
    EXPECT_EQ(QString(BuiltInCipherKey).size(), 16);
    auto key = registry::Key::Open(cfgRootConfig, cfgKeyGlobal, true);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->WriteString("CipherKey", "0123456789abcdef"));
    EXPECT_EQ(CipherKey(), "0123456789abcdef");
    for (const char* bad : {"short", "0123456789abcdef0", "0123456789 bcdef"}) {
        ASSERT_TRUE(key->WriteString("CipherKey", bad));
        EXPECT_EQ(CipherKey(), QString(BuiltInCipherKey)) << bad;
    }
    ASSERT_TRUE(key->WriteInteger("CipherKey", 5));
    EXPECT_EQ(CipherKey(), QString(BuiltInCipherKey));
    key->DeleteValue("CipherKey");
}

} // namespace
