// Members that the sub-problem's own constraints make parallel, concentric, of one size or identical share
// the unknowns concerned, and need no equation for it. Unknowns are increments, so each relation is first
// made to hold exactly.
#pragma once

#include "graph/constraints/d_node.h"
#include "numeric/subproblem.h"

#include <optional>
#include <utility>

namespace rkn {

// Members that stand for one original node become one; so do relations that are then stated twice.
void merge_duplicate_members(subproblem& sub);
// Puts each merged member where the node that stands for it now lies; one that is fixed or frozen, or lies in
// a set, stands for itself and stays where it is.
void copy_merged_geometry(subproblem& sub);
// Once the freedoms are numbered, a copy has taken its unknowns and stands for itself again: its own record
// answers for it, and whatever is said of it, its status first, is said of it alone. Twin points stay one.
void release_merged_copies(subproblem& sub);
// Points that the sub-problem's coincidences hold on one spot become one member, the first of them; the
// coincidences that join them need no equation. One that closes a loop of them keeps its own, which can only
// be dependent.
void merge_twin_points(subproblem& sub);
bool has_twin_points(const subproblem& sub);
// The records of the two free points that a coincidence of the sub-problem, with rows of its own, holds on
// one spot.
std::optional<std::pair<member_record*, member_record*>> twins_joined_by(const constraint_entry& entry);

void share_unknowns(subproblem& sub);

// Of several concentricities between the same two unshared centres, only the last keeps its equation.
void mark_duplicate_concentric(subproblem& sub);

// Lines that turn with the help line of a spline condition take the direction that the condition gives it.
void align_spline_condition_lines(subproblem& sub);

// After a node has been moved outside a step: moves those that share its unknowns after it.
void propagate_to_sharing_members(subproblem& sub, g_node& node);

} // namespace rkn
