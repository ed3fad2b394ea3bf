#pragma once

// The passes that tell the host what an evaluation changed in one partition.

namespace rkn {

class partition;

void notify_dimension_values(partition& p);
// Afterwards the geometry shows the host's own positions again.
void notify_geometry_transforms(partition& p);
void notify_geometry_statuses(partition& p);
void notify_constraint_statuses(partition& p);
void notify_extension_statuses(partition& p);
void notify_spline_statuses(partition& p);

// Solved circles tell the host that they turned inside out; the others give up their inversion.
void partition_update_circle_inversions(partition& p);
// Only the first half of that.
void partition_refresh_circle_inversions(partition& p);

} // namespace rkn
