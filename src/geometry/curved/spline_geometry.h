// A B-spline curve, rational or not, periodic or not. Its node fills it from the host's data and moves its
// control points.
#pragma once

#include "geometry/curved/parametric.h"

#include <span>
#include <vector>

namespace rkn {

class bspline_record;

// The control points and knots of a spline at one moment.
struct spline_state {
    std::vector<vec2> points;
    std::vector<double> knots;
};

// The states that a spline keeps: two for its node to save and exchange, and one for each group of modes.
enum class spline_slot { saved_a, saved_b, solved, trial };

inline spline_slot current_spline_slot() {
    return in_trial_mode() ? spline_slot::trial : spline_slot::solved;
}

// How the orders, weights and knots of two splines compare. Control points play no part.
enum class spline_match { different = 0, same = 1, reversed = 2 };

class spline_geometry : public internal_parametric {
public:
    explicit spline_geometry(void* application_pointer);
    spline_geometry(const spline_geometry& source);
    ~spline_geometry() override;

    // There are as many weights as points, and as many knots as points and order together.
    void setup(bool periodic, bool rational, int order, std::span<const vec2> points,
               std::span<const double> weights, std::span<const double> knots, bool fill_states);

    // All zero before the first set-up.
    bool is_rational() const { return rational_; }
    int order() const; // the degree plus one
    int control_point_count() const;
    int knot_count() const { return control_point_count() + order(); }
    vec2 control_point(int i, coords where = coords::current) const;
    double weight(int i) const;
    double knot(int j) const;
    const bspline_record& record() const { return *curve_; }

    vec2 set_control_point(int i, vec2 point); // keeps the weight; answers the previous point
    void set_weights(std::span<const double> weights);
    void set_knots(std::span<const double> knots);
    void transform_control_points(const double (*matrix)[3]); // of homogeneous coordinates

    spline_match same_shape(const internal_geometry& other, bool compare_knots) const;
    double basis_value(int i, double t) const;
    int first_knot_above(double t) const; // within the parameter resolution; else the last
    int last_knot_below(double t) const;  // within the parameter resolution; else 0
    // The parameters at which the derivative of that order may jump.
    std::vector<double> discontinuities_of_order(int continuity) const;
    // Fills `derivatives` with the base point and its derivatives in turn.
    void evaluate_side(double t, discontinuity_side side, std::span<vec2> derivatives) const;

    spline_state& state(spline_slot slot) { return states_[static_cast<int>(slot)]; }
    const spline_state& state(spline_slot slot) const { return states_[static_cast<int>(slot)]; }
    void refresh_state(spline_slot slot);    // from the curve, where it is now
    void write_back_state(spline_slot slot); // into the curve
    void exchange_state(spline_slot slot);   // with the curve's base values
    void set_state_point(spline_slot slot, int i, vec2 point);
    void swap_states(spline_slot a, spline_slot b) { std::swap(state(a), state(b)); }

    spline_geometry* as_spline() const override { return const_cast<spline_geometry*>(this); }
    vec2 generic_point(coords where = coords::current) const override;
    void refresh_from_host() override;
    void reset() override;
    curve_frame evaluate_curve(double t, frame_parts wanted = whole_frame, coords where = coords::current,
                               eval_side side = eval_side::none) const override;
    curve_frame evaluate_curve_direct(double t, frame_parts wanted, coords where) const override;
    vec2 curve_direction(coords where = coords::current) const override;
    // Whether the spline's direction is the (1, 0) of a spline that points nowhere, which no motion turns.
    bool points_nowhere(coords where = coords::current) const;
    curve_range parameter_range() const override { return widened(range_); }
    curve_range parameter_limits() const override { return widened(knot_range()); }
    int discontinuity_count() const override { return static_cast<int>(corners_.size()); }
    curve_frame discontinuity_data(int i, discontinuity_side side, frame_parts wanted = whole_frame,
                                   coords where = coords::current) const override;
    std::optional<double> curve_length(double t1, double t2, length_method method,
                                       coords where) const override;

private:
    curve_range knot_range() const;
    curve_range widened(curve_range own) const;
    curve_frame evaluate_span(double t, discontinuity_side side, frame_parts wanted, coords where) const;
    void find_corners();

    bool rational_ = false;
    std::unique_ptr<bspline_record> curve_;
    std::vector<double> corners_; // increasing
    std::array<spline_state, 4> states_;
};

} // namespace rkn
