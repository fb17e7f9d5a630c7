#pragma once

#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

#include "Graph2d_2005.h"

// The two passes of a Draw over every pixel.
enum class TDrawPass { Composition, Shadow };

// Something that watches a Draw: the pixel story, the renderer's progress
// and timings, a test. The Draw reports each of its steps as it takes it;
// a watcher overrides the ones it needs. What the Draw decided comes with
// the report, and what it holds at that moment is in the drawing window's
// fields (`Level`, `Red`, `Green`, `Blue`, `WorkPoint`, `MappedPoint`) and
// in the image, so a watcher never works a decision out again.
//
// A watcher may end the Draw at any report with Abort (platform/Application.h),
// as a test or the renderer's --stop-after does; the step reported is then
// the last one taken.
class TDrawWatcher {
public:
    virtual ~TDrawWatcher() = default;

    // A Draw starts, or has ended: completed, or ended early by an error
    // (or an Abort) while it was at `P` of `pass`.
    virtual void DrawStarting() { }
    virtual void DrawEnded(bool completed, TDrawPass pass, TPixelPos P)
    {
        (void)completed, (void)pass, (void)P;
    }
    // The three words are on the image; nothing else has changed yet.
    virtual void LetteringDone() { }
    virtual void PassStarting(TDrawPass pass) { (void)pass; }
    virtual void RowStarting(TDrawPass pass, std::int32_t row) { (void)pass, (void)row; }
    virtual void RowDone(TDrawPass pass, std::int32_t row) { (void)pass, (void)row; }
    // The image was repainted at once: the screen shows its memory now.
    virtual void Repainted() { }

    // Composition: pixel P was taken for background (all three bytes
    // non-zero) or lettering, and is written. `Level`, `Red`, `Green` and
    // `Blue` hold what it became; the random generator has drawn its number
    // when it was background.
    virtual void PixelComposed(TPixelPos P, bool background) { (void)P, (void)background; }

    // The shadow matrix, as the shadow pass will read it.
    virtual void MatrixBuilt(const TMatrix3& M) { (void)M; }
    // Shadow pass: background pixel P's world point (`WorkPoint`) was
    // carried through the matrix (`MappedPoint`) onto Q. `inside` says
    // whether the pass looked there (column 0 and the columns from the
    // width on are left out); if so, Q's bytes are in `Red`, `Green` and
    // `Blue`, and `letter` says whether Q was taken for lettering, in which
    // case P is darkened next, before its row is done.
    virtual void PixelLookedUp(TPixelPos P, TPixelPos Q, bool inside, bool letter)
    {
        (void)P, (void)Q, (void)inside, (void)letter;
    }

    // Whether it wants the reports on single pixels above, asked once, as
    // it is attached: a Draw whose watchers want none makes none.
    virtual bool WatchesPixels() const { return true; }
};

// Everyone watching Draws: any number of watchers at once, each told every
// step in the order they were attached.
class TDrawWatchers {
public:
    void Attach(TDrawWatcher& watcher);
    void Detach(TDrawWatcher& watcher);
    // Puts `watchers` in the place of those attached, and returns those.
    std::vector<TDrawWatcher*> Exchange(std::vector<TDrawWatcher*> watchers);
    // Whether any of them wants the reports on single pixels.
    bool WantPixels() const { return pixels_.any; }

private:
    template <bool Pixels> friend class TDrawReport;
    // Watchers in the order attached; a watcher detached while they are
    // told is skipped from then on, and its place given up afterwards.
    struct TList {
        std::vector<TDrawWatcher*> watchers;
        bool any = false;
    };
    [[gnu::cold, gnu::noinline]] void TellDrawStarting();
    [[gnu::cold, gnu::noinline]] void TellDrawEnded(bool completed, TDrawPass pass, TPixelPos P);
    [[gnu::cold, gnu::noinline]] void TellLetteringDone();
    [[gnu::cold, gnu::noinline]] void TellPassStarting(TDrawPass pass);
    [[gnu::cold, gnu::noinline]] void TellRowStarting(TDrawPass pass, std::int32_t row);
    [[gnu::cold, gnu::noinline]] void TellRowDone(TDrawPass pass, std::int32_t row);
    [[gnu::cold, gnu::noinline]] void TellRepainted();
    [[gnu::cold, gnu::noinline]] void TellMatrixBuilt(const TMatrix3& M);
    // The pixel reports hand their positions over as plain numbers: packing
    // them into TPixelPos values for the call took the pass's time even
    // where nobody listens.
    [[gnu::cold, gnu::noinline]] void TellPixelComposed(std::int32_t X, std::int32_t Y, bool background);
    [[gnu::cold, gnu::noinline]] void TellPixelLookedUp(
        std::int32_t PX, std::int32_t PY, std::int32_t QX, std::int32_t QY, bool inside, bool letter);
    // Tells each watcher of the list, in order.
    template <typename F> void TellEach(TList& list, const F& tell);
    void Told();
    void Compact();

    TList all_;
    // Those of them that want the reports on single pixels.
    TList pixels_;
    int telling_ = 0;
};

extern TDrawWatchers DrawWatchers;

// How a Draw reports its steps to the watchers: made as the Draw starts,
// with the Draw's current pixel, it tells them the Draw starts, each step
// as the Draw reports it, and the Draw's end, however it ends (an error
// ends it at that pixel). Whether anyone watches is asked once, as the
// Draw starts, and held here; a watcher attached during a Draw watches
// from the next one. A report is one test of that value, which the pass's
// writes through the picture's rows cannot change, so the compiler need
// not fetch it again after each; everything here is inline, so that
// nothing of the Draw's has to reach memory for it.
//
// `Pixels` says whether the reports on single pixels are made: a Draw that
// nobody watches pixel by pixel is built from the same steps with those
// reports left out, so that its passes do nothing per pixel for the seam.
template <bool Pixels> class TDrawReport {
public:
    explicit TDrawReport(const TPixelPos& P)
        : P_(P)
        , any_(DrawWatchers.all_.any)
        , exceptions_(std::uncaught_exceptions())
    {
        if (any_)
            DrawWatchers.TellDrawStarting();
    }
    // A watcher may end the Draw from its last report too.
    ~TDrawReport() noexcept(false)
    {
        if (any_)
            DrawWatchers.TellDrawEnded(
                std::uncaught_exceptions() == exceptions_, pass_, TPixelPos{P_.X, P_.Y});
    }
    TDrawReport(const TDrawReport&) = delete;
    TDrawReport& operator=(const TDrawReport&) = delete;

    void LetteringDone() const
    {
        if (any_) [[unlikely]]
            DrawWatchers.TellLetteringDone();
    }
    void PassStarting(TDrawPass pass)
    {
        pass_ = pass;
        if (any_) [[unlikely]]
            DrawWatchers.TellPassStarting(pass);
    }
    void RowStarting(TDrawPass pass, std::int32_t row) const
    {
        if (any_) [[unlikely]]
            DrawWatchers.TellRowStarting(pass, row);
    }
    void RowDone(TDrawPass pass, std::int32_t row) const
    {
        if (any_) [[unlikely]]
            DrawWatchers.TellRowDone(pass, row);
    }
    void Repainted() const
    {
        if (any_) [[unlikely]]
            DrawWatchers.TellRepainted();
    }
    void MatrixBuilt(const TMatrix3& M) const
    {
        if (any_) [[unlikely]]
            DrawWatchers.TellMatrixBuilt(M);
    }
    void PixelComposed(TPixelPos P, bool background) const
    {
        if constexpr (Pixels)
            DrawWatchers.TellPixelComposed(P.X, P.Y, background);
        else
            (void)P, (void)background;
    }
    void PixelLookedUp(TPixelPos P, TPixelPos Q, bool inside, bool letter) const
    {
        if constexpr (Pixels)
            DrawWatchers.TellPixelLookedUp(P.X, P.Y, Q.X, Q.Y, inside, letter);
        else
            (void)P, (void)Q, (void)inside, (void)letter;
    }

private:
    const TPixelPos& P_;
    const bool any_;
    const int exceptions_;
    TDrawPass pass_ = TDrawPass::Composition;
};

// Runs `draw`, the Draw's steps, with the report that suits its watchers:
// `draw(report)` is built twice, once with the reports on single pixels and
// once without, and which of the two runs is asked as the Draw starts. `P`
// is the pixel the Draw is at, for an error that ends it.
template <typename Draw> void ReportingSteps(const TPixelPos& P, const Draw& draw)
{
    if (DrawWatchers.WantPixels()) {
        TDrawReport<true> report(P);
        draw(report);
    } else {
        TDrawReport<false> report(P);
        draw(report);
    }
}

// Watches the Draws made while it is in scope.
class TWatching {
public:
    explicit TWatching(TDrawWatcher& watcher)
        : watcher_(watcher)
    {
        DrawWatchers.Attach(watcher_);
    }
    ~TWatching() { DrawWatchers.Detach(watcher_); }
    TWatching(const TWatching&) = delete;
    TWatching& operator=(const TWatching&) = delete;

private:
    TDrawWatcher& watcher_;
};

// Watches the Draws made while it is in scope, and is the only one that
// does: for a Draw run again off the screen, which is nobody else's.
class TWatchingAlone {
public:
    explicit TWatchingAlone(TDrawWatcher& watcher)
        : others_(DrawWatchers.Exchange({&watcher}))
    {
    }
    ~TWatchingAlone() { DrawWatchers.Exchange(std::move(others_)); }
    TWatchingAlone(const TWatchingAlone&) = delete;
    TWatchingAlone& operator=(const TWatchingAlone&) = delete;

private:
    std::vector<TDrawWatcher*> others_;
};
