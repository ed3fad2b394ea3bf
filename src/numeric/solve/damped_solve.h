// When the rank of a sub-problem is in doubt at the position in which it was drawn, it is solved for its
// logical constraints and judged there. Rows that make that fail are looked for and left out.
#pragma once

#include "foundation/algebra/rank.h"

namespace rkn {

class subproblem;

enum class damped_result {
    not_solved,
    undecided,
    solved_with_dependent_rows,
    solved,
};

// Above this many unknowns the rows are only classified by their ranks: the search for dependent ones takes a
// rank analysis for each.
constexpr int max_unknowns_to_search = 210;

// `first_look` is the rank analysis of all the rows.
damped_result partition_damped_solve(subproblem& sub, const rank_result& first_look);

} // namespace rkn
