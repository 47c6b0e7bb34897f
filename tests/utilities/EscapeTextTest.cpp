// Input quoted in messages: control characters come out as text a terminal
// shows instead of obeying.
#include "utilities/EscapeText.h"

#include <gtest/gtest.h>

namespace {

TEST(EscapeText, ControlCharactersBecomeVisibleAndTheRestStays)
{
    const struct {
        std::string_view in;
        const char* out;
    } cases[] = {
        {"plain, 1/3\" ;é", "plain, 1/3\" ;é"},
        {"\x1b[2J\x07"
         "bell",
         "\\x1b[2J\\x07bell"},
        {std::string_view("a\0b", 3), "a\\x00b"},
        {"tab\there\r\n\x7f", "tab\\x09here\\x0d\\x0a\\x7f"},
        {"\xc2\x9b"
         "31m \xc2\xa0",
         "\\u009b31m \xc2\xa0"}, // C1 CSI escaped, a no-break space kept
        {"\xc2", "\xc2"}, // a cut sequence is kept as it is
        {"C:\\path", "C:\\path"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textescape::EscapeControls(c.in), c.out);
        EXPECT_EQ(textescape::EscapeControls(QString::fromUtf8(c.in.data(), qsizetype(c.in.size()))),
                  QString::fromUtf8(c.out))
            << c.out;
    }
}

} // namespace
