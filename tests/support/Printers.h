/*
 * Gives GoogleTest readable text for pixel positions, vectors, matrices and colours, and equality
 * for pixel positions and colours.
 */
#pragma once

// Readable values in failed expectations.

#include <iomanip>
#include <ostream>

#include "Graph2d_2005.h"

inline std::ostream& operator<<(std::ostream& out, const TPixelPos& p)
{
    return out << '(' << p.X << ", " << p.Y << ')';
}

inline bool operator==(const TPixelPos& a, const TPixelPos& b)
{
    return a.X == b.X && a.Y == b.Y;
}

inline std::ostream& operator<<(std::ostream& out, const TVector3& v)
{
    // Seventeen significant digits tell any two different doubles apart. The precision stays set
    // on the stream afterwards.
    return out << std::setprecision(17) << '(' << v.x << ", " << v.y << ", " << v.w << ')';
}

inline std::ostream& operator<<(std::ostream& out, const TMatrix3& m)
{
    out << std::setprecision(17) << '[';
    for (const auto& row : m.M)
        out << '(' << row[0] << ", " << row[1] << ", " << row[2] << ')';
    return out << ']';
}

// A pixel as its three channel bytes, red first.
struct Rgb {
    // Held as int because a byte type would be streamed as a character, not a number.
    int R = 0;
    int G = 0;
    int B = 0;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "rgb(" << c.R << ", " << c.G << ", " << c.B << ')';
}
