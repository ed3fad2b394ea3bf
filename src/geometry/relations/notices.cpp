#include "geometry/relations/notices.h"

#include "host/routed_calls.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rkn {

void notify_g_status_change(g_node_status old_status, g_node_status new_status, const internal_geometry& g) {
    if (old_status != new_status && g.application_pointer())
        routed_g_status(old_status, new_status, item_ref::of(g.application_pointer()));
}

void notify_underdefined_change(int old_code, int new_code, const internal_geometry& g) {
    if (old_code != new_code && g.application_pointer())
        routed_new_underdefined_status(std::max(old_code, 0), std::max(new_code, 0),
                                       item_ref::of(g.application_pointer()));
}

bool g_node_regenerate(internal_geometry& g, bool undo) {
    if (g.is(geometry_kind::spline)) {
        if (!undo) frustum_spline_changed(g.application_pointer());
        return true;
    }
    if (!undo) {
        routed_parametric_regenerate(g.curve_item());
    } else if (!routed_parametric_undo_regenerate(g.curve_item())) {
        return false;
    }
    g.rebuild_discontinuities();
    g.cache_clear();
    return true;
}

namespace {

// The least change of a geometry's numbers that their rounding does not hide, as a multiple of the spacing of
// doubles at 1 times the extent of those numbers (the larger of a point's coordinates, or a radius): two to
// four units in the last place of the largest of them. A motion held back from the host leaves what mirrors
// the geometry off by twice as much, which must stay within the rounding of numbers of that size.
constexpr double rounding_units = 2;

// The least change of geometry whose numbers reach `extent` that the host is told of, where the partition
// would leave untold what is below `tolerance`. That tolerance is the rounding of numbers as large as the
// whole partition; geometry nearer the origin is placed more finely, and a change that the tolerance cannot
// tell must still reach the host there, or a constraint that holds in the engine would not hold where the
// host draws it. Only what the model's resolution, or the rounding of numbers of that size, cannot tell is
// left untold.
double least_told(double extent, double tolerance) {
    return std::min(tolerance,
                    std::max(res_linear(), rounding_units * std::numeric_limits<double>::epsilon() * extent));
}

double least_told_shift(vec2 at) { return least_told(extent_of(at), length_tolerance()); }

// A radius is told of as its transform's offsets are judged negligible, at a fifth of a shift. The host holds
// a radius as a number of its own, so what it can tell of a change is the rounding of the radius, wherever
// the centre lies.
bool resized_for_host(const internal_geometry& g, double offset) {
    const double size = g.is_circle() ? g.circle_radius(coords::base) : g.ellipse_major_radius(coords::base);
    return std::abs(offset) >= least_told(std::abs(size), 0.2 * length_tolerance());
}

// The motion with its cosine and sine made a unit turn. A record composed with its inverse, as a geometry put
// back where its pass began has them, turns by nothing, but the rounding of the composition leaves the cosine
// a unit or two in the last place short of one: a scale, not a turn, which carries a point far from the
// origin by the rounding of its own numbers.
transform with_unit_turn(transform motion) {
    const vec2 turn = renormalised({motion.cos, motion.sin});
    motion.cos = turn.x;
    motion.sin = turn.y;
    return motion;
}

// A point has no direction of its own, nor has a circle but for how far a turn carries its rim: the host is
// told of a motion that takes either as far as a translation that it would be told of, however little the
// motion turns, so that a turn too small to tell at one member of a set is not told at another that lies
// farther from its pivot. A line's turn is read made unit too: a cosine short of one with no sine is the
// rounding of a record composed with its inverse, and would only scale the line's point about the origin.
bool moves_item(const internal_geometry& g, const transform& motion) {
    if (is_set(g.kind())) return !motion.is_identity(precision::rounding);
    const vec2 at = g.generic_point(coords::base);
    if ((!g.is_point() && !g.is_circle()) || !motion.scale_is_one()) {
        const transform read = g.is_line() ? with_unit_turn(motion) : motion;
        if (!read.is_translation(precision::rounding) || std::abs(read.cos - 1) >= res_epsilon) return true;
        return length(read.translation()) >= least_told_shift(at);
    }
    const double rim = g.is_circle() ? std::abs(motion.sin) * std::abs(g.circle_radius(coords::base)) : 0.0;
    return length(with_unit_turn(motion).apply_point(at) - at) + rim >= least_told_shift(at);
}

// Units in the last place that the composing and applying of a motion may leave in numbers of a set's size.
constexpr double set_rounding_units = 4;

// A member of a set whose other members the host is told of their motion goes with them as far as the
// rounding of numbers of the set's size can tell, or it would stay behind the rest of its set by what the
// resolution hides: a point, a line or a circle however short its motion, for the length tolerance that
// hides a lone geometry's motion would leave it that far behind. A line is told of any turn, as the other
// kinds are.
bool moves_beyond_set_rounding(const internal_geometry& g, const transform& motion, double set_reach) {
    if ((!g.is_point() && !g.is_line() && !g.is_circle()) || !motion.scale_is_one())
        return !motion.is_identity(precision::rounding);
    if (g.is_line() && !with_unit_turn(motion).is_translation(precision::rounding)) return true;
    const vec2 at = g.generic_point(coords::base);
    const double rim = g.is_circle() ? std::abs(motion.sin) * std::abs(g.circle_radius(coords::base)) : 0.0;
    return length(with_unit_turn(motion).apply_point(at) - at) + rim >
           set_rounding_units * std::numeric_limits<double>::epsilon() * std::max(set_reach, extent_of(at));
}

struct sizes {
    double radius, minor_radius;
};

// The sizes that the reported record gives. The original mode, in which a partition whose evaluation failed
// is shown, reads the stored sizes, while its record is the solved one as far as the evaluation took it: the
// sizes are read in the solved mode, or the host would be told the motion of a set that was scaled without
// the radii of its members.
sizes reported_sizes(const internal_geometry& g, bool resized, bool narrowed) {
    const position_mode mode = current_position_mode();
    const position_mode_scope reported(mode == position_mode::original ? position_mode::solved : mode);
    return {!resized        ? 0.0
            : g.is_circle() ? g.circle_radius()
                            : g.ellipse_major_radius(),
            narrowed ? g.ellipse_minor_radius() : 0.0};
}

// A radius or axis of a member of such a set is a length of the set as much as the distances between its
// members, and is told of its change alike: a member whose size the resolution hides would keep it while its
// set scales, and the set would lose its shape at the host.
bool resized_beyond_set_rounding(const internal_geometry& g, double offset, double set_reach) {
    const double size = g.is_circle() ? g.circle_radius(coords::base) : g.ellipse_major_radius(coords::base);
    return std::abs(offset) >
           set_rounding_units * std::numeric_limits<double>::epsilon() * std::max(set_reach, std::abs(size));
}

} // namespace

bool changed_for_host(const internal_geometry& g) {
    const transform motion = g.host_mode_transform();
    const bool resized = (g.is_circle() || g.is_ellipse()) && resized_for_host(g, motion.offset0);
    const bool narrowed = g.is_ellipse() && resized_for_host(g, motion.offset1);
    const bool scaled = g.is(geometry_kind::scalable_set) && !motion.scale_is_one();
    return resized || narrowed || scaled || moves_item(g, motion);
}

bool report_g_change(internal_geometry& g, bool force, bool to_extension, std::optional<double> set_reach) {
    if (g.is_offset()) {
        g.report_offset_change(force, to_extension);
        return true;
    }
    const item_ref item{g.application_pointer(), g.extension_item(), to_extension};
    const transform motion = g.host_mode_transform();
    // The host's answers may be what the radii are read from, so both are read before either is reported.
    const auto told_of = [&](double offset) {
        return resized_for_host(g, offset) ||
               (set_reach && resized_beyond_set_rounding(g, offset, *set_reach));
    };
    const bool resized = (g.is_circle() || g.is_ellipse()) && told_of(motion.offset0);
    const bool narrowed = g.is_ellipse() && told_of(motion.offset1);
    const auto [size, minor] = reported_sizes(g, resized, narrowed);

    const bool scaled = g.is(geometry_kind::scalable_set) && !motion.scale_is_one();
    const bool moved =
        moves_item(g, motion) || (set_reach && moves_beyond_set_rounding(g, motion, *set_reach));
    // The motion of a circle's centre that the host is not told of leaves its record when its circle is read
    // again.
    if (g.is_circle()) {
        const vec2 centre = g.circle_center(coords::base);
        g.note_untold_motion(moved ? vec2{} : motion.apply_point(centre) - centre);
    }
    if (scaled) routed_scale_transform(motion.scale, item);
    if (moved) routed_transform(motion, item);
    if (resized) (g.is_circle() ? routed_set_radius : routed_set_major_radius)(size, item);
    if (narrowed) routed_set_minor_radius(minor, item);
    return scaled || moved || resized || narrowed;
}

} // namespace rkn
