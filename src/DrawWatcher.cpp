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

TDrawWatchers::TDrawing::TDrawing(const TPixelPos& P)
    : P_(P)
    , exceptions_(std::uncaught_exceptions())
{
    DrawWatchers.pass_ = TDrawPass::Composition;
    DrawWatchers.Tell(DrawWatchers.all_, &TDrawWatcher::DrawStarting);
}

TDrawWatchers::TDrawing::~TDrawing() noexcept(false)
{
    const bool completed = std::uncaught_exceptions() == exceptions_;
    const TDrawPass pass = DrawWatchers.pass_;
    const TPixelPos P = P_;
    // A watcher's own error must not meet the one that ends the Draw.
    try {
        DrawWatchers.Tell(DrawWatchers.all_, &TDrawWatcher::DrawEnded, completed, pass, P);
    } catch (...) {
        if (completed)
            throw;
    }
}
