#pragma once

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

    // While held, an immediate repaint shows nothing: for running a
    // handler again off the screen (the pixel story), which puts the
    // picture back afterwards.
    void SetPaintingHeld(bool held) { paintingHeld_ = held; }

private:
    void PictureChanged(const TRect& area);

    TBitmap bitmap_;
    bool autoSize_ = false;
    bool paintingHeld_ = false;
    struct PendingChanges;
    std::unique_ptr<PendingChanges> pending_;
};
