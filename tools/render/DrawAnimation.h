#pragma once

#include <QByteArray>

#include <memory>
#include <string>

#include "DrawWatcher.h"

struct WebPAnimEncoder;

// The renderer's --animate: watches the last Draw and makes a lossless
// animated WebP of it, a frame for each step a learner would watch. The
// picture as the Draw starts, the lettering done, the composition pass
// every ten rows (as the program repaints it), the shadow pass every five
// rows, and the Draw's end, held longest. Each frame is the image's bytes
// at that moment, so the animation shows exactly what the Draw made. The
// encoder keeps only what changed from one frame to the next.
class DrawAnimation : public TDrawWatcher {
public:
    DrawAnimation();
    ~DrawAnimation() override;
    DrawAnimation(const DrawAnimation&) = delete;
    DrawAnimation& operator=(const DrawAnimation&) = delete;

    void DrawStarting() override;
    void LetteringDone() override;
    void RowDone(TDrawPass pass, std::int32_t row) override;
    void DrawEnded(bool completed, TDrawPass pass, TPixelPos P) override;
    bool WatchesPixels() const override { return false; }

    // The animation, once the Draw has ended; empty, with Problem() saying
    // why, where it could not be made.
    QByteArray Finish();
    const std::string& Problem() const { return problem_; }

private:
    // Adds the image as it is now, shown for `milliseconds`.
    void Frame(int milliseconds);

    struct EncoderDeleter {
        void operator()(WebPAnimEncoder* encoder) const;
    };
    std::unique_ptr<WebPAnimEncoder, EncoderDeleter> encoder_;
    int timestamp_ = 0;
    int pending_ = 0;
    std::string problem_;
};
