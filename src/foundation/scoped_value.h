// Gives a variable another value until the end of the block.
#pragma once

#include <type_traits>
#include <utility>

namespace rkn {

template <class T>
class scoped_value {
public:
    scoped_value(T& variable, std::type_identity_t<T> value)
        : variable_(variable), saved_(std::exchange(variable, std::move(value))) {}
    ~scoped_value() { variable_ = std::move(saved_); }
    scoped_value(const scoped_value&) = delete;
    scoped_value& operator=(const scoped_value&) = delete;

private:
    T& variable_;
    T saved_;
};

} // namespace rkn
