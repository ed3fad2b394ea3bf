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

} // namespace rkn
