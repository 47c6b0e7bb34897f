#include "calculator/FontWarmUp.h"

#ifdef FOCIMO_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

void WarmUpFontConfiguration()
{
#ifdef FOCIMO_FONTCONFIG
    // The toolkit's own FcInit finds it made.
    FcInit();
#endif
}
