#pragma once

// Gives every node of a solved partition its final status and stores the public statuses that the host will
// see.

#include "partition/evaluation_state.h"

namespace rkn {

class g_node;
class partition;

// The base of a fixed offset, which nothing places: the offset holds it where it is, and no solve takes it
// in, as none takes in fixed geometry. It is well defined, unless a constraint of its own asks more of it
// than the offset leaves, and so over-defines it.
bool is_well_defined_base_of_fixed_offset(const g_node& node);

// Geometry that the trial pass and the real pass placed differently is under defined; the rest is well
// defined.
void compute_partition_status(partition& p);
// The same where no pass could move any of the geometry (fixed geometry that no constraint holds): it is all
// well defined, without the passes being compared.
void compute_status_of_unmoved_partition(partition& p);

struct publication_result {
    bool republished = false; // something failed its re-check, or a spline could not be brought up to date
    bool all_hold =
        true; // no constraint is violated or unsolved; found out only with `judgement::with_verdict`
};

// Whether a publication also finds out whether every constraint holds (`publication_result::all_hold`).
enum class judgement { statuses_only, with_verdict };

publication_result publish_partition_statuses(partition& p, publication_mode mode,
                                              judgement judged = judgement::statuses_only);

// Publishes the statuses of a solved partition; whether they all hold. The component records then carry each
// free component on to where the host put its listed nodes, a motion that the solve did not make. They carry
// it only where the statuses hold, and only where the publication after them finds, by the same verdict,
// that they all still hold: a solve that fails in its statuses shows its geometry where it left it, and so
// does one that a record would break.
bool publish_with_component_records(partition& p, publication_mode mode);

// The publication alone, without the updates of splines, sign codes and circles.
void publish_and_recheck_statuses(partition& p);

// The publication of a direct evaluation, which leaves splines and parametric curves as they are and takes a
// circle that is not solved out of its inversion. In the saved state only the sign codes, circles and help
// positions follow the geometry, and the statuses stay. Answers whether the re-check changed a status.
bool finish_partition_statuses(partition& p, bool saved_state);

// Every node of `unresolved_list` is given its own status once more, so that proxies hand it on.
void reapply_unresolved_statuses(partition& p);

} // namespace rkn
