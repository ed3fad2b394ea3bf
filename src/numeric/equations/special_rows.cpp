// Single rows that replace a constraint's ordinary equation where that would be singular.
#include "cascade/match/pattern_paths.h"
#include "graph/incident_queries.h"
#include "graph/queries/collections.h"
#include "graph/queries/relation_queries.h"
#include "numeric/assembly/freedom_layout.h"
#include "numeric/entries.h"
#include "numeric/equations/edge_equation.h"
#include "numeric/equations/equation_makers.h"
#include "numeric/equations/moving_shape.h"
#include "numeric/solve/linearisation.h"
#include "resolution/internal/structure_node.h"

#include <algorithm>

namespace rkn {
namespace {

class pattern_angle_equation final : public edge_equation {
public:
    pattern_angle_equation(const equation_site& site, d_node& angle, g_node& pattern, int steps,
                           bool reversed)
        : edge_equation(site, equation_form::pattern_angle, angle, 1), pattern_(pattern), steps_(steps),
          reversed_(reversed) {}

    void first_derivatives(linearisation& jacobian) override {
        constraint_equation::first_derivatives(jacobian);
        add_value_columns(jacobian, 0, -1 / angle_scale());
    }
    bool converged(std::span<const double> rows, tolerances within) const override {
        return all_below(rows, within.angular);
    }

private:
    row_subjects subjects() const override { return {{{&pattern_}}}; }

    // The step does not pass through zero on its way to the target.
    jet formula(row_shapes& shapes, int) const override {
        const jet turn =
            reduce_angle(steps_ * pattern_.geometry().pattern_orientation() * shapes[0].pattern_value());
        double target = reduce_angle(edge.current_value() + (reversed_ ? pi : 0));
        if (std::min(std::abs(target), std::abs(turn.value())) > res_angular() &&
            (target > 0) != (turn.value() > 0))
            target += target <= turn.value() ? two_pi : -two_pi;
        return turn - target;
    }

    g_node& pattern_;
    int steps_;
    bool reversed_;
};

// The line is in the pattern only through an identical one, which points the other way.
bool runs_against_pattern_member(g_node& line, const g_node& pattern) {
    const auto is_member = [&](const g_node* node) {
        return any_of(node->all_edges(), [&](const half_edge& edge) {
            return pattern_member_node(edge) == &pattern && !is_between_fixed_or_redundant(edge.constraint());
        });
    };
    g_node& original = line.original_node();
    if (is_member(&original)) return false;
    node_stack bundle;
    collect_bundle_component(original, bundle);
    const auto member = std::find_if(bundle.begin(), bundle.end(), is_member);
    return member != bundle.end() &&
           dot((*member)->geometry().line_direction(), original.geometry().line_direction()) < 0;
}

// The member rows turn each copy that runs against its source by half a turn more than its steps: an odd
// number of them between the two lines puts the angle half a turn from the turn of all the steps.
bool runs_against_on_the_way(const pattern_path& path) {
    bool against = false;
    for (g_node* crossed : path.structures)
        if (const auto* structure = node_cast<structure_node>(crossed))
            against ^= structure->copy_runs_against();
    return against;
}

class tangent_line_point_equation final : public edge_equation {
public:
    tangent_line_point_equation(const equation_site& site, d_node& incidence, g_node& dragged,
                                g_node& contact, g_node& line)
        : edge_equation(site, equation_form::tangent_line_point, incidence, 1), dragged_(dragged),
          contact_(contact), line_(line) {
        const auto drawn = [](const g_node& point) { return point.geometry().generic_point(coords::base); };
        const bool behind = dot(drawn(dragged) - drawn(contact),
                                line.geometry().line_direction(coords::base)) < -res_linear();
        sense_ = behind ? -1 : 1;
    }

    bool removable() const override { return false; }

private:
    row_subjects subjects() const override { return {{{&dragged_}, {&contact_}, {&line_}}}; }

    jet formula(row_shapes& shapes, int) const override {
        const moving_shape &dragged = shapes[0], &contact = shapes[1], &line = shapes[2];
        if (!line_.member->has_unknown(line_rotation_freedom))
            return cross(dragged.point() - line.point(), line.direction());
        return angle_scale() *
               reduce_angle(line.angle() - angle_of(sense_ * (dragged.point() - contact.point())));
    }

    g_node &dragged_, &contact_, &line_;
    double sense_;
};

// Another member on the line that is also on a free-form curve to which the line is tangent.
g_node* contact_point_on(const subproblem& sub, g_node& line, const g_node& dragged) {
    for (const half_edge& touching : line.attached_edges()) {
        const d_node& tie = touching.constraint();
        g_node& curve = touching.far_node();
        if (!(tie.is(d_type::tangent) || is_shared_value_edge(tie, d_type::derivative_direction)) ||
            !curve.is_parametric_or_spline())
            continue;
        for (const half_edge& edge : line.attached_edges()) {
            g_node& point = edge.far_node();
            if (edge.constraint().is(d_type::coincident) && point.is_point() &&
                !same_cluster(point, dragged) && subproblem_has_member(sub, point) &&
                find_coincident_preferring_attached(point, curve))
                return &point;
        }
    }
    return nullptr;
}

class scale_tie final : public constraint_equation {
public:
    scale_tie(const equation_site& site, std::array<int, 2> columns)
        : constraint_equation(site, equation_form::scale_tie, 1), columns_(columns) {}

    void first_derivatives(linearisation& jacobian) override {
        for (const int column : columns_) jacobian.add(first_row, column, 1.0);
    }
    bool joins_first() const override { return true; }
    bool waits_in_pass(admission_pass pass) const override { return pass != admission_pass::relations; }

private:
    std::array<int, 2> columns_;
};

class offset_distance_equation final : public edge_equation {
public:
    offset_distance_equation(const equation_site& site, d_node& constraint)
        : edge_equation(site, equation_form::offset_distance, constraint, 1) {}

    void first_derivatives(linearisation& jacobian) override {
        constraint_equation::first_derivatives(jacobian);
        add_value_columns(jacobian, 0, -1);
    }
    bool converged(std::span<const double> rows, tolerances within) const override {
        return all_below(rows, within.linear);
    }
    bool touches_node(const g_node&) const override { return false; }

private:
    jet formula(row_shapes& shapes, int) const override {
        const double target = shared_distance().value_or(edge.target_value().value_or(0.0));
        return -side_sign(1) * (shapes[1].offset_distance() - shapes[0].offset_distance()) - target;
    }
};

class radial_alignment_equation final : public edge_equation {
public:
    radial_alignment_equation(const equation_site& site, d_node& distance, g_node& circle)
        : edge_equation(site, equation_form::radial_alignment, distance, 1), circle_(circle) {}

private:
    row_subjects subjects() const override { return {{{&edge.first()}, {&edge.second()}, {&circle_}}}; }

    jet formula(row_shapes& shapes, int) const override {
        const jet_vec first = shapes[0].point() - shapes[2].point(),
                      second = shapes[1].point() - shapes[2].point();
        return cross(first, unit(0.5 * (first + second)));
    }

    g_node& circle_;
};

bool is_incidence_with_circle(const subproblem& sub, const half_edge& edge) {
    return edge.constraint().is(d_type::coincident) && edge.far_node().is_circle() &&
           subproblem_has_entry(sub, edge.constraint());
}

} // namespace

constraint_equation* pattern_angle_equation_for(const equation_site& site, d_node& angle) {
    g_node &first = angle.first(), &second = angle.second();
    if (!first.is_line() || !second.is_line()) return nullptr;
    const edge_stack members = active_edges(first, d_type::pattern_member);
    for (const half_edge* member : members.oldest_first()) {
        g_node& pattern = *pattern_member_node(*member);
        if (!pattern.is(geometry_kind::circular_pattern) || !subproblem_has_member(site.sub, pattern))
            continue;
        const std::optional<pattern_path> path =
            find_link_through(first, second, pattern, pattern_edges::all);
        if (!path) continue;
        // Each line may be in the pattern through an identical one that points the other way.
        const bool ends_reversed =
            runs_against_pattern_member(first, pattern) != runs_against_pattern_member(second, pattern);
        const bool reversed = ends_reversed != runs_against_on_the_way(*path);
        return add_equation<pattern_angle_equation>(site, angle, pattern, path->steps, reversed);
    }
    return nullptr;
}

constraint_equation* tangent_line_point_equation_for(const equation_site& site, d_node& incidence) {
    for (const half_edge* end : ends_of(incidence)) {
        g_node &point = end->node(), &line = end->far_node();
        if (!point.is_point() || !point.is_moved() || !line.is_line()) continue;
        if (g_node* contact = contact_point_on(site.sub, line, point))
            return add_equation<tangent_line_point_equation>(site, incidence, point, *contact, line);
    }
    return nullptr;
}

constraint_equation* zero_distance_equation_for(const equation_site& site, d_node& distance) {
    if (!distance.first().is_point() || !distance.second().is_point() || is_internal_constraint(distance) ||
        std::abs(distance.data()->current_value()) > length_tolerance())
        return nullptr;
    for (const half_edge& first : distance.first().all_edges()) {
        if (!is_incidence_with_circle(site.sub, first)) continue;
        for (const half_edge& second : distance.second().all_edges())
            if (is_incidence_with_circle(site.sub, second) &&
                same_cluster(first.far_node(), second.far_node()))
                return add_equation<radial_alignment_equation>(site, distance, first.far_node());
    }
    return nullptr;
}

constraint_equation* add_offset_distance_equation(const equation_site& site, d_node& constraint) {
    return add_equation<offset_distance_equation>(site, constraint);
}

constraint_equation* add_scale_tie(const equation_site& site, std::array<int, 2> columns) {
    return add_equation<scale_tie>(site, columns);
}

} // namespace rkn
