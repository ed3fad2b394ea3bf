/*
 * Builds, converts and combines similarity transforms. The matrices carry only rotation and
 * translation, so `update_from_matrix` leaves scale and offsets alone and `export_transform` hands
 * them out separately. `merge` and `power` deal with the identity before they turn to their
 * general formulas.
 */
#include "foundation/transform.h"

namespace rkn {
namespace {

// I - scale R: it maps the transform's fixed point to its translation.
mat2 complement(const transform& t) {
    return mat2{1, 0, 0, 1} - mat2{t.scale * t.cos, t.scale * t.sin, -t.scale * t.sin, t.scale * t.cos};
}

} // namespace

transform transform::rotation_about(vec2 centre, double sine_part, double cosine_part) {
    const double size = std::sqrt(sine_part * sine_part + cosine_part * cosine_part);
    if (size < res_linear()) return {};
    const double c = cosine_part / size, s = sine_part / size;
    // The translation is the centre less its rotated image, which keeps the centre fixed. About
    // (1, 0) with parts 2 and 0, the sine is 1 and the translation (1, 1), so (1, 0) maps to
    // itself.
    return {
        .cos = c, .sin = s, .tx = (1 - c) * centre.x - s * centre.y, .ty = s * centre.x + (1 - c) * centre.y};
}

transform transform::from_matrix(const double (*matrix)[3]) {
    transform t;
    t.update_from_matrix(matrix);
    return t;
}

void transform::update_from_matrix(const double (*matrix)[3]) {
    if (!matrix) return;
    cos = matrix[0][0], sin = matrix[0][1];
    tx = matrix[0][2], ty = matrix[1][2];
    const double size = std::sqrt(cos * cos + sin * sin);
    // A row of almost no length is left as it is rather than divided by nearly zero, and one
    // already of unit length is not rounded again.
    if (size >= res_epsilon && std::abs(size - 1) >= res_epsilon) cos /= size, sin /= size;
}

void transform::to_matrix(double (*matrix)[3]) const {
    matrix[0][0] = cos, matrix[0][1] = sin, matrix[0][2] = tx;
    matrix[1][0] = -sin, matrix[1][1] = cos, matrix[1][2] = ty;
    matrix[2][0] = 0, matrix[2][1] = 0, matrix[2][2] = 1;
}

double transform::angle() const {
    return std::abs(sin) < res_epsilon && std::abs(cos) < res_epsilon ? 0 : std::atan2(sin, cos);
}

void transform::scale_about(vec2 centre, double k) {
    // A point goes to centre + k * (point - centre). With centre 10, k = 2 and tx = 3, the result
    // is -10 + 6 = -4, twice as far from 10.
    tx = (1 - k) * centre.x + k * tx;
    ty = (1 - k) * centre.y + k * ty;
    scale *= k;
}

bool transform::is_negligible() const {
    return offset0_negligible() && offset1_negligible() && is_identity(precision::rounding);
}

transform_parts transform::classify() const {
    return {!is_identity(precision::rounding), !offset0_negligible(), !offset1_negligible(), !scale_is_one()};
}

// One test serves for the seven fields: an infinity or NaN survives the sum, and opposite
// infinities give NaN.
bool transform::is_finite() const { return std::isfinite(offset0 + offset1 + scale + cos + sin + tx + ty); }

transform merge(const transform& a, const transform& b) {
    if (a.is_identity(precision::rounding)) return b;
    if (b.is_identity(precision::rounding)) return a;
    const vec2 sum{(a.cos + b.cos) / 2, (a.sin + b.sin) / 2};
    const double size = length(sum);
    // Averaging sines and cosines takes 350 and 10 degrees to 0, not 180. Opposite turns cancel
    // out and leave no direction, so the turn a quarter before `a` stands in, midway between the
    // two.
    const vec2 turn = size > res_linear() ? sum / size : vec2{a.sin, -a.cos};
    return {.scale = (a.scale + b.scale) / 2,
            .cos = turn.x,
            .sin = turn.y,
            .tx = (a.tx + b.tx) / 2,
            .ty = (a.ty + b.ty) / 2};
}

transform power(const transform& t, double n) {
    if (n == 0) return {};
    if (n == 1) return t;
    if (n == -1) return inverse(t).value_or(transform{});
    if (n == 2) return compose(t, t);
    if (t.is_identity(precision::rounding)) return {.offset0 = n * t.offset0, .offset1 = n * t.offset1};

    transform result = transform::rotation(n * t.angle());
    // Set before `complement(result)` below, which reads it.
    result.scale = std::pow(t.scale, n);
    // Translations and offsets add up as geometric series.
    const std::optional<mat2> series = inverse(complement(t), res_linear());
    // Without an inverse, as for a pure translation, each step adds the same amount. Otherwise,
    // for scale 2, tx = 1 and n = 3, the sum is (1 - 8) / (1 - 2) = 7, that is 1 + 2 + 4.
    result.translate(series ? *series * complement(result) * t.translation() : n * t.translation());
    const double growth = std::abs(1 - t.scale) < res_linear() ? n : (1 - result.scale) / (1 - t.scale);
    result.offset0 = growth * t.offset0;
    result.offset1 = growth * t.offset1;
    return result;
}

transform_parts export_transform(const transform& t, double (*matrix)[3], double* offset0, double* offset1,
                                 double* scale) {
    if (matrix) t.to_matrix(matrix);
    if (offset0) *offset0 = t.offset0;
    if (offset1) *offset1 = t.offset1;
    if (scale) *scale = t.scale;
    const transform_parts parts = t.classify();
    // `motion` is answered even without a matrix; the others need their output.
    return {parts.motion, parts.offset0 && offset0, parts.offset1 && offset1, parts.scale && scale};
}

} // namespace rkn
