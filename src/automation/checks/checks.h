// Whether a constraint could be added to a solved model without over-defining it. The check measures what
// the constraint would measure in two solutions that the partition keeps: the solved one and one solved from
// jigged positions. Where the two agree the existing constraints fix that value already.
#pragma once

#include "foundation/small_vector.h"
#include "foundation/vec2.h"
#include "graph/constraints/d_type.h"

#include <rkn/enums.h>
#include <rkn/handles.h>

#include <optional>

namespace rkn {

class partition;
class value_holder;

// A constraint that the host, or an automatic operation, thinks of adding.
struct check_request {
    d_type type;
    void* item = nullptr;            // the host's dimension, when it has made one
    std::optional<vec2> direction{}; // of a directed distance
    small_vector<g_node*, 4> nodes{};
    value_holder* holder = nullptr; // lent by an automatic operation; stays its own
};

// Solves the partition again from jigged positions, into the trial record.
void check_resolve_partition(partition& p);

// Brings a curve whose shape other nodes drive, or the first such curve below the node, up to date in the
// current position mode.
void check_refresh_dependent_curve(g_node& node);

// What the classes and statuses say without a trial solve; nothing when only a trial can tell. A coincidence
// of parallel lines is turned into a distance. An automatic operation gives the places of its contacts, so
// a contact with a curve need not wait for the host's.
std::optional<RKN_check_result> quick_verdict(check_request& request, bool automatic = false);

// A radius on one geometry, after the tests of its status.
RKN_check_result check_single_geometry(partition& p, const check_request& request);

// The trial alone, for one to four geometries. Automatic dimensioning asks it of each candidate as it
// stands, without the rules of classes and statuses that the host's checks ask first.
RKN_check_result check_by_trial(partition& p, const check_request& request);

// The checks of automatic constraining: what the classes and statuses say, then whether the kinds fit, then
// the trial. Between two geometries, three (a mirror image or a midpoint) and two pairs (an equal distance).
RKN_check_result check_pair(partition& p, check_request request);
RKN_check_result check_symmetric_or_midpoint(partition& p, check_request request);
RKN_check_result check_equal_distance_pairs(partition& p, check_request request);

} // namespace rkn
