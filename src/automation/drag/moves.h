// What the kinds of move mean, and the small questions and state changes around a node that the host drags.
#pragma once

#include "graph/constraints/d_node.h"
#include "graph/move_record.h"

#include <vector>

namespace rkn {

// A transform is applied.
constexpr bool is_position_move(move_kind kind) {
    return kind == move_kind::general || kind == move_kind::translation ||
           kind == move_kind::transform_and_radius || kind == move_kind::old_general;
}

// A radius is set.
constexpr bool is_radius_move(move_kind kind) {
    return kind == move_kind::radius || kind == move_kind::major_radius || kind == move_kind::minor_radius ||
           kind == move_kind::transform_and_radius;
}

constexpr d_type radius_type_of(move_kind kind) {
    if (kind == move_kind::major_radius) return d_type::major_radius;
    return kind == move_kind::minor_radius ? d_type::minor_radius : d_type::radius;
}

// The present radius or offset distance that the move sets; 0 when it sets none.
double dragged_value(const g_node& node, move_kind kind);

// The radius node that carries the dragged value, on the node or on the proxy that took its radius.
r_node* find_value_constraint(g_node& node, d_type radius_type);
// The distance that carries the dragged distance of an offset.
d_node* offset_distance_constraint(g_node& offset);
// The tie that keeps the node's direction by its helper line. The host's own parallels that come to end on
// the helper line are none: letting go of the direction must not erase them.
d_node* helper_line_parallel_constraint(const g_node& node);

// Constraints of the class lead from the node to fixed geometry that is not being moved.
bool tied_to_fixed_unmoved_node(g_node& node, relation_class through);
// The fixed members of the node's set leave the set no motion, as a fixed spline or ellipse does alone, so
// that no member of it can move either.
bool parent_set_held_by_fixed_members(const g_node& node);
// The node, or something that stands for a part of it, was not solved.
bool drag_left_unsolved(g_node& node, move_kind kind);

// What stands for a member in its set while the member has left it: a proxy of it or of its proxies, or the
// copy that holds the set in a fixed member's place.
std::vector<const g_node*> stand_ins_in_set(const g_node& member);

// How far apart `copy`, a copy that stands in for `original`, and `placed`, where `original` is placed, may
// lie and still count as one place: each goes through records of its own, so far from the origin they part by
// a few units in the last place. The resolution, or the rounding of the farthest number involved: where the
// host holds the original, its farthest recorded place, and where the two lie now.
double stand_in_miss(const g_node& original, const internal_geometry& copy, const internal_geometry& placed);
// Whether the copy lies where the geometry it stands for lies, to that miss.
bool stands_where_its_original_lies(const g_node& copy, const g_node& original);

// A member outside the set, standing alone or in another set while the sets are split, lies elsewhere than
// what stands for it inside.
bool parted_from_its_set(const g_node& set);

// A member of a set that the host moves while it stands outside the set: it may go only where its set comes
// after it. The second asks it of a fixed member.
bool member_moved_out_of_its_set(const g_node& node, move_kind kind);
bool fixed_member_moved_out_of_its_set(const g_node& node, move_kind kind);

// The node's record becomes the host's transform. The second leaves alone a node that a wrapper places.
void store_dragged_transform(g_node& node, const transform& t);
void apply_transform_to_geometry(g_node& node, const transform& t);

// Readies the node, its proxies and the carrier of its radius to receive their move.
void mark_released_chain(g_node& node, move_kind kind);
// Takes back what was done to hold the node, when a drag is abandoned.
void undo_change_preparation(g_node& node, move_kind kind);

} // namespace rkn
