// A number that carries its own derivatives. A residual is written once, as a formula over jets, and yields
// its value, its exact gradient or its exact Hessian according to what its inputs carry.
#pragma once

#include "foundation/vec2.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace rkn {

enum class derivative_order { none, first, second };

class jet {
public:
    // Three geometries, each with six freedoms and a curve parameter.
    static constexpr int max_variables = 21;
    static_assert(max_variables <= 32, "the held variables are bits of one word");

    jet(double constant = 0.0) : value_(constant) {}
    jet(const jet& other) { *this = other; }
    jet& operator=(const jet& other) {
        value_ = other.value_;
        count_ = other.count_;
        used_ = other.used_;
        for (std::uint32_t rest = used_; rest; rest &= rest - 1) {
            const int i = std::countr_zero(rest);
            gradient_[i] = other.gradient_[i];
        }
        if (!hessian_.empty() || !other.hessian_.empty()) {
            hessian_ = other.hessian_;
            held_ = other.held_;
        }
        return *this;
    }

    // All the variables of a jet.
    static constexpr std::uint32_t all_variables = ~std::uint32_t{0};

    // Variable `index` of `count`, at the value zero. To second order it holds the derivatives by the
    // variables of `held` alone, and is read as zero by the others: a row whose Hessian is wanted only where
    // it has unknowns pays for those alone.
    static jet variable(int index, int count, derivative_order order, std::uint32_t held = all_variables) {
        if (order != derivative_order::first) return second_order_variable(index, count, order, held);
        jet result;
        result.count_ = count;
        result.gradient_[index] = 1.0;
        result.used_ = std::uint32_t{1} << index;
        return result;
    }

    // A first-order jet of `count` variables whose derivatives are known: `derivatives[k]` by variable
    // `indices[k]`, the others zero.
    template <std::size_t n>
    static jet first_order(double value, int count, const int (&indices)[n], const double (&derivatives)[n]) {
        jet result(value);
        result.count_ = count;
        for (std::size_t k = 0; k < n; ++k) {
            result.gradient_[indices[k]] = derivatives[k];
            result.used_ |= std::uint32_t{1} << indices[k];
        }
        return result;
    }

    // The partial derivatives of a function of two arguments.
    struct partials {
        double a = 0, b = 0;
        double aa = 0, ab = 0, bb = 0;
    };
    // The chain rule: f(a, b), given its value and partial derivatives.
    static jet apply(const jet& a, const jet& b, double value, const partials& f) {
        jet result(value);
        result.count_ = std::max(a.count_, b.count_);
        result.used_ = a.used_ | b.used_;
        for (std::uint32_t rest = result.used_; rest; rest &= rest - 1) {
            const int i = std::countr_zero(rest);
            result.gradient_[i] = f.a * a.derivative(i) + f.b * b.derivative(i);
        }
        if (!a.hessian_.empty() || !b.hessian_.empty()) result.add_second_derivatives(a, b, f);
        return result;
    }

    // *this + c and c * *this for a constant c: the same numbers as with a jet for the constant, without one.
    jet plus(double c) const {
        if (!hessian_.empty()) return apply(*this, jet(c), value_ + c, {1, 1});
        jet result(value_ + c);
        result.count_ = count_;
        result.used_ = used_;
        for (std::uint32_t rest = used_; rest; rest &= rest - 1) {
            const int i = std::countr_zero(rest);
            result.gradient_[i] = 1.0 * gradient_[i] + 1.0 * 0.0;
        }
        return result;
    }
    jet times(double c) const {
        if (!hessian_.empty()) return apply(jet(c), *this, c * value_, {value_, c, 0, 1, 0});
        jet result(c * value_);
        result.count_ = count_;
        result.used_ = used_;
        for (std::uint32_t rest = used_; rest; rest &= rest - 1) {
            const int i = std::countr_zero(rest);
            result.gradient_[i] = value_ * 0.0 + c * gradient_[i];
        }
        return result;
    }

    // The same in place, which spares a row the copy of its derivatives.
    void add_constant(double c) {
        if (!hessian_.empty()) {
            *this = plus(c);
            return;
        }
        value_ = value_ + c;
        for (std::uint32_t rest = used_; rest; rest &= rest - 1) {
            const int i = std::countr_zero(rest);
            gradient_[i] = 1.0 * gradient_[i] + 1.0 * 0.0;
        }
    }
    void scale_by(double c) {
        if (!hessian_.empty()) {
            *this = times(c);
            return;
        }
        const double before = value_;
        value_ = c * before;
        for (std::uint32_t rest = used_; rest; rest &= rest - 1) {
            const int i = std::countr_zero(rest);
            gradient_[i] = before * 0.0 + c * gradient_[i];
        }
    }

    double value() const { return value_; }
    bool is_constant() const { return count_ == 0; }
    double derivative(int i) const { return used_ >> i & 1 ? gradient_[i] : 0.0; }
    double second_derivative(int i, int j) const {
        if (hessian_.empty() || !(held_ >> i & 1) || !(held_ >> j & 1)) return 0.0;
        return hessian_[static_cast<std::size_t>(held_index(i) * held_count() + held_index(j))];
    }

    // The same derivatives at another value, as when an angle is moved by whole turns.
    jet with_value(double value) const {
        jet result = *this;
        result.value_ = value;
        return result;
    }

private:
    static jet second_order_variable(int index, int count, derivative_order order, std::uint32_t held);
    void add_second_derivatives(const jet& a, const jet& b, const partials& f);
    // The place of a held variable among the held ones, and their number.
    int held_index(int i) const { return std::popcount(held_ & ((std::uint32_t{1} << i) - 1)); }
    int held_count() const { return std::popcount(held_); }

    double value_;
    int count_ = 0;
    // The variables whose derivatives are held; the others are zero. A first-order jet holds only those that
    // its inputs reach, so that a row costs what its own freedoms cost; a second-order one holds all that
    // its variables were asked to hold.
    std::uint32_t used_ = 0;
    double gradient_[max_variables];
    // To second order: the variables of the Hessian, which is square over them in their order.
    std::uint32_t held_ = 0;
    std::vector<double> hessian_;
};

inline jet operator+(const jet& a, const jet& b) { return jet::apply(a, b, a.value() + b.value(), {1, 1}); }
inline jet operator-(const jet& a, const jet& b) { return jet::apply(a, b, a.value() - b.value(), {1, -1}); }
inline jet operator-(const jet& a) { return 0.0 - a; }
inline jet operator*(const jet& a, const jet& b) {
    return jet::apply(a, b, a.value() * b.value(), {b.value(), a.value(), 0, 1, 0});
}
jet operator/(const jet& a, const jet& b);

jet sine(const jet& angle);
jet cosine(const jet& angle);

struct jet_vec {
    jet_vec() = default;
    jet_vec(vec2 v) : x(v.x), y(v.y) {}
    jet_vec(const jet& x_part, const jet& y_part) : x(x_part), y(y_part) {}

    vec2 value() const { return {x.value(), y.value()}; }
    const jet& operator[](int axis) const { return axis == 0 ? x : y; }

    jet x, y;
};

inline jet_vec operator+(const jet_vec& a, const jet_vec& b) { return {a.x + b.x, a.y + b.y}; }
inline jet_vec operator-(const jet_vec& a, const jet_vec& b) { return {a.x - b.x, a.y - b.y}; }
inline jet_vec operator*(const jet& k, const jet_vec& v) { return {k * v.x, k * v.y}; }
inline jet dot(const jet_vec& a, const jet_vec& b) { return a.x * b.x + a.y * b.y; }
inline jet cross(const jet_vec& a, const jet_vec& b) { return a.x * b.y - a.y * b.x; }
inline jet_vec perp(const jet_vec& v) { return {v.y, -v.x}; }
inline jet_vec left_of(const jet_vec& v) { return {-v.y, v.x}; }

// A vanishing vector has no direction, so its length and angle are then given no derivatives.
jet length(const jet_vec& v);
jet angle_of(const jet_vec& v);

// A vanishing vector is left as it is.
jet_vec unit(const jet_vec& v);

// Turned counter-clockwise.
jet_vec turned(const jet_vec& v, const jet& angle);

// The angle moved by whole turns into [-pi, pi), [0, 2 pi) and [-pi, pi] (where both ends stay).
double wrap_angle_pi(double angle);
double wrap_angle_2pi(double angle);
double reduce_angle(double angle);
inline jet wrap_angle_pi(const jet& angle) { return angle.with_value(wrap_angle_pi(angle.value())); }
inline jet reduce_angle(const jet& angle) { return angle.with_value(reduce_angle(angle.value())); }

// The angle of v in [0, 2 pi); 0 when v vanishes.
double angle_of_vector(vec2 v);

} // namespace rkn
