// Hands a dragged node its move. What actually moves depends on how the node is held.
#include "automation/drag/dynamic_evaluate.h"

#include <algorithm>
#include <utility>

#include "automation/drag/moves.h"
#include "curves/measure/dependence.h"

#include "geometry/geometry_copy.h"
#include "geometry/internal_geometry.h"
#include "geometry/relations/carry.h"
#include "geometry/relations/identity_tests.h"
#include "geometry/relations/jig.h"
#include "graph/class_ids.h"

#include "graph/incident_queries.h"
#include "graph/node_predicates.h"
#include "graph/queries/collections.h"
#include "graph/unknowns/r_node.h"
#include "kinds/sets/set_node.h"
#include "partition/partition.h"

namespace rkn {

// Lists the other copies of this node's source that live in the source's set. A node that is
// itself in a set, or whose source has no set, gets an empty list.
std::vector<const g_node*> stand_ins_in_set(const g_node& member) {
    std::vector<const g_node*> found;
    const g_node& original = member.original_node();
    const g_node* set = original.dependants.set;
    if (!set || member.parent_set() || !set->member_list()) return found;
    for (const g_node& copy : *set->member_list())
        if (&copy != &member && &copy.original_node() == &original) found.push_back(&copy);
    return found;
}

void store_dragged_transform(g_node& node, const transform& t) {
    node.geometry().apply_transform(t, current_partition().kind != evaluation_kind::transform_drag);
}

void apply_transform_to_geometry(g_node& node, const transform& t) {
    const internal_node_kind placer = node.resolving_kind();
    if (placer != internal_node_kind::scale_wrap && placer != internal_node_kind::derived)
        store_dragged_transform(node, t);
}

namespace {

// The node, and those that are one geometry with it.
node_stack move_component(g_node& node) {
    if (!involves_profile_constraint(node)) return bundle_nodes(node);
    node_stack alone;
    alone.push(&node);
    return alone;
}

// A fixed member that has left its set for the drag, where the set's other fixed members keep it from
// following: moved alone, the member would break the set's shape.
bool kept_by_its_set(const g_node& node, const transform& t) {
    for (const g_node* stand_in : stand_ins_in_set(node)) {
        geometry_copy moved(node.geometry()), carried(stand_in->geometry());
        moved.apply_transform(t);
        carried.apply_transform(node_cast<set_g_node>(stand_in->parent_set())->followed_motion(t));
        if (!geometries_identical(moved, carried, stand_in_miss(node, carried, moved))) return true;
    }
    return false;
}

bool moves_along(const g_node& node, const transform& t, bool direct) {
    if (node.is_parameter_like()) return false;
    // A fixed node moves only while its state is released. An unfixed one must be resolved and
    // outside any set, and when it is reached as a proxy, with direct false, it must also have an
    // orientation.
    if (node.is_fixed_or_frozen())
        return node.move().state == move_state::released && !kept_by_its_set(node, t);
    return node.is_resolved() && !node.parent_set() && (direct || node.orientation != no_orientation);
}

// The node's geometry holds the transform already.
void move_anchor_with_node(g_node& node, move_kind kind, const transform& t) {
    const internal_geometry& moved = node.geometry();
    if (g_node* line = node.move().helper_line) match_direction(line->geometry(), moved);
    if (!node.move().anchor) return;
    internal_geometry& anchor = node.move().anchor->geometry();

    if (node.is_point()) {
        match_whole(anchor, moved);
    } else if (node.is_line() && anchor.is_line()) {
        move_g_onto_g(anchor, moved, true);
    } else if (node.is_line()) {
        // The anchor is to end at line_point plus direction. For a translation the part along the
        // line is dropped: with direction (1, 0), a shift of (3, 2) becomes (0, 2).
        const vec2 direction = moved.line_direction();
        const vec2 shift = moved.line_point() + direction - anchor.point_point();
        anchor.translate_mode_transform(
            kind == move_kind::translation ? shift - dot(shift, direction) * direction : shift);
    } else if (node.is_circle() || node.is_ellipse()) {
        match_point(anchor, moved);
    } else if (node.is_parametric_or_spline()) {
        store_dragged_transform(*node.move().anchor, t);
    }
}

void apply_position(g_node& node, move_kind kind, const transform& t, bool direct) {
    const move_record& record = node.move();
    if (node.parent_set()) {
        // A set member is not moved itself; only its anchor takes the transform, and without an
        // anchor nothing happens here.
        if (record.anchor) apply_transform_to_geometry(*record.anchor, t);
    } else if (record.anchor) {
        internal_geometry& geometry = node.geometry();
        // The node wears the transform just long enough for its anchor and helper line to be
        // matched to the moved place, then gets its own record back. Without the restore the node
        // would move as well.
        const transform kept = std::exchange(geometry.mode_record(), t);
        move_anchor_with_node(node, kind, t);
        geometry.mode_record() = kept;
        node.mark_changed();
    } else if (record.helper_line) {
        // The order matters: the helper line is matched to the node's geometry, which has to hold
        // the transform by then.
        store_dragged_transform(node, t);
        node.mark_changed();
        move_anchor_with_node(node, kind, t);
    } else {
        for (g_node* member : move_component(node)) {
            if (!moves_along(*member, t, direct)) continue;
            apply_transform_to_geometry(*member, t);
            member->mark_changed();
        }
    }
}

void set_size(internal_geometry& geometry, move_kind kind, double value) {
    if (kind == move_kind::major_radius || kind == move_kind::minor_radius) {
        if (!geometry.is_ellipse()) return;
        kind == move_kind::major_radius ? geometry.set_ellipse_major_radius(value)
                                        : geometry.set_ellipse_minor_radius(value);
    } else if (geometry.is_circle()) {
        geometry.set_circle_radius(value);
    }
}

void apply_radius(g_node& node, move_kind kind, double value) {
    r_node* radius = find_value_constraint(node, radius_type_of(kind));
    // The value goes through the constraint when there is one, it accepts the value and it is
    // attached. Otherwise the size is written to the geometry, except on a proxied node.
    const bool carried = radius && radius->set_held_value(value) && radius->first_half_edge->is_attached();
    if (!carried && !node.proxied_node()) set_size(node.geometry(), kind, value);
    node.mark_changed();
}

void apply_offset_distance(g_node& node, double value) {
    if (d_node* distance = offset_distance_constraint(node)) {
        distance->data()->set_value(value);
        distance->data()->record_sign(sign_code{value >= 0 ? 1u : 2u});
    } else if (node.is_offset_node() && !node.proxied_node()) {
        // The stored offset is shifted, not replaced: with 7 here and 2 on the base, `now` is 5,
        // so a value of 8 shifts by 3.
        const double now =
            node.geometry().offset_distance() - node.offset_base_node().geometry().offset_distance();
        node.geometry().shift_mode_offset0(value - now);
    }
    node.mark_changed();
}

// The share of its jig that a point can take without leaving a small circle, or passing another point on one.
double jig_scale_for_point(g_node& point, const transform& jig) {
    const vec2 place = point.geometry().point_point();
    const double step = distance(jig.apply_point(place), place);
    // Starts at the full step, which circles through the point may lower. With a step of 1, a
    // radius of 4 allows 0.4, and another point 0.6 away on that circle lowers it to 0.3, so the
    // scale is 0.3.
    double allowed = step;
    for (g_node* circle : neighbours(point, d_type::coincident)) {
        if (!circle->is_circle()) continue;
        allowed = std::min(allowed, 0.1 * circle->geometry().circle_radius());
        for (const g_node* other : neighbours(*circle, d_type::coincident))
            if (other->is_point() && other != &point && !same_cluster(*other, point))
                allowed = std::min(allowed, 0.5 * distance(other->geometry().point_point(), place));
    }
    // A step of zero fails the comparison, so it is never divided by.
    return 0.99 * step > allowed ? allowed / step : 1.0;
}

void jig_listed_node(g_node& node, move_kind kind, double ratio, bool as_drag) {
    // For a point, this full-size jig serves to measure the step; a second one is then made at the
    // scale found.
    jig_amounts jig = make_jig_transform({}, ratio, 1, true, true);
    if (node.is_point())
        jig = make_jig_transform({}, ratio, jig_scale_for_point(node, jig.motion), true, true);
    if (kind == move_kind::translation) jig.motion = transform::translation_by(jig.motion.translation());
    const double value = dragged_value(node, kind) + jig.size;

    // As a drag, the jig goes through the node's anchors and constraints. Otherwise the geometry
    // is changed directly, and a set member takes its whole set along.
    if (as_drag)
        node.apply_transform(kind, &jig.motion, &value, true);
    else if (is_position_move(kind) && (node.parent_set() || !is_dependent_curve(node)))
        node.containing_set_or_self().compose_transform(jig.motion, false);
    else if (kind == move_kind::offset_distance && node.is_offset_node())
        node.geometry().shift_mode_offset0(jig.size);
    else if (is_radius_move(kind) && !is_position_move(kind))
        set_size(node.geometry(), kind, value);
}

// A fixed set, and the members in it, are not jigged.
bool jig_passes_over(const g_node* set) { return set && (set->is_fixed_geometry() || set->is_fixed()); }

} // namespace

double dragged_value(const g_node& node, move_kind kind) {
    const internal_geometry& geometry = node.geometry();
    if (kind == move_kind::offset_distance) return geometry.offset_distance();
    if (!is_radius_move(kind)) return 0;
    // A circle gives its radius for any radius kind; an ellipse gives the major one unless the
    // minor is asked for.
    if (node.is_circle()) return geometry.circle_radius();
    if (!node.is_ellipse()) return 0;
    return kind == move_kind::minor_radius ? geometry.ellipse_minor_radius()
                                           : geometry.ellipse_major_radius();
}

void g_node::apply_transform(move_kind kind, const transform* t, const double* value, bool direct) {
    if (is_parameter_like() || (proxied_node() && is(node_status::unresolved))) return;
    if (t && is_position_move(kind)) apply_position(*this, kind, *t, direct);
    if (value && is_radius_move(kind)) apply_radius(*this, kind, *value);
    if (value && kind == move_kind::offset_distance) apply_offset_distance(*this, *value);
    // Set after apply_position, because moves_along lets a fixed node move only while its state is
    // still released.
    if (move_) move_->state = move_state::applied;
    for (g_node* proxy : sub_nodes()) proxy->apply_transform(kind, t, value, false);
}

const g_node* set_moved_by_jig(const listed_node& entry) {
    const g_node* set = entry.node->parent_set();
    // Mirrors the conditions under which jig_listed_nodes moves a set as a whole, so the two have
    // to change together.
    if (jig_passes_over(set) || entry.node->is_parameter_like() || !is_position_move(entry.kind))
        return nullptr;
    return set;
}

void jig_listed_nodes(partition& part, bool as_drag) {
    // Turns run from 1 to 10 and then start again, giving ratios from 0.1 to 1.0, so that
    // neighbours in the list are jigged differently. With a common transform the turn stays at 1.
    // Entries in a fixed set use up no turn.
    int turn = 1;
    for (const listed_node& entry : part.listed) {
        if (jig_passes_over(entry.node->parent_set())) continue;
        if (!entry.node->is_parameter_like()) jig_listed_node(*entry.node, entry.kind, 0.1 * turn, as_drag);
        if (!part.common_transform) turn = turn % 10 + 1;
    }
}

} // namespace rkn
