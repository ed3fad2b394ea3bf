// The host says which values it has changed, so that a re-evaluation can solve again only what follows from
// them.
#pragma once

#include "graph/node_status.h"

namespace rkn {

class d_node_base;
class g_node;
class partition;

void partition_note_node_change(partition& part, d_node_base& node, change_longevity longevity);
void partition_note_g_node_change(partition& part, g_node& node, change_longevity longevity);
bool partition_has_only_evaluate_changes(const partition& part);

// With `keep_lasting`, the changes that last until the next full evaluation stay.
void partition_clear_change_states(partition& part, bool keep_lasting);
// Forgets which nodes follow from the changes and, with `and_states`, the changes themselves.
void partition_clear_changes(partition& part, bool and_states);
// After an evaluation.
void partition_settle_changes(partition& part, bool success);
void partition_mark_resolved_changed(partition& part, bool changed);

// Offsets each changed value by a small amount of its own, so that a trial solve shows what follows from it.
void perturb_changed_values(partition& part);
void clear_value_perturbations(partition& part);
// After that trial solve.
void note_affected_nodes(partition& part);

// Both return false only when the host aborts.
bool partition_solve_changed_nodes(partition& part);
bool partition_resolve_changed_values(partition& part);

} // namespace rkn
