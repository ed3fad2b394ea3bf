// Turns a filled sub-problem into a numeric system: shares and holds freedoms, makes the equations, and
// numbers the rows and the unknowns. Whatever the outcome, `subproblem_reset_members` must follow.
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
