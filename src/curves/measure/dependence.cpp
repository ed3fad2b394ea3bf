/*
 * Tells which curves take their shape from other nodes, and whether a structure is settled enough
 * to use. One helper reaches a node's drivers through its half-edges and feeds the counts and the
 * cluster test; another walks the proxies below a node and feeds the resolve, collect and
 * re-evaluate calls, which all rely on is_dependent_curve.
 */
#include "curves/measure/dependence.h"

#include "geometry/internal_geometry.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_node.h"
#include "graph/g_node.h"
#include "graph/node_predicates.h"
#include "graph/walks/marking_walks.h"
#include "kinds/splines/spline_node.h"
#include "resolution/apply_solution.h"

#include <algorithm>

namespace rkn {
namespace {

// The driver, when the half-edge is the driven end of a dependence.
g_node* driver_at(const half_edge& edge) {
    const d_node& constraint = edge.constraint();
    // The first node of a dependence is the driven one and the second its driver. Seen from the
    // driver's own half-edge, the answer is null.
    return constraint.is_dependence() && &constraint.first() == &edge.node() ? &constraint.second() : nullptr;
}

template <class Visit>
void for_each_driver(const g_node& node, bool attached_only, Visit visit) {
    if (!node.is_parametric_or_spline()) return;
    for (const half_edge& edge : attached_only ? node.attached_edges() : node.all_edges())
        if (g_node* driver = driver_at(edge)) visit(*driver);
}

bool has_dependence_ends(const d_node& constraint) {
    return constraint.is_dependence() || constraint.is(d_type::control_point);
}

bool can_change_shape(const spline_g_node& spline) { return !spline.is_rigid() && !spline.is_fixed(); }

// Depth first over a node and the proxies below it, for as long as `visit` allows.
enum class next_step { descend, skip, stop };

template <class Visit>
bool walk_sub_nodes(g_node& top, Visit visit) {
    node_stack pending;
    pending.push(&top);
    while (!pending.empty()) {
        g_node& node = *pending.pop();
        const next_step step = visit(node);
        if (step == next_step::stop) return false;
        if (step == next_step::skip) continue;
        // Pushed in reverse so that the first sub-node is popped first: for A and B, the whole of
        // A's branch is visited before B.
        for (std::size_t i = node.sub_nodes().size(); i-- > 0;) pending.push(node.sub_nodes()[i]);
    }
    return true;
}

} // namespace

bool is_dependent_curve(const g_node& node) {
    if (!node.is_parametric_or_spline()) return false;
    const spline_g_node* spline = node_cast<spline_g_node>(node.original_node());
    if (in_scalable_set(node)) return !spline || can_change_shape(*spline);
    // A proxy never equals its original, so it passes on to the edge test, as does a spline that
    // has sub-nodes.
    if (spline == &node && node.sub_nodes().empty()) return can_change_shape(*spline) && !node.parent_set();
    // Outside those cases it takes at least one dependence that drives this node and has not been
    // pruned.
    return std::any_of(node.all_edges().begin(), node.all_edges().end(), [](const half_edge& edge) {
        return driver_at(edge) && edge.constraint().status() != node_status::pruned;
    });
}

bool is_dependence_first_end(const g_node& node) { return count_driving_dependences(node, true).all > 0; }

g_node* dependence_first_end(const d_node& constraint) {
    return has_dependence_ends(constraint) ? &constraint.first() : nullptr;
}

g_node* dependence_second_end(const d_node& constraint) {
    return has_dependence_ends(constraint) ? &constraint.second() : nullptr;
}

bool structure_resolved(const g_node& node) {
    const g_node& top = node.original_node();
    return (top.is_resolved() || is_dependent_curve(top)) && sub_nodes_resolved(top);
}

bool sub_nodes_resolved(const g_node& node) {
    // True for a node without sub-nodes. A dependent curve counts as settled, but the walk still
    // goes on to what lies below it.
    return std::all_of(node.sub_nodes().begin(), node.sub_nodes().end(), [](g_node* sub_node) {
        return walk_sub_nodes(*sub_node, [](const g_node& below) {
            return below.is_resolved() || is_dependent_curve(below) ? next_step::descend : next_step::stop;
        });
    });
}

void collect_dependent_curves(g_node& node, node_list& list) {
    walk_sub_nodes(node, [&](g_node& below) {
        // A dependent curve with no solve code is passed over and its sub-nodes are still
        // searched; a listed one ends its branch.
        if (!is_dependent_curve(below) || below.solvability() == solve_code::none) return next_step::descend;
        list.push_back(below.containing_set_or_self());
        return next_step::skip;
    });
}

bool reevaluate_first_dependent_curve(g_node& node) {
    // The walk answers false when it was stopped, so the negation is true exactly when a curve was
    // re-evaluated.
    return !walk_sub_nodes(node, [](g_node& below) {
        if (!is_dependent_curve(below)) return next_step::descend;
        node_reevaluate(below, true);
        return next_step::stop;
    });
}

driver_count count_driving_dependences(const g_node& node, bool attached_only) {
    driver_count count;
    for_each_driver(node, attached_only, [&](const g_node& driver) {
        ++count.all;
        // Adds 1 or 0. A driver reached through two dependences counts twice.
        count.fixed += driver.is_fixed_geometry();
    });
    return count;
}

int count_driver_components(const g_node& node) {
    node_set counted;
    int count = 0;
    for_each_driver(node, false, [&](g_node& driver) {
        if (counted.is_set(driver)) return;
        // Marks the driver's whole component, so later drivers in it are skipped: A and B in one
        // component and C in another give 2.
        mark_component(driver, counted);
        ++count;
    });
    return count;
}

bool driven_by_cluster_of(const g_node& node, const g_node* other) {
    bool driven = false;
    // Without another node the answer is false.
    if (other)
        for_each_driver(node, false, [&](const g_node& driver) { driven |= same_cluster(driver, *other); });
    return driven;
}

} // namespace rkn
