#include "Arithmetic.h"

#include <cfenv>

#if defined(__x86_64__) || defined(__i386__)
#include <fpu_control.h>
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
