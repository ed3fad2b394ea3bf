// A map from distinct pointers to small values in one open-addressed table, laid out as `pointer_set` lays
// its own: a lookup reads a short run of neighbouring slots, and adding allocates only when the table grows.
#pragma once

#include "foundation/pointer_set.h"

#include <bit>
#include <cstddef>
#include <utility>
#include <vector>

namespace rkn {

template <class T, class Value>
class pointer_map {
public:
    int size() const { return count_; }
    bool empty() const { return count_ == 0; }

    // Null when the key is not in the map.
    const Value* find(const T* key) const {
        if (slots_.empty()) return nullptr;
        for (std::size_t i = home(key);; i = next(i)) {
            if (slots_[i].key == key) return &slots_[i].value;
            if (!slots_[i].key) return nullptr;
        }
    }

    // False, leaving the value that is there, when the key was in the map already.
    bool insert(const T* key, Value value) {
        make_room_for_one();
        std::size_t i = home(key);
        for (; slots_[i].key; i = next(i))
            if (slots_[i].key == key) return false;
        slots_[i] = {key, std::move(value)};
        ++count_;
        return true;
    }

    // Gives the key the value, whether or not it was in the map.
    void assign(const T* key, Value value) {
        make_room_for_one();
        std::size_t i = home(key);
        for (; slots_[i].key; i = next(i))
            if (slots_[i].key == key) {
                slots_[i].value = std::move(value);
                return;
            }
        slots_[i] = {key, std::move(value)};
        ++count_;
    }

    // The key's value, added as `Value{}` where the key was not in the map. The reference holds until the
    // next key is added.
    Value& value_of(const T* key) {
        if (!slots_.empty())
            for (std::size_t i = home(key); slots_[i].key; i = next(i))
                if (slots_[i].key == key) return slots_[i].value;
        make_room_for_one();
        std::size_t i = home(key);
        while (slots_[i].key) i = next(i);
        slots_[i] = {key, Value{}};
        ++count_;
        return slots_[i].value;
    }

    // Hands `visit(key, value)` every entry, in no order that a caller may rely on.
    template <class Visit>
    void for_each(Visit&& visit) const {
        for (const slot& held : slots_)
            if (held.key) visit(held.key, held.value);
    }

    // Makes room for `count` keys in all, so that adding up to that many allocates no more.
    void reserve(int count) {
        std::size_t wanted = first_size;
        while (wanted < 2 * static_cast<std::size_t>(count)) wanted *= 2;
        if (wanted > slots_.size()) rehash(wanted);
    }

    // Keeps the table, so that filling it again to the same size does not allocate.
    void clear() {
        if (count_ == 0) return;
        for (slot& emptied : slots_) emptied = {};
        count_ = 0;
    }

private:
    static constexpr std::size_t first_size = 16;

    struct slot {
        const T* key = nullptr; // null where empty
        Value value{};
    };

    std::size_t mask() const { return slots_.size() - 1; }
    std::size_t next(std::size_t i) const { return (i + 1) & mask(); }
    std::size_t home(const T* key) const { return pointer_home_slot(key, shift_); }

    // The table stays at most half full, which keeps the runs short.
    void make_room_for_one() {
        if (2 * (static_cast<std::size_t>(count_) + 1) > slots_.size())
            rehash(slots_.empty() ? first_size : 2 * slots_.size());
    }

    // Moves every entry into a new table of `size` slots, a power of two.
    void rehash(std::size_t size) {
        std::vector<slot> old = std::exchange(slots_, std::vector<slot>(size));
        shift_ = 64 - std::countr_zero(slots_.size());
        count_ = 0;
        for (slot& kept : old)
            if (kept.key) insert(kept.key, std::move(kept.value));
    }

    std::vector<slot> slots_; // a power of two of them
    int count_ = 0;
    int shift_ = 64; // 64 less the bits of a slot's index: `home` keeps the top bits of the product
};

} // namespace rkn
