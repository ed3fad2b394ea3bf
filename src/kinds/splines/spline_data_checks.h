// Validates the records in which a host describes a spline. Every refusal adds the bits of the offending
// fields to the record's error mask.
#pragma once

#include <optional>

#include <rkn/rkn.h>

namespace rkn {

class spline_g_node;

// Every array that the mask announces is there.
bool bs_data_presence_check(RKN_bs_data& record);
bool bs_data_creation_check(RKN_bs_data& record);
bool bs_data_update_check(const spline_g_node& spline, RKN_bs_data& record);
bool bs_data_enquiry_check(const spline_g_node& spline, RKN_bs_data& record);

// The number of control points that a record for a new spline describes; none when it is refused.
std::optional<int> bs_data_control_point_count(RKN_bs_data& record);
// The number of control points, and of conditions, that the spline has after an update by the record,
// whose arrays must be present.
int bs_data_control_point_count(const spline_g_node& spline, const RKN_bs_data& record);
int bs_data_condition_count(const spline_g_node& spline, const RKN_bs_data& record);

} // namespace rkn
