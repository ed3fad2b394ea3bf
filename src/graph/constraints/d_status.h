// The status of a constraint as the host sees it, and how it follows from the internal statuses.
#pragma once

#include <cstdint>

#include "graph/node_status.h"

#include <rkn/enums.h>

namespace rkn {

// The values are those of the public enumeration.
enum class d_status : std::uint32_t {
    unknown,
    between_fixed,
    between_set_members,
    over_defined,
    non_algebraic,
    not_consistent,
    not_consistent_dimensions,
    not_consistent_other,
    not_consistent_unknown,
    not_solved,
    not_changed,
    solved,
};

constexpr d_node_status for_host(d_status status) { return static_cast<d_node_status>(status); }

d_status public_d_status(node_status status);

// The status that a constraint takes from a geometry or an unknown that stands for it.
d_status d_status_of(g_node_status status);

// On a tie, the second.
d_status worse_d_status(d_status a, d_status b);

constexpr bool d_status_is_satisfied(d_status status) {
    return status == d_status::solved || status == d_status::between_fixed ||
           status == d_status::between_set_members;
}

} // namespace rkn
