/*
 * Answers a proposed constraint from node statuses, recorded class ids and the directions of
 * anchored lines, so that a trial solve runs only where these leave the question open. The tests
 * run in order, and later ones rely on earlier ones having returned: readiness, then mobility,
 * then rules for each constraint type, then relations that already hold. An empty result sends the
 * checks in checks.cpp on to their kind tests and the trial, while any verdict ends them. The
 * request may come back with another type, which the caller must use from then on.
 */
#include "automation/checks/checks.h"

#include "geometry/internal_geometry.h"
#include "graph/class_ids.h"
#include "graph/incident_queries.h"
#include "graph/node_predicates.h"
#include "graph/queries/relation_queries.h"
#include "graph/walks/marking_walks.h"
#include "graph/walks/relation_regions.h"
#include "partition/partition.h"

#include <algorithm>

namespace rkn {
namespace {

// Class ids mean nothing across partitions.
bool related(const g_node& a, const g_node& b, bool (*same_class)(const g_node&, const g_node&)) {
    return a.owner_partition() == b.owner_partition() && same_class(a, b);
}

bool already(d_type direction, const g_node& a, const g_node& b) {
    // Any direction other than parallel is read as perpendicular, so callers pass only these two.
    return related(a, b, direction == d_type::parallel ? same_direction_id : opposite_direction_id);
}

// True also for lines that merely measure as parallel: only recorded class ids count here.
bool unparallel_lines(const g_node& a, const g_node& b) {
    return a.is_line() && b.is_line() && !already(d_type::parallel, a, b);
}

bool is_ready(const g_node& node) {
    // The owner is dereferenced without a test, so each node must already belong to a partition.
    const partition& part = *node.owner_partition();
    return (part.stage == solve_stage::published || part.kind == evaluation_kind::autoconstrain) &&
           is_solvable_node_kind(node);
}

bool cannot_move(const g_node& node) { return node.is(node_status::well_defined) || node.is_fixed(); }

bool has_fixed_direction(g_node& line) {
    const node_stack at_an_angle = neighbours(line, d_type::angle);
    return line.is_held_geometry() || std::any_of(at_an_angle.begin(), at_an_angle.end(),
                                                  [](g_node* other) { return other->is_held_geometry(); });
}

// The directions of the anchored lines that are parallel, or perpendicular, to a line.
small_vector<vec2> anchored_directions(g_node& line, d_type relation) {
    node_stack lines;
    collect_line_component(line, lines, relation);
    small_vector<vec2> directions;
    for (g_node* other : lines)
        if (find_fixed_through_bundles(*other)) directions.push_back(other->geometry().line_direction());
    return directions;
}

// Whether fixed lines that govern the two directions measure as parallel, or as perpendicular.
bool lines_measured_related(g_node& a, g_node& b, d_type wanted) {
    for (d_type to_a : {d_type::parallel, d_type::perpendicular})
        for (d_type to_b : {d_type::parallel, d_type::perpendicular}) {
            // Two relations of the same sort cancel out. If a is perpendicular to u and b to v,
            // then a and b are parallel exactly when u and v are; if only one of the links is
            // perpendicular, a parallel a and b need u and v perpendicular.
            const bool must_be_parallel = (to_a == to_b) == (wanted == d_type::parallel);
            const small_vector<vec2> of_b = anchored_directions(b, to_b);
            for (vec2 u : anchored_directions(a, to_a))
                for (vec2 v : of_b)
                    if (std::abs(must_be_parallel ? cross(u, v) : dot(u, v)) < res_angular()) return true;
        }
    return false;
}

// Whether a point of `a` lies on a line with the wanted direction to `b`, and on another that distances tie
// to that one.
bool lines_implicitly_related(g_node& a, g_node& b, d_type wanted) {
    if (!a.is_line() || !b.is_line()) return false;
    for (g_node* point : neighbours(a, d_type::coincident)) {
        if (!point->is_point()) continue;
        const node_stack through = neighbours(*point, d_type::coincident);
        for (g_node* guide : through) {
            // A guide in the cluster of `a` would only restate `a` itself, so it proves nothing.
            if (!guide->is_line() || same_cluster(*guide, a)) continue;
            // Ids are asked first; the measured directions catch relations that no shared class
            // records.
            if (!already(wanted, *guide, b) && !lines_measured_related(*guide, b, wanted)) continue;
            for (g_node* other : through)
                if (other->is_line() && !same_cluster(*other, *guide) && !same_cluster(*other, a) &&
                    path_through_points(*other, *guide))
                    return true;
        }
    }
    return false;
}

// Without the host's dimension there is no help point to say where on a circle or curve it acts.
bool needs_help_point(d_type type, const g_node& node) {
    const bool curve = node.geometry().shape() == shape_class::curve;
    if (type == d_type::coincident) return curve && !node.is_ellipse();
    return (type == d_type::distance || type == d_type::tangent || type == d_type::normal) &&
           (curve || node.is(geometry_kind::circle));
}

bool already_holds(d_type type, g_node& a, g_node& b) {
    if (type == d_type::equal_radius) return related(a, b, same_equal_radius_id);
    if (type != d_type::parallel && type != d_type::perpendicular) return false;
    // The search starts from points on its first line only, so both orders are tried.
    return lines_implicitly_related(a, b, type) || lines_implicitly_related(b, a, type) ||
           already(type, a, b);
}

// The false case is still a verdict, so no trial follows it.
RKN_check_result impossible_if(bool certain) { return certain ? RKN_CHECK_NOT_POSSIBLE : RKN_CHECK_UNKNOWN; }

} // namespace

std::optional<RKN_check_result> quick_verdict(check_request& request, bool automatic) {
    const auto& nodes = request.nodes;
    if (!std::all_of(nodes.begin(), nodes.end(), [](g_node* node) { return is_ready(*node); }))
        return RKN_CHECK_NOT_EVALUATED;
    // One node that can still move is enough to carry on.
    if (std::all_of(nodes.begin(), nodes.end(), [](g_node* node) { return cannot_move(*node); }))
        return RKN_CHECK_NOT_POSSIBLE;

    g_node &a = *nodes[0], &b = *nodes[1];
    d_type& type = request.type;
    if (!request.item && !automatic && (needs_help_point(type, a) || needs_help_point(type, b)))
        return RKN_CHECK_UNKNOWN;
    if (type == d_type::concentric) return impossible_if(related(a, b, same_location_id));
    // Mixed kinds, such as a point and a line, skip this block and can reach the trial.
    if (type == d_type::coincident && (a.kind() == b.kind() || (is_curve(a.kind()) && is_curve(b.kind())))) {
        if (!a.is_line() || !already(d_type::parallel, a, b))
            return impossible_if(related(a, b, same_cluster));
        // This writes through the reference into the caller's request, so the distance tests below
        // and the later trial both see a distance.
        type = d_type::distance;
    }
    // Lines rewritten just above are recorded as parallel and pass by. For others, a recorded
    // perpendicular or two fixed directions rule the distance out; if one direction is still open,
    // the answer is unknown.
    if (type == d_type::distance && unparallel_lines(a, b))
        return impossible_if(already(d_type::perpendicular, a, b) ||
                             (has_fixed_direction(a) && has_fixed_direction(b)));

    if (type == d_type::symmetric && !(a.is_line() && already(d_type::parallel, a, b)))
        return RKN_CHECK_UNKNOWN;
    if (type == d_type::equal_distance && unparallel_lines(a, b)) return RKN_CHECK_UNKNOWN;
    // With four nodes the second pair must meet the same rule as the first.
    if (nodes.size() == 4 && unparallel_lines(*nodes[2], *nodes[3])) return RKN_CHECK_UNKNOWN;
    return already_holds(type, a, b) ? std::optional(RKN_CHECK_NOT_POSSIBLE) : std::nullopt;
}

} // namespace rkn
