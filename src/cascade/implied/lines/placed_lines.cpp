// Lines whose place the fixed geometry already settles, and what follows from that place before any solve.
#include "cascade/implied/rules.h"
#include "cascade/match/geometry_sides.h"
#include "cascade/match/match.h"

#include <cmath>
#include <optional>

namespace rkn {
namespace {

constexpr vec2 vertical{0, 1};

bool directions_parallel(vec2 a, vec2 b) { return std::abs(cross(a, b)) < res_angular(); }
bool directions_perpendicular(vec2 a, vec2 b) { return std::abs(dot(a, b)) < res_angular(); }

// The first fixed line of the partition that runs vertically.
g_node* fixed_vertical_line(const std::vector<g_node*>& lines) {
    for (g_node* line : lines)
        if (line->is_fixed_geometry() && directions_parallel(direction_of(line), vertical)) return line;
    return nullptr;
}

// The line touches a circle at a point through which a parallel of `reference` passes: the direction through
// its fixed points may then be a coincidence of the drawing rather than a consequence.
bool tangent_point_on_parallel(g_node& line, g_node& reference) {
    for (link circle : tangents_of(line, kinds::circle))
        for (link point : points_on(circle))
            if (lies_on(point, line) && !lines_through(point).parallel_to(reference).empty()) return true;
    return false;
}

// A free line through two distinct fixed points has their direction: when that is the vertical's or at a
// right angle to it, the line is parallel or perpendicular to the fixed vertical line.
void align_with_vertical(g_node& line, g_node& reference, rule_context& rule) {
    const link_list through = incidences(line);
    if (through.size() < 2) return;
    std::optional<vec2> first;
    for (link point : through) {
        g_node* anchor = point->is_point() ? anchor_of(point) : nullptr;
        if (!anchor) continue;
        const vec2 at = position_of(anchor);
        if (!first) {
            first = at;
            continue;
        }
        if (distance(at, *first) <= res_linear()) continue;
        const vec2 along = unit(at - *first), axis = direction_of(reference);
        if (directions_parallel(along, axis))
            rule.imply(d_type::parallel, line, reference);
        else if (directions_perpendicular(along, axis) && !tangent_point_on_parallel(line, reference))
            rule.imply(d_type::perpendicular, line, reference);
        return;
    }
}

} // namespace

bool rule_axis_aligned_lines(node_list& nodes, constraint_ring& implied) {
    if (current_counts().fixed_geometry < 3) return false;
    const std::vector<g_node*> lines = nodes_of(nodes, kinds::line);
    g_node* reference = fixed_vertical_line(lines);
    if (!reference) return false;
    rule_context rule(implied);
    for (g_node* line : lines)
        if (line->fixity != fixed_state::fixed && !aligned(line, reference))
            align_with_vertical(*line, *reference, rule);
    return rule.changed();
}

} // namespace rkn
