/*
 * Does the parts of jet arithmetic that need more than the header's inline code: second
 * derivatives, division, trigonometry, vector length and angle, and the wrapping of plain angles.
 * Functions of jets work out a value and its partial derivatives and pass them to jet::apply,
 * which applies the chain rule and calls add_second_derivatives when an input has a Hessian. A
 * Hessian is packed over the held variables in ascending order, and the loops here depend on that
 * order.
 */
#include "numeric/equations/jet.h"

#include <cmath>

namespace rkn {

jet jet::second_order_variable(int index, int count, derivative_order order, std::uint32_t held) {
    jet result;
    // Without derivatives the result is the constant zero, and its count of 0 makes is_constant()
    // true.
    if (order == derivative_order::none) return result;
    result.count_ = count;
    result.held_ = held & ((std::uint32_t{1} << count) - 1);
    result.used_ = result.held_;
    // gradient_ starts uninitialised and used_ says which slots may be read, so a slot must be
    // written before its bit is relied on.
    for (std::uint32_t rest = result.used_; rest; rest &= rest - 1)
        result.gradient_[std::countr_zero(rest)] = 0.0;
    if (result.used_ >> index & 1) result.gradient_[index] = 1.0;
    const auto held_count = static_cast<std::size_t>(result.held_count());
    // With variables 0, 1 and 4 held this is a 3 by 3 block of zeros. Being non-empty is what
    // marks the jet as second order.
    result.hessian_.assign(held_count * held_count, 0);
    return result;
}

void jet::add_second_derivatives(const jet& a, const jet& b, const partials& f) {
    // Jets of one row hold the same variables; one without a Hessian has none to add.
    held_ = (a.hessian_.empty() ? 0 : a.held_) | (b.hessian_.empty() ? 0 : b.held_);
    const bool a_matches = a.hessian_.empty() || a.held_ == held_;
    const bool b_matches = b.hessian_.empty() || b.held_ == held_;
    const int count = held_count();
    hessian_.reserve(static_cast<std::size_t>(count * count));
    // Packed positions differ when the held sets do, so entries are looked up by variable and read
    // as zero where one input lacks them.
    if (!a_matches || !b_matches) {
        for (std::uint32_t rows = held_; rows; rows &= rows - 1) {
            const int i = std::countr_zero(rows);
            const double along_a = f.aa * a.derivative(i) + f.ab * b.derivative(i);
            const double along_b = f.ab * a.derivative(i) + f.bb * b.derivative(i);
            for (std::uint32_t columns = held_; columns; columns &= columns - 1) {
                const int j = std::countr_zero(columns);
                hessian_.push_back(f.a * a.second_derivative(i, j) + f.b * b.second_derivative(i, j) +
                                   along_a * a.derivative(j) + along_b * b.derivative(j));
            }
        }
        return;
    }
    // The same sums, read in place.
    const double* from_a = a.hessian_.empty() ? nullptr : a.hessian_.data();
    const double* from_b = b.hessian_.empty() ? nullptr : b.hessian_.data();
    for (std::uint32_t rows = held_; rows; rows &= rows - 1) {
        const int i = std::countr_zero(rows);
        const double along_a = f.aa * a.derivative(i) + f.ab * b.derivative(i);
        const double along_b = f.ab * a.derivative(i) + f.bb * b.derivative(i);
        for (std::uint32_t columns = held_; columns; columns &= columns - 1) {
            const int j = std::countr_zero(columns);
            // Both Hessians have the layout being written, so one step per entry keeps the
            // pointers aligned.
            const double second_a = from_a ? *from_a++ : 0.0, second_b = from_b ? *from_b++ : 0.0;
            hessian_.push_back(f.a * second_a + f.b * second_b + along_a * a.derivative(j) +
                               along_b * b.derivative(j));
        }
    }
}

// The divisor's value must not be zero. For 6 / 2, q is 3 and r is 0.5: the first derivatives are
// 0.5 and -1.5, the mixed one -0.25 and the second by b 1.5.
jet operator/(const jet& a, const jet& b) {
    const double q = a.value() / b.value(), r = 1 / b.value();
    return jet::apply(a, b, q, {r, -q * r, 0, -r * r, 2 * q * r * r});
}

jet sine(const jet& angle) {
    const double s = std::sin(angle.value());
    return jet::apply(angle, {}, s, {.a = std::cos(angle.value()), .aa = -s});
}

jet cosine(const jet& angle) {
    const double c = std::cos(angle.value());
    return jet::apply(angle, {}, c, {.a = -std::sin(angle.value()), .aa = -c});
}

jet length(const jet_vec& v) {
    const double size = length(v.value());
    if (size <= res_epsilon) return size;
    const vec2 u = v.value() / size;
    // For (3, 4) the size is 5 and u is (0.6, 0.8), giving second derivatives 0.128, -0.096 and
    // 0.072.
    return jet::apply(v.x, v.y, size, {u.x, u.y, u.y * u.y / size, -u.x * u.y / size, u.x * u.x / size});
}

jet angle_of(const jet_vec& v) {
    const double size = length(v.value());
    if (size <= res_epsilon) return angle_of(v.value());
    // For (3, 4), w is (0.12, 0.16), so the angle changes by -0.16 per unit of x and 0.12 per unit
    // of y.
    const vec2 w = v.value() / (size * size);
    return jet::apply(v.x, v.y, angle_of(v.value()),
                      {-w.y, w.x, 2 * w.x * w.y, w.y * w.y - w.x * w.x, -2 * w.x * w.y});
}

jet_vec unit(const jet_vec& v) {
    const jet size = length(v);
    if (size.value() <= res_epsilon) return v;
    return {v.x / size, v.y / size};
}

jet_vec turned(const jet_vec& v, const jet& angle) {
    // Only a constant zero may be skipped: a variable angle that is now zero still has derivatives
    // to pass on.
    if (angle.is_constant() && angle.value() == 0) return v;
    return cosine(angle) * v + sine(angle) * left_of(v);
}

double wrap_angle_pi(double angle) {
    // fmod keeps the sign of its argument and stays within one turn of zero, so a single
    // correction is enough. 3 pi leaves pi, which becomes -pi.
    const double rest = std::fmod(angle, two_pi);
    if (rest < -pi) return rest + two_pi;
    return rest >= pi ? rest - two_pi : rest;
}

double wrap_angle_2pi(double angle) {
    const double rest = std::fmod(angle, two_pi);
    return rest < 0 ? rest + two_pi : rest;
}

// Differs from wrap_angle_pi only at the upper end: 3 pi gives pi here.
double reduce_angle(double angle) {
    const double rest = std::fmod(angle, two_pi);
    if (rest < -pi) return rest + two_pi;
    return rest > pi ? rest - two_pi : rest;
}

double angle_of_vector(vec2 v) {
    return std::abs(v.x) < res_epsilon && std::abs(v.y) < res_epsilon ? 0 : positive_angle_of(v);
}

} // namespace rkn
