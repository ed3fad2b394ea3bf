#pragma once

// A yes-or-no field that keeps, in a counter shared by all fields of its kind, how many of them are set.
// Every change goes through the field, its copies count as fields of their own, and a field that goes away
// takes its own part with it, so the counter is never stale: while it is zero, no field of the kind is set,
// and a walk that only looks for set ones need not read any.

namespace rkn {

template <int& set_count>
class counted_flag {
public:
    counted_flag() = default;
    counted_flag(const counted_flag& other) { *this = other.value_; }
    counted_flag& operator=(const counted_flag& other) { return *this = other.value_; }
    counted_flag& operator=(bool value) {
        set_count += static_cast<int>(value) - static_cast<int>(value_);
        value_ = value;
        return *this;
    }
    ~counted_flag() { *this = false; }
    operator bool() const { return value_; }

private:
    bool value_ = false;
};

} // namespace rkn
