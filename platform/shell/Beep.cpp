/*
 * Before each system beep, calls the observer last set through SetBeepObserver, if any; setting
 * one hands back the previous one.
 */
#include "platform/shell/Beep.h"

#include <QApplication>

namespace shell {

namespace {
std::function<void()>& observer()
{
    static std::function<void()> o;
    return o;
}
} // namespace

void MessageBeep()
{
    if (observer())
        observer()();
    QApplication::beep();
}

std::function<void()> SetBeepObserver(std::function<void()> o)
{
    std::swap(observer(), o);
    return o;
}

} // namespace shell
