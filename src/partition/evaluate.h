#pragma once

// The evaluation of one partition, from the analysis to the publication of statuses. Every function here is
// called inside the partition's scope.

#include "partition/chirality.h"
#include "partition/evaluation_state.h"

#include <span>

namespace rkn {

class g_node;
class partition;

// The nodes that the host handed to an evaluation, as far as they lie in one partition.
using node_span = std::span<g_node* const>;

// Whether a partition with nothing to place takes the short path of its evaluation. It leaves what the full
// path leaves; the tests turn it off to compare the two.
inline bool evaluation_short_paths = true;

// A failure or an abort leaves the partition reset.
void evaluate_partition(partition& p, node_span listed, solving_mode mode);

// A full evaluation on behalf of an automatic operation, which keeps `kind` as the partition's evaluation
// kind throughout. Without `publish` the host is told neither statuses nor transforms, and its geometry stays
// where it is. False when it failed or the host aborted; the partition is then reset.
bool solve_partition_for(partition& p, evaluation_kind kind, bool publish = true);

// The solve of automatic constraining: as `solve_partition_for` without publication, but with two jigged
// solutions beside the solved one, from two different jigs: the trial record holds one, the previous record
// the other. A value that the constraints leave free differs in one of them at least.
bool solve_partition_with_two_jigs(partition& p);

// Solves again by the plan of the last evaluation, where that still stands; the answer is whether it did.
bool re_evaluate_partition(partition& p, node_span listed, bool want_statuses, solving_mode mode);
// The same, always starting from the positions that the geometry had before the last full evaluation.
bool old_re_evaluate_partition(partition& p, node_span listed, bool want_statuses, solving_mode mode);

// Ends the planning: fixes the placements and applies the queued chirality requests.
void partition_commit_evaluation(partition& p);

// Sets up a solve pass in the current position mode. `pass` is 1 for the first pass of a call and 2 for a
// later one. The answer is that of `update_partition_chirality_unless_dependent`, as of the pass's start.
geometry_followers partition_begin_solve_pass(partition& p, int pass, bool keep_data = false);

// Measures the dimensions that touch parametric curves or splines and records their curve parameters.
void refresh_curve_dimension_records(partition& p);

} // namespace rkn
