#include "partition/status.h"

#include "curves/measure/dependence.h"
#include "graph/analysis/definedness.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/d_status.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/g_node_update.h"
#include "graph/queries/collections.h"
#include "graph/unknowns/r_node.h"
#include "kinds/offsets/offset_tree.h"
#include "kinds/splines/spline_node.h"
#include "partition/node_passes.h"
#include "partition/partition.h"
#include "resolution/proxy/member_proxy.h"

#include <algorithm>

namespace rkn {
namespace {

// Rounding grows with the geometry, so the passes are then compared less strictly once the solved geometry
// spans more than twice what it did before the solve. A partition that had no size before never widens.
bool can_widen(partition& p) {
    const box& before = p.settings().extent;
    return !before.empty && before.size() > length_tolerance();
}
bool has_more_than_doubled(partition& p, const box& solved) {
    return solved.size() > 2 * p.settings().extent.size();
}

box solved_extent(partition& p) {
    box solved;
    solved.add({});
    for (g_node& node : p.resolved_list.deep()) node.add_to_box(solved, true);
    return solved;
}

void make_well_defined(g_node& node) {
    node.set_status(node_status::well_defined);
    node.under_defined.current = 0;
}

// A spline takes only a direction from a line, so one that can but slide does not loosen it.
bool loosens(const g_node& curve, const g_node& driver) {
    return !curve.is(geometry_kind::spline) || !driver.is_line() ||
           (driver.under_defined.current & free_to_turn);
}

bool depends_on_under_defined(g_node& curve, node_set& seen) {
    if (!seen.set(curve)) return false;
    node_stack copies;
    collect_sub_node_tree(curve.original_node(), copies);
    for (g_node* copy : copies)
        for (half_edge& edge : copy->all_edges()) {
            if (!edge.constraint().is_dependence()) continue;
            g_node& driver = dependence_second_end(edge.constraint())->original_node();
            if (!driver.is(node_status::under_defined)) {
                if (!driver.is_parametric_or_spline() || !depends_on_under_defined(driver, seen)) continue;
            } else if (!loosens(*copy, driver)) {
                make_well_defined(driver);
                continue;
            }
            curve.set_status(node_status::under_defined);
            return true;
        }
    return false;
}

// An offset is as defined as its base, but for its own distance.
void pass_definedness_to_offsets(g_node& base) {
    constexpr int free_distance = 64;
    if (base.offsets().empty()) return;
    node_stack family;
    collect_offset_tree(base, family, true);
    for (g_node* offset : family) {
        if (offset == &base || !status_is_defined(offset->status())) continue;
        int& freedoms = offset->under_defined.current;
        freedoms = base.under_defined.current | (freedoms & free_distance);
        if (base.is(node_status::under_defined) || base.is(node_status::well_defined))
            offset->set_status(base.is(node_status::well_defined) && freedoms == 0
                                   ? node_status::well_defined
                                   : node_status::under_defined);
    }
}

void decide_dependent_curve(g_node& curve) {
    if (!is_dependent_curve(curve) || !status_is_defined(curve.status())) return;
    curve.set_status(node_status::well_defined);
    if (curve.is_fixed_geometry()) return;
    {
        node_set seen;
        depends_on_under_defined(curve, seen);
    }
    if (const auto* spline = node_cast<spline_g_node>(curve);
        spline && spline->has_under_defined_control_point())
        curve.set_status(node_status::under_defined);
    if (curve.is(node_status::well_defined)) curve.under_defined.current = 0;

    for (g_node* node = &curve; node; node = node->proxied_node()) {
        if (status_is_defined(node->status())) {
            node->set_status(curve.status());
            node->under_defined.current = curve.under_defined.current;
        }
        pass_definedness_to_offsets(*node);
    }
}

void decide_dependent_curves(node_list& nodes) {
    for_each_member(nodes, [](g_node& node) {
        if (node.is(geometry_kind::scalable_set))
            decide_dependent_curves(*node.member_list());
        else
            decide_dependent_curve(node);
    });
}

// A node that a numeric solve placed is well defined after all when the solve vouches for it. A curve that
// its drivers define is as defined as they are, which the solve cannot vouch for.
void take_solver_verdict(g_node& node) {
    if (!node.is_parameter_like() && !node.is_held_geometry() && node.is(node_status::under_defined) &&
        !is_dependent_curve(node) && node.resolving_node && node.resolving_node->counts_as_well_defined())
        make_well_defined(node);
}

// The nodes that `take_solver_verdict` can change. A numeric solve that vouches asks the statuses of the
// nodes that it holds, so it is asked only once every node has its first verdict. The status is asked first:
// it lies on the node's first line, the resolving node further in.
bool awaits_solver_verdict(const g_node& node) {
    return node.is(node_status::under_defined) && node.resolving_node;
}

// The first verdict on a node. Where nothing moved, the node is well defined without the passes compared.
template <bool nothing_moved>
void classify(g_node& node, bool widen) {
    if (!status_is_resolved_or_defined(node.status())) return;
    if constexpr (nothing_moved)
        make_well_defined(node);
    else
        node.classify_definedness(widen);
}

// The first verdicts, one step after another: parameter nodes and dependent curves need them all.
template <bool nothing_moved>
void classify_step_by_step(partition& p, bool has_parameters, node_stack& circles) {
    node_list& solved = p.resolved_list;
    const bool widen = can_widen(p) && has_more_than_doubled(p, solved_extent(p));
    if (has_parameters)
        for (g_node& node : solved.deep())
            for (p_node& parameter : node.p_nodes()) parameter.classify_definedness(widen);
    // Only circles are rechecked later; none of the steps between changes a node's kind or the list.
    for_each_member(solved, [&](g_node& node) {
        classify<nothing_moved>(node, widen);
        if (node.is_circle()) circles.push(&node);
    });
    // Only a parametric curve or a spline can depend on another curve.
    if (parametric_curves_or_splines_live()) decide_dependent_curves(solved);
    for_each_member(solved, take_solver_verdict);
}

// Whether the node's first verdict, just given, is under defined. A parameter-like node is given none.
bool gave_under_defined(const g_node& node) {
    return node.is(node_status::under_defined) && !node.is_parameter_like();
}

// Where the definedness analysis may find work. It changes nothing if, as it starts, every node is settled
// (`definedness_is_settled`). Until then a first verdict can only turn well defined, unless a circle's
// recheck loosens it, so a node is looked at again only if it was found under defined or is a line, circle or
// curve, which something may weaken. An under-defined node that no numeric solve vouches for, and a parallel
// proxy, which analyses itself otherwise, say at once that the analysis is needed.
struct analysis_candidates {
    node_stack nodes;
    bool needed = false;

    void consider(g_node& node) {
        if (needed) return;
        if (node.is_parallel_proxy() || (gave_under_defined(node) && !awaits_solver_verdict(node)))
            needed = true;
        else if (node.is_line() || node.is_circle() || node.is_parametric_or_spline() ||
                 gave_under_defined(node))
            nodes.push(&node);
    }
    // An analysis among settled nodes changes nothing, and so leaves each as settled as it found it.
    bool analysis_needed() const {
        return needed || !std::all_of(nodes.begin(), nodes.end(),
                                      [](const g_node* node) { return definedness_is_settled(*node); });
    }
};

// The same verdicts in one walk over the nodes. The strict comparison is taken first; in the rare case that
// the solved geometry has more than doubled, the nodes are compared again less strictly, each verdict
// replacing the first. A wider tolerance finds no change where the strict one found none, so the geometry
// is measured only once a node is found under defined: from that node on in the walk, then those before it.
template <bool nothing_moved>
void classify_in_one_walk(partition& p, node_stack& circles, analysis_candidates& candidates) {
    node_list& solved = p.resolved_list;
    const bool may_widen = can_widen(p);
    box extent;
    extent.add({});
    const g_node* first_measured = nullptr;
    node_stack awaiting;
    for (g_node& node : solved.deep()) {
        if (first_measured) node.add_to_box(extent, true);
        if (!solved.holds(node)) continue;
        classify<nothing_moved>(node, false);
        if (node.is_circle()) circles.push(&node);
        if (awaits_solver_verdict(node)) awaiting.push(&node);
        candidates.consider(node);
        if (may_widen && !first_measured && gave_under_defined(node)) {
            first_measured = &node;
            node.add_to_box(extent, true);
        }
    }
    if (first_measured) {
        for (g_node& node : solved.deep()) {
            if (&node == first_measured) break;
            node.add_to_box(extent, true);
        }
    }
    if (first_measured && has_more_than_doubled(p, extent)) {
        awaiting.clear();
        for_each_member(solved, [&](g_node& node) {
            if (status_is_resolved_or_defined(node.status())) node.classify_definedness(true);
            if (awaits_solver_verdict(node)) awaiting.push(&node);
        });
    }
    for (g_node* node : awaiting.oldest_first()) take_solver_verdict(*node);
}

// A circle that left its set for the solve keeps its radius through the solve, so its own verdict says
// nothing of its size. The copy that stands for it in the set has that radius as one of the set's lengths,
// which the set's scale moves wherever nothing holds the size. Where the copy's radius came out differently
// in the two solves, and the analysis found nothing that holds it, the circle's size is free too.
void take_size_verdict_of_copy(const partition& p, const g_node& copy) {
    if (!copy.is(node_status::under_defined) || !(copy.under_defined.current & free_to_resize)) return;
    g_node* circle = circle_left_out_of_its_set(copy);
    if (!circle || !circle->is(node_status::well_defined) || !p.resolved_list.holds(*circle)) return;
    circle->set_status(node_status::under_defined);
    circle->under_defined.current |= free_to_resize;
}

void take_size_verdicts_of_copies(partition& p) {
    constexpr kind_mask set_kinds = mask_of(geometry_kind::set, geometry_kind::scalable_set);
    p.resolved_list.visit_members_of_kinds(set_kinds, [&](g_node& set) {
        if (const node_list* members = set.member_list())
            for (g_node& copy : *members) take_size_verdict_of_copy(p, copy);
    });
}

// Whether the host gave the constraint: the engine's own, such as the radius that a distance to a circle
// brings or the pull of a weighted drag, stand unsolved beside a base that no solve takes in, and ask
// nothing of it.
bool is_hosts(d_node_base& constraint) {
    if (r_node* radius = constraint.as_r_node()) return !radius->is_internal();
    if (d_node* edge = constraint.as_d_node()) return !is_internal_constraint(*edge);
    return true;
}

// A radius of the node, or a constraint between it and held geometry, that the host gave and no solve could
// meet: it asks of the node alone what the offset does not leave it. One that meets free geometry may be that
// geometry's.
bool over_defined_by_its_own(const g_node& node) {
    const auto over_defined = [](const half_edge& edge) {
        return is_hosts(edge.holder()) && public_d_status(edge.holder().status()) == d_status::over_defined;
    };
    for (const half_edge& edge : node.radius_edges.all())
        if (over_defined(edge)) return true;
    for (const half_edge& edge : node.incident.all())
        if (const g_node& far = edge.far_node();
            over_defined(edge) && (&far == &node || far.is_fixed_or_frozen() || depends_on_fixed_node(far)))
            return true;
    return false;
}

bool is_base_of_fixed_offset(const g_node& node) {
    return node.is(node_status::unresolved) && !node.is_held_geometry() && !node.is_parameter_like() &&
           depends_on_fixed_node(node);
}

// The offset holds each base where it is for every verdict on the geometry placed from it, an over-defined
// one too: what the base's own constraints ask of it takes nothing from the places of the rest. Answers the
// bases that their own constraints over-define, which read so once the verdicts are in.
node_stack define_bases_of_fixed_offsets(partition& p) {
    node_stack over_defined;
    for (g_node& node : p.unresolved_list) {
        if (!is_base_of_fixed_offset(node)) continue;
        if (over_defined_by_its_own(node)) over_defined.push(&node);
        make_well_defined(node);
    }
    return over_defined;
}

template <bool nothing_moved>
void compute_status(partition& p) {
    node_list& solved = p.resolved_list;
    if (solved.empty()) return;
    const node_stack over_defined_bases = define_bases_of_fixed_offsets(p);

    // Walks that find nothing to do in a sketch without parameter nodes or dependent curves are left out.
    const bool has_parameters = p_node::live_count() != 0;
    node_stack circles;
    analysis_candidates candidates;
    if (has_parameters || parametric_curves_or_splines_live()) {
        classify_step_by_step<nothing_moved>(p, has_parameters, circles);
        candidates.needed = true;
    } else {
        classify_in_one_walk<nothing_moved>(p, circles, candidates);
    }
    for (g_node* circle : circles.oldest_first())
        if (recheck_circle_on_two_points(*circle)) candidates.needed = true;
    if (candidates.analysis_needed()) {
        const definedness_pass pass;
        for_each_member(solved, [](g_node& node) { node.analyse_definedness(); });
    }
    take_size_verdicts_of_copies(p);
    if (has_parameters) for_each_member(solved, update_p_nodes_at_node);
    // Left as nothing placed them, they read over defined.
    for (g_node* base : over_defined_bases.oldest_first()) base->set_status(node_status::unresolved);
    p.status_done = true;
}

} // namespace

bool is_well_defined_base_of_fixed_offset(const g_node& node) {
    return is_base_of_fixed_offset(node) && !over_defined_by_its_own(node);
}

void compute_partition_status(partition& p) { compute_status<false>(p); }

void compute_status_of_unmoved_partition(partition& p) { compute_status<true>(p); }

void reapply_unresolved_statuses(partition& p) {
    for_each_member(p.unresolved_list, [](g_node& node) { node.set_status_plain(node.status()); });
}

} // namespace rkn
