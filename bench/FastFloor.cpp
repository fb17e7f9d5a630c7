#include "FastFloor.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "DrawFloor.h"
#include "runtime/Arithmetic.h"

namespace {

// How close to where its result changes a double value may come before it
// is worked out again exactly. The doubles below are within 1e-10 of the
// extended values they stand for, even for the largest levels a client of
// one pixel gives (a few roundings of values below 2^17), far inside this
// margin. A first Draw has about 80 values this near a boundary, most of
// them exact integers, among its 350,000.
constexpr double kMargin = 0x1p-24;

// Whether truncating a value within the error of `v` could give another
// integer than truncating v: v lies near an integer.
bool NearInteger(double v)
{
    return std::fabs(v - std::nearbyint(v)) < kMargin;
}

// Whether rounding to nearest could: v lies near a half-integer.
bool NearHalf(double v)
{
    return std::fabs(v - std::floor(v) - 0.5) < kMargin;
}

} // namespace

void FastComposition(RgbImage& image, int clientWidth, int clientHeight, TRandomGenerator& random)
{
    const int W = image.width;
    std::vector<Extended> across(static_cast<std::size_t>(W));
    std::vector<double> acrossDouble(static_cast<std::size_t>(W));
    for (int j = 0; j < W; ++j) {
        across[std::size_t(j)] = 0.5_ext - Divide(j * 0.5_ext, clientWidth);
        acrossDouble[std::size_t(j)] = double(across[std::size_t(j)]);
    }
    std::uint32_t state = random.State;
    for (int i = 0; i < image.height; ++i) {
        const Extended down = Divide(i * 0.5_ext, clientHeight);
        const double downDouble = double(down);
        std::uint8_t* pixel = image.At(0, i);
        for (int j = 0; j < W; ++j, pixel += 3) {
            const double level = (downDouble + acrossDouble[std::size_t(j)]) * 200 + 55;
            if (pixel[0] > 0 && pixel[1] > 0 && pixel[2] > 0) {
                state = state * 134775813u + 1u;
                const double noisy = double(state) * 0x1p-32 * 26 + level - 13;
                std::uint8_t byte;
                if (noisy >= 255 + kMargin)
                    byte = 255;
                else if (noisy <= -kMargin)
                    byte = 0;
                else if (!NearInteger(noisy))
                    byte = std::uint8_t(int(noisy));
                else {
                    double exact = StoreDouble((down + across[std::size_t(j)]) * 200 + 55);
                    exact = StoreDouble(TRandomGenerator::Value(state) * 26 + exact - 13);
                    exact = exact < 0 ? 0 : exact > 255 ? 255 : exact;
                    byte = TruncByte(Extended(exact));
                }
                pixel[0] = pixel[1] = byte;
                pixel[2] = 0;
            } else {
                const double cyan = 0.8 * level;
                std::uint8_t byte;
                if (!NearInteger(cyan))
                    byte = std::uint8_t(int(std::trunc(cyan)));
                else
                    byte = TruncByte(0.8_ext * StoreDouble((down + across[std::size_t(j)]) * 200 + 55));
                pixel[0] = 0;
                pixel[1] = pixel[2] = byte;
            }
        }
    }
    random.State = state;
}

void FastShadow(RgbImage& image, double shear, double squash)
{
    const std::array<std::uint8_t, 256> darker = DarkenedBytes();
    const int W = image.width;
    const int H = image.height;
    const PictureMapping mapping = PictureWorldWindow(W, H);
    const auto [scaleX, scaleY, shiftX, shiftY] = mapping;
    const std::vector<double> worldX = ColumnWorldX(W, mapping);
    for (int i = 0; i < H; ++i) {
        // What depends on the row alone, exactly, as the floor works it out.
        const double y = StoreDouble(Divide(shiftY - Extended(i), scaleY));
        const Extended shearTerm = Extended(y) * shear;
        const double shearDouble = double(shearTerm);
        const int qy = Round(Extended(shiftY) - Extended(scaleY) * StoreDouble(Extended(y) * squash));
        const std::uint8_t* sourceRow = image.At(0, qy);
        std::uint8_t* pixel = image.At(0, i);
        for (int j = 0; j < W; ++j, pixel += 3) {
            if (pixel[2] != 0)
                continue;
            const double column = scaleX * (worldX[std::size_t(j)] + shearDouble) + shiftX;
            int qx;
            if (!NearHalf(column))
                qx = int(std::floor(column + 0.5));
            else
                qx = Round(Extended(scaleX) * double(worldX[std::size_t(j)] + shearTerm) + shiftX);
            if (qx <= 0 || qx >= W || sourceRow[3 * qx] != 0)
                continue;
            for (int channel = 0; channel < 3; ++channel)
                pixel[channel] = darker[pixel[channel]];
        }
    }
}
