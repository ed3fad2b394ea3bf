// A map of a few keys, searched in place until it outgrows its room; from then on a larger map of the
// caller's choice holds them all. Its values are found by their keys alone, never walked in order, so the
// order of either form does not matter.
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace rkn {

template <class Key, class Value, std::size_t room, class Large = std::map<Key, Value>>
class small_map {
public:
    // The value at the key, made where there was none.
    Value& operator[](const Key& key) {
        if (by_key_) return (*by_key_)[key];
        for (auto& [at, value] : few_)
            if (at == key) return value;
        if (few_.size() < room) {
            if (few_.empty()) few_.reserve(room);
            return few_.emplace_back(key, Value()).second;
        }
        by_key_.emplace();
        for (auto& [at, value] : few_) by_key_->emplace(at, std::move(value));
        few_.clear();
        return (*by_key_)[key];
    }

    // The value at the key, or null.
    const Value* find(const Key& key) const {
        if (by_key_) {
            const auto found = by_key_->find(key);
            return found == by_key_->end() ? nullptr : &found->second;
        }
        for (const auto& [at, value] : few_)
            if (at == key) return &value;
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
        const auto found =
            std::find_if(few_.begin(), few_.end(), [&](const auto& entry) { return entry.first == key; });
        if (found == few_.end()) return std::nullopt;
        std::optional<Value> taken = std::move(found->second);
        // The last takes the place of the one forgotten.
        if (found != few_.end() - 1) *found = std::move(few_.back());
        few_.pop_back();
        return taken;
    }

private:
    std::vector<std::pair<Key, Value>> few_;
    std::optional<Large> by_key_;
};

} // namespace rkn
