#pragma once

#include <functional>
#include <memory>

#include "Bitmap.h"
#include "Canvas.h"
#include "Control.h"

// Shows a bitmap unscaled, its top-left corner at the control's top-left.
class TImage : public TControl {
public:
    explicit TImage(TControl* parent);
    ~TImage() override;

    // The picture the control shows.
    TBitmap& Bitmap() { return bitmap_; }
    TCanvas& Canvas() { return bitmap_.Canvas(); }

    // When set, the control takes the size of its picture.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

    // Paints at once, before returning, everything that may have changed
    // since the last repaint: the canvas's work and the rows handed out for
    // writing. Afterwards the screen shows exactly the bitmap's memory.
    void Repaint();

    // Called when a handler has ended: every image repainted immediately
    // during it is shown once more, whole.
    static void PresentImmediateRepaints();

    // While held, an immediate repaint runs its observer but shows
    // nothing: for running a handler again off the screen (the pixel
    // story), which puts the picture back afterwards.
    void SetPaintingHeld(bool held) { paintingHeld_ = held; }

    // For diagnostics and tests: runs at the start of every immediate
    // repaint. It may call Abort to end the handler that asked for the
    // repaint quietly, which stops a Draw at a known step.
    std::function<void()> RepaintObserver;

private:
    void PictureChanged(const TRect& area);

    TBitmap bitmap_;
    bool autoSize_ = false;
    bool paintingHeld_ = false;
    struct PendingChanges;
    std::unique_ptr<PendingChanges> pending_;
};
