// The equation of every constraint that has none of its own: what the pair measures, less the target.
#include "curves/measure/curve_parameters.h"
#include "curves/measure/dimension_values.h"
#include "curves/measure/start_position.h"
#include "curves/solve/curve_solution.h"
#include "graph/constraints/d_predicates.h"
#include "numeric/assembly/freedom_layout.h"
#include "numeric/entries.h"
#include "numeric/equations/edge_equation.h"
#include "numeric/equations/equation_makers.h"
#include "numeric/equations/moving_shape.h"

#include <optional>
#include <utility>

namespace rkn {
namespace {

// Positive to the right of the line.
jet offset_from(const moving_shape& line, const jet_vec& point) {
    return cross(point - line.point(), line.direction());
}
jet offset_from(const moving_shape& line, const moving_shape& other) {
    if (std::optional<jet> closed = moving_shape::shifted_offset(line, other)) return *closed;
    return offset_from(line, other.point());
}
jet offset_from(const moving_shape& line, vec2 point) {
    if (std::optional<jet> closed = moving_shape::fixed_offset(line, point)) return *closed;
    return offset_from(line, jet_vec(point));
}

jet angle_between(moving_shape& from, moving_shape& to) {
    from.allow_full_turn();
    to.allow_full_turn();
    const vec2 a = from.geometry().generic_direction(), b = to.geometry().generic_direction();
    return (to.angle() - from.angle()).with_value(angle_of_vector({dot(a, b), cross(a, b)}));
}

// A tangency whose sense the host prescribes: circles inside or outside each other, or on one side of a line.
jet tangency_gap(const moving_shape& a, const moving_shape& b, bool aligned) {
    if (a.is_circle() && b.is_circle()) {
        const jet difference = a.radius() - b.radius();
        const jet reach = !aligned                 ? a.radius() + b.radius()
                          : difference.value() > 0 ? difference
                                                   : -difference;
        return length(a.point() - b.point()) - reach;
    }
    const moving_shape &circle = a.is_circle() ? a : b, &line = a.is_circle() ? b : a;
    return (aligned ? -1.0 : 1.0) * offset_from(line, circle) - circle.radius();
}

// The signed quantity between two geometries that one row of a constraint measures.
class pair_measure {
public:
    // `meeting`: the constraint holds a point at no distance from another, measured as their coincidence.
    pair_measure(d_node& constraint, moving_shape& first, moving_shape& second, sign_code side, bool meeting)
        : constraint_(constraint), a_(first), b_(second), right_(side.value == 2 ? -1 : 1),
          left_(side.value == 1 ? -1 : 1), meeting_(meeting) {}

    jet row(int row) {
        if (constraint_.is_angular()) return angle_between(a_, b_);
        switch (constraint_.type()) {
        case d_type::equal_radius: return a_.radius() - b_.radius();
        case d_type::equal_major_radius: return a_.major_radius() - b_.major_radius();
        case d_type::equal_minor_radius: return a_.minor_radius() - b_.minor_radius();
        case d_type::relative_position:
            return (a_.point() - b_.point() - constraint_.relation_point(false))[row];
        default: return matches_placement() ? placement_difference(row) : distance();
        }
    }

    bool matches_placement() const {
        if (meeting_ || constraint_.is(d_type::concentric) || constraint_.is(d_type::relative_position))
            return true;
        const geometry_kind first = a_.geometry().kind(), second = b_.geometry().kind();
        return constraint_.is(d_type::coincident) && !a_.is_line() &&
               (same_kind(first, second) || (a_.is_curve() && b_.is_curve()));
    }

private:
    // Rows in the order of the freedoms.
    jet placement_difference(int row) {
        if (a_.is_curve() && &a_.geometry() != &b_.geometry() &&
            &a_.geometry().underlying_geometry() == &b_.geometry().underlying_geometry())
            return a_.offset_distance() - b_.offset_distance();
        if (row < 2) return (a_.point() - b_.point())[row];
        if (!a_.is_curve()) return a_.radius() - b_.radius();
        if (row == 2) return angle_scale() * reduce_angle(angle_between(a_, b_));
        return row == 3 ? a_.major_radius() - b_.major_radius() : a_.minor_radius() - b_.minor_radius();
    }

    jet distance() {
        if (a_.is_curve() && b_.is_curve()) return between_curves();
        if (a_.is_curve() || b_.is_curve()) return a_.is_curve() ? from_curve(a_, b_) : from_curve(b_, a_);
        if (a_.is_line()) return right_ * offset_from(a_, b_);
        if (b_.is_line()) return right_ * offset_from(b_, a_);
        if (a_.moves_by_shift() && b_.moves_by_shift()) return moving_shape::shifted_distance(a_, b_);
        return length(a_.point() - b_.point());
    }

    jet from_curve(moving_shape& curve, const moving_shape& other) {
        curve_solution solution(&constraint_.sign_record());
        const double t =
            curve_parameter_of_point(curve.geometry(), solution.dimension, other.geometry(), &solution).t;
        curve.hold_at(curve.geometry().frame_at(t));
        if (other.is_line()) return left_ * offset_from(other, curve.curve_point());
        const jet_vec gap = other.point() - curve.curve_point();
        return solution.bound_on(curve.geometry()) ? length(gap) : right_ * cross(gap, curve.tangent());
    }

    jet between_curves() {
        curve_solution solution(&constraint_.sign_record());
        const found_parameters feet =
            measure_distance(a_.geometry(), b_.geometry(), solution.dimension, &solution);
        a_.hold_at(a_.geometry().frame_at(feet.first));
        b_.hold_at(b_.geometry().frame_at(feet.second));
        const jet_vec gap = a_.curve_point() - b_.curve_point();
        const bool at_corner = solution.bound_on(a_.geometry()) || solution.bound_on(b_.geometry());
        return at_corner ? length(gap) : right_ * cross(gap, a_.tangent());
    }

    d_node& constraint_;
    moving_shape &a_, &b_;
    double right_, left_; // the two conventions by which the side gives a sign
    bool meeting_;
};

class dimension_equation final : public edge_equation {
public:
    dimension_equation(const equation_site& site, d_node& constraint, int rows, bool meeting = false)
        : edge_equation(site, equation_form::dimension, constraint, rows), meeting_(meeting) {}

    void residual(std::span<double> rows) override {
        if (is_point_distance_row()) {
            rows[first_row] = point_distance_value();
            return;
        }
        row_shapes shapes(subjects(), derivative_order::none);
        for (int row = 0; row < row_count; ++row) rows[first_row + row] = row_value(shapes, row);
    }

    // The length between the points, the one row that the distance is counted for.
    bool drop_uncounted_rows() override {
        if (!std::exchange(meeting_, false)) return false;
        row_count = 1;
        return true;
    }

    void first_derivatives(linearisation& jacobian) override {
        if (!adds_point_distance_row(jacobian)) constraint_equation::first_derivatives(jacobian);
        // Only a value that is an unknown of its own has a column, and only then is its slope asked.
        if (edge.variable() || is_shared_distance(edge)) add_value_columns(jacobian, 0, -target_slope());
    }

private:
    bool is_objective() const { return list == &sub.objective_terms; }
    bool between_points() const { return edge.first().is_point() && edge.second().is_point(); }
    bool has_circle_end() const { return edge.first().is_circle() || edge.second().is_circle(); }

    // A shared distance between the rims of concentric circles, or from one to its centre.
    bool is_radial() const {
        return edge.sign.is_table() && is_shared_distance(edge) && has_circle_end() &&
               same_location_id(edge.first(), edge.second());
    }

    double target_slope() const {
        if (!edge.sign.is_table()) return 1;
        if (between_points() && sides().side_flipped) return -1;
        return has_circle_end() && !is_radial() && !edge.is_angular() ? edge.sign.signs().third : 1;
    }

    // A shared length to a rim is reached between the centres, as the host's length is: the code folds the
    // radii into it.
    double shared_target(double shared) const {
        if (!has_circle_end() || is_radial() || edge.is_angular()) return target_slope() * shared;
        const sign_triple signs = edge.sign.signs();
        const double first = radius_or_zero(edge.first().geometry());
        const double second = radius_or_zero(edge.second().geometry());
        return (shared - signs.first * first + signs.second * second) * signs.third;
    }

    pair_problem as_pair() const {
        return {0, &edge.first().geometry(), &edge.second().geometry(), &sides(), true, edge.sign};
    }

    double row_value(row_shapes& shapes, int row) const {
        if (sides().tangent_kept || is_objective()) return formula(shapes, row).value();
        pair_measure measure(edge, shapes[0], shapes[1], sides().current_sign(), meeting_);
        if (measure.matches_placement()) return measure.row(row).value();

        const std::optional<double> shared = shared_distance();
        if (!edge.sign.is_table()) return measured_less_value(shared);
        const double target = shared ? shared_target(*shared) : edge_equation::target();
        if (is_radial()) {
            const bool two_circles = edge.first().is_circle() && edge.second().is_circle();
            return (two_circles ? measure_pair_general(as_pair()) : formula(shapes, row).value()) - target;
        }
        const double difference = measure.row(row).value() - target;
        return edge.is_angular() ? angle_scale() * reduce_angle(difference) : difference;
    }

    // What the sides measure, less the value, for a sign that is not a table's.
    double measured_less_value(std::optional<double> shared) const {
        const measured_value rims =
            measure_value(edge.first().geometry(), edge.second().geometry(), sides(), edge.sign);
        return (rims.found ? rims.value : measure_pair_general(as_pair())) -
               shared.value_or(sides().current_value());
    }

    // The value of a row between two points, as `row_value` gives it, without shapes: the distance that the
    // formula measures between them is the length between their points.
    double point_distance_value() const {
        const std::optional<double> shared = shared_distance();
        if (!edge.sign.is_table()) return measured_less_value(shared);
        const double target = shared ? target_slope() * *shared : edge_equation::target();
        return length(edge.first().geometry().generic_point() - edge.second().geometry().generic_point()) -
               target;
    }

    // The row but for its constant target.
    jet formula(row_shapes& shapes, int row) const override {
        moving_shape &a = shapes[0], &b = shapes[1];
        if (is_objective()) return dot(a.point() - b.point(), a.point() - b.point());
        if (sides().tangent_kept) return row == 0 ? tangency_gap(a, b, sides().aligned) : jet();
        if (is_radial()) return radial_distance(a, b);
        if (a.is_line() && b.is_line() && !edge.is_angular() && turn_together())
            return parallel_distance(a, b);

        pair_measure measure(edge, a, b, sides().effective_sign(), meeting_);
        if (edge.is_angular()) return angle_scale() * measure.row(row);
        if (measure.matches_placement() || edge.measure_kind() != d_type::distance) return measure.row(row);

        const sign_code code = sides().mirrored_sign(edge.sign);
        const sign_triple signs = code.signs();
        if (half_edge_circle_test(edge.first_edge()) && half_edge_circle_test(edge.second_edge())) {
            // No rim moves: the rims are the constant that their jets would hold.
            const double rims = signs.first * 0.0 - signs.second * 0.0;
            jet measured = measure.row(row);
            if (code.is_table()) {
                measured.add_constant(signs.third * rims);
            } else {
                measured.scale_by(signs.third);
                measured.add_constant(rims);
            }
            return measured;
        }
        const jet rims =
            signs.first * rim_radius(a, edge.first_edge()) - signs.second * rim_radius(b, edge.second_edge());
        return code.is_table() ? measure.row(row) + signs.third * rims
                               : signs.third * measure.row(row) + rims;
    }

    // Whether `formula` measures the one row as the distance between two points that move by their shifts,
    // with no rim. The row count, the tangent flag and the sides may change while the equation lives and are
    // read each time; the rest of the answer is read once.
    bool is_point_distance_row() const {
        if (row_count != 1 || sides().tangent_kept) return false;
        if (!has_point_distance_form_) has_point_distance_form_ = has_point_distance_form();
        return *has_point_distance_form_ && !(has_circle_end() && is_radial());
    }

    // What of that answer cannot change while the equation lives: the kinds of the ends and of the
    // constraint, the list that holds the equation, and whether the constraint acts on a circle's centre.
    bool has_point_distance_form() const {
        if (!edge.first().geometry().is_point() || !edge.second().geometry().is_point()) return false;
        if (is_objective() || edge.is_angular()) return false;
        const bool placement =
            edge.is(d_type::concentric) || edge.is(d_type::relative_position) || edge.is(d_type::coincident);
        const bool of_radii = edge.is(d_type::equal_radius) || edge.is(d_type::equal_major_radius) ||
                              edge.is(d_type::equal_minor_radius);
        return !placement && !of_radii && edge.measure_kind() == d_type::distance &&
               half_edge_circle_test(edge.first_edge()) && half_edge_circle_test(edge.second_edge());
    }

    // Such a row's derivatives, as `formula` gives them through its jets: the same numbers, added in the same
    // order, without the jets.
    bool adds_point_distance_row(linearisation& jacobian) const {
        if (!is_point_distance_row()) return false;
        g_node &a = edge.first(), &b = edge.second();
        const std::optional<moving_shape::shift_derivatives> by = moving_shape::shifted_distance_derivatives(
            a.geometry().generic_point(), b.geometry().generic_point());
        if (!by) {
            add_point_shift_derivatives(jacobian, first_row, a, {});
            add_point_shift_derivatives(jacobian, first_row, b, {});
            return true;
        }
        // As `formula` takes the measured jet on: scaled by the third sign unless the code is a table's, and
        // then raised by the rims, which are none.
        const sign_code code = sides().mirrored_sign(edge.sign);
        const double third = code.signs().third;
        const auto finished = [&](vec2 derivative) {
            const auto one = [&](double d) {
                const double scaled = code.is_table() ? d : by->distance * 0.0 + third * d;
                return 1.0 * scaled + 1.0 * 0.0;
            };
            return vec2{one(derivative.x), one(derivative.y)};
        };
        add_point_shift_derivatives(jacobian, first_row, a, finished(by->a));
        add_point_shift_derivatives(jacobian, first_row, b, finished(by->b));
        return true;
    }

    static jet rim_radius(const moving_shape& shape, const half_edge& end) {
        return half_edge_circle_test(end) ? jet() : shape.radius();
    }

    jet radial_distance(const moving_shape& a, const moving_shape& b) const {
        if (!a.is_circle() || !b.is_circle()) return (a.is_circle() ? a : b).radius();
        return edge.sign.signs().first * a.radius() - edge.sign.signs().second * b.radius();
    }

    // Only a rigid distance does not imply that its lines are parallel.
    bool turn_together() const {
        if (!edge.rigid) return true;
        const auto rotation_column = [&](g_node& line) {
            const member_record& record = *member_record_of(line);
            return record.column(rotation_freedom_index(sub, *record.node));
        };
        return rotation_column(edge.first()) == rotation_column(edge.second());
    }

    // Turning the two lines together changes nothing, so they are measured at the centre of the turn.
    jet parallel_distance(const moving_shape& a, const moving_shape& b) const {
        const double sense = dot(a.geometry().line_direction(), b.geometry().line_direction()) < 0 ? -1 : 1;
        const vec2 pivot = a.record.origin;
        return (sides().effective_sign().value == 2 ? -1.0 : 1.0) *
               (offset_from(a, pivot) - sense * offset_from(b, pivot));
    }

    bool meeting_; // a point pinned on a held point by no distance, with a row for each coordinate
    mutable std::optional<bool> has_point_distance_form_;
};

// A point that the sub-problem moves by two unknowns of its own, not as a member of a set.
bool moves_on_its_own(const g_node& point) {
    const member_record* record = member_record_of(point);
    return record && record->is_moving() && !record->merged_into && !point.parent_set() &&
           record->freedom_count == 2 && record->owns(0) && record->owns(1) && record->has_unknown(0) &&
           record->has_unknown(1);
}

bool is_held(const g_node& point) {
    const member_record* record = member_record_of(point);
    return record && record->role == member_role::fixed;
}

// A free point at no distance from one that the sub-problem holds: it has one place only. The value is the
// host's own and fixed: not a variable's, not one shared with other distances, not a spline's condition,
// and not that of a tie that the engine makes and releases itself.
bool pins_point_on_held_point(d_node& distance) {
    if (!distance.is(d_type::distance) || !distance.first().is_point() || !distance.second().is_point() ||
        distance.configuration() != 1 || distance.related_ends || distance.constrained_solve_flag() ||
        is_internal_constraint(distance) || distance.variable() || distance.value_link() ||
        is_shared_distance(distance) || distance.condition_object())
        return false;
    g_node &a = distance.first(), &b = distance.second();
    if (!(moves_on_its_own(a) && is_held(b)) && !(moves_on_its_own(b) && is_held(a))) return false;
    const std::optional<double> value = distance.target_value();
    return value && std::abs(*value) <= length_tolerance();
}

} // namespace

constraint_equation* add_dimension_equation(const equation_site& site, d_node& constraint, int rows) {
    return add_equation<dimension_equation>(site, constraint, rows);
}

constraint_equation* meeting_points_equation_for(const equation_site& site, d_node& distance) {
    if (!pins_point_on_held_point(distance)) return nullptr;
    return add_equation<dimension_equation>(site, distance, 2, true);
}

} // namespace rkn
