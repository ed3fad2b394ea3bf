// Stand-ins for automatic dimensioning, automatic constraining, deduction and the trial solves of the checks,
// which will live in automation/. Each reports that it did nothing.
#pragma once

#include "foundation/small_vector.h"
#include "foundation/vec2.h"
#include "graph/constraints/d_type.h"

#include <rkn/enums.h>
#include <rkn/handles.h>

#include <array>
#include <span>

namespace rkn {

class partition;

struct autoconstrain_request {
    double linear_tolerance;
    double angular_tolerance;
    int classes;
    std::array<std::span<g_node* const>, 6> lists;
};

inline RKN_autocon_result partition_autoconstrain(partition&, const autoconstrain_request&) {
    return RKN_AUTOCON_FAILED_BXR;
}
inline d_node* adopt_proposed_constraint(partition&, void*, d_type, g_node&, g_node&, g_node&) {
    return nullptr;
}

} // namespace rkn
