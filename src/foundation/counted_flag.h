#pragma once

// A field that keeps, in a counter shared by all fields of its kind, how many of them hold something other
// than their unset value. Every change goes through the field, its copies count as fields of their own, and a
// field that goes away takes its own part with it, so the counter is never stale: while it is zero, every
// field of the kind is unset, and a walk that only looks for set ones need not read any.

namespace rkn {

template <class T, int& set_count, T unset = T{}>
class counted_value {
public:
    counted_value() = default;
    counted_value(const counted_value& other) { *this = other.value_; }
    counted_value& operator=(const counted_value& other) { return *this = other.value_; }
    counted_value& operator=(T value) {
        set_count += is_set(value) - is_set(value_);
        value_ = value;
        return *this;
    }
    ~counted_value() { *this = unset; }
    operator T() const { return value_; }
    // For a pointer field, the member of what it points at.
    T operator->() const { return value_; }

private:
    static int is_set(T value) { return value == unset ? 0 : 1; }

    T value_ = unset;
};

// A yes-or-no field, counted while it is set.
template <int& set_count>
using counted_flag = counted_value<bool, set_count>;

} // namespace rkn
