#pragma once

// The cascade rewrites a partition's graph so that the resolution loop can count freedoms by looking at it.
// Its first phase adds implied constraints until no rule finds another; its second prunes those that others
// imply.

namespace rkn {

class partition;
struct numbered_clusters;

// With `number_all_members`, members of sets that nothing constrains get classes too. `prepared`, where
// given, holds the identity clusters that the partition's preparation numbered, which the first round takes
// where they still stand; the cascade takes its order out of it. False when the host aborts.
bool solve_cascade(partition& p, bool number_all_members, numbered_clusters* prepared = nullptr);
// Whether the partition holds no constraint, nor anything that brings its own, so that the cascade need run
// only the steps that order and number what holds between fixed geometry.
bool cascade_meets_no_constraint(const partition& p);
// The same as `solve_cascade`, with every rule run even where the partition holds no constraint, where
// `solve_cascade` runs only those that can find anything; the two leave the same partition.
bool solve_cascade_with_every_rule(partition& p, bool number_all_members,
                                   numbered_clusters* prepared = nullptr);

} // namespace rkn
