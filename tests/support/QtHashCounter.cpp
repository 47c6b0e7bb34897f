#include "tests/support/QtHashCounter.h"

#include <QHashFunctions>
#include <QStringView>

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>

// The program's own code, as the linker lays it out.
extern "C" char __executable_start;
extern "C" char etext;

namespace {

std::atomic<bool> g_counting{false};
std::atomic<int> g_count{0};

} // namespace

// Stands in for Qt's hash of a text, which every hash of a QString or
// QStringView ends in: the program's calls bind here, and it hands each on
// to Qt's. Calls from Qt's own libraries are not counted.
size_t qHash(QStringView key, size_t seed) noexcept
{
    using Hash = size_t (*)(QStringView, size_t) noexcept;
    static const Hash qt = [] {
        auto* found = reinterpret_cast<Hash>(::dlsym(RTLD_NEXT, "_Z5qHash11QStringViewm"));
        if (!found)
            std::abort(); // no Qt hash to hand on to: nothing could be hashed
        return found;
    }();
    const auto* caller = static_cast<const char*>(__builtin_return_address(0));
    if (g_counting && caller >= &__executable_start && caller < &etext)
        ++g_count;
    return qt(key, seed);
}

namespace testsupport {

QtHashCounter::QtHashCounter()
{
    g_count = 0;
    g_counting = true;
}

QtHashCounter::~QtHashCounter()
{
    g_counting = false;
}

int QtHashCounter::count() const
{
    return g_count;
}

} // namespace testsupport
