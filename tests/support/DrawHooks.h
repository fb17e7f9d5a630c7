#pragma once

#include <functional>

#include "DrawWatcher.h"

// A watcher for tests, made of what it is given to run, watching every
// Draw while it is in scope.
class DrawHooks : public TDrawWatcher {
public:
    DrawHooks()
        : watching_(*this)
    {
    }

    // As the lettering is done: the picture holds the lettering stage.
    std::function<void()> AfterLettering;
    // As the shadow pass starts: the picture holds the composition.
    std::function<void()> AfterComposition;
    // At each immediate repaint, with its number in the Draw (from 1).
    std::function<void(int repaint)> AtRepaint;
    // As a Draw ends: completed, or ended early at P of the pass.
    std::function<void(bool completed, TDrawPass pass, TPixelPos P)> AtEnd;

    // Immediate repaints in the last Draw.
    int repaints = 0;

    void DrawStarting() override { repaints = 0; }
    void LetteringDone() override
    {
        if (AfterLettering)
            AfterLettering();
    }
    void PassStarting(TDrawPass pass) override
    {
        if (pass == TDrawPass::Shadow && AfterComposition)
            AfterComposition();
    }
    void Repainted() override
    {
        ++repaints;
        if (AtRepaint)
            AtRepaint(repaints);
    }
    void DrawEnded(bool completed, TDrawPass pass, TPixelPos P) override
    {
        if (AtEnd)
            AtEnd(completed, pass, P);
    }
    bool WatchesPixels() const override { return false; }

private:
    TWatching watching_;
};
