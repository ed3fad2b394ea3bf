// The similarity transform in which every movement is computed and reported: a rotation, a uniform scale and
// a translation, with two offsets that travel along and are added to the radii of the geometry.
//
// A POSITIVE SINE TURNS CLOCKWISE: (x, y) maps to scale * (cos x + sin y, cos y - sin x) + (tx, ty).
#pragma once

#include "foundation/vec2.h"

#include <optional>

namespace rkn {

// What a transform is compared with to call it negligible.
enum class precision {
    resolution, // the model's linear and angular resolutions
    rounding,   // `res_epsilon` and the partition's length tolerance
};

// The parts of a transform that do something.
struct transform_parts {
    bool motion = false; // also set by a scale alone
    bool offset0 = false;
    bool offset1 = false;
    bool scale = false;

    bool any() const { return motion || offset0 || offset1 || scale; }
    // As the host sees them: 1, 2, 4 and 8 in the order above.
    int code() const { return motion * 1 + offset0 * 2 + offset1 * 4 + scale * 8; }
};

struct transform {
    double offset0 = 0; // added to a circle's radius or an ellipse's major radius
    double offset1 = 0; // added to an ellipse's minor radius
    double scale = 1;
    double cos = 1;
    double sin = 0;
    double tx = 0;
    double ty = 0;

    static transform translation_by(vec2 v) { return {.tx = v.x, .ty = v.y}; }
    // Clockwise about the origin.
    static transform rotation(double angle) { return {.cos = std::cos(angle), .sin = std::sin(angle)}; }
    // The parts need not be normalised; when both are below the linear resolution, the identity.
    static transform rotation_about(vec2 centre, double sine_part, double cosine_part);
    // From the first two rows of a host's matrix; a null matrix is the identity.
    static transform from_matrix(const double (*matrix)[3]);

    // Replaces the rotation and the translation, and keeps the scale and the offsets.
    void update_from_matrix(const double (*matrix)[3]);
    // The rotation and the translation, without the scale.
    void to_matrix(double (*matrix)[3]) const;

    vec2 rotate_vector(vec2 v) const { return {cos * v.x + sin * v.y, cos * v.y - sin * v.x}; }
    vec2 apply_direction(vec2 d) const { return renormalised(rotate_vector(d)); }
    vec2 apply_point(vec2 p) const {
        return (scale_is_one() ? rotate_vector(p) : scale * rotate_vector(p)) + translation();
    }
    vec2 translation() const { return {tx, ty}; }
    // A circle's radius through the record: scaled with it, then grown by the first offset.
    double apply_radius(double radius) const {
        return scale_is_one() ? radius + offset0 : scale * radius + offset0;
    }
    // An ellipse's minor radius through the record: scaled with it, then grown by the second offset.
    double apply_minor_radius(double radius) const {
        return scale_is_one() ? radius + offset1 : scale * radius + offset1;
    }
    // Clockwise.
    double angle() const;

    // Each of these adds a step AFTER what the transform does already.
    void then(const transform& next);
    void translate(vec2 v) { tx += v.x, ty += v.y; }
    void rotate_about(vec2 centre, double sine_part, double cosine_part) {
        then(rotation_about(centre, sine_part, cosine_part));
    }
    void rotate_by_angle(double clockwise) { then(rotation(clockwise)); }
    // Leaves the offsets alone.
    void scale_about(vec2 centre, double k);
    // Grows the radius by `d` as seen after scaling.
    void shift_offset0(double d) { offset0 += unscaled(d); }
    void shift_offset1(double d) { offset1 += unscaled(d); }

    // The offsets are not looked at.
    bool is_identity(precision p) const;
    // The identity up to rounding, offsets included.
    bool is_negligible() const;
    // The cosine is not looked at, so a half turn passes.
    bool is_translation(precision p) const;
    bool scale_is_one() const { return std::abs(scale - 1) < res_epsilon; }
    bool scale_is_one(precision p) const;
    bool offset0_negligible() const { return std::abs(offset0) < 0.2 * length_tolerance(); }
    bool offset1_negligible() const { return std::abs(offset1) < 0.2 * length_tolerance(); }
    transform_parts classify() const;
    bool is_finite() const;

private:
    static double angular_tolerance(precision p) {
        return p == precision::resolution ? res_angular() : res_epsilon;
    }
    static double linear_tolerance(precision p) {
        return p == precision::resolution ? res_linear() : length_tolerance();
    }
    double unscaled(double d) const {
        return scale_is_one() || std::abs(scale) < res_epsilon ? d : d / scale;
    }
};

inline void transform::then(const transform& next) {
    const vec2 moved = next.apply_point(translation());
    *this = {.offset0 = offset0 * next.scale + next.offset0,
             .offset1 = offset1 * next.scale + next.offset1,
             .scale = scale * next.scale,
             .cos = cos * next.cos - sin * next.sin,
             .sin = sin * next.cos + cos * next.sin,
             .tx = moved.x,
             .ty = moved.y};
}

// Inline, as motions are tested for the identity wherever geometry is placed.
inline bool transform::is_identity(precision p) const {
    const double linear = linear_tolerance(p);
    return is_translation(p) && std::abs(cos - 1) < angular_tolerance(p) &&
           length_squared(translation()) < linear * linear;
}

inline bool transform::is_translation(precision p) const {
    return std::abs(sin) < angular_tolerance(p) && scale_is_one(p);
}

inline bool transform::scale_is_one(precision p) const { return std::abs(scale - 1) < angular_tolerance(p); }

// `second` after `first`.
inline transform compose(const transform& second, transform first) {
    first.then(second);
    return first;
}

// How far from one the squared length of a turn may lie and still be the rounding of composing unit turns:
// far beyond what any number of compositions leaves, and far short of a turn that scales on purpose.
inline constexpr double turn_rounding = 1e-12;

// The inverse of t, given k, the reciprocal of t's scale. A turn composed of others keeps its cosine and sine
// only to their rounding, a few units in the last place off a unit turn: a scale about the origin, which the
// inverse takes back too, or a geometry far out would step back off where it began by that scale's share of
// its distance from the origin.
inline transform inverse_with_scale(const transform& t, double k) {
    const double squared = t.cos * t.cos + t.sin * t.sin;
    const double u = squared != 1 && std::abs(squared - 1) < turn_rounding ? 1 / squared : 1;
    if (u == 1)
        return transform{.offset0 = -k * t.offset0,
                         .offset1 = -k * t.offset1,
                         .scale = k,
                         .cos = t.cos,
                         .sin = -t.sin,
                         .tx = k * (-t.cos * t.tx + t.sin * t.ty),
                         .ty = k * (-t.sin * t.tx - t.cos * t.ty)};
    return transform{.offset0 = -k * t.offset0,
                     .offset1 = -k * t.offset1,
                     .scale = k,
                     .cos = t.cos * u,
                     .sin = -t.sin * u,
                     .tx = k * u * (-t.cos * t.tx + t.sin * t.ty),
                     .ty = k * u * (-t.sin * t.tx - t.cos * t.ty)};
}

// Nothing when the scale is zero. Inline, as every pass of the solver takes records back.
inline std::optional<transform> inverse(const transform& t) {
    if (std::abs(t.scale) < res_epsilon) return std::nullopt;
    return inverse_with_scale(t, t.scale_is_one() ? 1 : 1 / t.scale);
}

// The mean of two candidates, or the one that is not the identity.
transform merge(const transform& a, const transform& b);

// The transform applied n times; n may be negative or a fraction.
transform power(const transform& t, double n);

// Hands a transform to a host: fills the outputs that are given and answers which of them do something.
transform_parts export_transform(const transform& t, double (*matrix)[3], double* offset0, double* offset1,
                                 double* scale);

} // namespace rkn
