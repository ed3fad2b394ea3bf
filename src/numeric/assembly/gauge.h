// A sub-problem that nothing holds can be moved, turned and perhaps scaled as a whole without breaking any
// of its equations. Gauge fixing takes those motions away by holding chosen freedoms.
#pragma once

#include "numeric/subproblem.h"

namespace rkn {

void pin_translation(subproblem& sub);
void pin_rotation(subproblem& sub);
void hold_owner_direction(subproblem& sub);
// False when the scale is free and no radius could be held.
bool pin_scale(subproblem& sub);

// The help lines of spline conditions matter for their direction only; with `directions_too`, a direction
// that the condition gives is held as well.
void pin_spline_condition_lines(subproblem& sub, bool directions_too);

// The last member that is no offset, when all the members are one node and offsets of it.
g_node* subproblem_single_group(const subproblem& sub);

// Holds the freedoms of such a node that its constraints leave over, so that it changes as little as it can.
// True when it held its size or its direction.
bool pin_extra_freedoms(subproblem& sub, g_node& node);

// After numbering: two translation unknowns whose sum can stand in for a scale that could not be held.
std::optional<std::array<int, 2>> scale_tie_columns(const subproblem& sub);

// After numbering: the rows outnumber the unknowns once those of rigid motion are set aside.
bool overdetermined_modulo_rigid(const subproblem& sub);

} // namespace rkn
