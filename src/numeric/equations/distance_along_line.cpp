// The distance between two points on one line is measured along it, with a sign, so that the points cannot
// change places and the row stays regular when the distance is zero.
#include "curves/pairs/pair_sides.h"
#include "geometry/geometry_copy.h"
#include "graph/incident_queries.h"
#include "graph/line_incidences.h"
#include "graph/unknowns/v_node.h"
#include "numeric/entries.h"
#include "numeric/equations/edge_equation.h"
#include "numeric/equations/equation_makers.h"
#include "numeric/equations/images.h"
#include "numeric/equations/moving_shape.h"

#include <set>

namespace rkn {
namespace {

// Whether the point, or an image of it, has an incidence with the matching image of the line.
bool coincident_through_images(g_node& point, g_node& line) {
    std::set<std::pair<const g_node*, const g_node*>> visited;
    for (std::vector<node_pair> pending{{&point, &line}}; !pending.empty();) {
        const node_pair pair = pending.back();
        pending.pop_back();
        if (!visited.insert({pair.first, pair.second}).second) continue;
        for (const half_edge& edge : pair.first->all_edges())
            if (edge.constraint().is(d_type::coincident) &&
                !is_between_fixed_or_redundant(edge.constraint()) &&
                same_cluster(edge.far_node().original_node(), *pair.second))
                return true;
        for (const node_pair& image : images_of_pair(*pair.first, *pair.second)) pending.push_back(image);
    }
    return false;
}

// The members that stand for the lines through the point's location.
std::vector<g_node*> lines_through(const subproblem& sub, g_node& point) {
    const auto add_lines_at = [&](const g_node& node, std::vector<g_node*>& to) {
        visit_coincidences_with_lines(node, [&](const half_edge& edge) {
            if (!half_edge_circle_test(edge)) return;
            if (g_node* line = member_node_for_identity(sub, edge.far_node())) to.push_back(line);
        });
    };
    const auto add_lines_at_location = [&](std::span<g_node* const> nodes, std::vector<g_node*>& to) {
        for (const g_node* node : nodes)
            if (is_point_or_circle(node->kind())) add_lines_at(*node, to);
    };
    // Found once for each location: a point with many lengths, or many twins, would take the square.
    const std::span<g_node* const> at_location = remembered_for_location(sub, point, add_lines_at_location);
    std::vector<g_node*> lines(at_location.begin(), at_location.end());
    if (!is_member_or_fixed(sub, point)) add_lines_at(point, lines);
    return lines;
}

g_node* common_line_of_points(const subproblem& sub, g_node& a, g_node& b) {
    const std::vector<g_node*> through_a = lines_through(sub, a), through_b = lines_through(sub, b);
    g_node* newest = nullptr;
    for (g_node* line : through_a) {
        if (newest && line->get_number() <= newest->get_number()) continue;
        const auto is_same = [&](const g_node* other) {
            return same_cluster(line->original_node(), other->original_node());
        };
        if (any_of(through_b, is_same) || coincident_through_images(b, *line)) newest = line;
    }
    if (newest) return newest;
    for (g_node* line : through_b)
        if (coincident_through_images(a, *line)) return line;
    return nullptr;
}

class distance_along_line final : public edge_equation {
public:
    distance_along_line(const equation_site& site, d_node& distance, g_node& line)
        : edge_equation(site, equation_form::distance_along_line, distance, 1), line_(line) {
        sub.distance_lines.emplace_back(&distance, &line);
        if (sub.is_growth_search()) sides_before_.emplace(&sides());
        if (sub.solves_partition()) record_order();
    }
    ~distance_along_line() override {
        if (sides_before_) sides_before_->restore();
    }

    void first_derivatives(linearisation& jacobian) override {
        constraint_equation::first_derivatives(jacobian);
        add_value_columns(jacobian, 0, -1);
    }

    double scale() const override { return 1.0; }
    void update_chirality() override {}
    bool touches_node(const g_node&) const override { return false; }
    value_mode admission_mode() const override {
        return edge.rigid ? value_mode::at_once : edge_equation::admission_mode();
    }
    bool removable() const override {
        return (edge.value_link() || edge.rigid) && edge_equation::removable();
    }

    void write_back(v_node& variable) override {
        row_shapes shapes(subjects(), derivative_order::none);
        variable.set_value(along(shapes).value());
    }

    void mark_over_defined() override {
        edge_equation::mark_over_defined();
        for (const half_edge* end : ends_of(edge))
            if (d_node* incidence = incidence_with(sub, end->node(), line_))
                mark_constraint_over_defined(*incidence);
    }

private:
    // As the points lay before the current position mode moved them.
    void record_order() {
        geometry_copy first(edge.first().geometry()), second(edge.second().geometry()),
            line(line_.geometry());
        for (geometry_copy* copy : {&first, &second, &line}) copy->refresh_mode_transform(true);
        store_side_code(first, second, line, sides());
    }

    row_subjects subjects() const override { return {{{&edge.first()}, {&edge.second()}, {&line_}}}; }

    jet along(row_shapes& shapes) const {
        const double sign = (sides().current_sign().value == 1) != sides().side_flipped ? 1 : -1;
        return sign * dot(shapes[0].point() - shapes[1].point(), shapes[2].direction());
    }

    jet formula(row_shapes& shapes, int) const override {
        if (edge.walk_through()) return along(shapes) - edge.target_value().value_or(0.0);
        return along(shapes) - shared_distance().value_or(sides().current_value());
    }

    g_node& line_;
    std::optional<sign_snapshot> sides_before_;
};

} // namespace

constraint_equation* point_distance_equation_for(const equation_site& site, d_node& distance) {
    if (!distance.first().is_point() || !distance.second().is_point() || distance.configuration() != 1 ||
        distance.constrained_solve_flag())
        return nullptr;
    g_node* line = common_line_of_points(site.sub, distance.first(), distance.second());
    return line ? add_equation<distance_along_line>(site, distance, *line) : nullptr;
}

} // namespace rkn
