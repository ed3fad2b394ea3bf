#include "resolution/internal/rigid_cluster_node.h"

#include "curves/placement/analyse.h"
#include "curves/placement/replace.h"
#include "geometry/internal_geometry.h"
#include "graph/analysis/rigid_motion.h"
#include "graph/class_ids.h"
#include "graph/component_walk.h"
#include "graph/node_predicates.h"
#include "graph/walks/relation_regions.h"
#include "kinds/offsets/offset_tree.h"
#include "resolution/cluster_recogniser.h"
#include "resolution/edge_tests.h"
#include "resolution/internal/cluster_motion.h"
#include "resolution/recompose.h"

#include <algorithm>

namespace rkn {
namespace {

// A distance to something concentric gives the radius, whatever the cluster's position.
bool radius_given_within_cluster(const g_node& circle) {
    for (const half_edge& edge : circle.attached_edges())
        if (!half_edge_circle_test(edge) && !edge.constraint().bundle &&
            same_location_id(circle, edge.far_node()))
            return true;
    return false;
}

} // namespace

rigid_cluster_node::rigid_cluster_node(const edge_stack& leaving, cluster_relation relation,
                                       node_list& resolved)
    : internal_node(resolved, class_tag, internal_node_kind::rigid_cluster), relation_(relation) {
    for (half_edge* edge : leaving) edges_.push_back(edge);
    placing_ = order_of_placing(edges_);
    choose_placement_mode();
}

// The edge of a parameter node counts only as the last of three.
rigid_cluster_node::placing_order rigid_cluster_node::order_of_placing(std::span<half_edge* const> edges) {
    placing_order order;
    int parameters = 0, parameter_at = 0;
    const auto take = [&](int at) {
        if (order.count < 3) order.at[static_cast<std::size_t>(order.count)] = at;
        ++order.count;
    };
    int at = 0;
    for (const half_edge* edge : edges) {
        if (!edge->constraint().is(d_type::curve_parameter))
            take(at);
        else if (++parameters == 1)
            parameter_at = at;
        ++at;
    }
    if (order.count == 2 && parameters == 1) take(parameter_at);
    return order;
}

void rigid_cluster_node::choose_placement_mode() {
    for (half_edge* edge : edges_) {
        g_node& circle = edge->node();
        if (relation_ > cluster_relation::identical || !circle_radius_open(circle) ||
            half_edge_circle_test(*edge))
            continue;
        if (!sized_circle_ && free_circle_cluster_test(circle, relation_)) {
            mode_ = placement_mode::position_and_radius;
            sized_circle_ = &circle;
        } else if (sized_circle_ && sized_circle_ != &circle && !same_cluster(*sized_circle_, circle)) {
            mode_ = placement_mode::none;
            return;
        }
        if (radius_given_within_cluster(circle)) mode_ = placement_mode::position;
    }
    if (mode_ != placement_mode::position) return;
    sized_circle_ = nullptr;
    const int most =
        relation_ == cluster_relation::offset_family ? edges_[0]->node().offset_root_node().freedom_count : 2;
    if (edges_.size() > most) mode_ = placement_mode::none;
}

g_node& rigid_cluster_node::placed_node() const { return sized_circle_ ? *sized_circle_ : edges_[0]->node(); }

int rigid_cluster_node::place(bool* exact) {
    configuration_result found;
    if (placing_.count == 1)
        found = configuration_entry_one(mode_, placing(0));
    else if (placing_.count == 2)
        found = configuration_entry_two(mode_, placed_node(), placing(0), placing(1),
                                        relation_ == cluster_relation::rigid_centres);
    else if (placing_.count == 3)
        found = configuration_entry_three(mode_, placed_node(), placing(0), placing(1), placing(2));
    if (exact && !found.algebraic) *exact = false;
    return found.code;
}

mode_result rigid_cluster_node::find_motion(bool follow, transform& motion) {
    const replace_options options{follow, relation_ == cluster_relation::rigid_centres};
    readiness result = readiness::not_placed;
    if (placing_.count == 1)
        result = replace_entry_one(mode_, placing(0), options, motion);
    else if (placing_.count == 2)
        result =
            replace_entry_two(mode_, placed_node(), placing(0), placing(1), orientation, options, motion);
    else if (placing_.count == 3)
        result = replace_entry_three(mode_, placed_node(), placing(0), placing(1), placing(2), orientation,
                                     follow, motion);
    return motion.is_finite() ? std::min(as_mode_result(result), far_end_quality(edges_))
                              : mode_result::failed;
}

bool rigid_cluster_node::install(node_list& revisit) {
    bool exact = true;
    if (mode_ == placement_mode::none || (orientation = place(&exact)) == no_orientation) return false;
    g_node& first = edges_[0]->node();
    if (!exact) {
        for (half_edge* edge : edges_) edge->constraint().set_position_state(false);
        start_cluster_from_last_solve(first, relation_);
    }

    take_over_constraints(edges_);
    for (half_edge* edge : edges_) {
        edge->node().resolving_node = this;
        edge->constraint().pass_to_unknown(revisit);
        edge->node().move_to_list(revisit);
        edge->far_node_or_set().queue_for_resolution(revisit);
    }
    if (relation_ == cluster_relation::offset_family) {
        node_stack family;
        collect_offset_tree(first.offset_root_node(), family, false);
        for (g_node* member : family) member->move_to_list(revisit);
    }
    detach_constraints();
    set_status(node_status::resolved);
    return true;
}

// The cluster stays in the plan, so that the statuses of a failure still reach its constraints through it.
// Every solve pass begins by making each node of the plan resolved again, so a lowered status alone would not
// last: the mark is what keeps the cluster from moving what the set now places. Erasing the cluster instead,
// with its constraints handed to the set's numeric solve, reads some failing drags as over defined and fails
// some that solve with the cluster kept.
void rigid_cluster_node::withdraw() {
    withdrawn_ = true;
    demote_resolved();
}

bool rigid_cluster_node::apply_solution(const solve_request& request) {
    transform motion;
    const bool waiting = is_resolved() && !withdrawn_;
    // A body whose geometry has been moved along already, as a set carries its members, does not follow its
    // neighbours' motion again.
    const bool follow = request.move && !placed_node().flags.moved;
    const mode_result quality = waiting ? find_motion(follow, motion) : mode_result::failed;
    // A motion too small to take anything away from where a failure left it is carried out as any other.
    if (quality != mode_result::failed && motion.is_negligible()) {
        set_status(node_status::under_defined);
        move_cluster(edges_[0]->node(), relation_, motion, quality, sized_circle_, set_carry::placed_sets);
    } else if (quality != mode_result::failed) {
        const cluster_body body(edges_[0]->node(), relation_, motion);
        if (body.would_move_a_node_left_unchanged()) {
            stay_where_a_failure_left_it();
            return true;
        }
        set_status(node_status::under_defined);
        body.move(quality, sized_circle_);
        if (request.mark_changed) {
            mark_changed();
            mark_stale_members_changed();
        }
    }
    demote_resolved();
    return !waiting || quality != mode_result::failed;
}

// A failure inside the cluster has put its nodes back where they were. Moving the body now would take them
// away again under a status that says they stayed, so the body stays as a whole, and the constraints that
// were to place it are not solved, but for those that hold where it stays.
void rigid_cluster_node::stay_where_a_failure_left_it() {
    for (const half_edge* edge : edges_)
        if (!edge->constraint().check_satisfied()) edge->constraint().lower_status(node_status::not_changed);
    lower_status(node_status::not_changed);
    demote_resolved();
}

// A member that starts each solve afresh has to follow one that starts from the last.
void rigid_cluster_node::mark_stale_members_changed() {
    for (const half_edge* edge : edges_) {
        g_node& member = edge->node();
        if (!member.geometry().state_flag()) continue;
        for (const half_edge& inner : member.attached_edges())
            if (joins_by(inner.constraint(), relation_) && !inner.far_node().is_parameter_like() &&
                !inner.far_node().geometry().state_flag())
                member.mark_changed();
    }
}

node_status rigid_cluster_node::classify_not_consistent(node_status code) {
    if (code == node_status::unknown) return g_node::classify_not_consistent(code);
    for (int i = 1; i < edges_.size(); ++i) {
        g_node &from = edges_[i - 1]->node(), &to = edges_[i]->node();
        constraint_stack path;
        if (&from != &to)
            find_relation_bit_path(
                from, to, from.is_line() ? relation_class::rigid_pair : relation_class::location, path);
        for (d_node* constraint : path) constraint->lower_status(code);
    }
    return code;
}

void rigid_cluster_node::spread_status(node_status code) {
    for (const half_edge* edge : edges_) edge->node().classify_not_consistent(code);
    propagate_over_cycle(*this, as_stack(edges_), code);
}

void rigid_cluster_node::walk_parameters(bool move_back, g_node* second, bool strict, traversal_mark* mark) {
    edges_[0]->node().walk_parameters(move_back, second, strict, mark);
}

void rigid_cluster_node::refresh_marked_component(traversal_mark& mark) {
    edges_[0]->node().refresh_marked_component(mark);
}

void rigid_cluster_node::notify_constraints() {
    if (unknown_owned_count::live() == 0) return;
    for (const half_edge* edge : edges_) edge->constraint().attach_unknown();
}

bool rigid_cluster_node::holds_constraint(const d_node& constraint) const {
    return std::any_of(edges_.begin(), edges_.end(),
                       [&](half_edge* edge) { return &edge->constraint() == &constraint; });
}

void rigid_cluster_node::plan_walk(walk_plan& plan) {
    for (const half_edge* edge : edges_) plan.enter(edge->node());
}

bool rigid_cluster_node::search_edges(edge_stack& edges) {
    for (half_edge* edge : edges_) edges.push(edge);
    return false;
}

void rigid_cluster_node::detach_constraints() {
    detach_edges();
    if (unknown_owned_count::live() == 0) return;
    for (const half_edge* edge : edges_) edge->constraint().detach_if_unknown_owner();
}

void rigid_cluster_node::attach_constraints() {
    attach_edges();
    if (unknown_owned_count::live() == 0) return;
    for (const half_edge* edge : edges_) edge->constraint().attach_if_unknown_owner();
}

void rigid_cluster_node::detach_edges() {
    for (half_edge* edge : edges_) edge->detach();
}

void rigid_cluster_node::attach_edges() {
    for (half_edge* edge : edges_) edge->attach();
}

} // namespace rkn
