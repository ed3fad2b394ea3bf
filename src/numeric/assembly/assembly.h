// Turns a filled sub-problem into a numeric system: shares and holds freedoms, makes the equations, and
// numbers the rows and the unknowns. Whatever the outcome, `subproblem_reset_members` must follow.
//
// The rows, the unknowns and their numbering follow from where the members lie, not from the constraints
// alone: members of one location class share their freedoms only while they lie close enough together to be
// snapped, a parallel or perpendicular of a set keeps its row where the two directions stand apart, and a set
// that slides along a line is held across it by that line's direction. A trial pass, whose geometry stands
// displaced, can so have other rows and unknowns than the real pass that solves the same sub-problem after
// it, and each pass builds its own system.
#pragma once

#include "graph/graph_element.h"
#include "numeric/subproblem.h"

namespace rkn {

enum class assembly_purpose {
    solve,
    rank_analysis,
    // Nothing is shared or held, so that every constraint has rows that can turn out dependent.
    over_definition_analysis,
};

struct assembly_options {
    assembly_purpose purpose = assembly_purpose::solve;
    bool pin_extra = false;
    constraint_stack* detached = nullptr; // receives the constraints that are let go for this attempt
};

struct assembly_result {
    bool built = false;
    bool pinned = false;
};

assembly_result subproblem_build_system(subproblem& sub, assembly_options options);

} // namespace rkn
