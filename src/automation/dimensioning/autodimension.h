// Automatic dimensioning: proposes, one at a time, dimensions that make an under-defined model better
// defined. Each candidate becomes a trial constraint, the partition is solved again, and a trial that comes
// out well defined is offered to the host, which accepts it by adding that dimension from its callback.
#pragma once

#include "geometry/curved/spline_geometry.h"

#include <rkn/enums.h>

#include <cstdint>
#include <unordered_map>

namespace rkn {

class d_node_base;
class partition;
enum class d_status : std::uint32_t;

// Statuses computed by an evaluation that automatic dimensioning can start from.
bool autodimension_ready(const partition& p);

// Solves the partition afresh with its statuses, as automatic dimensioning needs it before and between
// trials. False when the solve failed.
bool autodim_solve(partition& p);

// Nothing that the solve reached is left under defined, or the constraints take every freedom but those of
// rigid motion.
bool autodim_is_complete(const partition& p);

class spline_curves_before_automation;

// `host_curves` holds the host's splines as they were before the run; its trials are checked on them.
RKN_autodim_status autodimension_partition(partition& p, spline_curves_before_automation& host_curves);

// What the host was told of its constraints, radii and equations before automatic dimensioning. The run
// moves nothing, but its solves start afresh and may place geometry where the evaluation before could not:
// the statuses that they publish are then of geometry the host never sees.
class statuses_before_autodimension {
public:
    void note(partition& p);
    // Within the run's partition, once it has completed: what the run reports solved but the host's geometry
    // does not satisfy where the host has it gets back what the host was told before, or is not solved when
    // the host was told it was solved (its value changed since); what the run reports not solved but the
    // host's geometry satisfies is solved again when the host was told so.
    void put_back_where_unheld(partition& p) const;

private:
    std::unordered_map<const d_node_base*, d_status> kept_;
};

// The curves of the host's splines before automatic dimensioning or constraining. A spline's curve is
// refitted to the control points that a solve moves, so the run's solves leave the curves where they placed
// them; the host has its splines as they were.
class spline_curves_before_automation {
public:
    void note(partition& p);
    // Within the run's partition: walked in its lists, as the host may have erased some from its callback.
    void put_back(partition& p) const;
    // Trades each curve for the one noted: a second call trades them back. A curve whose control points are
    // no longer as many as noted is left alone; one whose knots are no longer as many trades its points only.
    void exchange(partition& p);

private:
    std::unordered_map<const spline_geometry*, spline_state> kept_;
};

// How many solves the last run made, its trials among them.
inline int last_autodimension_solves = 0;

} // namespace rkn
