/*
 * Passes each reported step of a Draw on to the attached watchers. The single-pixel reports go
 * through pixels_, a subset of all_ in the same order, and the others through all_. A watcher may
 * detach from inside a report: telling_ counts the reports under way, and emptied places are
 * erased only when it is zero.
 */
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
    // Empties the place without erasing it, so the indices of a TellEach under way still fit: with
    // A, B and C attached, B detaching at k = 1 leaves C at 2, told next.
    for (TList* list : {&all_, &pixels_})
        std::replace(
            list->watchers.begin(), list->watchers.end(), &watcher, static_cast<TDrawWatcher*>(nullptr));
    Compact();
}

std::vector<TDrawWatcher*> TDrawWatchers::Exchange(std::vector<TDrawWatcher*> watchers)
{
    std::vector<TDrawWatcher*> before;
    // Emptied places are left out, because Attach dereferences every pointer when this list is
    // handed back.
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
        // Nulls don't count, so this is right even during a report, while emptied places remain.
        list->any = std::any_of(
            list->watchers.begin(), list->watchers.end(), [](TDrawWatcher* watcher) { return watcher; });
    }
}

template <typename F> void TDrawWatchers::TellEach(TList& list, const F& tell)
{
    ++telling_;
    try {
        // Goes by index and rereads the size, since an Attach from inside `tell` can reallocate
        // the vector.
        for (std::size_t k = 0; k < list.watchers.size(); ++k)
            if (TDrawWatcher* watcher = list.watchers[k])
                tell(*watcher);
    } catch (...) {
        // An error skips the remaining watchers, but the count must still fall, or emptied places
        // would never be given up.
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

void TDrawWatchers::TellPixelComposed(std::int32_t X, std::int32_t Y, bool background)
{
    const TPixelPos P{X, Y};
    TellEach(pixels_, [P, background](TDrawWatcher& watcher) { watcher.PixelComposed(P, background); });
}

void TDrawWatchers::TellPixelLookedUp(
    std::int32_t PX, std::int32_t PY, std::int32_t QX, std::int32_t QY, bool inside, bool letter)
{
    const TPixelPos P{PX, PY}, Q{QX, QY};
    TellEach(pixels_,
        [P, Q, inside, letter](TDrawWatcher& watcher) { watcher.PixelLookedUp(P, Q, inside, letter); });
}

void TDrawWatchers::TellDrawStarting()
{
    TellEach(all_, [](TDrawWatcher& watcher) { watcher.DrawStarting(); });
}

void TDrawWatchers::TellDrawEnded(bool completed, TDrawPass pass, TPixelPos P)
{
    // A watcher's own error must not meet the one that ends the Draw.
    try {
        TellEach(all_, [&](TDrawWatcher& watcher) { watcher.DrawEnded(completed, pass, P); });
    } catch (...) {
        // After an early end this runs during unwinding, where a second escaping exception would
        // terminate the program.
        if (completed)
            throw;
    }
}
