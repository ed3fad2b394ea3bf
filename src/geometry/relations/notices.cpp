#include "geometry/relations/notices.h"

#include "host/routed_calls.h"

#include <algorithm>
#include <cmath>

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

// A point has no direction of its own, nor has a circle but for how far a turn carries its rim: the host is
// told of a motion that takes either as far as a translation that it would be told of, however little the
// motion turns, so that a turn too small to tell at one member of a set is not told at another that lies
// farther from its pivot.
bool moves_item(const internal_geometry& g, const transform& motion) {
    if ((!g.is_point() && !g.is_circle()) || !motion.scale_is_one())
        return !motion.is_identity(precision::rounding);
    const vec2 at = g.generic_point(coords::base);
    const double rim = g.is_circle() ? std::abs(motion.sin) * std::abs(g.circle_radius(coords::base)) : 0.0;
    return length(motion.apply_point(at) - at) + rim >= length_tolerance();
}

} // namespace

bool changed_for_host(const internal_geometry& g) {
    const transform motion = g.host_mode_transform();
    const bool resized = !motion.offset0_negligible() && (g.is_circle() || g.is_ellipse());
    const bool narrowed = !motion.offset1_negligible() && g.is_ellipse();
    const bool scaled = g.is(geometry_kind::scalable_set) && !motion.scale_is_one();
    return resized || narrowed || scaled || moves_item(g, motion);
}

bool report_g_change(internal_geometry& g, bool force, bool to_extension) {
    if (g.is_offset()) {
        g.report_offset_change(force, to_extension);
        return true;
    }
    const item_ref item{g.application_pointer(), g.extension_item(), to_extension};
    const transform motion = g.host_mode_transform();
    // The host's answers may be what the radii are read from, so both are read before either is reported.
    const bool resized = !motion.offset0_negligible() && (g.is_circle() || g.is_ellipse());
    const bool narrowed = !motion.offset1_negligible() && g.is_ellipse();
    const double size = !resized ? 0.0 : g.is_circle() ? g.circle_radius() : g.ellipse_major_radius();
    const double minor = narrowed ? g.ellipse_minor_radius() : 0.0;

    const bool scaled = g.is(geometry_kind::scalable_set) && !motion.scale_is_one();
    const bool moved = moves_item(g, motion);
    if (scaled) routed_scale_transform(motion.scale, item);
    if (moved) routed_transform(motion, item);
    if (resized) (g.is_circle() ? routed_set_radius : routed_set_major_radius)(size, item);
    if (narrowed) routed_set_minor_radius(minor, item);
    return scaled || moved || resized || narrowed;
}

} // namespace rkn
