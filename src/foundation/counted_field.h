#pragma once

// A field that reads as its value and moves a counter whenever its value changes, so that whoever keeps a
// result derived from such fields can tell by the counter alone that none of them has changed since.

#include <cstdint>

namespace rkn {

template <class T, std::uint64_t& changes>
class counted_field {
public:
    constexpr explicit counted_field(T value = {}) : value_(value) {}
    counted_field(const counted_field&) = default;
    counted_field& operator=(const counted_field& other) { return *this = other.value_; }
    counted_field& operator=(T value) {
        if (!(value == value_)) ++changes;
        value_ = value;
        return *this;
    }
    counted_field& operator-=(T step) { return *this = value_ - step; }
    operator T() const { return value_; }
    const T& get() const { return value_; }

private:
    T value_;
};

} // namespace rkn
