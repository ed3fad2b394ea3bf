/*
 * Brings the curve of a spline back into step with whatever defines it: the set it moves with, its
 * control-point nodes, or the conditions it interpolates. The refresh after a solve and the refit
 * during one try the first two ways, and only where neither applies ask the host for parameters
 * and fit again. Control points are written first, transforms dropped next and places on the curve
 * settled last, as each step builds on the one before. The other functions copy single positions,
 * ask the host for data, or judge whether the curve has changed.
 */
#include "kinds/splines/spline_refresh.h"

#include <algorithm>
#include <cmath>

#include "curves/measure/dependence.h"
#include "foundation/scoped_value.h"
#include "geometry/relations/notices.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/node_predicates.h"
#include "graph/queries/collections.h"
#include "host/context.h"
#include "host/frustum_calls.h"
#include "kinds/offsets/offset_tree.h"
#include "kinds/splines/conditions/interpolation_condition.h"
#include "kinds/splines/spline_node.h"
#include "kinds/splines/spline_queries.h"
#include "kinds/splines/spline_setup.h"
#include "partition/partition.h"
#include "partition/partitioned_model.h"
#include "resolution/apply_solution.h"

namespace rkn {
namespace {

// The curve as it was when the pass in progress began.
spline_slot starting_slot() { return in_incremental_mode() ? spline_slot::saved_a : spline_slot::saved_b; }

// The partition's spline_in_update names this spline while `updating` lives, which covers the
// whole call to the host.
void ask_host_for(spline_g_node& spline, unsigned fields) {
    const scoped_value<g_node*> updating(spline.owner_partition()->core.spline_in_update, &spline);
    frustum_spline_update(spline.geometry().application_pointer(), fields);
}

// A spline defined by control points does not pass this test even inside a set: it follows its
// nodes instead. In snapshot mode a conditioned spline in a set is fitted again.
bool moves_with_its_set(const spline_g_node& spline) {
    return spline.is_interp_dependent() && spline.parent_set() && !current_context->snapshot_mode;
}

// The curve first goes back to its state at the start of the pass, so that repeated calls do not
// add up. If the set is 3 along at one call and 5 at the next, a point that began at 10 goes to 13
// and then to 15, not 18.
void move_with_set(spline_g_node& spline) {
    spline_geometry& curve = spline.curve();
    curve.write_back_state(starting_slot());
    const transform motion = spline.parent_set()->geometry().mode_transform();
    for (int i = 0; i < curve.control_point_count(); ++i)
        curve.set_control_point(i, motion.apply_point(curve.control_point(i, coords::base)));
}

// A control point without a node keeps its place.
void follow_control_points(spline_g_node& spline) {
    for (int i = 0; i < spline.control_point_count(); ++i)
        if (const g_node* node = spline.control_point_node(i))
            spline.curve().set_control_point(i, node->geometry().point_point());
}

// A dependent spline moves with its set, follows its control points, or is fitted again to the conditions
// that it interpolates. This takes the first two ways; where neither is the spline's, it does nothing and
// says false.
bool follow_set_or_control_points(spline_g_node& spline) {
    if (moves_with_its_set(spline))
        move_with_set(spline);
    else if (!spline.is_interp_dependent())
        follow_control_points(spline);
    else
        return false;
    return true;
}

// The shape is read from this spline, but the conditions and the fitter are those of its original,
// so a copy is fitted to the same demands.
bool follow_conditions(spline_g_node& spline) {
    spline_shape shape = spline_shape_of(spline);
    const fit_result result = spline_refit(spline.original_spline(), shape, fit_targets::live);
    // The points are written back whatever the result, so a false answer does not mean that the
    // curve is as it was.
    for (int i = 0; i < spline.control_point_count(); ++i)
        spline.curve().set_control_point(i, shape.points[i]);
    // An over-defined spline counts as followed. Where the balance of conditions shows it,
    // spline_refit returns before fitting, and the points written back are the ones just read.
    return result != fit_result::not_solved;
}

// The control points now hold the whole of the motion.
void drop_transforms(spline_g_node& spline) {
    // Points that already include the motion would be moved a second time if the transform stayed.
    if (current_position_mode() != position_mode::original) reset_node_tree_transforms(spline, true);
}

// Copies that stand for a spline outside any set share its curve, and move only as it does.
bool other_dependent_curves_are_loose_copies(const spline_g_node& spline) {
    // The search starts from the original, so it reaches the same copies whichever of them is
    // asked about. One dependent copy that lies in a set, or has a curve of its own, makes the
    // answer false.
    node_stack tree;
    collect_sub_node_tree(spline.original_node(), tree);
    return std::ranges::all_of(tree, [&](const g_node* other) {
        return other == &spline || !is_dependent_curve(*other) ||
               (!other->parent_set() && other->geometry().as_spline() == spline.geometry().as_spline());
    });
}

// A spline that its control points define, and that copies sharing its curve stand for elsewhere, is not
// fitted again after a solve, but still follows its control points, the copies with it: a numeric solve
// that moves a control point, and the analysis of the rank of its rows, read the curve as it now is.
void follow_control_points_with_copies(spline_g_node& spline) {
    // Conditions, rigidity, fixed geometry or a set each give the curve something other than its
    // control points to obey. The search of the copies comes last, since it is the only test here
    // that walks a tree.
    if (spline.is_interp_dependent() || spline.is_rigid() || held_by_fixed_geometry(spline) ||
        spline.parent_set() || !other_dependent_curves_are_loose_copies(spline))
        return;
    follow_control_points(spline);
}

} // namespace

// The new shape is passed on before the parameter nodes are placed, for they are placed by the
// curve. Only fixed parameters are placed again; the others are left alone.
void spline_settle_curve(spline_g_node& spline) {
    spline.propagate_geometry(false);
    if (spline.stands_in()) spline.original_node().propagate_geometry(false);
    node_stack family;
    collect_offset_tree(spline, family, true);
    for (g_node* member : family)
        for (p_node& parameter : member->original_node().p_nodes())
            if (parameter.is_fixed()) parameter.place_on_curve();
}

namespace {

// Nodes that have moved settle the question at once. Otherwise the control points are compared
// with those of the start of the pass, which also finds a change made by a fit alone.
bool has_changed(const spline_g_node& spline) {
    const auto has_moved = [](const g_node* node) {
        return node && !node->geometry().mode_transform().is_negligible();
    };
    if (std::ranges::any_of(spline.control_point_nodes, has_moved)) return true;
    if (spline.is_interp_dependent() &&
        std::ranges::any_of(spline.conditions(), has_moved, &interpolation_condition::point))
        return true;
    const spline_geometry& curve = spline.curve();
    const std::vector<vec2>& before = curve.state(starting_slot()).points;
    // The counts must agree before the loop, which uses the index of the present curve in the
    // saved points.
    if (std::ssize(before) != curve.control_point_count()) return true;
    for (int i = 0; i < curve.control_point_count(); ++i)
        if (distance(curve.control_point(i), before[i]) > length_tolerance()) return true;
    return false;
}

} // namespace

// With `skip_refit` a spline that depends on its conditions keeps its points, and that counts as
// success.
bool spline_refresh_dependent(spline_g_node& spline, bool skip_refit, bool report) {
    bool refreshed = true;
    if (!follow_set_or_control_points(spline)) {
        spline_request_parameters(spline);
        // Here the function leaves before any point is written: transforms stay, and nothing is
        // reported even if `report` is set. Only the status of the spline records the reason.
        if (spline.original_spline().host_changed_parameters && !spline_parameters_are_chord_length(spline)) {
            spline.combine_status(G_NOT_CONSISTENT_DIMENSIONS);
            return false;
        }
        // A failed fit does not stop the steps below; it shows only in the value returned.
        refreshed = skip_refit || follow_conditions(spline);
    }
    drop_transforms(spline);
    if (report) {
        spline_refresh_conditions(spline, false);
        spline_notify_if_changed(spline);
        spline_settle_curve(spline);
    }
    return refreshed;
}

// True means that nothing stands in the way of the solve, so it is also the answer for a spline
// that needs no fit.
bool spline_refit_after_solve(spline_g_node& spline) {
    if (!node_is_unanchored(spline)) {
        follow_control_points_with_copies(spline);
        return true;
    }
    if (!follow_set_or_control_points(spline)) {
        spline_request_parameters(spline);
        // Unlike spline_refresh_dependent, a failed fit returns at once, with the transforms still
        // in place and the fixed parameters not placed again.
        if (!follow_conditions(spline)) return false;
    }
    drop_transforms(spline);
    spline_settle_curve(spline);
    return true;
}

void spline_write_control_points(spline_g_node& spline, bool mapped) {
    // Where conditions define the spline, its control points come from the fit, and copying nodes
    // over them would undo it.
    if (spline.is_interp_dependent()) return;
    for (int i = 0; i < spline.control_point_count(); ++i) {
        g_node* node = spline.control_point_node(i);
        if (!node) continue;
        // Inside a set, the node's counterpart in that set gives the position; where the set has
        // none, the node itself does.
        if (g_node* set = spline.parent_set())
            if (g_node* counterpart = node_or_sub_node_in_set(*node, *set)) node = counterpart;
        spline.curve().set_control_point(
            i, node->geometry().point_point(mapped ? coords::current : coords::base));
    }
}

void spline_pull_control_points(spline_g_node& spline) {
    if (spline.is_internal() || spline.is_interp_dependent() || !in_plain_set(spline) ||
        current_context->snapshot_mode)
        return;
    spline_geometry& curve = spline.curve();
    for (int i = 0; i < curve.control_point_count(); ++i) {
        // A node within linear resolution of its control point writes nothing, so rounding does
        // not creep into the curve.
        const g_node* node = spline.control_point_node(i);
        if (!node || distance(node->geometry().point_point(), curve.control_point(i)) <= res_linear())
            continue;
        // Control points are stored untransformed, so a mapped position must go back through the
        // curve's own transform. With a curve shifted by (5, 0), a node at (7, 0) is stored as (2,
        // 0), which the transform shows at (7, 0) again. Without an inverse the control point
        // stays as it is.
        const std::optional<transform> back =
            is_mapped(coords::current) ? inverse(curve.mode_transform()) : transform{};
        if (back) curve.set_control_point(i, back->apply_point(node->geometry().point_point()));
    }
}

bool spline_follow_condition(spline_g_node& spline, int index) {
    if (!node_is_unanchored(spline)) return true;
    const interpolation_condition& condition = *spline.conditions().at(static_cast<std::size_t>(index));
    vec2 target = condition.target_value();
    condition_type type = condition.type;
    // A direction and a length that are partners act as one first derivative, carried by the
    // direction; the length is refused. A direction (3, 4) with length 10 gives the unit vector
    // (0.6, 0.8) and so the target (6, 8).
    if (condition.partner) {
        if (type == condition_type::tangent_length) return false;
        target = condition.partner->target_value().x * unit(target);
        type = condition_type::first_derivative;
    }
    // Like a refit, this takes the spline where it is now, and leaves its motion in its control points.
    const vec2 value = spline_value_by_type(type, condition.parameter, spline);
    // The error is turned into one move for each control point. A result of any other size is
    // rejected before the first write, so the curve is never left half moved.
    const std::vector<vec2> moves = spline.original_spline().fitter.correction(index, value - target);
    if (std::ssize(moves) != spline.control_point_count()) return false;
    for (int i = 0; i < std::ssize(moves); ++i)
        spline.curve().set_control_point(i, spline.curve().control_point(i) + moves[i]);
    drop_transforms(spline);
    spline_settle_curve(spline);
    return true;
}

void spline_request_host_update(spline_g_node& spline) {
    if (spline.is_internal() || spline.is_fixed_geometry() || !spline.is_flexible() ||
        is_automatic(spline.owner_partition()->kind))
        return;
    // The needs are gathered into one mask, so the host is called once at most, and not at all for
    // a non-rational spline with point conditions only.
    unsigned fields = spline.curve().is_rational() ? RKN_BS_CP_WEIGHTS : 0u;
    for (const interpolation_condition* condition : spline.conditions())
        if (condition->type != condition_type::through_point) fields |= RKN_BS_INTERP_VECTORS;
    if (fields != 0) ask_host_for(spline, fields);
}

void spline_request_parameters(spline_g_node& spline) {
    if (!spline.is_interp_dependent() || !spline.is_flexible() ||
        spline.parameterisation != RKN_BS_PARAMETERISATION_VARIABLE)
        return;
    // The request goes to the original, whose conditions a refit reads. Knots are asked for only
    // where a record has given them; otherwise they are not the host's to supply.
    ask_host_for(spline.original_spline(),
                 RKN_BS_INTERP_PARAMETERS | (spline.given_mask & RKN_BS_KNOT_VECTOR));
}

bool spline_parameters_are_chord_length(const spline_g_node& spline) {
    struct station {
        double parameter, chord;
    };
    std::vector<station> stations;
    vec2 previous;
    for (const interpolation_condition* condition : spline.conditions()) {
        // Conditions on vectors have no place along the chords, so they are passed over.
        if (!is_point_condition(condition->type)) continue;
        const vec2 point = condition->current_vector();
        stations.push_back(
            {condition->parameter, stations.empty() ? 0 : stations.back().chord + distance(previous, point)});
        previous = point;
    }
    // With one or two points the proportion holds of itself, and a chord of no length would be a
    // divisor of zero below.
    if (stations.size() < 3 || stations.back().chord < length_tolerance()) return true;
    const station first = stations.front(), last = stations.back();
    return std::ranges::all_of(stations, [&](station at) {
        // Parameters should run from the first to the last as the chord does. For chords 0, 1 and
        // 4 and end parameters 0 and 8, the middle one is expected at 1 / 4 * 8 = 2.
        const double expected = first.parameter + at.chord / last.chord * (last.parameter - first.parameter);
        // The added 1 makes the tolerance absolute near zero and relative for large parameters.
        return std::abs(at.parameter - expected) <= (std::abs(expected) + 1) * std::sqrt(res_epsilon);
    });
}

void spline_notify_if_changed(spline_g_node& spline) {
    if (has_changed(spline)) g_node_regenerate(spline.curve(), false);
}

void spline_refresh_conditions(spline_g_node& spline, bool points_only) {
    for (interpolation_condition* condition : spline.conditions()) condition->refresh_vector(points_only);
}

void spline_mark_condition_nodes_changed(spline_g_node& spline) {
    // Conditions on vectors have no point and are skipped.
    for (interpolation_condition* condition : spline.conditions())
        if (condition->point) condition->point->mark_changed();
}

} // namespace rkn
