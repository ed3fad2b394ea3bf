#pragma once

// The last resort before a numeric solve: cuts the unresolved geometry into pieces that hang on the rest by
// one node or by two, so that each can be solved by itself and then carried into place.

namespace rkn {

class partition;

// True when a cut has helped; what may now be resolved is then in `unknown_list`.
bool cluster_search_run(partition& p);

} // namespace rkn
