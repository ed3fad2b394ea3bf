#pragma once

// The cascade rewrites a partition's graph so that the resolution loop can count freedoms by looking at it.
// Its first phase adds implied constraints until no rule finds another; its second prunes those that others
// imply.

namespace rkn {

class partition;

// With `number_all_members`, members of sets that nothing constrains get classes too. False when the host
// aborts.
bool solve_cascade(partition& p, bool number_all_members);

} // namespace rkn
