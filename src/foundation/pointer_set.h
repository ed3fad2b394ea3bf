// A set of distinct pointers in one open-addressed table. A lookup reads a short run of neighbouring slots,
// and neither adding nor erasing allocates, except when the table grows.
#pragma once

#include "foundation/hash_mixing.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace rkn {

// The slot at which an open-addressed table of pointers seeks `item` first: the high bits of the address
// times the golden ratio, `shift` being 64 less the bits of a slot's index. Objects a cache line apart, as a
// pool lays them out, spread evenly over the table.
inline std::size_t pointer_home_slot(const void* item, int shift) {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(item) * golden_ratio_bits) >> shift);
}

template <class T>
class pointer_set {
public:
    int size() const { return count_; }

    bool contains(const T* item) const {
        if (slots_.empty()) return false;
        for (std::size_t i = home(item);; i = next(i)) {
            if (slots_[i] == item) return true;
            if (!slots_[i]) return false;
        }
    }

    // False when the item was in the set already.
    bool insert(const T* item) {
        // The table stays at most half full, which keeps the runs short.
        if (2 * (static_cast<std::size_t>(count_) + 1) > slots_.size()) grow();
        std::size_t i = home(item);
        for (; slots_[i]; i = next(i))
            if (slots_[i] == item) return false;
        slots_[i] = item;
        ++count_;
        return true;
    }

    // False when the item was not in the set.
    bool erase(const T* item) {
        if (slots_.empty()) return false;
        std::size_t hole = home(item);
        for (; slots_[hole] != item; hole = next(hole))
            if (!slots_[hole]) return false;
        // The items after the hole move back into it, unless one's own slot lies between the hole and where
        // it stands: then no lookup meets an empty slot before the item it seeks.
        for (std::size_t i = next(hole); slots_[i]; i = next(i)) {
            const std::size_t own = home(slots_[i]);
            if (((i - own) & mask()) < ((i - hole) & mask())) continue;
            slots_[hole] = slots_[i];
            hole = i;
        }
        slots_[hole] = nullptr;
        --count_;
        return true;
    }

private:
    static constexpr std::size_t first_size = 16;

    std::size_t mask() const { return slots_.size() - 1; }
    std::size_t next(std::size_t i) const { return (i + 1) & mask(); }
    std::size_t home(const T* item) const { return pointer_home_slot(item, shift_); }

    void grow() {
        const std::vector<const T*> old = std::exchange(slots_, {});
        slots_.assign(old.empty() ? first_size : 2 * old.size(), nullptr);
        shift_ = 64 - std::countr_zero(slots_.size());
        count_ = 0;
        for (const T* item : old)
            if (item) insert(item);
    }

    std::vector<const T*> slots_; // a power of two of them, null where empty
    int count_ = 0;
    int shift_ = 64; // 64 less the bits of a slot's index: `home` keeps the top bits of the product
};

} // namespace rkn
