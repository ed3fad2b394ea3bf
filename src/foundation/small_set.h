// A set of a few values, searched in place until it outgrows its room; from then on a larger set of the
// caller's choice holds them all. It answers only whether a value is in it, so the order of either form does
// not matter.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

namespace rkn {

template <class T, std::size_t room, class Large>
class small_set {
public:
    bool contains(const T& value) const {
        if (count_ > room) return large_.contains(value);
        return std::find(first_.begin(), in_place_end(), value) != in_place_end();
    }

    // False when the value was in the set already.
    bool insert(const T& value) {
        if (contains(value)) return false;
        if (count_ < room) {
            first_[count_++] = value;
            return true;
        }
        if (count_ == room) {
            large_.insert(first_.begin(), first_.end());
            ++count_;
        }
        large_.insert(value);
        return true;
    }

private:
    auto in_place_end() const { return first_.begin() + static_cast<std::ptrdiff_t>(count_); }

    std::array<T, room> first_{};
    std::size_t count_ = 0; // beyond `room` once `large_` holds them all
    Large large_;
};

} // namespace rkn
