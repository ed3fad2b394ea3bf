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

#include <algorithm>
#include <set>

namespace rkn {
namespace {

// Whether the point, or an image of it, has an incidence with the matching image of the line.
bool coincident_through_images(g_node& point, g_node& line) {
    // The graph of images can lead back to a pair already seen, so each pair is expanded once;
    // without this set the loop might not end.
    std::set<std::pair<const g_node*, const g_node*>> visited;
    for (std::vector<node_pair> pending{{&point, &line}}; !pending.empty();) {
        const node_pair pair = pending.back();
        pending.pop_back();
        if (!visited.insert({pair.first, pair.second}).second) continue;
        // An incidence between fixed nodes or a redundant one proves nothing here and is passed
        // over. The far end is taken to its original before the clusters are compared.
        for (const half_edge& edge : pair.first->all_edges())
            if (edge.constraint().is(d_type::coincident) &&
                !is_between_fixed_or_redundant(edge.constraint()) &&
                same_cluster(edge.far_node().original_node(), *pair.second))
                return true;
        for (const node_pair& image : images_of_pair(*pair.first, *pair.second)) pending.push_back(image);
    }
    return false;
}

// Appends to `to` without clearing it or looking for duplicates. A line for which the sub-problem
// has no member node is left out.
void add_lines_at(const subproblem& sub, const g_node& node, std::vector<g_node*>& to) {
    visit_coincidences_with_lines(node, [&](const half_edge& edge) {
        if (!half_edge_circle_test(edge)) return;
        if (g_node* line = member_node_for_identity(sub, edge.far_node())) to.push_back(line);
    });
}

void add_lines_at_location(const subproblem& sub, std::span<g_node* const> nodes, std::vector<g_node*>& to) {
    for (const g_node* node : nodes)
        if (is_point_or_circle(node->kind())) add_lines_at(sub, *node, to);
}

// The members that stand for the lines through the point's location: those of the location, found once for
// it, as a point with many lengths, or many twins, would take the square; then, for a point that is not a
// member, its own.
class lines_through {
public:
    // The span does not own its elements, so this object must not outlive the store that
    // `remembered_for_location` answers from. `own_` stays empty for a member or a fixed point.
    lines_through(const subproblem& sub, g_node& point)
        : at_location_(remembered_for_location(sub, point, add_lines_at_location)) {
        if (!is_member_or_fixed(sub, point)) add_lines_at(sub, point, own_);
    }

    template <class F>
    bool any_of(F&& test) const {
        return std::any_of(at_location_.begin(), at_location_.end(), test) ||
               std::any_of(own_.begin(), own_.end(), test);
    }
    template <class F>
    void for_each(F&& visit) const {
        for (g_node* line : at_location_) visit(line);
        for (g_node* line : own_) visit(line);
    }

private:
    std::span<g_node* const> at_location_;
    std::vector<g_node*> own_;
};

// Looks first among the lines through `a` for one that also passes through `b`, and takes the one
// with the highest number. Only when there is none does it try the lines through `b`, where the
// first that fits wins. Null when the points share no line.
g_node* common_line_of_points(const subproblem& sub, g_node& a, g_node& b) {
    const lines_through through_a(sub, a), through_b(sub, b);
    g_node* newest = nullptr;
    through_a.for_each([&](g_node* line) {
        // The cheap test comes before the search through images. With lines numbered 4, 9 and 7
        // that all pass through `b`, 4 is taken, 9 replaces it, and 7 is skipped without a search.
        if (newest && line->get_number() <= newest->get_number()) return;
        const auto is_same = [&](const g_node* other) {
            return same_cluster(line->original_node(), other->original_node());
        };
        if (through_b.any_of(is_same) || coincident_through_images(b, *line)) newest = line;
    });
    if (newest) return newest;
    g_node* found = nullptr;
    // The first pass has already compared every line of `a` with those of `b`, so only the way
    // through images is left to try.
    through_b.for_each([&](g_node* line) {
        if (!found && coincident_through_images(a, *line)) found = line;
    });
    return found;
}

class distance_along_line final : public edge_equation {
public:
    distance_along_line(const equation_site& site, d_node& distance, g_node& line)
        : edge_equation(site, equation_form::distance_along_line, distance, 1), line_(line) {
        sub.distance_lines.emplace_back(&distance, &line);
        // The snapshot must come before `record_order`, which overwrites the side code; taken
        // later, it would restore the new code instead of the old one.
        if (sub.is_growth_search()) sides_before_.emplace(&sides());
        if (sub.solves_partition()) record_order();
    }
    ~distance_along_line() override {
        if (sides_before_) sides_before_->restore();
    }

    // The formula treats the wanted value as a constant, so the base class gives only the
    // derivatives by the geometry. The row is length minus value, hence the slope of -1 for a
    // value that is itself an unknown.
    void first_derivatives(linearisation& jacobian) override {
        constraint_equation::first_derivatives(jacobian);
        add_value_columns(jacobian, 0, -1);
    }

    // The base class answers the distance between the ends, which is zero when the points meet.
    double scale() const override { return 1.0; }
    // Left empty so that the base version does not revise the recorded order while the points
    // move.
    void update_chirality() override {}
    bool touches_node(const g_node&) const override { return false; }
    value_mode admission_mode() const override {
        return edge.rigid ? value_mode::at_once : edge_equation::admission_mode();
    }
    // Narrower than the base class: a distance that joins first only because
    // `solve_all_over_rigid_applies` holds is not removable here.
    bool removable() const override {
        return (edge.value_link() || edge.rigid) && edge_equation::removable();
    }

    // Writes the signed length, which is negative when the points lie against the recorded order.
    void write_back(v_node& variable) override {
        row_shapes shapes(subjects(), derivative_order::none);
        variable.set_value(along(shapes).value());
    }

    // The row also rests on the points lying on the line, so their incidences with it are marked
    // too, where they exist.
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

    // The order matters: `along` takes 0 and 1 as the points and 2 as the line.
    row_subjects subjects() const override { return {{{&edge.first()}, {&edge.second()}, {&line_}}}; }

    // Points at 2 and 5 along a unit direction give a dot product of -3. With a side code other
    // than 1 and no flip the sign is -1 and the length 3, so a wanted 3 leaves a row of 0. Were
    // the points to change places, the length would be -3 and the row -6.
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

// The cheap conditions are tested before the search for a common line. Null also when the points
// qualify but share no line, and then nothing has been added to the site.
constraint_equation* point_distance_equation_for(const equation_site& site, d_node& distance) {
    if (!distance.first().is_point() || !distance.second().is_point() || distance.configuration() != 1 ||
        distance.constrained_solve_flag())
        return nullptr;
    g_node* line = common_line_of_points(site.sub, distance.first(), distance.second());
    return line ? add_equation<distance_along_line>(site, distance, *line) : nullptr;
}

} // namespace rkn
