#include "DrawAnimation.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include "Graph2d_2005.h"
#include "platform/Bitmap.h"

namespace {

// How long each kind of frame stays, in milliseconds: long enough for the
// steps to be seen, the whole Draw in about ten seconds. Browsers show a
// frame of less than 20 ms for longer than it asks.
constexpr int kStartMs = 600;
constexpr int kLetteringMs = 1200;
constexpr int kRowsMs = 40;
constexpr int kEndMs = 3000;
constexpr int kCompositionRows = 10;
constexpr int kShadowRows = 5;

} // namespace

void DrawAnimation::EncoderDeleter::operator()(WebPAnimEncoder* encoder) const
{
    WebPAnimEncoderDelete(encoder);
}

DrawAnimation::DrawAnimation() = default;
DrawAnimation::~DrawAnimation() = default;

void DrawAnimation::DrawStarting()
{
    const TBitmap& picture = Draw2D->Image1.Bitmap();
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options)) {
        problem_ = "the WebP library is not the one the renderer was built with";
        return;
    }
    // Shown once round, it loops, as a picture on a page does.
    options.anim_params.loop_count = 0;
    encoder_.reset(WebPAnimEncoderNew(picture.Width(), picture.Height(), &options));
    timestamp_ = 0;
    pending_ = 0;
    if (!encoder_)
        problem_ = "the animation could not be started (out of memory)";
    // The picture the Draw starts on.
    Frame(kStartMs);
}

void DrawAnimation::LetteringDone()
{
    Frame(kLetteringMs);
}

void DrawAnimation::RowDone(TDrawPass pass, std::int32_t row)
{
    const int every = pass == TDrawPass::Composition ? kCompositionRows : kShadowRows;
    if ((row + 1) % every == 0 || row + 1 == Draw2D->Image1.Height())
        Frame(kRowsMs);
}

void DrawAnimation::DrawEnded(bool, TDrawPass, TPixelPos)
{
    Frame(kEndMs);
}

void DrawAnimation::Frame(int milliseconds)
{
    if (!encoder_ || !problem_.empty())
        return;
    const TBitmap& bitmap = Draw2D->Image1.Bitmap();
    WebPConfig config;
    WebPPicture picture;
    if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) {
        problem_ = "the WebP library is not the one the renderer was built with";
        return;
    }
    config.lossless = 1;
    // Lossless at a low effort: a tenth of the time of the default for a
    // file about a tenth larger.
    config.quality = 20;
    config.method = 1;
    picture.use_argb = 1;
    picture.width = bitmap.Width();
    picture.height = bitmap.Height();
    if (!WebPPictureAlloc(&picture)) {
        problem_ = "out of memory for a frame";
        return;
    }
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        std::uint32_t* out = picture.argb + std::size_t(y) * std::size_t(picture.argb_stride);
        for (int x = 0; x < bitmap.Width(); ++x)
            out[x] = 0xff000000u | std::uint32_t(row[3 * x + 2]) << 16 | std::uint32_t(row[3 * x + 1]) << 8
                | row[3 * x];
    }
    // A frame starts where the one before it ends.
    timestamp_ += pending_;
    if (!WebPAnimEncoderAdd(encoder_.get(), &picture, timestamp_, &config))
        problem_ = std::string("a frame could not be encoded: ") + WebPAnimEncoderGetError(encoder_.get());
    pending_ = milliseconds;
    WebPPictureFree(&picture);
}

QByteArray DrawAnimation::Finish()
{
    if (!encoder_ && problem_.empty())
        problem_ = "no Draw was watched";
    if (!problem_.empty())
        return {};
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAdd(encoder_.get(), nullptr, timestamp_ + pending_, nullptr)
        || !WebPAnimEncoderAssemble(encoder_.get(), &data)) {
        problem_ = std::string("the animation could not be put together: ")
            + WebPAnimEncoderGetError(encoder_.get());
        WebPDataClear(&data);
        return {};
    }
    QByteArray bytes(reinterpret_cast<const char*>(data.bytes), qsizetype(data.size));
    WebPDataClear(&data);
    return bytes;
}
