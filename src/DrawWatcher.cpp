#include "DrawWatcher.h"

#include <algorithm>
#include <exception>

TDrawWatchers DrawWatchers;

void TDrawWatchers::Attach(TDrawWatcher& watcher)
{
    all_.watchers.push_back(&watcher);
    if (watcher.WatchesPixels())
        pixels_.watchers.push_back(&watcher);
    Compact();
}

void TDrawWatchers::Detach(TDrawWatcher& watcher)
{
    for (TList* list : {&all_, &pixels_})
        std::replace(
            list->watchers.begin(), list->watchers.end(), &watcher, static_cast<TDrawWatcher*>(nullptr));
    Compact();
}

std::vector<TDrawWatcher*> TDrawWatchers::Exchange(std::vector<TDrawWatcher*> watchers)
{
    std::vector<TDrawWatcher*> before;
    for (TDrawWatcher* watcher : all_.watchers)
        if (watcher)
            before.push_back(watcher);
    all_.watchers.clear();
    pixels_.watchers.clear();
    for (TDrawWatcher* watcher : watchers)
        Attach(*watcher);
    return before;
}

void TDrawWatchers::Told()
{
    --telling_;
    Compact();
}

// Gives up the places of detached watchers once nobody is being told.
void TDrawWatchers::Compact()
{
    for (TList* list : {&all_, &pixels_}) {
        if (telling_ == 0)
            std::erase(list->watchers, nullptr);
        list->any = std::any_of(
            list->watchers.begin(), list->watchers.end(), [](TDrawWatcher* watcher) { return watcher; });
    }
}

template <typename F> void TDrawWatchers::TellEach(TList& list, const F& tell)
{
    ++telling_;
    try {
        for (std::size_t k = 0; k < list.watchers.size(); ++k)
            if (TDrawWatcher* watcher = list.watchers[k])
                tell(*watcher);
    } catch (...) {
        Told();
        throw;
    }
    Told();
}

void TDrawWatchers::TellLetteringDone()
{
    TellEach(all_, [](TDrawWatcher& watcher) { watcher.LetteringDone(); });
}

void TDrawWatchers::TellPassStarting(TDrawPass pass)
{
    TellEach(all_, [pass](TDrawWatcher& watcher) { watcher.PassStarting(pass); });
}

void TDrawWatchers::TellRowStarting(TDrawPass pass, std::int32_t row)
{
    TellEach(all_, [pass, row](TDrawWatcher& watcher) { watcher.RowStarting(pass, row); });
}

void TDrawWatchers::TellRowDone(TDrawPass pass, std::int32_t row)
{
    TellEach(all_, [pass, row](TDrawWatcher& watcher) { watcher.RowDone(pass, row); });
}

void TDrawWatchers::TellRepainted()
{
    TellEach(all_, [](TDrawWatcher& watcher) { watcher.Repainted(); });
}

void TDrawWatchers::TellMatrixBuilt(const TMatrix3& M)
{
    TellEach(all_, [&M](TDrawWatcher& watcher) { watcher.MatrixBuilt(M); });
}

void TDrawWatchers::TellPixelComposed(TPixelPos P, bool background)
{
    TellEach(pixels_, [P, background](TDrawWatcher& watcher) { watcher.PixelComposed(P, background); });
}

void TDrawWatchers::TellPixelLookedUp(TPixelPos P, TPixelPos Q, bool inside, bool letter)
{
    TellEach(pixels_,
        [P, Q, inside, letter](TDrawWatcher& watcher) { watcher.PixelLookedUp(P, Q, inside, letter); });
}

TDrawWatchers::TDrawing::TDrawing(const TPixelPos& P)
    : P_(P)
    , exceptions_(std::uncaught_exceptions())
{
    DrawWatchers.pass_ = TDrawPass::Composition;
    DrawWatchers.TellEach(DrawWatchers.all_, [](TDrawWatcher& watcher) { watcher.DrawStarting(); });
}

TDrawWatchers::TDrawing::~TDrawing() noexcept(false)
{
    const bool completed = std::uncaught_exceptions() == exceptions_;
    const TDrawPass pass = DrawWatchers.pass_;
    const TPixelPos P = P_;
    // A watcher's own error must not meet the one that ends the Draw.
    try {
        DrawWatchers.TellEach(
            DrawWatchers.all_, [&](TDrawWatcher& watcher) { watcher.DrawEnded(completed, pass, P); });
    } catch (...) {
        if (completed)
            throw;
    }
}
