/*
 * Places a chain of geometry, in which each member is the mirror or pattern image of the one
 * before, from two constraints, one at its start and one at its end. The end constraint is carried
 * back through the steps, so that both bear on the start; the start is then moved and the images
 * are remade from it in turn. `steps_` runs from the end of the chain to its start, and the order
 * of each loop that carries geometry depends on that. `install` must succeed before
 * `apply_solution` does anything, as it keeps the orientation and sets the resolved status.
 */
#include "resolution/internal/step_chain_node.h"

#include "curves/pairs/distance_angle.h"
#include "curves/pairs/mirror.h"
#include "curves/placement/analyse.h"
#include "curves/placement/pattern_member.h"
#include "curves/placement/replace.h"
#include "geometry/basic_geometry.h"
#include "geometry/relations/carry.h"
#include "geometry/relations/distances.h"
#include "graph/analysis/rigid_motion.h"
#include "graph/class_ids.h"
#include "partition/chirality.h"
#include "resolution/edge_tests.h"
#include "resolution/internal/cluster_motion.h"
#include "resolution/internal/structure_node.h"
#include "resolution/order/conditioning.h"
#include "resolution/recompose.h"

#include <algorithm>

namespace rkn {
namespace {

// The constraint of a step must belong to a structure, as the pointer is followed unchecked.
structure_node& structure_of(const half_edge& step) { return *step.constraint().structure(); }
g_node& far_member(const half_edge& step) { return *structure_of(step).other_end(step.node()); }

// The motion that makes the step's far member the image of its near one.
transform step_forward(const half_edge& step) {
    const structure_node& structure = structure_of(step);
    d_node& constraint = step.constraint();
    const g_node& image = far_member(step);
    transform motion;
    if (structure.is_symmetry()) {
        mirror_placement(image.geometry(), step.node().geometry(), structure.reference().geometry(),
                         constraint.governing_data().current_sign().value, motion);
    } else {
        // A step can run through its structure either way, so the call is told whether the image
        // is the structure's first end.
        replace_pattern_member({.placed = &image.geometry(),
                                .given = &step.node().geometry(),
                                .dimension = &constraint.governing_data(),
                                .first_end = &image == &structure.first(),
                                .auxiliary = &structure.reference().geometry()},
                               motion);
    }
    return motion;
}

// Undoes one step on a copy, leaving the nodes alone. A reflection is its own inverse; a pattern
// step is undone by the negated multiplier, so a member 3 steps on is carried by -3.
void step_back(const half_edge& step, internal_geometry& copy) {
    const structure_node& structure = structure_of(step);
    const internal_geometry& reference = structure.reference().geometry();
    if (structure.is_symmetry()) return reflect_in_axis(copy, reference);
    const int steps = step.constraint().pattern_multiplier(step.node(), far_member(step));
    if (reference.is(geometry_kind::linear_pattern))
        translate_by_pattern_steps(copy, reference, -steps);
    else
        rotate_by_pattern_steps(copy, reference, -steps);
}

} // namespace

step_chain_node::step_chain_node(const edge_stack& placing, const edge_stack& steps,
                                 cluster_relation relation, node_list& resolved)
    : internal_node(resolved, class_tag, internal_node_kind::step_chain),
      edges_(placing.begin(), placing.end()), steps_(steps.begin(), steps.end()), relation_(relation) {
    // Flips at each symmetry and holds at each pattern step, so two mirrors in the chain cancel
    // out.
    for (const half_edge* step : steps_) reflected_ = reflected_ != structure_of(*step).is_symmetry();
}

int step_chain_node::place(bool* exact) {
    const configuration_result found =
        configuration_entry_two_stepped(*this, start_edge().node(), start_edge(), end_edge(), false);
    // `exact` is only ever cleared here, so the caller has to set it to true beforehand.
    if (exact && !found.algebraic) *exact = false;
    return found.code;
}

bool step_chain_node::install(node_list& revisit) {
    bool exact = true;
    // The placement is tried before any structure is resolved or constraint detached, so a false
    // return leaves those as they were.
    if ((orientation = place(&exact)) == no_orientation) return false;
    for (const half_edge* step : steps_) {
        structure_of(*step).resolve_into(*list());
        // Without an algebraic placement, the clusters at the steps start from the last solve, and
        // the placing constraints below have their position state cleared.
        if (!exact) start_cluster_from_last_solve(step->node(), relation_);
    }
    detach_constraints();
    take_over_constraints(edges_);

    const auto queue = [&](g_node& node) {
        // Neighbours may share a set, and one that is already in the list is not queued again.
        if (!revisit.holds(node.containing_set_or_self()))
            node.containing_set_or_self().queue_for_resolution(revisit);
    };
    for (const half_edge* edge : edges_) {
        if (!exact) edge->constraint().set_position_state(false);
        edge->constraint().pass_to_unknown(revisit);
        queue(edge->node());
        queue(edge->far_node());
    }
    for (const half_edge* step : steps_) {
        const structure_node& structure = structure_of(*step);
        for (const d_node* edge : structure.edges()) queue(edge->first());
        // Both ends of each structure now answer to this node, including members in the middle of
        // the chain.
        structure.first().resolving_node = structure.second().resolving_node = this;
    }
    set_status(node_status::resolved);
    return true;
}

void step_chain_node::move_images(mode_result quality) {
    // Walked backwards, from the start of the chain to its end, since `step_forward` reads the
    // near member's geometry, which the step before has just moved. In the stored order an image
    // would be made from a member that had yet to move.
    for (auto step = steps_.rbegin(); step != steps_.rend(); ++step)
        move_cluster(far_member(**step), relation_, step_forward(**step), quality);
}

// The symmetry says only that the two points lie across the axis from each other. One goes to its distance
// from its line, and the other to where the perpendicular from it meets the other line.
bool step_chain_node::place_points_on_lines(half_edge& held, half_edge& on_line) {
    const std::optional<double> value = held.constraint().target_value();
    // The second point can only be slid along its line if it lies on it, hence the coincidence.
    // Each false return comes before either cluster is moved, so the caller can try again with the
    // roles exchanged.
    if (!value || !on_line.constraint().is(d_type::coincident)) return false;
    pair_problem pair = seen_from_near_end(held);
    pair.value = *value;
    transform motion;
    if (!is_placed(move_point_to_line(pair, motion))) return false;

    // For an axis along (0,1) and a held point moved to (3,2), this is the line y = 2. If the
    // other line is y = x + 7, they cross at (-5,2), and a second point at (-4,1) is shifted by
    // (-1,1).
    const internal_line across(motion.apply_point(held.node().geometry().generic_point()),
                               perp(structure_of(*steps_[0]).reference().geometry().generic_direction()));
    const std::optional<vec2> crossing = line_line_intersection(across, on_line.far_node().geometry());
    // There is no crossing when the other line runs parallel to the perpendicular.
    if (!crossing) return false;
    const vec2 shift = *crossing - on_line.node().geometry().generic_point();
    move_cluster(held.node(), relation_, motion, mode_result::full);
    move_cluster(on_line.node(), relation_, transform::translation_by(shift), mode_result::full);
    return true;
}

mode_result step_chain_node::recompose(bool) {
    const auto point_to_line = [](const half_edge* edge) {
        return edge->node().is_point() && edge->far_node().is_line();
    };
    // The direct way needs a single step whose structure does not relate positions, and a point on
    // a line at both ends. Both assignments of roles are tried, as either constraint may be the
    // coincidence. Anything else goes through the general placement below.
    if (steps_.size() == 1 && !structure_of(*steps_[0]).relates_positions() &&
        std::all_of(edges_.begin(), edges_.end(), point_to_line) &&
        (place_points_on_lines(start_edge(), end_edge()) || place_points_on_lines(end_edge(), start_edge())))
        return mode_result::full;

    // The images are first brought into line with the start as it stands, so that the placement is
    // worked out on a consistent chain. Once the start has moved they are out of date again, which
    // is why they are remade at the end.
    move_images(mode_result::full);
    transform motion;
    g_node& start = start_edge().node();
    const mode_result result = as_mode_result(
        replace_entry_two_stepped(*this, start, start_edge(), end_edge(), orientation, false, motion));
    // On failure the start has not been moved.
    if (result == mode_result::failed || !motion.is_finite()) return mode_result::failed;
    move_cluster(start, relation_, motion, result);
    move_images(result);
    return result;
}

// The chain moves the geometry it starts from and each image after it, with what hangs on them.
bool step_chain_node::would_move_what_a_failure_left() {
    if (would_move_a_node_left_unchanged(start_edge().node(), relation_)) return true;
    return std::any_of(steps_.begin(), steps_.end(), [&](const half_edge* step) {
        return would_move_a_node_left_unchanged(far_member(*step), relation_);
    });
}

// A failure elsewhere has put back geometry of the chain, or geometry it carries. Placing the chain now would
// take that geometry away again under a status that says it stayed, so the chain stays, and the constraints
// that were to place it are not solved.
void step_chain_node::stay_where_a_failure_left_it() {
    for (const half_edge* edge : edges_) edge->constraint().lower_status(node_status::not_changed);
    for (const half_edge* step : steps_) step->constraint().lower_status(node_status::not_changed);
    // Lowered before `demote_resolved`, which sets under defined only on a node that is still
    // resolved. The not changed status therefore survives, and the call just gives the constraints
    // back.
    lower_status(node_status::not_changed);
    demote_resolved();
}

bool step_chain_node::apply_solution(const solve_request& request) {
    // A chain that is no longer resolved has nothing left to place, and that is not a failure.
    if (!is_resolved()) return true;
    if (would_move_what_a_failure_left()) {
        stay_where_a_failure_left_it();
        return true;
    }
    const bool placed = recompose(request.move) != mode_result::failed;
    // Done whether or not the placement succeeded, so the constraints are given back in both
    // cases.
    demote_resolved();
    if (placed && request.mark_changed) mark_changed();
    return placed;
}

void step_chain_node::carry_to_start(internal_geometry& copy) const {
    // The stored order takes off the step nearest the end first. For a chain that goes from the
    // start through A and then B, `steps_` holds B, A, and the copy is taken back through B and
    // then A.
    for (const half_edge* step : steps_) step_back(*step, copy);
}

void step_chain_node::image_of_far_geometry(const half_edge& edge, internal_geometry& copy) {
    // What the start constraint refers to is already where the start can use it.
    if (&edge != &start_edge()) carry_to_start(copy);
}

void step_chain_node::image_of_far_geometry_and_value(const half_edge& edge, internal_geometry& copy,
                                                      double& value) {
    if (&edge == &start_edge()) return;
    carry_to_start(copy);
    d_node& constraint = edge.constraint();
    // A chain that reflects reverses the sense of an angle, so a value of 0.5 has to be met as
    // -0.5 at the start. Where a line is involved the value is kept and the exchange is noted in
    // the constraint's data instead.
    if (reflected_ && constraint.measure_kind() == d_type::angle)
        value = -value;
    else if (reflected_ && (edge.node().is_line() || edge.far_node().is_line()))
        constraint.data()->exchange_code = true;
    // Comes after the exchange has been noted, and runs for chains that do not reflect as well.
    update_dimension_chirality(constraint);
}

void step_chain_node::image_of_near_geometry(const half_edge& edge, internal_geometry& copy) {
    // A near node in the start's own cluster moves with the start, so its geometry needs no
    // carrying even when the edge is the end one.
    if (&edge != &start_edge() && !same_cluster(edge.node(), start_edge().node())) carry_to_start(copy);
}

void step_chain_node::demote_resolved() {
    if (is_resolved()) {
        for (const half_edge* step : steps_) structure_of(*step).set_status(node_status::under_defined);
        set_status(node_status::under_defined);
    }
    // Runs whatever the status, as a chain that was lowered earlier still has to hand its
    // constraints back.
    attach_constraints();
    for (const half_edge* edge : edges_) edge->constraint().attach_unknown();
}

void step_chain_node::spread_status(node_status code) {
    edge_stack involved = as_stack(edges_);
    for (const half_edge* step : steps_) {
        structure_of(*step).set_status(code);
        // The cycle closes through the structures, so their edges have to be in it beside the two
        // placing constraints.
        for (const d_node* edge : structure_of(*step).edges()) involved.push(&edge->second_edge());
    }
    propagate_over_cycle(*this, involved, code);
    for (const half_edge* edge : edges_) edge->node().classify_not_consistent(code);
}

// The second node passed in is ignored: the walk runs from the end of the chain to its start. The
// constraints of the steps are lowered even when nothing is to be moved back.
void step_chain_node::walk_parameters(bool move_back, g_node*, bool strict, traversal_mark* mark) {
    for (const half_edge* step : steps_) step->constraint().lower_status(node_status::not_changed);
    end_edge().node().walk_parameters(move_back, &start_edge().node(), strict, mark);
}

void step_chain_node::refresh_marked_component(traversal_mark& mark) {
    end_edge().node().refresh_marked_component(mark);
}

bool step_chain_node::holds_constraint(const d_node& constraint) const {
    return std::any_of(edges_.begin(), edges_.end(),
                       [&](half_edge* edge) { return &edge->constraint() == &constraint; }) ||
           std::any_of(steps_.begin(), steps_.end(),
                       [&](half_edge* step) { return &structure_of(*step) == constraint.structure(); });
}

void step_chain_node::detach_constraints() {
    // Takes out all edges of each structure, not only those of the steps; `attach_constraints` has
    // to put back the same set.
    for (const half_edge* step : steps_) structure_of(*step).detach_all_edges();
    for (const half_edge* edge : edges_) edge->constraint().detach_halves();
}

void step_chain_node::attach_constraints() {
    for (const half_edge* step : steps_) structure_of(*step).attach_all_edges();
    for (const half_edge* edge : edges_) edge->constraint().attach_halves();
}

} // namespace rkn
