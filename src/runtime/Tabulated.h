#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "RunTimeError.h"

// The values f(0), ..., f(n - 1) of something a pass needs once per column
// or once per row, worked out ahead of the pass so that a pixel only looks
// them up.
//
// A pass must still end at the pixel where working a value out raises a
// run-time error, with the picture painted up to there. So when any value
// raises while the table is filled, the table keeps none, and every look-up
// works its value out on the spot, as the pass would without a table: the
// error then comes at the first pixel that needs a bad value, or never.
template <typename T> class TTabulated {
public:
    template <typename F> void Fill(std::int32_t n, F f)
    {
        compute_ = std::move(f);
        values_.clear();
        try {
            values_.reserve(std::size_t(n > 0 ? n : 0));
            for (std::int32_t k = 0; k < n; ++k)
                values_.push_back(compute_(k));
        } catch (const ERunTimeError&) {
            values_.clear();
        }
    }

    T operator[](std::int32_t k) const
    {
        if (values_.empty()) [[unlikely]]
            return compute_(k);
        return values_[std::size_t(k)];
    }

    // Every value, or none where the table keeps none.
    const std::vector<T>& Values() const { return values_; }

private:
    std::function<T(std::int32_t)> compute_;
    std::vector<T> values_;
};
