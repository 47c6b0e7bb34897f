#include "calculator/FontWarmUp.h"

#include <system_error>

#ifdef FOCIMO_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

FontWarmUp::FontWarmUp()
{
#ifdef FOCIMO_FONTCONFIG
    try {
        // The configuration is made once for the process, whichever thread
        // asks first; the toolkit's own FcInit finds it there.
        m_thread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread: the toolkit loads it when it needs it, as without us.
    }
#endif
}

FontWarmUp::~FontWarmUp()
{
    Wait();
}

void FontWarmUp::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
