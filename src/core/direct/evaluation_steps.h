// The steps by which a direct evaluation brings the extension's values into a partition before it solves,
// and the refreshes of constraint values that the direct interface runs on demand.
#pragma once

namespace rkn {

class d_node;
class engine_core;
class partition;

// Which constraints a refresh treats: those on the extension's side, the others, or all.
enum class ownership { extension, host, all };

// In the partition's scope. Fails without an installed extension, or when it does not accept the values.
bool prepare_direct_evaluation(partition& part, bool skip_saved);
// After the solve: parametric curves and splines follow their snapshot records, and copies of parametric
// curves their sources. False when a copy could not follow.
bool finish_direct_evaluation(partition& part, bool flag);
// Records the present sides of the constraints of one class.
bool refresh_constraint_values(partition& part, ownership which);

// False for a null constraint or one outside every partition.
bool refresh_d_value(d_node* constraint, bool with_orientations);
void refresh_all_d_values(engine_core& core);
bool refresh_d(d_node* constraint);

} // namespace rkn
