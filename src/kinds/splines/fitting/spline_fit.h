// Moves the control points of a B-spline until its interpolation conditions hold: a damped Gauss-Newton
// iteration that takes the smallest step when there are fewer conditions than freedoms.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "foundation/vec2.h"
#include "kinds/splines/conditions/condition_type.h"

namespace rkn {

class banded_solver;

// A B-spline as plain numbers: `points.size()` weights and `points.size() + order` knots.
struct spline_shape {
    bool periodic = false;
    int order = 0;
    std::vector<vec2> points;
    std::vector<double> weights;
    std::vector<double> knots;
};

// How a control point takes part in a fit.
struct control_point_role {
    int distinct = 0; // shared by control points that are one point, counted up from 0 in order of appearance
    bool fixed = false;
};

struct fit_condition {
    condition_type type = condition_type::position;
    double parameter = 0.0;
    vec2 target;         // a curvature or a length is in x
    double weight = 1.0; // conditions of lower weight are given up first; one of weight 1 never is
    bool skip = false;
};

struct condition_balance {
    int spare_freedoms = 0; // negative when the conditions that cannot be given up are too many
    std::vector<condition_status> statuses;
};

// Gives up conditions, a whole level of weight at a time, until the control points can meet the rest.
condition_balance spline_condition_balance(std::span<const control_point_role> roles,
                                           std::span<const fit_condition> conditions);

enum class fit_result { solved, over_defined, not_solved };

// Fits one spline, and keeps the factors of the last fit when that was square and linear.
class spline_fitter {
public:
    spline_fitter();
    ~spline_fitter();

    // The points of `shape` are the start, and change only on success. With `direct`, a linear fit is one
    // solve whose result is taken on trust.
    fit_result fit(spline_shape& shape, std::span<const control_point_role> roles,
                   std::span<const fit_condition> conditions, bool direct);

    // How far each control point must move to take `displacement` out of condition `index` of the last fit,
    // a point or a vector. Empty when that fit kept no factors, or the condition had no such rows.
    std::vector<vec2> correction(int index, vec2 displacement) const;

private:
    std::vector<int> columns_;
    std::vector<int> first_rows_; // of each condition; none for one that was skipped or is a single row
    std::unique_ptr<banded_solver> solver_;
    int row_count_ = 0;
};

} // namespace rkn
