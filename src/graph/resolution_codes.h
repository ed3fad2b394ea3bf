// The answers that a geometry node gives while the order of solving is planned and while it is solved.
#pragma once

#include <cstdint>

namespace rkn {

// How a node can be placed from what is known so far.
enum class solve_code : std::uint8_t {
    none = 0,
    split_part = 1,         // after its direction, or its radius, has gone to a proxy
    split_centre = 2,       // after its centre has gone to a proxy
    split_ellipse_part = 3, // after the direction or radii of an ellipse have gone to a proxy
    closed_form = 4,
    rigid_cluster = 5,
    mirror_pair = 6,
    step_chain = 7,
    step_chain_of_circles = 8,
    set_one_anchor = 9,
    set_one_anchor_angular = 10,
    set_two_anchors = 11,
    set_two_anchors_angular = 12,
    set_coincident_members = 13,
    set_member_pairs = 14,
    split_subproblem = 15, // numerically, after its direction has gone to a proxy
    subproblem = 16,
    dependent_curve = 17,
    condition_replay = 18,
};

// What joins the nodes of a rigid cluster or of a step chain.
enum class cluster_relation : std::uint8_t {
    concentric,     // one location
    identical,      // one geometry
    rigid_centres,  // centres that coincide or keep a given displacement
    parallel_lines, // lines at given distances from each other
    offset_family,  // offsets of one curve
    none,
};

// How soon a node should be resolved.
enum class resolution_level : int {
    unresolvable = -1,
    waiting = 0,
    by_key = 1,
    preferred = 2,
    immediate = 3
};

// The family of the internal node that places a geometry.
enum class internal_node_kind : std::uint32_t {
    none,
    scale_wrap,
    derived,
    subproblem,
    kept_subproblem,
    rigid_cluster,
    mirror,
    step_chain,
    condition_replay,
};

// How well a node was placed in one position mode. Of several results the lowest counts.
enum class mode_result : std::uint32_t { failed, partial, full };

// How a pass over the resolved nodes wants each of them solved.
struct solve_request {
    bool report = false;       // failures are written into statuses
    bool move = false;         // the node may move as far as it has to
    bool mark_changed = false; // a node that moves is flagged as changed
    bool check_only = false;   // only say whether it can be done
};

} // namespace rkn
