#pragma once

#include <cstdint>
#include <functional>

// Root of everything that can send an event.
class TObject {
public:
    virtual ~TObject() = default;
};

// An event handler; Sender is the object that raised the event.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// A colour word: red in the low byte, then green, then blue
// (R + G * 256 + B * 65536).
using TColor = std::uint32_t;

constexpr TColor RGBColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return TColor(red) | TColor(green) << 8 | TColor(blue) << 16;
}

constexpr std::uint8_t RedOf(TColor color)
{
    return std::uint8_t(color);
}
constexpr std::uint8_t GreenOf(TColor color)
{
    return std::uint8_t(color >> 8);
}
constexpr std::uint8_t BlueOf(TColor color)
{
    return std::uint8_t(color >> 16);
}

constexpr TColor clBlack = RGBColor(0, 0, 0);
constexpr TColor clWhite = RGBColor(255, 255, 255);
