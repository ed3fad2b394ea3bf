// What a drag or a move hangs on a geometry node for the length of one evaluation.
#pragma once

#include <cstdint>
#include <vector>

namespace rkn {

class d_node;
class g_node;

// What is changed. The values up to `offset_distance` are those of the public RKN_dragging_transformation.
enum class move_kind : std::uint32_t {
    general,
    translation,
    radius,
    major_radius,
    minor_radius,
    offset_distance,
    regenerate, // a curve listed without a transform; also what an unlisted node answers
    transform_and_radius,
    old_general,
};

enum class move_state : std::uint32_t {
    none,
    listed_with_common_transform,
    listed,
    to_move,  // fixed, anchored or given a value constraint for its change
    held,     // does not move, and nothing was built for it
    released, // its transform is pending
    applied,
};

enum class hold_level : std::uint32_t { none, partial, held };

struct move_record {
    move_kind kind = move_kind::regenerate;
    move_state state = move_state::none;
    g_node* anchor = nullptr; // the helper that the drag moves in the node's place
    hold_level hold = hold_level::none;
    g_node* helper_line = nullptr; // carries the node's direction
    bool may_turn = true;          // cleared when a set is released with its direction held
    bool direction_open = true;    // no fixed reference holds the direction
    // What the drag made to hold the node at its anchor, and so may let go of. Whatever else the anchor
    // comes to carry stays.
    std::vector<const d_node*> ties;
};

} // namespace rkn
