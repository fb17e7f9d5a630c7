#pragma once

#include <cstdint>

#include "Arithmetic.h"

// The run-time's linear congruential generator. Its state is public so that
// tests can set and read it; the program never reseeds it, so the sequence
// carries on from one Draw to the next.
struct TRandomGenerator {
    std::uint32_t State = 0;

    // Advances the state and yields State / 2^32, a real in [0, 1).
    Extended Next()
    {
        State = State * 134775813u + 1u;
        return Value(State);
    }

    // The number a state yields.
    static Extended Value(std::uint32_t state) { return static_cast<Extended>(state) * 0x1p-32; }
};

extern TRandomGenerator RandomGenerator;

// The next pseudo-random number of the program-wide generator.
inline Extended Random()
{
    return RandomGenerator.Next();
}
