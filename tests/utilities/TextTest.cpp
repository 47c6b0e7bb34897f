// The pure text functions: formatters, address test, names, versions.
#include "utilities/Folders.h"
#include "utilities/Formatters.h"
#include "utilities/KernelMsgName.h"
#include "utilities/Versions.h"

#include <gtest/gtest.h>

namespace {

TEST(Formatters, PadsKeepTheLastDigits)
{
    // Only the last two digits are kept and the sign is dropped: 123 gives "23", -7 gives "07".
    EXPECT_EQ(ZeroPad2(5), "05");
    EXPECT_EQ(ZeroPad2(123), "23");
    EXPECT_EQ(ZeroPad2(0), "00");
    EXPECT_EQ(ZeroPad2(-7), "07");
    EXPECT_EQ(ZeroPad8(123456789), "23456789");
    EXPECT_EQ(ZeroPad8(42), "00000042");
    // Even the smallest int64 loses its sign and keeps its last eight digits, 54775808.
    EXPECT_EQ(ZeroPad8(std::numeric_limits<std::int64_t>::min()), "54775808");

    // Each byte becomes one character of the same code, so the NUL is kept and 0xff becomes
    // U+00FF.
    const std::uint8_t bytes[] = {'A', 0, 0xff, 'z'};
    const QString s = BytesToStr(bytes, 4);
    ASSERT_EQ(s.size(), 4);
    EXPECT_EQ(s[1].unicode(), 0);
    EXPECT_EQ(s[2].unicode(), 0xff);
    // A null pointer or a negative length gives an empty string.
    EXPECT_EQ(BytesToStr(nullptr, 3), QString());
    EXPECT_EQ(BytesToStr(bytes, -1), QString());
}

TEST(Formatters, IPv4AddressesInTheAcceptedFormOnly)
{
    struct Case {
        const char* text;
        bool invalid;
    };
    const Case cases[] = {
        {"192.168.1.10", false},
        {"1.2.3.0000", false},
        {"10.0.0.1", false},
        {"10.00.0.000", false},
        {"255.255.255.255", false},
        {"1.2.3.000000000000000000000", false},
        {"192.168.1.", true},
        {"1.2.3.4.5", true},
        {"1.2.3.256", true},
        {"1.2.3.04", true},
        {" 1.2.3.4", true},
        {"1.2.3.4 ", true},
        {"010.0.0.1", true},
        {"0.1.2.3", true},
        {"10.01.0.1", true},
        {"1.2.3", true},
        {"", true},
        {"...", true},
        {"1.2.3.a", true},
        {"1.2.0003.4", true},
        {"1.2.3.99999999999999999999", true},
        {"1.2.3.-1", true},
        {"1,2.3.4", true},
        {"1.2.3.\u0664", true}, // a digit of another script
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInvalidIPv4(QString::fromUtf8(c.text)), c.invalid) << c.text;
}

TEST(Formatters, FileNamesLoseForbiddenCharactersAndBlanks)
{
    // Forbidden characters go wherever they stand and blanks at both ends are trimmed; inner
    // blanks, hyphens and parentheses stay.
    EXPECT_EQ(CleanFileName("  a<b>:c?.txt "), "abc.txt");
    EXPECT_EQ(CleanFileName(R"("x|y\z/w*v^u")"), "xyzwvu");
    EXPECT_EQ(CleanFileName(" ? "), "");
    EXPECT_EQ(CleanFileName("keep - this_one (2).dat"), "keep - this_one (2).dat");
    EXPECT_EQ(TrimBlanks(QString("\t\n x \r")), "x");
    // A separator is added only when missing, so a second call changes nothing.
    EXPECT_EQ(AddBackslash(R"(SOFTWARE\x)"), R"(SOFTWARE\x\)");
    EXPECT_EQ(AddBackslash(R"(SOFTWARE\x\)"), R"(SOFTWARE\x\)");
    EXPECT_EQ(AddBackslash(""), "\\");
}

TEST(KernelMessages, NamesAreExact)
{
    // Names match character for character, trailing blanks included; a code without a name gives
    // its unsigned decimal text, so 0x8263 gives "33379".
    EXPECT_EQ(KernelMsgName(0x8100), "Lum_OK");
    EXPECT_EQ(KernelMsgName(0x8263), "33379");
    EXPECT_EQ(KernelMsgName(0x8463), "Lum_Unknown");
    EXPECT_EQ(KernelMsgName(0x8219), "Lum_GetStorageData ");
    EXPECT_EQ(KernelMsgName(0x823E), "Lum_GetChannelState  ");
    EXPECT_EQ(KernelMsgName(0x8248), "Lum_PathListComplete ");
    EXPECT_EQ(KernelMsgName(0x822A), "Lum_MotionDectection");
    EXPECT_EQ(KernelMsgName(0x8208), "Lum_SETFPS");
    EXPECT_EQ(KernelMsgName(0x825E), "Lum_SAVEDataLogList");
    EXPECT_EQ(KernelMsgName(0x8269), "Lum_SignalWordEvent");
    EXPECT_EQ(KernelMsgName(0x840A), "Lum_KernelBufferOverflow");
    EXPECT_EQ(KernelMsgName(0), "0");
    EXPECT_EQ(KernelMsgName(0xFFFFFFFFu), "4294967295");
}

TEST(Versions, TextWithBuildAndFlagWords)
{
    const TModuleVersion v{2, 0, 5, 17, 0};
    EXPECT_EQ(VersionToString(v, true), "2.0.5.17");
    EXPECT_EQ(VersionToString(v, false), "2.0.5");
    // The fifth field's bits choose the words in a fixed order: 36 is 4+32, Patched and Special; 3
    // is 1+2, Debug and Beta; the fourth number shows only when the second argument is true.
    EXPECT_EQ(VersionToString({2, 0, 5, 17, 36}, true), "2.0.5.17 [Patched, Special]");
    EXPECT_EQ(VersionToString({1, 2, 3, 4, 3}, true), "1.2.3.4 [Debug, Beta]");
    EXPECT_EQ(VersionToString({1, 2, 3, 4, 63}, false), "1.2.3 [Debug, Beta, Patched, Private, InfoInferred, Special]");
    EXPECT_EQ(VersionToString({1, 2, 3, 4, 64}, true), "1.2.3.4"); // unknown bits add nothing
}

} // namespace
