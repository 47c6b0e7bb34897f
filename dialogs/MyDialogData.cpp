/*
 * Looks up a button's default caption and modal result in one table indexed by its TMsgDlgBtn
 * value, and counts the buttons in a set.
 */
#include "dialogs/MyDialogData.h"

#include <array>
#include <bit>

namespace {

struct ButtonInfo {
    const char* caption;
    int modalResult;
};

// Rows must stay in TMsgDlgBtn order, since the lookups index by the enum value and at() throws on
// any index outside the table.
constexpr std::array<ButtonInfo, MsgDlgBtnCount> Buttons = {{
    {"&Yes", 6},
    {"&No", 7},
    {"&OK", 1},
    {"Cancel", 2},
    {"&Abort", 3},
    {"&Retry", 4},
    {"&Ignore", 5},
    {"All", 12},
    {"No To All", 13},
    {"Yes To All", 14},
    {"&Help", 0},
    {"Close", 8},
}};

} // namespace

int TMsgDlgButtons::Count() const
{
    return std::popcount(unsigned(Bits & 0x0FFFu));
}

QString DefaultButtonCaption(TMsgDlgBtn button)
{
    return QString::fromLatin1(Buttons.at(std::size_t(button)).caption);
}

int ButtonModalResult(TMsgDlgBtn button)
{
    return Buttons.at(std::size_t(button)).modalResult;
}
