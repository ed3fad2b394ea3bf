// A geometry as the formula of a row sees it: each of its values is a function of a step in its freedoms,
// taken at the step zero.
#pragma once

#include "geometry/internal_geometry.h"
#include "numeric/equations/equation.h"

#include <optional>

namespace rkn {

// The place of a curve as a row of second order reads it, kept for the other rows that read the same place.
struct kept_place {
    std::optional<jet_vec> point, tangent;
};

class moving_shape {
public:
    // Its variables: the six freedoms, then the curve parameter.
    static constexpr int parameter_variable = max_freedoms;
    static constexpr int variable_count = max_freedoms + 1;

    // It is shape number `slot` of `slots` in its row.
    moving_shape(row_subject subject, int slot, int slots, derivative_order order);

    const internal_geometry& geometry() const { return geometry_; }
    bool is_line() const { return geometry_.is_line(); }
    bool is_circle() const { return geometry_.is_circle(); }
    bool is_curve() const { return geometry_.is_curve(); }

    // The step in one freedom.
    jet step(int freedom) const;

    jet_vec point() const { return carried(geometry_.generic_point()); }
    jet_vec direction() const { return turned(geometry_.generic_direction(), turn()); }
    jet angle() const { return angle_of(geometry_.generic_direction()) + turn(); }
    // A point that moves rigidly with the geometry.
    jet_vec carried(const jet_vec& point) const;

    // Whether its point is its position moved by the steps of its first two freedoms alone, in a row of
    // values or of first derivatives.
    bool moves_by_shift() const {
        return order_ != derivative_order::second && !set_ && !is_line() && !is_curve();
    }
    // length(a.point() - b.point()) for two that move by a shift, in closed form, to the same bits.
    static jet shifted_distance(const moving_shape& a, const moving_shape& b);
    // Its derivatives by the shifts of a and of b, as that jet holds them, or none where a and b meet.
    struct shift_derivatives {
        vec2 a, b;
        double distance = 0;
    };
    static std::optional<shift_derivatives> shifted_distance_derivatives(vec2 a, vec2 b);
    // cross(other.point() - line.point(), line.direction()) in closed form, to the same bits: in a row of
    // values for any two shapes, and in a row of first derivatives for a line and a shape that moves by a
    // shift; none for other shapes or orders.
    static std::optional<jet> shifted_offset(const moving_shape& line, const moving_shape& other);
    // The same for a point that does not move.
    static std::optional<jet> fixed_offset(const moving_shape& line, vec2 point);

    jet radius() const;
    jet major_radius() const;
    jet minor_radius() const;
    jet offset_distance() const;
    jet pattern_value() const;

    // ---- A curve at the row's parameter

    // For a row that finds its own parameter, and holds it.
    void hold_at(const curve_frame& frame) {
        frame_ = frame;
        if (kept_) *kept_ = {};
    }
    // From now on its point and tangent of second order are kept in `place`.
    void keep_in(kept_place& place) {
        if (order_ == derivative_order::second) kept_ = &place;
    }
    jet_vec curve_point();
    jet_vec velocity();
    jet_vec acceleration();
    jet_vec tangent() { return kept_ ? kept_tangent() : unit(velocity()); }

    // ---- Step limits that differ from the default

    void allow_full_turn();
    // Half the step that would bring the curve to a standstill at its present acceleration.
    void limit_parameter_step();

    // Adds the derivatives of a row to the Jacobian.
    void add_gradient(const jet& row, linearisation& jacobian, int row_index);

    // For second derivatives: the column of a variable, if it has one, and what a step there does to it.
    struct unknown {
        int column = -1;
        double factor = 0;
    };
    unknown unknown_of(int variable) const;
    // The variables of its row whose second derivatives are wanted: where there is no unknown, none is.
    void hold_only(std::uint32_t variables) { held_ = variables; }

    derivative_record record;

private:
    static constexpr int no_variable = -1;
    // The offset of q from this line, where q is the point of the shape whose variables begin at `other`.
    std::optional<jet> offset_of(vec2 q, int other) const;
    // Its value alone, in a row of values.
    jet still_offset(vec2 q) const;

    jet turn() const;   // counter-clockwise
    jet growth() const; // 1 unless a scalable set carries it
    jet size(double value, int freedom) const;
    const curve_frame& frame();
    vec2 third();
    // What a change of its radii adds to an ellipse's derivative of that order.
    jet_vec ellipse_swell(int derivative);
    jet_vec offset_shift();
    jet_vec moved_curve_point();
    jet_vec kept_tangent();

    g_node& node_;
    const internal_geometry& geometry_;
    parameter_unknown* parameter_;
    int first_variable_, variables_;
    derivative_order order_;
    // For second derivatives a member of a set is moved by the set's own freedoms.
    const derivative_record* set_ = nullptr;
    bool scalable_ = false;
    std::optional<curve_frame> frame_;
    kept_place* kept_ = nullptr;
    std::uint32_t held_ = jet::all_variables;
};

class row_shapes {
public:
    row_shapes(const row_subjects& subjects, derivative_order order);

    int size() const { return size_; }
    moving_shape& operator[](int i) { return *shapes_[i]; }
    // Keeps the places of its curves, for rows of second order that read them all at the same places.
    void keep_places(std::array<kept_place, 3>& places) {
        for (int i = 0; i < size_; ++i) shapes_[i]->keep_in(places[i]);
    }

    void add_gradient(const jet& row, linearisation& jacobian, int row_index);
    void add_hessian(const jet& row, linearisation& hessian) const;

private:
    int size_ = 0;
    std::array<std::optional<moving_shape>, 3> shapes_;
    // To second order: the variables that have unknowns, and those unknowns.
    std::uint32_t with_unknowns_ = 0;
    std::array<moving_shape::unknown, 3 * moving_shape::variable_count> unknowns_;
};

// Adds a geometry's derivatives to a row, at the columns of its own unknowns or of its set's.
void add_geometry_derivatives(linearisation& jacobian, int row, const g_node& node,
                              const derivative_record& record);

// What a row adds for a point that moves by its shift alone, whose derivatives by the steps of its two
// freedoms are given: the same as a moving shape of the point adds for those derivatives, without one.
void add_point_shift_derivatives(linearisation& jacobian, int row, const g_node& point, vec2 derivative);

// The same for one derivative.
void add_freedom_derivative(linearisation& jacobian, int row, const g_node& node, int freedom,
                            double derivative);

} // namespace rkn
