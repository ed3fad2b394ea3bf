#pragma once

// Takes an evaluation back, answers how far it moved a geometry, and reads the host's values again before the
// next.

#include "foundation/transform.h"
#include "partition/evaluation_state.h"

#include <optional>

namespace rkn {

class g_node;
class partition;
class node_set;

// The values are those of the public RKN_undo_mode.
enum class undo_mode : std::uint32_t { to_initial, to_previous };

// A second undo to the initial positions redoes the evaluation.
void partition_undo_evaluation(partition& p, undo_mode mode);
// False for a partition that has no previous step to go back to.
bool partition_takes_part_in_undo(const partition& p, undo_mode mode);

// While a curve regenerates, a proxy may stand where the host believes its original to be.
g_node& answering_node(const partition& p, g_node& node);

struct enquired_transform {
    transform motion;
    bool inverted_circle = false;
};

// The motion of a geometry that the host has not been told of yet.
std::optional<enquired_transform> partition_enquire_transform(partition& p, g_node& node);
// Its motion since the last full evaluation began.
enquired_transform partition_transform_from_initial(partition& p, g_node& node);

void refresh_dimension_values(partition& p, evaluation_flow flow);

// Reads every geometry from the host. One that has copies elsewhere is entered in `refreshed`, and read only
// once. With `forget_inversion_answers`, every node's geometry, offsets and copies too, also forgets whether
// the host lets it turn inside out, so that the next question asks the host again.
void partition_sync_geometry(partition& p, node_set& refreshed, bool forget_inversion_answers = false);

} // namespace rkn
