/*
 * Chooses a hold for the nodes listed in a drag by their shape and move kind: a node is fixed,
 * tied to new help geometry, or given a constraint that can carry the dragged value.
 * mark_listed_nodes comes first and makes helper lines for translated nodes;
 * prepare_listed_changes relies on those lines and adds the other holds. The results meet in the
 * node's move record, and new geometry and constraints go into lists of the current partition, so
 * one has to be current throughout.
 */
#include "automation/drag/anchors.h"

#include <cmath>

#include "automation/drag/moves.h"
#include "foundation/traversal_mark.h"
#include "geometry/basic_geometry.h"
#include "geometry/position_record.h"
#include "graph/constraints/kinds/internal_edges.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/g_node_update.h"
#include "graph/implied_constraints.h"
#include "graph/node_predicates.h"
#include "graph/unknowns/r_node.h"
#include "kinds/splines/spline_node.h"
#include "partition/partition.h"
#include "resolution/internal/help_geometry.h"

namespace rkn {

namespace {

// How far along a curve it is anchored: nowhere special.
constexpr double anchor_fraction = 0.43265345;

void set_hold(g_node& node, hold_level hold) { node.ensure_move_record().hold = hold; }

void give_fresh_point_ids(g_node& point) {
    point.set_cluster_id(current_partition().fresh_identity_id());
    point.set_location_id(current_partition().fresh_class_id());
}

d_node& tie(g_node& node, g_node& anchor, d_type type) {
    return make_internal_d_node(node, anchor, type, current_partition().internal_constraint_list, nullptr,
                                false);
}

// Adds a new point on each call, at the same coordinates that anchor_point_of returns for a set,
// so that member and anchor begin together.
g_node& make_set_point_member(g_node& set) {
    g_node& member = make_help_point({}, set.level, *set.member_list());
    give_fresh_point_ids(member);
    return member;
}

g_node& find_or_make_set_line_member(g_node& set) {
    for (g_node& member : *set.member_list())
        if (shape_has_direction(member)) return member;
    return make_help_line({}, {1, 0}, set.level, *set.member_list());
}

// Where the node was before it was jigged.
vec2 anchor_point_of(g_node& node) {
    const position_mode_scope unjigged(position_mode::original);
    const internal_geometry& geometry = node.geometry();
    // A line is represented by line_point plus its direction here, in convert_anchor_line_to_point
    // and in move_anchor_with_node; a line at (2, 0) along (0, 1) gives (2, 1). Change the three
    // together.
    if (node.is_line()) return geometry.line_point() + geometry.line_direction();
    if (node.is_parametric_or_spline()) return geometry.point_at(anchor_parameter_on_curve(node));
    return node.is_set() ? vec2{} : geometry.generic_point();
}

// The anchor is new, so all that it carries the drag has made.
void record_ties(g_node& node, const g_node& anchor) {
    // Takes every constraint on the anchor at this moment, so it has to run after the tie is made
    // and once per anchor, or ties would be missing or listed twice.
    std::vector<const d_node*>& ties = node.ensure_move_record().ties;
    for (const half_edge& edge : anchor.all_edges()) ties.push_back(&edge.constraint());
}

g_node& adopt_anchor(g_node& node, g_node& anchor) {
    node.ensure_move_record().anchor = &anchor;
    anchor.ensure_move_record();
    toggle_fixed(anchor);
    return anchor;
}

void tie_point(g_node& point, g_node& anchor) {
    tie(point, anchor, d_type::coincident);
    set_hold(anchor, hold_level::held);
    anchor.set_cluster_id(point.cluster_id());
    anchor.set_location_id(point.location_id());
}

void tie_line(g_node& line, g_node& anchor) {
    tie(line, anchor, d_type::coincident)
        .add_implied_constraints(current_partition().internal_constraint_list, false);
    // A point anchor lies on the line but is not the line, so it takes ids of its own; a line
    // anchor shares the line's cluster and direction.
    if (!anchor.is_line()) return give_fresh_point_ids(anchor);
    set_hold(anchor, hold_level::held);
    anchor.set_cluster_id(line.cluster_id());
    anchor.set_direction_id(line.direction_id());
}

void tie_centre(g_node& node, g_node& anchor) {
    // The concentric tie is left out where the centre is already tied to a fixed node that does
    // not move. The ids are set either way: the centre's location, but a cluster of its own.
    if (!tied_to_fixed_unmoved_node(node, relation_class::location)) {
        tie(node, anchor, d_type::concentric);
        if (!node.is_ellipse()) set_hold(anchor, hold_level::held);
    }
    anchor.set_cluster_id(current_partition().fresh_identity_id());
    anchor.set_location_id(node.location_id());
}

// The anchor keeps its place along the curve.
void tie_curve(g_node& curve, g_node& anchor) {
    const position_record place(curve.geometry(), anchor_parameter_on_curve(curve));
    auto* on_curve =
        new d_node(d_type::coincident, curve, anchor, current_partition().internal_constraint_list,
                   {holder_at(d_type::coincident, place, curve.geometry())});
    on_curve->reset();
    // Fixing the curve parameter is what stops the anchor from sliding; coincidence alone leaves
    // it free along the curve.
    if (p_node* parameter = get_or_make_p_node(curve, *on_curve)) {
        parameter->toggle_fixed();
        parameter->attach();
    }
    give_fresh_point_ids(anchor);
}

// The first point that the spline passes through away from its corners.
double interpolation_anchor(const spline_g_node& spline) {
    const internal_geometry& geometry = spline.geometry();
    double t = 0;
    for (const interpolation_condition* condition : spline.conditions()) {
        if (!condition->point || !condition->point->is_point()) continue;
        // Stored before the corner test, so if no point passes that test the last one is still
        // used; without point conditions the result is 0.
        t = condition->parameter;
        bool at_corner = false;
        for (int i = 1; i < geometry.discontinuity_count(); ++i)
            at_corner |= std::abs(geometry.discontinuity_parameter(i, discontinuity_side::lower) - t) <
                         geometry.parameter_resolution();
        if (!at_corner) break;
    }
    return t;
}

void make_offset_distance_constraint(g_node& offset) {
    if (!offset.is_offset_node()) return;
    auto* distance = new d_node(d_type::distance, offset.offset_base_node(), offset,
                                current_partition().internal_constraint_list,
                                {std::make_unique<value_holder>(d_type::distance)});
    distance->reset();
}

void fix(g_node& node) { node.set_fixity(fixed_state::fixed); }

void hold_unoriented(g_node& node, move_kind kind) {
    if (!node.is_point() && !node.is(geometry_kind::circle)) return;
    // A free point is fixed outright, while a point in a set gets an anchor. A circle is fixed
    // when its radius is dragged along with its place, as an anchor would hold only its centre.
    if (node.is_point() ? !node.parent_set() : kind == move_kind::transform_and_radius)
        fix(node);
    else
        make_drag_anchor(node, anchor_shape::point);
}

void hold_with_direction(g_node& node) {
    // Lines in a set must be caught first, or the last branch would fix them. An ellipse or spline
    // needs two holds, a point for place and a line for direction.
    if (node.is_line() && node.parent_set()) {
        make_drag_anchor(node, anchor_shape::line);
    } else if (node.is_ellipse() || node.is(geometry_kind::spline)) {
        make_drag_anchor(node, anchor_shape::point);
        make_helper_line(node, true);
    } else if (node.is_line() || node.is(geometry_kind::parametric) || node.is_set()) {
        fix(node);
    }
}

// The helper line is there already.
void hold_for_translation(g_node& node) {
    if (node.is_line() || node.is_ellipse()) {
        make_drag_anchor(node, anchor_shape::point);
        set_hold(node, hold_level::held);
    } else if (node.is_parametric_or_spline() || node.is_set()) {
        // tie_curve gives the anchor no hold level, so it is raised to held here. For a set,
        // tie_point has just made the anchor held, and this takes it back to none.
        set_hold(make_drag_anchor(node, anchor_shape::point),
                 node.is_set() ? hold_level::none : hold_level::held);
    }
}

// For a node listed twice, the state left by the first entry is read instead of its fixity: a free
// point that the first entry fixed would otherwise be marked held by the second.
void prepare_node_change(g_node& node, move_kind kind, bool listed_before) {
    if (node.is_parameter_like()) return;
    // An earlier listing may have fixed the node. A member of a set that its fixed members hold cannot come
    // nearer to where it is dragged, any more than fixed geometry can: it is held, not tied to a place it
    // cannot reach.
    const bool held = listed_before ? node.move().state == move_state::held
                                    : node.is_fixed_or_frozen() || parent_set_holds_fixed_spline(node) ||
                                          parent_set_held_by_fixed_members(node);
    node.ensure_move_record().state = held ? move_state::held : move_state::to_move;
    if (held || kind == move_kind::regenerate) return;

    if (kind == move_kind::offset_distance)
        make_offset_distance_constraint(node);
    else if (!is_position_move(kind))
        make_radius_value_constraint(node, kind);
    else if (kind == move_kind::transform_and_radius || !node.has_orientation())
        hold_unoriented(node, kind);
    else if (kind == move_kind::translation)
        hold_for_translation(node);
    else
        hold_with_direction(node);
}

} // namespace

void mark_listed_nodes(partition& part) {
    for (const listed_node& entry : part.listed) {
        g_node& node = *entry.node;
        node.ensure_move_record().state =
            part.common_transform ? move_state::listed_with_common_transform : move_state::listed;
        // The helper line keeps a translated node's direction, so nodes without orientation, fixed
        // nodes and members of a fixed set get none.
        const bool in_fixed_set = node.parent_set() && node.parent_set()->is_fixed();
        if (entry.kind == move_kind::translation && node.has_orientation() &&
            node.fixed_level() == fixed_state::free && !in_fixed_set)
            make_helper_line(node, false);
    }
}

void prepare_listed_changes(partition& part) {
    node_set prepared;
    for (const listed_node& entry : part.listed)
        prepare_node_change(*entry.node, entry.kind, !prepared.set(*entry.node));
}

g_node& make_point_anchor(g_node& node, vec2 position) {
    return adopt_anchor(node, make_help_point(position, node.level, current_partition().unknown_list));
}

g_node& make_drag_anchor(g_node& node, anchor_shape shape) {
    const internal_geometry& geometry = node.geometry();
    // For a set the tie goes to a new point member, while the anchor and the ties are recorded on
    // the set itself.
    g_node& tied = node.is_set() ? make_set_point_member(node) : node;
    g_node& anchor =
        shape == anchor_shape::point
            ? make_point_anchor(node, anchor_point_of(node))
            : adopt_anchor(node, make_help_line(geometry.generic_point(), geometry.generic_direction(),
                                                node.level, current_partition().unknown_list));
    if (tied.is_point())
        tie_point(tied, anchor);
    else if (tied.is_line())
        tie_line(tied, anchor);
    else if (tied.is(geometry_kind::circle) || tied.is_ellipse())
        tie_centre(tied, anchor);
    else if (tied.is_parametric_or_spline())
        tie_curve(tied, anchor);
    record_ties(node, anchor);
    return anchor;
}

void make_helper_line(g_node& node, bool fresh_ids) {
    partition& part = current_partition();
    g_node& reference = node.is_set() ? find_or_make_set_line_member(node) : node;
    g_node& line = make_help_line(reference.geometry().generic_point(),
                                  reference.geometry().generic_direction(), -1, part.unknown_list);
    toggle_fixed(line);
    set_hold(line, hold_level::held);
    // Recorded on the node even when the parallel tie goes to a set member, because
    // move_anchor_with_node looks there.
    node.ensure_move_record().helper_line = &line;
    tie(reference, line, d_type::parallel);
    if (!fresh_ids) return;
    line.set_cluster_id(part.fresh_identity_id());
    line.set_direction_id(reference.direction_id());
}

void tie_to_anchor_by_distance(g_node& node, g_node* other) {
    const bool new_member = node.is_set() && !other;
    g_node& tied = new_member ? make_set_point_member(node) : other ? *other : node;
    // A set without `other` gets a new anchor along with its new member, even if it had one, since
    // the two must start together. Otherwise an existing anchor is reused.
    g_node& anchor = new_member || !node.move().anchor ? make_point_anchor(node, anchor_point_of(node))
                                                       : *node.move().anchor;
    auto* distance = new trial_distance(std::make_unique<value_holder>(d_type::distance), tied, anchor,
                                        current_partition().internal_constraint_list);
    distance->reset();
    // Adds just this constraint: record_ties would list again what a reused anchor already
    // carries.
    node.ensure_move_record().ties.push_back(distance);
    give_fresh_point_ids(anchor);
    set_hold(anchor, hold_level::held);
    set_hold(tied, hold_level::held);
}

void convert_anchor_line_to_point(g_node& anchor) {
    const internal_geometry& line = anchor.geometry();
    std::unique_ptr<internal_geometry> point =
        std::make_unique<internal_point>(line.line_point(coords::base) + line.line_direction(coords::base));
    // Constraint data points at the old line geometry, so the edges are redirected before the
    // anchor gives that geometry up; `line` must not be relied on after the replacement.
    for (half_edge& edge : anchor.all_edges()) edge.constraint().data()->replace_geometry(&line, point.get());
    anchor.replace_geometry(std::move(point));
    anchor.set_direction_id(0);
    give_fresh_point_ids(anchor);
}

void make_radius_value_constraint(g_node& node, move_kind kind) {
    const d_type type = radius_type_of(kind);
    // Circles take the radius type and ellipses the others; a mismatch adds nothing. apply_radius
    // later finds the constraint by type.
    if (type == d_type::radius ? !node.is_circle() : !node.is_ellipse()) return;
    auto* radius = new r_node(type, node, current_partition().internal_radius_list,
                              {std::make_unique<value_holder>(type)});
    radius->rigid = true;
    radius->reset();
}

double anchor_parameter_on_curve(g_node& curve) {
    if (const auto* spline = node_cast<spline_g_node>(curve); spline && spline->is_interp_dependent())
        return interpolation_anchor(*spline);
    const internal_geometry& geometry = curve.geometry();
    const curve_range range = geometry.parameter_limits();
    const double lower = range.lower;
    const double upper = range.bounded ? range.upper : lower + geometry.parametric_period();
    const auto corner = [&](int i) { return geometry.discontinuity_parameter(i, discontinuity_side::lower); };

    if (geometry.discontinuity_count() > 1) return 0.5 * (corner(1) + corner(2));
    if (geometry.discontinuity_count() == 1)
        return 0.5 * (corner(1) + (upper - corner(1) <= corner(1) - lower ? upper : lower));
    // For 0 to 10 this gives about 4.33. For 10 to 12 it gives about 9.52, which is out of range,
    // so the fraction is taken of the length instead: about 10.87.
    const double t = anchor_fraction * (upper + lower);
    return t >= lower && t <= upper ? t : lower + anchor_fraction * (upper - lower);
}

} // namespace rkn
