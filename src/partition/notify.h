#pragma once

// The passes that tell the host what an evaluation changed in one partition.

#include "graph/graph_element.h"
#include "partition/undo.h"

namespace rkn {

class partition;

// What the first walks over a partition's lists find for the later passes of the same publication: the
// constraints and nodes that may have a status to tell, and the engine's own nodes whose value is to be
// kept, each in the order of its walk. Telling the host of values, positions and statuses changes no status
// and moves nothing in or out of a list, so the findings hold until the publication ends; each publication
// makes its own.
struct publication_findings {
    constraint_stack constraints_to_notify;
    node_stack nodes_to_fetch;
    node_stack nodes_to_notify;
};

void notify_dimension_values(partition& p, publication_findings& found);
// Afterwards the geometry shows the host's own positions again. Notes in `to_read`, as one partition, the
// geometry to read from the host once all is told.
void notify_geometry_transforms(partition& p, publication_findings& found, host_reads& to_read);
void notify_geometry_statuses(partition& p, const publication_findings& found);
void notify_constraint_statuses(partition& p, const publication_findings& found);
void notify_extension_statuses(partition& p);
void notify_spline_statuses(partition& p);

// Solved circles tell the host that they turned inside out; the others give up their inversion.
void partition_update_circle_inversions(partition& p);
// Only the first half of that.
void partition_refresh_circle_inversions(partition& p);

} // namespace rkn
