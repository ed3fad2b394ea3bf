// Gives a spline the settings, conditions and curve that an accepted record describes.
#pragma once

#include <vector>

#include <rkn/rkn.h>

#include "kinds/splines/fitting/spline_fit.h"

namespace rkn {

class spline_g_node;

// Always completes; the status is that of the fit. Without a record, nothing is changed before the fit.
RKN_bs_status spline_setup_from_record(spline_g_node& spline, const RKN_bs_data* record, bool creating);

// The curve of the spline, untransformed.
spline_shape spline_shape_of(const spline_g_node& spline);

// The conditions with their stored vectors.
std::vector<fit_condition> fit_conditions_of(const spline_g_node& spline);

// Which control points are one point, and which are fixed.
std::vector<control_point_role> spline_control_point_roles(const spline_g_node& spline,
                                                           const spline_shape& shape);

enum class fit_targets {
    stored, // the conditions' own vectors; their statuses are brought up to date
    live,   // what their geometry and variables say now
};

// Fits the control points of `shape` through the conditions of the spline.
fit_result spline_refit(spline_g_node& spline, spline_shape& shape, fit_targets targets);

} // namespace rkn
