#pragma once

#include <cstdint>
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
// step in the order they were attached. With none attached, or none that
// wants the reports on single pixels, such a report costs one test.
class TDrawWatchers {
public:
    void Attach(TDrawWatcher& watcher);
    void Detach(TDrawWatcher& watcher);
    // Puts `watchers` in the place of those attached, and returns those.
    std::vector<TDrawWatcher*> Exchange(std::vector<TDrawWatcher*> watchers);

    // Each report tests whether anyone listens, inline, and tells them out
    // of the pass's way.
    void LetteringDone()
    {
        if (all_.any) [[unlikely]]
            TellLetteringDone();
    }
    void PassStarting(TDrawPass pass)
    {
        pass_ = pass;
        if (all_.any) [[unlikely]]
            TellPassStarting(pass);
    }
    void RowStarting(TDrawPass pass, std::int32_t row)
    {
        if (all_.any) [[unlikely]]
            TellRowStarting(pass, row);
    }
    void RowDone(TDrawPass pass, std::int32_t row)
    {
        if (all_.any) [[unlikely]]
            TellRowDone(pass, row);
    }
    void Repainted()
    {
        if (all_.any) [[unlikely]]
            TellRepainted();
    }
    void MatrixBuilt(const TMatrix3& M)
    {
        if (all_.any) [[unlikely]]
            TellMatrixBuilt(M);
    }
    void PixelComposed(TPixelPos P, bool background)
    {
        if (pixels_.any) [[unlikely]]
            TellPixelComposed(P, background);
    }
    void PixelLookedUp(TPixelPos P, TPixelPos Q, bool inside, bool letter)
    {
        if (pixels_.any) [[unlikely]]
            TellPixelLookedUp(P, Q, inside, letter);
    }

    // Reports a Draw's start, and its end however it ends: made as the Draw
    // starts, with the Draw's current pixel, which is where an error that
    // ends the Draw came.
    class TDrawing {
    public:
        explicit TDrawing(const TPixelPos& P);
        // A watcher may end the Draw from its last report too.
        ~TDrawing() noexcept(false);
        TDrawing(const TDrawing&) = delete;
        TDrawing& operator=(const TDrawing&) = delete;

    private:
        const TPixelPos& P_;
        int exceptions_;
    };

private:
    // Watchers in the order attached; a watcher detached while they are
    // told is skipped from then on, and its place given up afterwards.
    struct TList {
        std::vector<TDrawWatcher*> watchers;
        bool any = false;
    };
    [[gnu::cold, gnu::noinline]] void TellLetteringDone();
    [[gnu::cold, gnu::noinline]] void TellPassStarting(TDrawPass pass);
    [[gnu::cold, gnu::noinline]] void TellRowStarting(TDrawPass pass, std::int32_t row);
    [[gnu::cold, gnu::noinline]] void TellRowDone(TDrawPass pass, std::int32_t row);
    [[gnu::cold, gnu::noinline]] void TellRepainted();
    [[gnu::cold, gnu::noinline]] void TellMatrixBuilt(const TMatrix3& M);
    [[gnu::cold, gnu::noinline]] void TellPixelComposed(TPixelPos P, bool background);
    [[gnu::cold, gnu::noinline]] void TellPixelLookedUp(TPixelPos P, TPixelPos Q, bool inside, bool letter);
    // Tells each watcher of the list, in order.
    template <typename F> void TellEach(TList& list, const F& tell);
    void Told();
    void Compact();

    TList all_;
    // Those of them that want the reports on single pixels.
    TList pixels_;
    int telling_ = 0;
    TDrawPass pass_ = TDrawPass::Composition;
};

extern TDrawWatchers DrawWatchers;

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
