/*
 * Decides whether a point lies on at least two anchored parametric curves or splines, offsets
 * included. A query turns away non-points, then tries the stored answers, and only then filters
 * the point's incident curves. A large enough, fully attached bundle shares one stored result.
 */
#include "cascade/construction/two_curve_points.h"

#include "cascade/match/incidence.h"
#include "cascade/match/traversal.h"
#include "graph/constraints/d_node.h"
#include "graph/g_node.h"

namespace rkn {
namespace {

bool is_fixed_curve(link curve) {
    // The anchor test is made on the root, so an offset counts as fixed through the curve it
    // derives from.
    return curve->offset_root_node().is_parametric_or_spline() && is_anchor(curve->offset_root_node());
}

bool on_two_fixed_curves(g_node& point) {
    return incidences(point, kinds::curve).where(is_fixed_curve).size() >= 2;
}

bool has_bundle_edge(const g_node& node) {
    for (const half_edge& edge : node.attached_edges())
        if (edge.is_bundle()) return true;
    return false;
}

bool attached_both_ways(const std::vector<g_node*>& bundle) {
    for (const g_node* node : bundle)
        for (const half_edge& edge : node->attached_edges())
            if (edge.is_bundle() && !edge.both_attached()) return false;
    return true;
}

} // namespace

two_curve_points::two_curve_points() : curves_exist_(parametric_curves_or_splines_live()) {}

bool two_curve_points::contains(g_node& node) {
    if (!curves_exist_ || !node.is_point()) return false;
    if (const auto known = on_two_.find(&node); known != on_two_.end()) return known->second;
    const bool on_two = on_two_fixed_curves(node);
    if (!has_bundle_edge(node)) return on_two;
    const std::vector<g_node*> bundle = bundle_of(node);
    // The size counts nodes of every kind, so 7 points and a non-point reach the limit of 8, but
    // only the points get entries: others never get as far as the lookup.
    if (bundle.size() >= small_bundle && attached_both_ways(bundle))
        for (const g_node* member : bundle)
            if (member->is_point()) on_two_.emplace(member, on_two);
    return on_two;
}

} // namespace rkn
