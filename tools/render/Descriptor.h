/*
 * Owns one descriptor at a time: a move hands the number over and leaves -1 behind, so that it is
 * closed once.
 */
#pragma once

#include <unistd.h>

#include <utility>

// An open file descriptor, closed when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int number)
        : number_(number)
    {
    }
    Descriptor(Descriptor&& other) noexcept
        : number_(std::exchange(other.number_, -1))
    {
    }
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        // Takes the old descriptor along and closes it on return; without this, assigning over an
        // open one would leak it.
        Descriptor gone(std::move(*this));
        number_ = std::exchange(other.number_, -1);
        return *this;
    }
    ~Descriptor()
    {
        if (number_ >= 0)
            close(number_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Number() const { return number_; }
    bool IsOpen() const { return number_ >= 0; }
    // Gives the number up without closing it.
    int Release() { return std::exchange(number_, -1); }

private:
    int number_ = -1;
};
