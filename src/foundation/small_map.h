// A map of a few keys, searched in place until it outgrows its room; from then on a larger map of the
// caller's choice holds them all. Its values are found by their keys alone, never walked in order, so the
// order of either form does not matter.
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <utility>

namespace rkn {

template <class Key, class Value, std::size_t room, class Large = std::map<Key, Value>>
class small_map {
public:
    small_map() = default;
    // Its few entries live within it, and are made and destroyed one at a time.
    small_map(const small_map&) = delete;
    small_map& operator=(const small_map&) = delete;
    ~small_map() { std::destroy_n(few(), count_); }

    // The value at the key, made where there was none.
    Value& operator[](const Key& key) {
        if (by_key_) return (*by_key_)[key];
        for (entry& at : *this)
            if (at.first == key) return at.second;
        if (count_ < room) return std::construct_at(few() + count_++, key, Value())->second;
        by_key_.emplace();
        for (entry& at : *this) by_key_->emplace(at.first, std::move(at.second));
        std::destroy_n(few(), std::exchange(count_, 0));
        return (*by_key_)[key];
    }

    // The value at the key, or null.
    const Value* find(const Key& key) const {
        if (by_key_) {
            const auto found = by_key_->find(key);
            return found == by_key_->end() ? nullptr : &found->second;
        }
        for (const entry& at : *this)
            if (at.first == key) return &at.second;
        return nullptr;
    }

    // The value at the key, which the map then forgets; none where there was none.
    std::optional<Value> take(const Key& key) {
        if (by_key_) {
            const auto found = by_key_->find(key);
            if (found == by_key_->end()) return std::nullopt;
            std::optional<Value> taken = std::move(found->second);
            by_key_->erase(found);
            return taken;
        }
        entry* const found = std::find_if(begin(), end(), [&](const entry& at) { return at.first == key; });
        if (found == end()) return std::nullopt;
        std::optional<Value> taken = std::move(found->second);
        // The last takes the place of the one forgotten.
        if (found != end() - 1) *found = std::move(*(end() - 1));
        std::destroy_at(few() + --count_);
        return taken;
    }

private:
    using entry = std::pair<Key, Value>;

    entry* few() { return std::launder(reinterpret_cast<entry*>(room_)); }
    const entry* few() const { return std::launder(reinterpret_cast<const entry*>(room_)); }
    entry* begin() { return few(); }
    entry* end() { return few() + count_; }
    const entry* begin() const { return few(); }
    const entry* end() const { return few() + count_; }

    // Room for the few entries, of which the first `count_` live; none once `by_key_` holds them all.
    alignas(entry) unsigned char room_[room * sizeof(entry)];
    std::size_t count_ = 0;
    std::optional<Large> by_key_;
};

} // namespace rkn
