// Resolving takes a node out of the graph: it keeps the constraints that will place it, and their far ends no
// longer count them. Nodes are solved in the reverse order.

#include "resolution/resolve.h"

#include "curves/measure/dependence.h"
#include "geometry/relations/identity_tests.h"
#include "graph/constraints/sides.h"
#include "graph/implied_constraints.h"
#include "graph/node_predicates.h"
#include "graph/queries/configuration_tests.h"
#include "graph/unknowns/r_node.h"
#include "partition/partition.h"
#include "resolution/cluster_recogniser.h"
#include "resolution/edge_tests.h"
#include "resolution/internal/condition_replay_node.h"
#include "resolution/internal/mirror_node.h"
#include "resolution/internal/part_proxies.h"
#include "resolution/internal/rigid_cluster_node.h"
#include "resolution/internal/step_chain_node.h"
#include "resolution/internal/subproblem_node.h"
#include "resolution/known_clusters.h"
#include "resolution/member_subproblem.h"
#include "resolution/order/classification_record.h"
#include "resolution/solvability/image_recogniser.h"
#include "resolution/solvability/solvability_memo.h"

#include <utility>

namespace rkn {
namespace {

// Expects a node fresh from new. When install fails the node is unlinked, and callers only pass
// the false on without touching it again. The serial is drawn after success, so a failed attempt
// uses up no resolution number.
template <class Node>
bool install_or_erase(Node& node, node_list& unknown) {
    if (!node.install(unknown)) {
        node.unlink();
        return false;
    }
    node.serial = node.owner_partition()->next_resolution_number();
    return true;
}

bool build_rigid_cluster_node(g_node& node, const edge_stack& leaving, node_list& resolved,
                              node_list& unknown) {
    resolve_shared_unknowns(leaving, resolved, unknown);
    return !leaving.empty() &&
           install_or_erase(*new rigid_cluster_node(leaving, node.reason, resolved), unknown);
}

bool build_mirror_node(g_node& node, node_list& resolved, node_list& unknown) {
    const mirror_pair_edges pair(node, true);
    return install_or_erase(*new mirror_node(pair.placing, *pair.member->constraint().structure(), resolved),
                            unknown);
}

// The step chain takes over the leaving edges, but the node itself is not finished: on success it
// goes back to the unknown list to be asked again. On failure it stays on the list it was on.
bool build_step_chain_node(g_node& node, node_list& resolved, node_list& unknown) {
    const chain_edges chain(node, node.reason);
    if (!install_or_erase(*new step_chain_node(chain.leaving, chain.steps, node.reason, resolved), unknown))
        return false;
    node.move_to_list(unknown);
    return true;
}

// A negative choice from place returns before the status, the constraints or the plan have been
// touched, so the caller may try the node again later. From there on the order matters: the
// neighbours are asked last, once the far ends have let go of the constraints that this node
// keeps, because their solvability depends on what still counts for them.
bool resolve_in_closed_form(g_node& node, const edge_stack& edges, node_list& resolved, node_list& unknown) {
    bool exact = true;
    const int choice = node.place(&exact);
    if (choice < 0) return false;
    node.orientation = choice;
    // A placement that searches on a curve has to start from where the last one ended.
    if (!exact) {
        for (const half_edge* edge : edges) {
            edge->far_node().refresh_geometry(false, false, true);
            edge->constraint().set_position_state(false);
        }
    }

    resolve_shared_unknowns(edges, resolved, unknown);
    node.set_status(node_status::resolved);
    node.mark_resolved_status(node_status::resolved);
    enter_into_plan(node, resolved);
    resolve_own_dimensions(node);
    node.requeue_neighbours(unknown);
    return true;
}

// A cluster that was found from another of its nodes need not pass the quick test on this one.
solve_code confirm_code(g_node& node, edge_stack& edges) {
    // A classification already on record for this node saves asking again; otherwise solvability
    // fills in the edges itself.
    const std::optional<solve_code> classified = take_classification(node, edges);
    const solve_code code = classified ? *classified : node.solvability(nullptr, &edges);
    // Here node.code is still the answer to an earlier question, because resolve assigns the new
    // one only after this function returns. The second, fuller question is put only if the node
    // was a rigid cluster then and is not found to be one now.
    if (code == solve_code::rigid_cluster || node.code != solve_code::rigid_cluster) return code;
    g_node* representative = nullptr;
    edge_stack leaving;
    if (node.solvability(&representative, &leaving) != solve_code::rigid_cluster || representative != &node)
        return code;
    // The cluster's edges replace the first ones only when the node represents the cluster itself.
    // They are gathered in a separate stack so that a failed second question leaves the first code
    // with the edges that belong to it.
    edges = leaving;
    return solve_code::rigid_cluster;
}

// The relation between two fixed nodes that follows from each having such a constraint to a third.
std::optional<d_type> relation_through(d_type type, const g_node& a, const g_node& b) {
    // The type only selects which tests are tried; the answer is measured on the geometry. Two
    // lines that are both perpendicular to the third node, for example, come out as parallel to
    // each other, not perpendicular.
    const internal_geometry &first = a.geometry(), &second = b.geometry();
    if ((type == d_type::parallel || type == d_type::perpendicular) && shape_has_direction(a)) {
        if (directions_parallel(first, second)) return d_type::parallel;
        if (directions_perpendicular(first, second)) return d_type::perpendicular;
    }
    if (type == d_type::concentric && shape_has_centre(a) && points_coincide(first, second)) return type;
    if (type == d_type::equal_radius && a.is_circle() && same_radii(first, second)) return type;
    return std::nullopt;
}

// Constraints tied to a curve parameter stay with the node. So does the one that joins it to the
// twin, which would otherwise end on the twin at both ends. The flags are set up again after each
// move because the constraint has a new end.
void move_constraints_to_twin(g_node& node, g_node& twin) {
    for (half_edge& edge : node.attached_edges()) {
        d_node& constraint = edge.constraint();
        if (constraint.has_p_node || constraint.has_p_node_edge || constraint.p_node_edge_at_end ||
            &edge.far_node() == &twin)
            continue;
        edge.move_to(twin);
        d_node_setup_flags(constraint);
    }
}

// The constraints between fixed nodes that pass through this one go on holding once it has left the graph.
void hand_over_fixed_constraints(g_node& node) {
    if (const half_edge* bundle = find_attached_edge(node, [](const d_node& c) { return c.bundle; }))
        return move_constraints_to_twin(node, bundle->far_node());

    // The heir is the first fixed neighbour of the same shape class. It stands in for the node as
    // the common end of the relations to the other fixed neighbours; without one, the constraints
    // are left as they are.
    g_node* heir = nullptr;
    for (const half_edge& edge : node.attached_edges())
        if (!heir && edge.far_node().is_fixed_geometry() &&
            edge.far_node().geometry().shape() == node.geometry().shape())
            heir = &edge.far_node();
    if (!heir) return;

    for (half_edge& edge : node.attached_edges()) {
        g_node& other = edge.far_node();
        if (&other == heir || !other.is_fixed_geometry()) continue;
        // The new relation is retired at once, so it records what holds between the two fixed
        // nodes while recompose and requeue_neighbours pass over it.
        if (const auto type = relation_through(edge.constraint().type(), *heir, other))
            make_internal_d_node(*heir, other, *type, node.owner_partition()->internal_constraint_list)
                .retired = true;
        edge.constraint().detach_halves();
    }
}

// Says whether it queued anything.
bool queue_offset_family(g_node& member, node_list& unknown, node_set& queued) {
    // Each family is gone through once per set of roots, however many of its members are
    // neighbours. The result is true as soon as that happens, even if solvability lets no member
    // onto the list.
    if (!member.is_offset_node() && !member.has_offsets()) return false;
    g_node& root = member.offset_root_node();
    if (!queued.set(root)) return false;
    if (g_node* set = root.parent_set())
        set->queue_for_resolution(unknown);
    else
        requeue_with_offsets(root, unknown);
    return true;
}

} // namespace

bool g_node::resolve(node_list& resolved, node_list& unknown, constraint_ring& internal) {
    // The flag is cleared as it is read, and the call comes before confirm_code so that
    // solvability is judged with the parameters no longer relaxed.
    if (std::exchange(flags.relaxed_parameters, false)) relax_curve_parameters(*this, false);
    edge_stack edges;
    code = confirm_code(*this, edges);
    switch (code) {
    case solve_code::none: return false;
    // The split cases make a proxy and then break, so the node itself still goes on to
    // resolve_in_closed_form below. The split sub-problem likewise makes its proxy first and then
    // falls through to the ordinary sub-problem.
    case solve_code::split_part:
        if (is_circle())
            build_radius_proxy(*this, unknown, internal);
        else if (is_line() || is_parametric_or_spline())
            build_parallel_proxy(*this, unknown, internal);
        break;
    case solve_code::split_centre: build_centre_proxy(*this, unknown, internal); break;
    case solve_code::split_ellipse_part: build_ellipse_part_proxy(*this, unknown, internal); break;
    case solve_code::rigid_cluster: return build_rigid_cluster_node(*this, edges, resolved, unknown);
    case solve_code::mirror_pair: return build_mirror_node(*this, resolved, unknown);
    case solve_code::step_chain:
    case solve_code::step_chain_of_circles: return build_step_chain_node(*this, resolved, unknown);
    case solve_code::split_subproblem: build_parallel_proxy(*this, unknown, internal); [[fallthrough]];
    case solve_code::subproblem: return build_subproblem_node(*this, resolved, unknown);
    case solve_code::condition_replay:
        return install_or_erase(*new condition_replay_node(*this, edges, resolved), unknown);
    default: break;
    }
    return resolve_in_closed_form(*this, edges, resolved, unknown);
}

// False when no members are gathered, in which case the problem is freed here and nothing is
// planned. Otherwise plan_subproblem takes ownership of it.
bool build_subproblem_node(g_node& node, node_list& resolved, node_list& unknown) {
    auto problem = std::make_unique<member_subproblem>(node);
    problem->gather();
    subproblem_collect_members(*problem);
    if (problem->members.empty()) return false;
    subproblem_prepare(*problem);
    plan_subproblem(std::move(problem), resolved, unknown);
    return true;
}

// Resolves a shared length when the given edges include all of its owners, so that nothing else
// could still determine it. The list keeps one entry per edge, duplicates included: for edges
// sharing L, L and M, where L has two owners and M three, L is counted 2 of 2 and resolved, while
// M is counted 1 of 3 and left. The test for is_resolved keeps the second entry of L from
// resolving it again.
void resolve_shared_unknowns(const edge_stack& edges, node_list& resolved, node_list& unknown) {
    small_vector<edge_ring*, 4> shared;
    for (const half_edge* edge : edges)
        if (is_shared_distance(edge->constraint()))
            shared.push_back(&owners_of_shared_value(edge->constraint()));
    if (shared.size() < 2) return;
    for (edge_ring* owners : shared) {
        g_node& length = owners->node();
        if (!length.is_resolved() &&
            std::count(shared.begin(), shared.end(), owners) == owners->attached_count())
            length.resolve(resolved, unknown, length.owner_partition()->internal_constraint_list);
    }
}

// A radius that the placement left open, as a shared radius is for the member that gives it, lets go of the
// node, so that the solve places the node with its radius open too.
void resolve_own_dimensions(g_node& node) {
    if (!node.may_have_radius_edges_or_terms()) return;
    // The edges are copied out first, because letting go of a radius can change the ring being
    // walked.
    edge_stack radii;
    for (half_edge& edge : node.radius_edges.attached()) radii.push(&edge);
    for (const half_edge* edge : radii.oldest_first()) {
        r_node& radius = edge->constraint<r_node>();
        if (radius.removes_freedom())
            radius.resolve_and_release_variable();
        else
            radius.resolve_and_detach();
    }
}

void g_node::mark_resolved_status(node_status s) {
    // Constraints are handed over only from a node with more than one attached edge, since a
    // relation passing through it needs two. This comes before the loop below, which detaches the
    // far halves that the hand-over still has to follow.
    const bool in_fixed_set = !is_parameter_like() && parent_set() && parent_set()->is_fixed();
    if ((is_held_geometry() || in_fixed_set) && incident.attached_count() > 1)
        hand_over_fixed_constraints(*this);
    // Held geometry overrides the status asked for; a node that is merely in a fixed set keeps it.
    if (is_held_geometry()) s = node_status::between_fixed;

    edge_stack edges;
    for (half_edge& edge : attached_edges()) edges.push(&edge);
    for (half_edge* edge : edges.oldest_first()) {
        // A constraint with both ends here has let go of one of them already.
        if (edge->is_detached() && &edge->far_node() == this) continue;
        edge->constraint().set_status(s);
        // Only the far half is detached: the node keeps its own, which is how it later finds the
        // constraints that place it, while the far end stops counting them.
        edge->partner().detach();
        edge->constraint().release_unknown();
    }
}

// Lists what solving this node puts in place, according to the code that resolve stored: nothing
// without a code, the whole cluster for a rigid cluster, the node and its partner for a mirror
// pair, and otherwise the node alone.
void g_node::placed_nodes(node_stack& nodes) {
    if (code == solve_code::none) return;
    if (code == solve_code::rigid_cluster) {
        node_set cluster;
        collect_rigid_cluster(*this, reason, cluster, nodes);
        return;
    }
    nodes.push(this);
    if (code != solve_code::mirror_pair) return;
    if (const half_edge* member = find_attached_edge(*this, d_type::symmetry_member))
        nodes.push(structure_partner_of_end(*member));
}

// Asks the nodes around a node that has just left whether they can now be resolved, and keeps
// their answers in answers_alone for later use. The offers of the previous departure are cleared
// first, and left_by is set last to say whose departure the new ones belong to.
void g_node::requeue_neighbours(node_list& unknown) {
    if (may_have_radius_edges_or_terms())
        for (const half_edge& edge : radius_edges.attached())
            edge.constraint<r_node>().pass_on_unless_resolved(unknown);

    edge_stack edges;
    for (half_edge& edge : attached_edges()) edges.push(&edge);
    node_set families;
    // A hub's neighbours are its cluster, and each asks about it.
    const cluster_asking_scope asking;
    answers_alone.offered.clear();
    for (const half_edge* edge : edges.oldest_first()) {
        d_node& constraint = edge->constraint();
        if (constraint.retired) continue;
        constraint.pass_to_unknown(unknown);
        if (constraint.is(d_type::curve_parameter)) continue;
        g_node& queued = edge->far_node_or_set();
        // Reset before each question, so that an answer found afterwards comes from this neighbour
        // and not from the one before.
        answers_alone.asked.node = nullptr;
        queued.queue_for_resolution(unknown);
        if (answers_alone.asked.stands_for(queued)) answers_alone.offered.offer(answers_alone.asked);
        // The questions of a family of offsets are not handed on.
        if (queue_offset_family(edge->far_node(), unknown, families)) answers_alone.offered.clear();
    }
    // Curves that depend on this one are collected as well, and the offers gathered so far are
    // dropped with them.
    if (is_parametric_or_spline() && !is_dependent_curve(*this)) {
        answers_alone.offered.clear();
        collect_dependent_curves(*this, unknown);
    }
    answers_alone.left_by = this;
}

// The node put on the list may be another than the one asked, namely the representative that
// solvability names, and that is the one returned. Null means that no representative was queued,
// though unresolved proxies of an unsolvable node may still have been moved to the list, without
// being asked themselves.
g_node* g_node::queue_for_resolution(node_list& unknown) {
    if (is_resolved()) return nullptr;
    g_node* representative = this;
    if (solvability(&representative) != solve_code::none) {
        // What a partly solved sub-problem keeps stays where its failure put it back, as it goes on
        // reporting: placed again, it would move while reported not changed.
        if (representative->resolving_kind() == internal_node_kind::kept_subproblem) return nullptr;
        representative->move_to_list(unknown);
        return representative;
    }
    if (has_sub_nodes())
        for (g_node* proxy : sub_nodes())
            if (!proxy->is_resolved()) proxy->containing_set_or_self().move_to_list(unknown);
    return nullptr;
}

// The family grows while it is walked, so the loop goes by index and reaches offsets of offsets
// too: a root with two offsets, one of which has its own, grows from 1 to 3 to 4 members. Members
// in the same set lead to the same queued node, and the test for holds avoids asking it again once
// it is listed.
void requeue_with_offsets(g_node& node, node_list& unknown) {
    node_stack family;
    family.push(&node);
    for (int next = 0; next < family.size(); ++next)
        for (g_node* offset : family.oldest_first()[next]->offsets()) family.push(offset);
    for (g_node* member : family) {
        g_node& queued = member->containing_set_or_self();
        if (!queued.is_resolved() && !unknown.holds(queued)) queued.queue_for_resolution(unknown);
    }
}

} // namespace rkn
