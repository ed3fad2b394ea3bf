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

struct autodimension_mask {
    RKN_autodim_g_type first_type;
    RKN_autodim_g_type second_type;
    RKN_autodim_d_type type;
    RKN_autodim_mask_option option;
    std::span<g_node* const> first;
    std::span<g_node* const> second;
    const double* direction;
    g_node* line;
};

struct autoconstrain_request {
    double linear_tolerance;
    double angular_tolerance;
    int classes;
    std::array<std::span<g_node* const>, 6> lists;
};

inline void make_autodimension_mask(partition&, const autodimension_mask&) {}
inline bool partition_prepare_autodim(partition&) { return false; }
inline RKN_autodim_status partition_autodimension(partition&) { return RKN_AUTODIM_NOT_EVALUATED; }
inline RKN_autocon_result partition_autoconstrain(partition&, const autoconstrain_request&) {
    return RKN_AUTOCON_FAILED_BXR;
}
inline d_node* adopt_proposed_constraint(partition&, void*, d_type, g_node&, g_node&, g_node&) {
    return nullptr;
}

} // namespace rkn
