#include "Arithmetic.h"

#include <cfenv>

#if defined(__x86_64__) || defined(__i386__)
#include <fpu_control.h>
#endif

#if SHADED_LETTERING_HARDWARE_EXTENDED
// Static initialisers may run before the library's own look at the
// processor, so it is asked to look first.
bool arithmetic_detail::truncatesAtOnce = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse3") != 0;
}();
#endif

void SetUpFloatingPointUnit()
{
#if defined(__x86_64__) || defined(__i386__)
    // Extended precision, round to nearest, exceptions masked: errors are
    // detected explicitly by the helpers, never by traps.
    fpu_control_t control = _FPU_DEFAULT;
    _FPU_SETCW(control);
#endif
    std::fesetround(FE_TONEAREST);
}
