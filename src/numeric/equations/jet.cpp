#include "numeric/equations/jet.h"

#include <cmath>

namespace rkn {

jet jet::second_order_variable(int index, int count, derivative_order order) {
    jet result;
    if (order == derivative_order::none) return result;
    result.count_ = count;
    std::fill_n(result.gradient_, count, 0.0);
    result.gradient_[index] = 1.0;
    result.used_ = (std::uint32_t{1} << count) - 1;
    result.hessian_.assign(static_cast<std::size_t>(count * count), 0);
    return result;
}

void jet::add_second_derivatives(const jet& a, const jet& b, const partials& f) {
    const int count = count_;
    hessian_.reserve(static_cast<std::size_t>(count * count));
    for (int i = 0; i < count; ++i) {
        const double along_a = f.aa * a.derivative(i) + f.ab * b.derivative(i);
        const double along_b = f.ab * a.derivative(i) + f.bb * b.derivative(i);
        for (int j = 0; j < count; ++j)
            hessian_.push_back(f.a * a.second_derivative(i, j) + f.b * b.second_derivative(i, j) +
                               along_a * a.derivative(j) + along_b * b.derivative(j));
    }
}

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
    return jet::apply(v.x, v.y, size, {u.x, u.y, u.y * u.y / size, -u.x * u.y / size, u.x * u.x / size});
}

jet angle_of(const jet_vec& v) {
    const double size = length(v.value());
    if (size <= res_epsilon) return angle_of(v.value());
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
    if (angle.is_constant() && angle.value() == 0) return v;
    return cosine(angle) * v + sine(angle) * left_of(v);
}

double wrap_angle_pi(double angle) {
    const double rest = std::fmod(angle, two_pi);
    if (rest < -pi) return rest + two_pi;
    return rest >= pi ? rest - two_pi : rest;
}

double wrap_angle_2pi(double angle) {
    const double rest = std::fmod(angle, two_pi);
    return rest < 0 ? rest + two_pi : rest;
}

double reduce_angle(double angle) {
    const double rest = std::fmod(angle, two_pi);
    if (rest < -pi) return rest + two_pi;
    return rest > pi ? rest - two_pi : rest;
}

double angle_of_vector(vec2 v) {
    return std::abs(v.x) < res_epsilon && std::abs(v.y) < res_epsilon ? 0 : positive_angle_of(v);
}

} // namespace rkn
