#pragma once

#include <string>

#include "runtime/RunTimeError.h"

// The text of the run-time error a call raises, or "" when it returns.
template <class Call> std::string ErrorOf(Call call)
{
    try {
        call();
    } catch (const ERunTimeError& error) {
        return error.what();
    }
    return "";
}

inline const std::string kInvalid = kInvalidOperationText;
inline const std::string kDivision = kDivisionByZeroText;
inline const std::string kOverflow = kOverflowText;
inline const std::string kScanLine = kScanLineOutOfRangeText;
