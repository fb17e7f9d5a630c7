#include "DrawFloor.h"

#include <array>
#include <vector>

#include "runtime/Arithmetic.h"

namespace {

// The conversions without the program's range checks, which no value of
// this picture needs: the picture is checked against the Draw's instead.
#if SHADED_LETTERING_HARDWARE_EXTENDED
int Nearest(Extended value)
{
    return int(arithmetic_detail::NearestInteger(value));
}

std::uint8_t Truncated(Extended value)
{
    return std::uint8_t(arithmetic_detail::TruncatedInteger(value));
}
#else
int Nearest(Extended value)
{
    return Round(value);
}

std::uint8_t Truncated(Extended value)
{
    return TruncByte(value);
}
#endif

} // namespace

void FloorComposition(RgbImage& image, int clientWidth, int clientHeight, TRandomGenerator& random)
{
    std::vector<Extended> across(std::size_t(image.width));
    for (int j = 0; j < image.width; ++j)
        across[std::size_t(j)] = 0.5_ext - Divide(j * 0.5_ext, clientWidth);
    for (int i = 0; i < image.height; ++i) {
        const Extended down = Divide(i * 0.5_ext, clientHeight);
        std::uint8_t* pixel = image.At(0, i);
        for (int j = 0; j < image.width; ++j, pixel += 3) {
            double level = double((down + across[std::size_t(j)]) * 200 + 55);
            if (pixel[0] > 0 && pixel[1] > 0 && pixel[2] > 0) {
                level = double(random.Next() * 26 + level - 13);
                // Clamped to 0..255, the level times 1 is the level itself,
                // and its truncation the double's own; times 0 it is 0.
                level = level < 0 ? 0 : level > 255 ? 255 : level;
                pixel[0] = pixel[1] = std::uint8_t(int(level));
                pixel[2] = 0;
            } else {
                pixel[0] = 0;
                pixel[1] = pixel[2] = Truncated(0.8_ext * level);
            }
        }
    }
}

std::array<std::uint8_t, 256> DarkenedBytes()
{
    // A channel darkened to seven tenths depends on its byte alone.
    std::array<std::uint8_t, 256> darker{};
    for (int byte = 0; byte < 256; ++byte)
        darker[std::size_t(byte)] = TruncByte(0.7_ext * byte);
    return darker;
}

std::vector<double> ColumnWorldX(int width, const PictureMapping& mapping)
{
    std::vector<double> worldX(static_cast<std::size_t>(width));
    for (int j = 0; j < width; ++j)
        worldX[std::size_t(j)] = StoreDouble(Divide(j - Extended(mapping.shiftX), mapping.scaleX));
    return worldX;
}

void FloorShadow(RgbImage& image, double shear, double squash)
{
    const std::array<std::uint8_t, 256> darker = DarkenedBytes();
    const int W = image.width;
    const int H = image.height;
    const PictureMapping mapping = PictureWorldWindow(W, H);
    const auto [scaleX, scaleY, shiftX, shiftY] = mapping;
    const std::vector<double> worldX = ColumnWorldX(W, mapping);
    for (int i = 0; i < H; ++i) {
        const double y = StoreDouble(Divide(shiftY - Extended(i), scaleY));
        // (x, y, 1) x (1 0 0 / shear squash 0 / 0 0 1): the source row
        // depends on the row alone, its column on one addition.
        const Extended shearTerm = Extended(y) * shear;
        const int qy = Round(Extended(shiftY) - Extended(scaleY) * StoreDouble(Extended(y) * squash));
        std::uint8_t* pixel = image.At(0, i);
        for (int j = 0; j < W; ++j, pixel += 3) {
            if (pixel[2] != 0)
                continue;
            const double x = double(worldX[std::size_t(j)] + shearTerm);
            const int qx = Nearest(Extended(scaleX) * x + shiftX);
            if (qx <= 0 || qx >= W || image.At(qx, qy)[0] != 0)
                continue;
            for (int channel = 0; channel < 3; ++channel)
                pixel[channel] = darker[pixel[channel]];
        }
    }
}
