#pragma once

// The passes that compute positions by the plan of the resolution loop, in the current position mode, and the
// jig that takes the geometry out of special positions before a trial pass.

namespace rkn {

class g_node;
class partition;
struct geometry_followers;
class traversal_mark;

struct pass_options {
    bool report_failures = true; // a node that cannot be solved becomes not consistent
    bool mark_changes = false;   // what moves is marked changed, and so is what depends on it
    bool direct = false;         // large changes of angle are not stepped
    // What follows the pass derives the chirality of every constraint afresh before any is published: the
    // next pass as it begins, or the move of the components back after the last. The last update after
    // this pass's solve then brings only these followers up to date, and the rest only where more solving
    // or an abort follows it.
    const geometry_followers* next_pass_rederives_chirality = nullptr;
};

// Solves every resolved node. False only when the host aborts; a node that fails clears the partition's
// `solve_ok`.
bool partition_solve_stepped(partition& p, pass_options options);

// Solves one node, with a growth search as the second attempt.
bool partition_solve_node(partition& p, g_node& node, bool report_failures, bool mark_changes);

// Displaces free geometry and dimension values by small amounts that are always the same, and brings the
// chirality up to date: all of it, or only the constraints that follow the geometry where the caller has
// them from an update since which nothing but positions has changed.
void jig_partition(partition& p, const geometry_followers* followers = nullptr);
// The same, with `limit` different amounts in place of ten.
void jig_partition_limited(partition& p, int limit, const geometry_followers* followers = nullptr);
// Only the resolved nodes, and of those only the marked ones when a mark is given.
void jig_resolved(partition& p, double factor = 1, const traversal_mark* only = nullptr);

} // namespace rkn
