/*
 * Finds the one similarity that carries a group of geometries from its position before a record to
 * its position after it, or finds that there is none. Construction picks, once, which geometries
 * supply an anchor point, a direction and a size. fit() measures those same references in two
 * position modes and builds a translation, turn and scale from the differences; follows() then
 * holds that motion against the geometries' own records. The position mode is shared state that
 * the measuring code reads implicitly, so the order of the mode switches in fit() matters.
 */
#include "core/snapshot/fit.h"

#include "geometry/internal_geometry.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/identity_tests.h"

#include <array>
#include <cmath>

namespace rkn {
namespace {

// The position modes that read a group before and after the record examined.
struct reading_modes {
    position_mode before, after;
};

// A slot outside the three cases gets the same mode twice, so the references measure alike and the
// fitted motion is no motion.
reading_modes modes_of(record_slot examined) {
    switch (examined) {
    case record_slot::solved: return {position_mode::previous, position_mode::incremental};
    case record_slot::previous: return {position_mode::original, position_mode::previous};
    case record_slot::trial: return {position_mode::previous, position_mode::incremental_trial};
    }
    return {position_mode::original, position_mode::original};
}

// One member of a listed kind is enough to leave the whole group without a fit. A kind not listed
// is accepted, and follows() lets it through unchecked unless it has a case there too.
bool without_fit(geometry_kind kind) {
    using enum geometry_kind;
    switch (kind) {
    case scalable_set:
    case set:
    case scalar_unknown:
    case vector_unknown:
    case structure:
    case linear_pattern:
    case circular_pattern:
    case internal:
    case profile: return true;
    default: return false;
    }
}

// A record that cannot be inverted counts as the identity, so in follows() a curve with such a
// record passes only if the fitted transform is itself the identity within the resolution.
transform inverted_or_identity(const transform& t) { return inverse(t).value_or(transform{}); }

bool is_line(const internal_geometry& g) { return g.is_line(); }
// A circle serves as a point as well, so two circles can supply a direction between them.
bool is_point_like(const internal_geometry& g) { return g.is_point() || g.is_circle(); }

bool lines_coincide(const internal_geometry& a, const internal_geometry& b) {
    // The parallel test is needed first: where the lines cross, the one point of b measured below
    // may happen to lie on a, and the two would pass as the same line.
    if (!directions_parallel(a, b, res_angular())) return false;
    return std::abs(signed_distance_from_line(b.line_point(), a)) < res_linear();
}

// The first geometry of each kind in a scan of the group.
struct first_of_kinds {
    const internal_geometry* circle = nullptr;
    const internal_geometry* ellipse = nullptr;
    const internal_geometry* parametric = nullptr;
    const internal_geometry* spline = nullptr;
    const internal_geometry* curve_offset = nullptr;
    const internal_geometry* ellipse_offset = nullptr;

    void note(const internal_geometry& g) {
        // Later geometries of a kind already seen are ignored, so the choice depends on the order
        // of the group.
        const auto keep = [&](const internal_geometry*& first) {
            if (!first) first = &g;
        };
        switch (g.kind()) {
        case geometry_kind::circle:
        case geometry_kind::circle_variant: keep(circle); break;
        case geometry_kind::ellipse: keep(ellipse); break;
        case geometry_kind::parametric: keep(parametric); break;
        case geometry_kind::spline: keep(spline); break;
        case geometry_kind::curve_offset: keep(curve_offset); break;
        case geometry_kind::ellipse_offset: keep(ellipse_offset); break;
        default: break;
        }
    }
    // In the order in which a curve is preferred as a reference.
    std::array<const internal_geometry*, 4> curves() const {
        return {spline, parametric, ellipse_offset, curve_offset};
    }
};

} // namespace

// The choices are made in whatever position mode is current at construction and then stay fixed,
// so that fit() compares the same feature before and after. An early return leaves valid_ false,
// and fit() then gives nothing.
snapshot_fit::snapshot_fit(std::vector<internal_geometry*> group) : group_(std::move(group)) {
    if (group_.empty()) return;
    for (const internal_geometry* g : group_)
        if (without_fit(g->kind())) return;
    choose_anchor();
    choose_direction();
    choose_size();
    valid_ = true;
}

void snapshot_fit::choose_anchor() {
    first_of_kinds first;
    const internal_geometry *line = nullptr, *second_line = nullptr;
    for (const internal_geometry* g : group_) {
        // A point ends the scan at once; the other kinds wait for its end, because a point later
        // in the group outranks them.
        if (g->is_point()) {
            anchor_ = {anchor_kind::point, g};
            return;
        }
        first.note(*g);
        if (is_line(*g)) {
            if (!line)
                line = g;
            else if (!second_line && !directions_parallel(*line, *g, res_angular()))
                second_line = g;
        }
    }
    // Lines come after all of these, since a line alone fixes no point along itself.
    for (const internal_geometry* g : {first.circle, first.ellipse, first.spline, first.parametric,
                                       first.ellipse_offset, first.curve_offset})
        if (g) {
            anchor_ = {anchor_kind::point, g};
            return;
        }
    // The second line is the first one found that is not parallel to the first, so of two
    // parallels and a crossing line the crossing line is taken. With no line either, the anchor
    // stays at the origin, which measures the same before and after and gives no translation.
    if (line && second_line)
        anchor_ = {anchor_kind::line_crossing, line, second_line};
    else if (line)
        anchor_ = {anchor_kind::line_foot, line};
}

// A line wins at once, then the curves, then two points or circles that lie apart. Only the first
// point is compared with later ones, so for points P, P, Q the pair is P and Q.
void snapshot_fit::choose_direction() {
    first_of_kinds first;
    const internal_geometry *point = nullptr, *second_point = nullptr;
    for (const internal_geometry* g : group_) {
        if (is_line(*g)) {
            direction_ = {direction_kind::of_geometry, g};
            return;
        }
        first.note(*g);
        if (is_point_like(*g)) {
            if (!point)
                point = g;
            else if (!second_point && !points_coincide(*point, *g, res_linear()))
                second_point = g;
        }
    }
    for (const internal_geometry* g :
         {first.ellipse, first.spline, first.parametric, first.ellipse_offset, first.curve_offset})
        if (g) {
            direction_ = {direction_kind::of_geometry, g};
            return;
        }
    // Without such a pair the kind stays none, and fit() leaves the turn out.
    if (point && second_point) direction_ = {direction_kind::between_points, point, second_point};
}

void snapshot_fit::choose_size() {
    first_of_kinds first;
    const internal_geometry *point = nullptr, *second_point = nullptr;
    std::vector<const internal_geometry*> lines;
    for (const internal_geometry* g : group_) {
        // A circle whose radius is within the linear resolution is too small to divide by, but it
        // still counts as a point below.
        if (g->is_circle() && g->circle_radius() > res_linear()) {
            size_ = {size_kind::of_geometry, g};
            return;
        }
        if (is_point_like(*g)) {
            if (!point)
                point = g;
            else if (!second_point && !points_coincide(*point, *g, res_linear()))
                second_point = g;
        }
        if (is_line(*g)) lines.push_back(g);
        if (!g->is_circle()) first.note(*g);
    }
    if (first.ellipse) {
        size_ = {size_kind::of_geometry, first.ellipse};
        return;
    }
    for (const internal_geometry* curve : first.curves()) {
        if (!curve) continue;
        // A chord of the curve that is long enough to measure.
        const curve_range limits = curve->parameter_limits();
        const vec2 low = curve->point_at(limits.lower);
        // The ends of a closed curve coincide, so the upper parameter is halved towards the lower
        // one until the chord is long enough. For a range of 0 to 8 the tries are 8, 4, 2 and so
        // on, ten in all; if none succeeds, the next curve is tried.
        double t = limits.upper;
        for (int tries = 0; tries < 10; ++tries) {
            if (distance(low, curve->point_at(t)) > res_linear()) {
                size_ = {size_kind::of_geometry, curve, nullptr, nullptr, limits.lower, t};
                return;
            }
            t = (t + limits.lower) / 2;
        }
    }
    if (point && second_point) {
        size_ = {size_kind::between_points, point, second_point};
        return;
    }
    // A single line has no size of its own, and neither has a single point.
    if (lines.empty() || (lines.size() == 1 && !point)) return;
    if (point) {
        for (const internal_geometry* line : lines)
            if (point_distance_to_g(point->generic_point(), *line) >= res_linear()) {
                size_ = {size_kind::point_to_line, point, line};
                return;
            }
        // The point lies on every line here, so only distances between lines are left, and those
        // need two lines. Without a point, the test above has already made sure of two.
        if (lines.size() < 2) return;
    }
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (directions_parallel(*lines[0], *lines[i], res_angular()) &&
            !lines_coincide(*lines[0], *lines[i])) {
            size_ = {size_kind::between_parallels, lines[0], lines[i]};
            return;
        }
    // Two lines that cross, or that coincide, fix no length.
    if (lines.size() <= 2) return;
    const internal_geometry* a = lines[0];
    const internal_geometry *b = nullptr, *c = nullptr;
    std::size_t k = 1;
    // The loop steps k once more after finding b, so the search for c starts behind it.
    for (; k < lines.size() && !b; ++k)
        if (!lines_coincide(*a, *lines[k])) b = lines[k];
    if (!b) return;
    const bool ab_parallel = directions_parallel(*a, *b, res_angular());
    for (; k < lines.size() && !c; ++k) {
        const internal_geometry& l = *lines[k];
        const bool fits = ab_parallel ? !directions_parallel(*a, l, res_angular()) &&
                                            !directions_parallel(*b, l, res_angular())
                                      : !lines_coincide(*a, l) && !lines_coincide(*b, l);
        if (fits) c = &l;
    }
    if (!c) return;
    // The first reference must be a line that crosses the other two. For the lines y = 0, x = 0
    // and x + y = 4 in that order, it is y = 0, crossed at (0, 0) and (4, 0), which gives a size
    // of 4.
    if (ab_parallel)
        size_ = {size_kind::along_crossing_line, c, a, b};
    else if (directions_parallel(*c, *a, res_angular()))
        size_ = {size_kind::along_crossing_line, b, a, c};
    else
        size_ = {size_kind::along_crossing_line, a, b, c};
}

vec2 snapshot_fit::measure_anchor() const {
    switch (anchor_.kind) {
    case anchor_kind::point: return anchor_.first->generic_point();
    // The foot of the perpendicular from the origin does not change when the line slides along
    // itself, so such a slide adds no translation.
    case anchor_kind::line_foot: return point_foot_on_line({}, *anchor_.first);
    case anchor_kind::line_crossing:
        if (const std::optional<vec2> crossing = line_line_intersection(*anchor_.first, *anchor_.second))
            return *crossing;
        // Lines that crossed when they were chosen may have no crossing in the mode being read;
        // the first line then serves alone.
        return point_foot_on_line({}, *anchor_.first);
    case anchor_kind::origin: return {};
    }
    return {};
}

std::optional<vec2> snapshot_fit::measure_direction() const {
    switch (direction_.kind) {
    case direction_kind::of_geometry: return unit(direction_.first->generic_direction());
    case direction_kind::between_points: {
        const vec2 from = direction_.first->generic_point(), to = direction_.second->generic_point();
        // Points that have come together in this mode have no direction to normalise, so a fixed
        // one is returned.
        return distance(from, to) < res_linear() ? vec2{1.0, 0.0} : unit(to - from);
    }
    case direction_kind::none: return std::nullopt;
    }
    return std::nullopt;
}

// No value means that the group has no size reference, and fit() keeps the scale out. A zero means
// that the reference has vanished, as when a crossing is lost, and fit() then gives up.
std::optional<double> snapshot_fit::measure_size() const {
    const internal_geometry* a = size_.first;
    switch (size_.kind) {
    case size_kind::none: return std::nullopt;
    case size_kind::of_geometry:
        if (a->is_circle()) return a->circle_radius();
        if (a->is_ellipse()) return (a->ellipse_major_radius() + a->ellipse_minor_radius()) / 2;
        return distance(a->point_at(size_.lower), a->point_at(size_.upper));
    case size_kind::between_points: return distance(a->generic_point(), size_.second->generic_point());
    case size_kind::point_to_line: return point_distance_to_g(a->generic_point(), *size_.second);
    case size_kind::between_parallels: return parallel_lines_distance(*a, *size_.second).value_or(0.0);
    case size_kind::along_crossing_line: {
        const std::optional<vec2> p = line_line_intersection(*a, *size_.second);
        const std::optional<vec2> q = line_line_intersection(*a, *size_.third);
        return p && q ? distance(*p, *q) : 0.0;
    }
    }
    return std::nullopt;
}

std::optional<fitted_motion> snapshot_fit::fit(record_slot examined) const {
    if (!valid_) return std::nullopt;
    const reading_modes modes = modes_of(examined);
    const position_mode_scope reading(modes.before);
    const vec2 a = measure_anchor();
    const std::optional<vec2> d0 = measure_direction();
    const std::optional<double> s0 = measure_size();
    // This also keeps the division by *s0 below away from zero.
    if (s0 && std::abs(*s0) < length_tolerance()) return std::nullopt;
    set_position_mode(modes.after);
    const vec2 b = measure_anchor();
    const std::optional<vec2> d1 = measure_direction();
    const std::optional<double> s1 = measure_size();
    if (s1 && std::abs(*s1) < length_tolerance()) return std::nullopt;

    // The translation brings the anchor to b, and the turn and the scale are both about b, so the
    // anchor stays matched whatever they are. A size that goes from 2 to 3 gives a scale of 1.5.
    transform t = transform::translation_by(b - a);
    if (d0 && d1) t.rotate_about(b, cross(*d1, *d0), dot(*d1, *d0));
    if (s0 && s1) t.scale_about(b, *s1 / *s0);
    // follows() applies both the records and the fitted transform to positions from before the
    // motion, so the mode has to go back first.
    set_position_mode(modes.before);
    if (!follows(t, examined)) return std::nullopt;
    return fitted_motion{.motion = t,
                         .moved = length(t.translation()) > res_linear(),
                         .turned = d0 && std::abs(t.angle()) > res_angular(),
                         .scaled = s0 && std::abs(t.scale - 1) > res_angular()};
}

bool snapshot_fit::follows(const transform& t, record_slot examined) const {
    // Each tolerance is at least ten times the rounding of a value of the transform's size.
    const double e = std::log10(res_epsilon) + 1.0 + std::log10(t.scale);
    const auto raised = [e](double resolution) {
        return std::log10(resolution) < e ? std::pow(10.0, e) : resolution;
    };
    const double linear = raised(res_linear()), angular = raised(res_angular());
    const auto near = [linear](vec2 p, vec2 q) { return distance(p, q) <= linear; };
    const auto same_turn = [angular](vec2 u, vec2 v) {
        // The cross product also vanishes for opposite directions; the sign of the dot product
        // rules those out.
        return std::abs(cross(u, v)) <= angular && dot(u, v) > 0;
    };
    const auto same_size = [&](double r, double offset_m, const transform& m, double offset_t) {
        // Offsets are added before scaling. A radius of 5 with an offset of 1 at scale 1 agrees
        // with a scale of 1.2 and no offset, as both give 6.
        return std::abs((offset_m + r) * m.scale - (r + offset_t) * t.scale) <= linear;
    };
    for (const internal_geometry* g : group_) {
        const transform& m = g->record(examined);
        switch (g->kind()) {
        case geometry_kind::point:
            if (!near(m.apply_point(g->point_point()), t.apply_point(g->point_point()))) return false;
            break;
        case geometry_kind::line: {
            const vec2 p = g->line_point(), u = unit(g->line_direction());
            const vec2 um = m.apply_direction(u), ut = t.apply_direction(u);
            if (!same_turn(um, ut)) return false;
            // Only the distance across the line counts, because a shift along it leaves the same
            // line. The mean direction um + ut cannot vanish, since same_turn() has already
            // required the two to point the same way.
            if (std::abs(cross(m.apply_point(p) - t.apply_point(p), unit(um + ut))) > linear) return false;
            break;
        }
        case geometry_kind::circle:
        case geometry_kind::circle_variant:
            if (!near(m.apply_point(g->circle_center()), t.apply_point(g->circle_center())) ||
                !same_size(g->circle_radius(), m.offset0, m, t.offset0))
                return false;
            break;
        case geometry_kind::ellipse: {
            const vec2 u = unit(g->ellipse_direction());
            if (!near(m.apply_point(g->ellipse_center()), t.apply_point(g->ellipse_center())) ||
                !same_turn(m.apply_direction(u), t.apply_direction(u)) ||
                !same_size(g->ellipse_major_radius(), m.offset0, m, t.offset0) ||
                !same_size(g->ellipse_minor_radius(), m.offset1, m, t.offset1))
                return false;
            break;
        }
        case geometry_kind::parametric:
        case geometry_kind::spline:
        case geometry_kind::curve_offset:
        case geometry_kind::ellipse_offset:
            // For curves the transforms themselves are compared, rather than single features:
            // undoing the record and applying the fit must leave nothing over.
            if (!compose(t, inverted_or_identity(m)).is_identity(precision::resolution)) return false;
            break;
        default: break;
        }
    }
    return true;
}

// References are chosen afresh on each call; a caller with several records of one group to examine
// can keep a snapshot_fit and call fit() for each.
std::optional<transform> compute_snapshot_transform(const std::vector<internal_geometry*>& group,
                                                    record_slot examined) {
    const std::optional<fitted_motion> fitted = snapshot_fit(group).fit(examined);
    if (!fitted) return std::nullopt;
    return fitted->motion;
}

} // namespace rkn
