// The calls that make or change a spline: they check the nodes that the record names and merge their
// partitions.
#pragma once

#include "core/engine_core.h"

namespace rkn {

g_node* add_spline_g(engine_core& core, void* item, RKN_bs_data* record, RKN_bs_status* status);
RKN_bs_status update_spline(engine_core& core, g_node* node, RKN_bs_data* record);

} // namespace rkn
