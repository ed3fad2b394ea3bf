// Symmetries, patterns and midpoints: each ties two members to a third geometry, its reference.
#include "numeric/entries.h"
#include "numeric/equations/edge_equation.h"
#include "numeric/equations/equation_makers.h"
#include "numeric/equations/moving_shape.h"
#include "resolution/internal/structure_node.h"

namespace rkn {
namespace {

// What one row says about the two members. A point has two rows of position, a line one.
enum class row_part { first_position, second_position, line_position, direction };

jet offset_from(const moving_shape& line, const jet_vec& point) {
    return cross(point - line.point(), line.direction());
}

jet_vec foot_on(const moving_shape& line, const jet_vec& point) {
    return line.point() + dot(point - line.point(), line.direction()) * line.direction();
}

// The direction of a vector that may be too short to have one.
jet_vec safe_direction(const jet_vec& v) {
    return length(v.value()) < length_tolerance() ? jet_vec(v.x.with_value(0), v.y.with_value(0)) : unit(v);
}

class structure_equation : public constraint_equation {
public:
    bool joins_first() const override { return true; }
    bool waits_in_pass(admission_pass pass) const override {
        return !belongs_to_pass(structure.first_edge(), pass);
    }
    bool removable() const override {
        return structure.first().fixed_level() != fixed_state::frozen &&
               structure.second().fixed_level() != fixed_state::frozen;
    }

    void bind_value(entry_state entry) override {
        for (d_node* edge : structure.edges()) set_entry_state(*edge, entry);
    }

    void mark_over_defined() override {
        for (d_node* edge : structure.edges()) mark_constraint_over_defined(*edge);
    }

    bool converged(std::span<const double> rows, tolerances within) const override {
        for (int row = 0; row < row_count; ++row) {
            const bool angular =
                part_of(row) == row_part::second_position || part_of(row) == row_part::direction;
            if (!(error(rows, row) <= (angular ? within.angular : within.linear))) return false;
        }
        return true;
    }

protected:
    structure_equation(const equation_site& site, equation_form form, d_node& edge, traversal_mark& absorbed)
        : constraint_equation(site, form, edge.structure()->first_edge().configuration()),
          structure(*edge.structure()) {
        for (d_node* part : structure.edges()) {
            absorbed.set(*part);
            bind(*part);
        }
    }

    row_subjects subjects() const override {
        return {{{&structure.first()}, {&structure.second()}, {&structure.reference()}}};
    }

    row_part part_of(int row) const {
        const g_node& member = structure.first();
        if (member.is_line()) {
            const bool direction = structure.relates_directions() && row == 0;
            return direction ? row_part::direction : row_part::line_position;
        }
        if (!structure.relates_positions())
            return is_curve_node(member) ? row_part::direction : row_part::second_position;
        return row == 0   ? row_part::first_position
               : row == 1 ? row_part::second_position
                          : row_part::direction;
    }

    dimension_data& sides() const { return structure.first_edge().governing_data(); }

    structure_node& structure;
};

class symmetry_equation final : public structure_equation {
public:
    symmetry_equation(const equation_site& site, d_node& edge, traversal_mark& absorbed)
        : structure_equation(site, equation_form::symmetry, edge, absorbed) {}

private:
    jet formula(row_shapes& shapes, int row) const override {
        moving_shape &a = shapes[0], &b = shapes[1], &axis = shapes[2];
        const bool opposed = sides().current_sign().value == 2;
        switch (part_of(row)) {
        case row_part::first_position: return offset_from(axis, a.point()) + offset_from(axis, b.point());
        case row_part::second_position:
            return angle_scale() * dot(safe_direction(a.point() - b.point()), axis.direction());
        case row_part::line_position: {
            const jet_vec on_axis = foot_on(axis, sub.centre);
            return offset_from(a, on_axis) + (opposed ? -1.0 : 1.0) * offset_from(b, on_axis);
        }
        default:
            for (moving_shape* shape : {&a, &b, &axis}) shape->allow_full_turn();
            return angle_scale() *
                   reduce_angle(a.angle() + b.angle() - 2.0 * axis.angle() - (opposed ? pi : 0.0));
        }
    }
};

class pattern_equation final : public structure_equation {
public:
    pattern_equation(const equation_site& site, d_node& edge, traversal_mark& absorbed)
        : structure_equation(site, equation_form::pattern_member, edge, absorbed) {}

private:
    bool is_half_turn() const { return structure.reference().geometry().pattern_count() == 2; }

    row_subjects subjects() const override {
        row_subjects nodes = structure_equation::subjects();
        if (is_half_turn())
            for (row_subject& subject : nodes)
                subject.node = &subproblem_identity_representative(sub, *subject.node);
        return nodes;
    }

    jet formula(row_shapes& shapes, int row) const override {
        const jet span = sides().pattern_multiplier() * shapes[2].pattern_value();
        return structure.reference().is(geometry_kind::linear_pattern)
                   ? linear_row(part_of(row), shapes[0], shapes[1], shapes[2].direction(), span)
                   : circular_row(part_of(row), shapes[0], shapes[1], shapes[2], span);
    }

    // The members of a linear pattern are parallel by a constraint of their own.
    static jet linear_row(row_part part, const moving_shape& a, const moving_shape& b, const jet_vec& along,
                          const jet& span) {
        switch (part) {
        case row_part::first_position: return dot(b.point() - a.point(), along) - span;
        case row_part::second_position:
            return angle_scale() * cross(safe_direction(a.point() - b.point()), along);
        case row_part::line_position: return cross(b.point() - a.point() - span * along, b.direction());
        default: return angle_scale() * reduce_angle(2.0 * (b.angle() - a.angle())) / 2.0;
        }
    }

    jet circular_row(row_part part, const moving_shape& a, const moving_shape& b, const moving_shape& pattern,
                     const jet& span) const {
        const jet_vec centre = pattern.point();
        const double sense = pattern.geometry().pattern_orientation();
        const bool opposed = structure.copy_runs_against();
        switch (part) {
        case row_part::first_position: return length(a.point() - centre) - length(b.point() - centre);
        case row_part::second_position: {
            const jet_vec from = a.point() - centre, to = b.point() - centre;
            if (std::min(length(from.value()), length(to.value())) <= length_tolerance()) return {};
            return angle_scale() * wrap_angle_pi(sense * (angle_of(to) - angle_of(from)) - span);
        }
        case row_part::line_position:
            return offset_from(a, centre) - (opposed ? -1.0 : 1.0) * offset_from(b, centre);
        default:
            return angle_scale() *
                   wrap_angle_pi(sense * (b.angle() - a.angle()) - span + (opposed ? pi : 0.0));
        }
    }
};

// The middle geometry lies on the line in which the two ends mirror each other.
class midpoint_equation final : public edge_equation {
public:
    midpoint_equation(const equation_site& site, d_node& edge_of_three, traversal_mark& absorbed)
        : edge_equation(site, equation_form::midpoint, edge_of_three, 1), structure_(*edge.structure()) {
        for (d_node* part : structure_.edges()) absorbed.set(*part);
    }

    bool converged(std::span<const double> rows, tolerances within) const override {
        return all_below(rows, within.linear);
    }

private:
    row_subjects subjects() const override {
        return {{{&structure_.first()}, {&structure_.second()}, {&structure_.reference()}}};
    }

    jet formula(row_shapes& shapes, int) const override {
        const moving_shape &a = shapes[0], &b = shapes[1];
        const jet_vec middle = shapes[2].point();
        if (!a.is_line())
            return cross(middle - 0.5 * (a.point() + b.point()), perp(unit(b.point() - a.point())));

        // On a bisector the offsets from the two lines are equal or opposite.
        const vec2 first = a.geometry().line_direction(), second = b.geometry().line_direction();
        const bool parallel = std::abs(cross(first, second)) < res_angular();
        const bool difference =
            parallel ? dot(first, second) < 0 : edge.governing_data().current_sign().value == 1;
        const double weight = difference ? -1 : 1;
        const jet gap = (offset_from(b, middle) + weight * offset_from(a, middle)) /
                        length(b.direction() + weight * a.direction());
        return parallel ? weight * gap : gap;
    }

    structure_node& structure_;
};

} // namespace

constraint_equation* add_symmetry_equation(const equation_site& site, d_node& edge,
                                           traversal_mark& absorbed) {
    return add_equation<symmetry_equation>(site, edge, absorbed);
}

constraint_equation* add_pattern_equation(const equation_site& site, d_node& edge, traversal_mark& absorbed) {
    return add_equation<pattern_equation>(site, edge, absorbed);
}

constraint_equation* add_midpoint_equation(const equation_site& site, d_node& edge,
                                           traversal_mark& absorbed) {
    return add_equation<midpoint_equation>(site, edge, absorbed);
}

} // namespace rkn
