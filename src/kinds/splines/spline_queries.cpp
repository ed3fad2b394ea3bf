/*
 * Answers questions about splines for code that compares them or decides how to prepare them. A
 * spline is described either by its conditions or by its control points, and the choice made in
 * `defined_by_conditions` runs through the counting, the lookup and the comparison, so that two
 * splines are measured in the same terms. The searches for rigid and scalable splines share one
 * walk over bundled constraints.
 */
#include "kinds/splines/spline_queries.h"

#include <algorithm>

#include "curves/measure/dependence.h"
#include "graph/constraints/d_node.h"
#include "graph/queries/collections.h"
#include "graph/walks/marking_walks.h"
#include "kinds/offsets/offset_tree.h"
#include "kinds/splines/spline_node.h"

namespace rkn {
namespace {

// Conditions count only if both splines are defined by them; a null `other` leaves the choice to
// the first spline alone.
bool defined_by_conditions(const spline_g_node& spline, const spline_g_node* other) {
    return spline.is_interp_dependent() && (!other || other->is_interp_dependent());
}

// A walk with an explicit stack over bundled constraints, which can form loops; `entered` makes it
// end. The start itself is a valid answer and is not tested against `barred`, which may be empty.
// The constraint of `arrival` is never crossed, and null means that nothing was found.
spline_g_node* find_in_bundle(spline_g_node& start, RKN_bs_rigidity wanted, const half_edge* arrival,
                              const node_barrier& barred) {
    node_set entered;
    node_stack pending;
    pending.push(&start);
    while (!pending.empty()) {
        g_node& node = *pending.pop();
        if (!entered.set(node)) continue;
        if (auto* spline = node_cast<spline_g_node>(node); spline && spline->rigidity == wanted)
            return spline;
        node_stack next;
        for (half_edge& edge : node.attached_edges()) {
            const bool goes_back = arrival && &edge.constraint() == &arrival->constraint();
            if (edge.constraint().bundle && !goes_back && !(barred && barred(edge.far_node())))
                next.push(&edge.far_node());
        }
        for (g_node* neighbour : next) pending.push(neighbour);
    }
    return nullptr;
}

} // namespace

int spline_defining_count(const spline_g_node& spline, const spline_g_node* other) {
    // An interpolating spline with 5 conditions and 7 control points counts 5 on its own, but 7
    // beside a spline that its control points define.
    return defined_by_conditions(spline, other) ? spline.condition_count() : spline.control_point_count();
}

// `index` runs over what `spline_defining_count` counted, so both calls need the same `other`.
defining_item spline_defining_node(const spline_g_node& spline, int index, const spline_g_node* other) {
    if (!defined_by_conditions(spline, other)) return {spline.control_point_node(index)};
    interpolation_condition* condition = spline.condition_at(index, true);
    return {condition ? condition->geometry() : nullptr, condition};
}

spline_match same_spline_curve(const spline_g_node& a, const spline_g_node& b) {
    if (&a == &b) return spline_match::same;
    const auto alike = [](const interpolation_condition* x, const interpolation_condition* y) {
        return x->type == y->type && x->duration == y->duration;
    };
    // The geometry is compared only after counts, condition types and durations agree.
    if (spline_defining_count(a, &b) != spline_defining_count(b, &a) ||
        !std::ranges::equal(a.conditions_by_type(), b.conditions_by_type(), alike))
        return spline_match::different;
    // Such a curve is given new knots whenever its points move.
    const bool knots_vary = a.is_interp_dependent() && (is_dependent_curve(a) || is_dependent_curve(b));
    return a.curve().same_shape(b.geometry(), !knots_vary);
}

spline_g_node* spline_find_rigid(spline_g_node& spline, const half_edge* arrival,
                                 const node_barrier& barred) {
    return find_in_bundle(spline, RKN_BS_RIGIDITY_RIGID, arrival, barred);
}

spline_g_node* spline_find_scalable(spline_g_node& spline, const half_edge* arrival,
                                    const node_barrier& barred) {
    return find_in_bundle(spline, RKN_BS_RIGIDITY_SCALABLE, arrival, barred);
}

int spline_count_linked_defining_nodes(const spline_g_node& a, const spline_g_node& b) {
    // A node is marked before its counterpart is looked at, so it gets one chance: a node that
    // fills several slots is judged by the first of them.
    node_set paired;
    int count = 0;
    const auto pair = [&](g_node* own, const g_node* counterpart) {
        if (own && paired.set(*own) && counterpart && find_fixed_through_bundles(*own, counterpart)) ++count;
    };
    for (int i = 0; i < a.control_point_count(); ++i)
        pair(a.control_point_node(i), b.is_interp_dependent() ? nullptr : b.control_point_node(i));
    // Conditions beyond the shorter list have no counterpart and are left out.
    for (int i = 0; i < std::min(a.condition_count(), b.condition_count()); ++i)
        pair(a.condition_at(i)->point, b.condition_at(i)->point);
    return count;
}

// Tells the preparation whether a spline that does not keep its shape may get control point nodes.
bool node_is_unanchored(const spline_g_node& spline) {
    return !spline.is_rigid() && !held_by_fixed_geometry(spline) && !tree_has_other_dependent_curve(spline);
}

bool tree_has_other_dependent_curve(const g_node& node) {
    node_stack tree;
    // Starting from the original node takes in its whole tree, so relatives of `node` count too,
    // while `node` itself is passed over.
    collect_sub_node_tree(node.original_node(), tree);
    return std::any_of(tree.begin(), tree.end(),
                       [&](const g_node* other) { return other != &node && is_dependent_curve(*other); });
}

} // namespace rkn
