/*
 * Makes points and lines that other geometry is measured or built against, and the rules that
 * place them again when their sources move. A rule is a small function wrapped in an object,
 * either alone or together with the nodes it reads. The makers of following nodes leave the rule
 * in the node's rare data, while the two rules built on constraints are returned for the caller to
 * install. Rules hold plain pointers and references, so the nodes and constraints they read must
 * outlive them or be replaced in time.
 */
#include "resolution/internal/help_geometry.h"

#include "core/snapshot/records.h"
#include "curves/measure/extreme_points.h"
#include "geometry/basic_geometry.h"
#include "geometry/relations/distances.h"
#include "graph/constraints/measure.h"
#include "graph/constraints/parameters/p_node.h"

#include <array>

namespace rkn {
namespace {

// Nodes captured inside the function would be out of reach of replace_source(). The functions
// wrapped this way here capture constraints instead and look up the ends anew on each call.
template <class Recompute>
class function_rule final : public help_geometry_rule {
public:
    explicit function_rule(Recompute function) : function_(function) {}
    void recompute(internal_geometry& help) override { function_(help); }

private:
    Recompute function_;
};

// Deduces the type of the function, which for a lambda can't be written out by the caller.
template <class Recompute>
std::unique_ptr<help_geometry_rule> rule_from(Recompute function) {
    return std::make_unique<function_rule<Recompute>>(function);
}

// Places the help geometry from nodes of the partition. A merge of stand-ins may free one of them and hand
// its place to another, and the rule follows.
template <std::size_t Count, class Recompute>
class sourced_rule final : public help_geometry_rule {
public:
    sourced_rule(std::array<g_node*, Count> sources, Recompute function)
        : sources_(sources), function_(function) {}
    void recompute(internal_geometry& help) override { function_(help, sources_); }
    void replace_source(const g_node& old_node, g_node& now) override {
        // The loop goes on after a match, because one node may fill several places, as when both
        // lines of a midline have been merged into one.
        for (g_node*& source : sources_)
            if (source == &old_node) source = &now;
    }

private:
    std::array<g_node*, Count> sources_;
    Recompute function_;
};

// Chosen over the other overload when an array of sources comes first; its length becomes part of
// the rule's type.
template <std::size_t Count, class Recompute>
std::unique_ptr<help_geometry_rule> rule_from(std::array<g_node*, Count> sources, Recompute function) {
    return std::make_unique<sourced_rule<Count, Recompute>>(sources, function);
}

g_node& make_help_node(std::unique_ptr<internal_geometry> geometry, int level, node_list& list) {
    g_node& node = *new g_node(list, std::move(geometry));
    node.reset_solving_state();
    node.level = level;
    // The snapshot records the geometry as it was passed in, before any rule has placed it.
    take_g_snapshot(node.geometry());
    return node;
}

// The node starts where the rule puts it.
g_node& following(g_node& node, std::unique_ptr<help_geometry_rule> rule) {
    // The rule has to run before it is moved into the node, since the move leaves this pointer
    // null.
    rule->recompute(node.geometry());
    node.rare_for_writing().help_rule = std::move(rule);
    return node;
}

// The place on the curve at the constraint's first end, if a parameter node holds it there.
std::optional<vec2> held_place(const d_node& constraint) {
    // A parameter that is not fixed may still slide along the curve, so it counts as no place at
    // all.
    const p_node* parameter = p_node_at(constraint.first_edge());
    return parameter && parameter->is_fixed() ? std::optional(parameter->point()) : std::nullopt;
}

} // namespace

g_node& make_help_point(vec2 point, int level, node_list& list) {
    return make_help_node(std::make_unique<internal_point>(point), level, list);
}

g_node& make_help_line(vec2 point, vec2 direction, int level, node_list& list) {
    return make_help_node(std::make_unique<internal_line>(point, direction), level, list);
}

g_node& make_help_point_at(g_node& source, int level, node_list& list) {
    // The origin is only a start value; the rule replaces it before the node is returned.
    return following(make_help_point({}, level, list),
                     rule_from(std::array{&source}, [](internal_geometry& help, const auto& from) {
                         help.set_point(from[0]->geometry().generic_point());
                     }));
}

g_node& make_help_point_on_curve(g_node& curve, double parameter, int level, node_list& list) {
    const vec2 drawn = curve.geometry().point_at(parameter, eval_side::none, coords::base);
    g_node& node = make_help_point(drawn, level, list);
    // The point is made where the curve lies in base coordinates and then shifted to where it lies
    // now. If those places are (2, 0) and (5, 1), it starts at (2, 0) and is moved by (3, 1).
    node.geometry().translate_mode_transform(curve.geometry().point_at(parameter) - drawn);
    // Set directly and not through following(), which would run the rule at once over the shift
    // just made. The parameter is captured by value, so the point keeps its place along the curve
    // however the curve moves.
    node.rare_for_writing().help_rule =
        rule_from(std::array{&curve}, [parameter](internal_geometry& help, const auto& from) {
            help.set_point(from[0]->geometry().point_at(parameter));
        });
    return node;
}

g_node& make_help_line_through(g_node& first_point, g_node& second_point, int level, node_list& list) {
    return following(
        make_help_line({}, {1, 0}, level, list),
        rule_from(std::array{&first_point, &second_point}, [](internal_geometry& help, const auto& through) {
            // The line runs from the first point towards the second, so swapping them reverses it.
            // Points (1, 1) and (4, 5) give the start (1, 1) and the direction (0.6, 0.8).
            const vec2 start = through[0]->geometry().generic_point();
            help.set_line(start, unit(through[1]->geometry().generic_point() - start));
        }));
}

g_node& make_help_midline(g_node& first_line, g_node& second_line, int level, node_list& list) {
    return following(
        make_help_line({}, {1, 0}, level, list),
        rule_from(std::array{&first_line, &second_line}, [](internal_geometry& help, const auto& lines) {
            const internal_geometry &a = lines[0]->geometry(), &b = lines[1]->geometry();
            // This is the midline only if the lines are parallel, as the second direction is not
            // looked at. It doesn't matter where along the lines their points lie: horizontal
            // lines through (0, 0) and (6, 2) give the point (3, 1), which is on y = 1.
            help.set_line((a.line_point() + b.line_point()) / 2, a.line_direction());
        }));
}

std::unique_ptr<help_geometry_rule> distance_line_rule(d_node& distance, bool at_first_end) {
    return rule_from([&distance, at_first_end](internal_geometry& help) {
        const p_node* parameter = p_node_at(at_first_end ? distance.first_edge() : distance.second_edge());
        const directed_distance_record directed = distance_direction(distance);
        // Without a direction to measure in, or with this end held by a fixed parameter, the line
        // stays as it was. The same goes for a failed measurement below.
        if (!directed || (parameter && parameter->is_fixed())) return;
        const vec2 along = measuring_direction(directed);
        const auto extremes = measure_pair_tangent(distance.end_1()->geometry(), distance.end_2()->geometry(),
                                                   *distance.data(), along);
        if (!extremes) return;
        // The help line stands across the measuring direction, so a distance measured along (1, 0)
        // gets a vertical line. When a reference line defines that direction, its own direction is
        // taken as it is, which also keeps its sense.
        const bool along_reference = directed.type == directed_type::perpendicular_to_line;
        help.set_line(at_first_end ? extremes->on_first : extremes->on_second,
                      along_reference ? directed.line->geometry().line_direction() : perp(along));
    });
}

std::unique_ptr<help_geometry_rule> derivative_point_rule(d_node& on_first_curve, d_node& on_second_curve) {
    return rule_from([&on_first_curve, &on_second_curve](internal_geometry& help) {
        // A fixed place on the first curve wins over one on the second.
        std::optional<vec2> place = held_place(on_first_curve);
        if (!place) place = held_place(on_second_curve);
        help.set_point(place ? *place
                             : g_closest_point(help.point_point(), on_first_curve.first().geometry()).point);
    });
}

} // namespace rkn
