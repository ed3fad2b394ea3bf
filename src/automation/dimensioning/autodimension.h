// Automatic dimensioning: proposes, one at a time, dimensions that make an under-defined model better
// defined. Each candidate becomes a trial constraint, the partition is solved again, and a trial that comes
// out well defined is offered to the host, which accepts it by adding that dimension from its callback.
#pragma once

#include <rkn/enums.h>

namespace rkn {

class partition;

// Statuses computed by an evaluation that automatic dimensioning can start from.
bool autodimension_ready(const partition& p);

// Solves the partition afresh with its statuses, as automatic dimensioning needs it before and between
// trials. False when the solve failed.
bool autodim_solve(partition& p);

// Nothing that the solve reached is left under defined, or the constraints take every freedom but those of
// rigid motion.
bool autodim_is_complete(const partition& p);

RKN_autodim_status autodimension_partition(partition& p);

// How many solves the last run made, its trials among them.
inline int last_autodimension_solves = 0;

} // namespace rkn
