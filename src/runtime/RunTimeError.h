#pragma once

#include <stdexcept>
#include <string>

// The run-time errors a handler can raise. Each carries the exact text the
// standard error dialog shows; there are no error codes.
class ERunTimeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kInvalidOperationText = "Invalid floating point operation";
inline constexpr const char* kDivisionByZeroText = "Floating point division by zero";
inline constexpr const char* kOverflowText = "Floating point overflow";
inline constexpr const char* kScanLineOutOfRangeText = "Scan line index out of range";

// Kept out of line so the hot arithmetic helpers stay small.
[[noreturn]] void RaiseInvalidOperation();
[[noreturn]] void RaiseDivisionByZero();
[[noreturn]] void RaiseOverflow();
[[noreturn]] void RaiseScanLineOutOfRange();
