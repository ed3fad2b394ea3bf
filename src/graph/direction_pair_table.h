#pragma once

#include <cstdint>
#include <unordered_set>

namespace rkn {

// Pairs of direction classes that a parallel or perpendicular constraint links although they stayed apart.
class direction_pair_table {
public:
    bool contains(int first, int second) const { return pairs_.contains(key(first, second)); }
    void add(int first, int second) {
        if (pairs_.size() < capacity) pairs_.insert(key(first, second));
    }
    bool empty() const { return pairs_.empty(); }
    void clear() { pairs_.clear(); }

private:
    static constexpr std::size_t capacity = 32767;
    static std::uint64_t key(int first, int second) {
        return std::uint64_t{static_cast<std::uint32_t>(first)} << 32 | static_cast<std::uint32_t>(second);
    }
    std::unordered_set<std::uint64_t> pairs_;
};

} // namespace rkn
