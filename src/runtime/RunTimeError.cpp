/*
 * Each function throws ERunTimeError with its own fixed text and never returns, so callers need no
 * result after the call.
 */
#include "RunTimeError.h"

void RaiseInvalidOperation()
{
    throw ERunTimeError(kInvalidOperationText);
}

void RaiseDivisionByZero()
{
    throw ERunTimeError(kDivisionByZeroText);
}

void RaiseOverflow()
{
    throw ERunTimeError(kOverflowText);
}

void RaiseScanLineOutOfRange()
{
    throw ERunTimeError(kScanLineOutOfRangeText);
}
