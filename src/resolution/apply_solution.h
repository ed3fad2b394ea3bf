#pragma once

// Steps of solving a node that other kinds of node share.

#include "graph/g_node.h"

namespace rkn {

class subproblem;

// Has a dependent curve rebuilt from its drivers. With `deep`, the help positions on it are read again, but
// for those of the constraints of `solved`, which hold what its solve found.
bool node_reevaluate(g_node& node, bool deep, bool undo = false, const subproblem* solved = nullptr);

// Makes the transforms of the node the identity, and with `recurse` those of its proxies and what it stands
// for.
void reset_node_tree_transforms(g_node& node, bool recurse);
// A member that left its set for the solve, or a control point of a spline in a set, of a set that a failure
// earlier in this pass has put back and reported not changed; or a member that left a set whose spline holds
// copies of points of such a set.
bool left_a_set_not_changed(const g_node& node);

// Reads again the help positions of the constraints on the node and its proxies, except those of `solving`.
void reload_help_positions_around(g_node& node, const subproblem* solving = nullptr);

// A relation on the node whose length lies in a scalable set, or null.
d_node* governing_set_relation(const g_node& node);

// For a member of a scalable set: the relation that gives a length between it and another member. The
// split that made it holds it detached while solving, so a solve asks for it in any state.
d_node* scalable_set_relation(const g_node& member, bool detached_too = false);

// Gives the circle at the half-edge the radius of the circle at the other end.
mode_result equal_radius_step(half_edge& edge);

// Whether the local solve of a profile may move the node without breaking anything else.
bool profile_member_mobile(g_node& node);

} // namespace rkn
