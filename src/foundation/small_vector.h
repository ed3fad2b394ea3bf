// A vector of plain values that keeps its first few items inside itself, so that a short one never allocates.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>

namespace rkn {

// Items sit in `inline_` until more than `InlineRoom` are wanted, then in a block from `operator
// new`; `data_` points at whichever is in use, and `capacity_ > InlineRoom` alone marks an owned
// block. `push_back`, `resize` and `append` call `reserve` before they write. Items are carried
// over as bytes and no destructor is run for them, hence the assertion on `T`. Indexing, `front`,
// `back` and `pop_back` check nothing: the item must be there.
template <class T, int InlineRoom = 10>
class small_vector {
public:
    using value_type = T;

    // Written out rather than defaulted, so that `small_vector()` does not zero the inline bytes
    // first.
    small_vector() {}
    explicit small_vector(int count, const T& value = T()) { resize(count, value); }
    small_vector(std::initializer_list<T> items) { append(items.begin(), static_cast<int>(items.size())); }
    small_vector(const small_vector& other) { append(other.data_, other.size_); }
    small_vector(small_vector&& other) noexcept { take(other); }
    ~small_vector() {
        static_assert(std::is_trivially_destructible_v<T> && std::is_trivially_copy_constructible_v<T>,
                      "items are moved as bytes; use std::vector for the others");
        release();
    }

    small_vector& operator=(const small_vector& other) {
        if (this != &other) clear(), append(other.data_, other.size_);
        return *this;
    }
    small_vector& operator=(small_vector&& other) noexcept {
        if (this != &other) release(), take(other);
        return *this;
    }

    int size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& operator[](int i) { return data_[i]; }
    const T& operator[](int i) const { return data_[i]; }
    T& front() { return data_[0]; }
    const T& front() const { return data_[0]; }
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }

    bool contains(const T& value) const {
        for (const T& item : *this)
            if (item == value) return true;
        return false;
    }

    // By value, so that an item of this same vector can be pushed: the copy exists before
    // `reserve` frees the block it came from.
    void push_back(T value) {
        if (size_ == capacity_) reserve(size_ + 1);
        new (data_ + size_++) T(value);
    }
    void pop_back() { --size_; }
    void clear() { size_ = 0; }
    void resize(int count, T value = T()) {
        reserve(count);
        while (size_ < count) new (data_ + size_++) T(value);
        size_ = count < 0 ? 0 : count;
    }
    // Keeps the order of the others.
    void erase_at(int i) { move_items(data_ + i, data_ + i + 1, --size_ - i); }

    void reserve(int count) {
        if (count <= capacity_) return;
        // With the default room of 10, the eleventh push makes room for 20 and the twenty-first
        // for 40.
        const int room = count > 2 * capacity_ ? count : 2 * capacity_;
        T* larger = static_cast<T*>(::operator new(sizeof(T) * static_cast<std::size_t>(room)));
        // Must come before `release`, which frees the old block and resets `data_` and
        // `capacity_`, but leaves `size_` as it is.
        move_items(larger, data_, size_);
        release();
        data_ = larger;
        capacity_ = room;
    }

private:
    static void move_items(T* to, const T* from, int count) {
        // `erase_at` shifts items within one buffer, so the ranges may overlap and `memcpy` would
        // not do.
        if (count > 0)
            std::memmove(static_cast<void*>(to), from, sizeof(T) * static_cast<std::size_t>(count));
    }
    T* inline_items() { return reinterpret_cast<T*>(inline_); }
    void append(const T* items, int count) {
        reserve(size_ + count);
        move_items(data_ + size_, items, count);
        size_ += count;
    }
    void release() {
        if (capacity_ > InlineRoom) ::operator delete(data_);
        data_ = inline_items();
        capacity_ = InlineRoom;
    }
    // `data_` must point at the inline room, as after construction or `release`; a block still
    // held would be lost.
    void take(small_vector& other) {
        size_ = other.size_;
        if (other.capacity_ > InlineRoom) {
            data_ = other.data_, capacity_ = other.capacity_;
            // Otherwise both vectors would delete the same block.
            other.data_ = other.inline_items(), other.capacity_ = InlineRoom;
        } else {
            move_items(data_, other.data_, size_);
        }
        other.size_ = 0;
    }

    T* data_ = inline_items();
    int size_ = 0;
    int capacity_ = InlineRoom;
    alignas(T) std::byte inline_[sizeof(T) * InlineRoom];
};

} // namespace rkn
