// The statuses that a numeric sub-problem gives to its members and entries.
#pragma once

#include "graph/node_status.h"

namespace rkn {

class g_node;
class node_list;
class subproblem;

// Gives `status` to the members and, capped at resolved, to the entries; then returns the members to
// `list` when one is given.
void subproblem_member_pass(subproblem& sub, node_status status, node_list* list = nullptr);

// Moves the members, and the fixed members that could move, into `list`.
void subproblem_return_members(subproblem& sub, node_list& list);

// Marks everything not changed, and the dependent rows over-defined. With `spread`, over-definition also
// runs along location and direction relations. With a `holder`, members that another node has taken over
// since keep the status that it gave them.
void subproblem_mark_members(subproblem& sub, bool spread, const g_node* holder = nullptr);
// Over-defined members that share a location, or a direction, through a chain of relations make every
// relation of the chain over defined, and what it joins.
void spread_over_definition(subproblem& sub);

void subproblem_return_and_mark(subproblem& sub, node_list& list);

// Declares the sub-problem non-algebraic; the members move to `unresolvable`.
void subproblem_mark_non_algebraic(subproblem& sub, node_list& unresolvable, node_list& unknown);

// Marks the dependent rows of a failed analysis; true when something is left that is not over-defined.
bool subproblem_partial_solve(subproblem& sub);

// Reports over defined the constraints that repeat each other in a solved sub-problem, and their geometry,
// while they hold; one that an edit broke is left to be found not consistent.
void subproblem_mark_repeating(subproblem& sub);

// The number of rows that were bound to a value instead of solved.
int subproblem_count_configurations(const subproblem& sub);

} // namespace rkn
