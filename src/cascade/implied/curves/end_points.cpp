// A parametric curve often starts or ends at one of the points that define it.
#include "cascade/implied/curves/attachments.h"
#include "cascade/implied/placed_constraints.h"
#include "cascade/implied/rules.h"
#include "cascade/match/geometry_sides.h"
#include "geometry/curved/extension.h"
#include "geometry/relations/jig.h"
#include "graph/records/iteration_limit.h"

namespace rkn {
namespace {

// `point` is borrowed from one of the curve's dependence links. A point enters a list with one end
// only, even if both ends of the curve meet there.
struct end_point {
    g_node* point;
    curve_end end;
};

double parameter_at(const g_node& curve, curve_end end) {
    const curve_range range = curve.geometry().parameter_limits();
    return end == curve_end::upper ? range.upper : range.lower;
}

// Reads the positions current at the time of the call, so the same test serves for the drawn
// points and again for the shaken ones.
bool is_at(const end_point& candidate, const g_node& curve) {
    const vec2 end = curve.geometry().point_at(parameter_at(curve, candidate.end));
    return distance(position_of(candidate.point), end) < res_linear();
}

std::vector<end_point> drivers_at_ends(g_node& curve) {
    std::vector<end_point> found;
    visited_nodes taken;
    for (link driver : links(curve, d_type::dependence, kinds::point)) {
        if (taken.contains(driver) || active_link_between(driver, d_type::coincident, curve)) continue;
        // The upper end is tried first, so on a curve that closes on itself a point at both ends
        // is recorded as the upper one.
        for (curve_end end : {curve_end::upper, curve_end::lower})
            if (!taken.contains(driver) && is_at({driver.to, end}, curve)) {
                found.push_back({driver.to, end});
                // Marks the whole bundle, so that a driver identical to this one gives no second
                // record.
                taken.add_bundle(driver);
            }
    }
    return found;
}

// Drops those that are at an end by chance: the end does not follow when they are shaken.
void keep_followed(std::vector<end_point>& candidates, g_node& curve) {
    // The list is shortened below, yet every point that was shaken must be refreshed afterwards,
    // so the loops run over a copy.
    const std::vector<end_point> shaken = candidates;
    {
        const position_mode_scope trial(position_mode::trial);
        iteration_limit counter;
        for (const end_point& candidate : shaken) {
            jig_geometry(candidate.point->geometry(), counter.ratio(), 1.0);
            counter.next();
        }
        // Comes after all points have moved and before the test, which compares the rebuilt ends
        // with the shaken points.
        curve.regenerate(true, false);
        std::erase_if(candidates, [&](const end_point& candidate) { return !is_at(candidate, curve); });
        for (const end_point& candidate : shaken) candidate.point->geometry().refresh_mode_transform();
    }
    // The trial mode has ended here. Without this second rebuild the curve would keep the shape it
    // took from the shaken points.
    curve.regenerate(true, false);
}

// Only the fixed parameter node acts; the coincidence that carries it is pruned.
void record_end(g_node& curve, const end_point& found, constraint_ring& implied) {
    d_node& carrier = add_placed_constraint(d_type::coincident, {curve, parameter_at(curve, found.end)},
                                            *found.point, implied);
    if (p_node* parameter = get_or_make_p_node(curve, carrier)) {
        parameter->toggle_fixed();
        parameter->attach();
        parameter->at_end = found.end;
    }
    // Comes last because the parameter node is made from the carrier.
    prune(carrier);
}

} // namespace

bool rule_parametric_end_points(node_list& nodes, constraint_ring& implied) {
    if (current_counts().parametric_curves == 0) return false;
    bool changed = false;
    for (g_node* curve : nodes_of(nodes, kinds::parametric)) {
        // A curve without dependences has no drivers to look at, and an unbounded one has no ends
        // to compare them with.
        if (!link_query(curve, d_type::dependence).any() || !curve->geometry().parameter_limits().bounded)
            continue;
        std::vector<end_point> ends = drivers_at_ends(*curve);
        if (!ends.empty()) keep_followed(ends, *curve);
        for (const end_point& found : ends) record_end(*curve, found, implied);
        changed |= !ends.empty();
    }
    return changed;
}

} // namespace rkn
