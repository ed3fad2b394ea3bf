// When the rank of a sub-problem is in doubt at the position in which it was drawn, it is solved for its
// logical constraints and judged there. Rows that make that fail are looked for and left out.
#pragma once

#include "foundation/algebra/rank.h"

#include <optional>

namespace rkn {

class linearisation;
class subproblem;
enum class row_state;

enum class damped_result {
    not_solved,
    undecided,
    solved_with_dependent_rows,
    solved,
};

// Above this many unknowns the rows are only classified by their ranks: the search for dependent ones takes a
// rank analysis for each.
constexpr int max_unknowns_to_search = 210;

// `first_look` is the rank analysis of all the rows where they stand.
damped_result partition_damped_solve(subproblem& sub, const rank_result& first_look);

// Which equations the search for dependent rows may take out: logical constraints, or, once those are known
// to be independent, the host's dimensions.
enum class exclusion_candidates { logical, dimensions };

// Takes one dependent equation out of the rows, for the given reason or else by binding its value. With a
// reason the rows of doubtful rank are counted among the dependent ones, but only rows that take part in a
// dependency of the rank's own cut may go: a row that is merely ill-conditioned is needed. Answers how many
// rows were dependent; 0 when none were, or none could go. Declared here for tests.
int exclude_dependent_row(subproblem& sub, const linearisation& jacobian, std::optional<row_state> reason,
                          exclusion_candidates among = exclusion_candidates::logical);

} // namespace rkn
