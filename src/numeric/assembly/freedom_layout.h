// How many freedoms a node has in a sub-problem, which is which, and which of them anything acts on.
#pragma once

#include "numeric/subproblem.h"

namespace rkn {

inline constexpr int no_freedom = -1;
// A body's shift: in x and y, or for a line the first alone, across it.
inline constexpr int x_shift_freedom = 0;
inline constexpr int y_shift_freedom = 1;
inline constexpr int line_rotation_freedom = 1;
inline constexpr int circle_radius_freedom = 2;
inline constexpr int major_radius_freedom = 3;
inline constexpr int minor_radius_freedom = 4;
inline constexpr int scale_freedom = 3;

// A curve whose shape and place follow from other nodes, so that it has no unknowns of its own.
bool is_dependence_driven(const subproblem& sub, const g_node& node);

// An offset has the freedoms of its root before its own.
int node_freedom_count(const g_node& node);
int node_unknown_count(const subproblem& sub, const g_node& node);

int rotation_freedom_index(const subproblem& sub, const g_node& node);
int size_freedom_index(const subproblem& sub, const g_node& node);
bool is_size_freedom(const g_node& node, int freedom);
bool is_translation_freedom(const g_node& node, int freedom);

// Gives a shared freedom the slot and the state of the one that it shares.
void resolve_shared_freedom(const subproblem& sub, member_record& record, int freedom);
// Before numbering: the freedom is shared with one that cannot move.
bool is_held_freedom(const subproblem& sub, const member_record& record, int freedom);

// Some constraint or equation acts on the freedom of the node, of a node identical to it, or of an offset.
bool freedom_in_use(const subproblem& sub, const g_node& node, int freedom);

} // namespace rkn
