#include "Arithmetic.h"

#include <fpu_control.h>

#include <cfenv>

void SetUpFloatingPointUnit()
{
    // Extended precision, round to nearest, exceptions masked: errors are
    // detected explicitly by the helpers, never by traps.
    fpu_control_t control = _FPU_DEFAULT;
    _FPU_SETCW(control);
    std::fesetround(FE_TONEAREST);
}
