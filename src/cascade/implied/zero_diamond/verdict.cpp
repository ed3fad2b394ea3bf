// What the constraints and the fixed geometry already say about the lines of a zero diamond, and about its
// points.
#include "cascade/implied/zero_diamond/diamond.h"
#include "cascade/match/geometry_sides.h"
#include "cascade/match/match.h"
#include "cascade/match/mirror_queries.h"
#include "geometry/geometry_copy.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/identity_tests.h"
#include "graph/class_ids.h"
#include "graph/queries/configuration_tests.h"
#include "graph/unknowns/v_node.h"
#include "graph/walks/relation_regions.h"
#include "host/context.h"
#include "host/extension.h"

#include <algorithm>
#include <cmath>

namespace rkn {
namespace {

// An angle whose variable is in no equation only measures.
bool prescribes_angle(const link& edge) {
    const d_node& constraint = *edge.constraint;
    return constraint.is_angular() && !constraint.walk_through() &&
           (!constraint.variable_link || constraint.variable()->terms.total_count() > 1);
}

// No path and a path without steps both become an empty list, so a caller that must tell them
// apart has to look at the optional first.
link_list to_list(const std::optional<std::vector<link>>& path) {
    return path ? newest_first(*path) : link_list();
}

// Nothing unless an extension is there and knows all four nodes. Lines and points alternate in the
// call: x, p, y, q.
std::optional<RKN_diamond_type> ask_extension(const diamond_nodes& nodes) {
    if (!current_context->extension) return std::nullopt;
    void* items[4];
    int count = 0;
    for (g_node* node : {&nodes.x, &nodes.p, &nodes.y, &nodes.q}) {
        const g_node* known = lowest_numbered_bundle_node(*node);
        if (!known || !known->geometry().extension_item()) return std::nullopt;
        items[count++] = known->geometry().extension_item();
    }
    const int answer = current_context->extension->resolve_zero_diamond(items[0], items[1], items[2],
                                                                        items[3], RKN_ZD_DEFAULT);
    // Any answer but 0 or 1 leaves the decision to the constraints.
    if (answer != 0 && answer != 1) return std::nullopt;
    return answer == 0 ? RKN_ZD_LINES : RKN_ZD_POINTS;
}

// The constraint between the lines themselves.
struct direct_relation {
    bool conflicting = false;
    std::optional<d_type> type;
};

// Parallel and perpendicular may each be repeated but not mixed; any other recorded type conflicts
// with whatever was found before it. Two parallels give parallel without conflict, while a
// parallel and a perpendicular conflict. A distance conflicts by itself, and an angle that only
// measures is passed over.
direct_relation relation_between(g_node& x, g_node& y) {
    direct_relation found;
    for (link edge : all_links(y).inside(x)) {
        const d_type type = edge.constraint->type();
        const bool repeatable = type == d_type::parallel || type == d_type::perpendicular;
        if (type == d_type::distance) found.conflicting = true;
        if (!repeatable && type != d_type::symmetric && !(type == d_type::angle && prescribes_angle(edge)))
            continue;
        if (found.type && (!repeatable || found.type != type)) found.conflicting = true;
        found.type = type;
    }
    return found;
}

// What is known of the angle between the lines, short of their direction classes.
struct angle_evidence {
    // `given` may come with an empty path, when fixed geometry and not a constraint settles the
    // angle; `depends_on_variable` is then false.
    enum { none, given, zero } finding = none;
    link_list path;

    bool depends_on_variable() const {
        return std::any_of(path.begin(), path.end(),
                           [](link step) { return step.constraint->variable_link; });
    }
};

// Lines that both stand in the same way to a and to b.
bool stand_alike(g_node& x, node_ref a, g_node& y, node_ref b) {
    // This shows x and y to be parallel only if the caller knows that a and b have the same
    // direction.
    return (parallel(x, a) && parallel(y, b)) || (perpendicular(x, a) && perpendicular(y, b));
}

// A member along or across its axis has an image of the same direction.
bool parallel_by_axis(g_node& x, g_node& y, g_node& axis, g_node* member, g_node* other) {
    if (parallel(other, axis)) return stand_alike(x, axis, y, member);
    // `other` lies across the axis, and so does its image `member`. If y is parallel to `member`,
    // x must also lie across the axis; if y is perpendicular to `member`, y runs along the axis,
    // and x must too.
    return perpendicular(other, axis) && ((parallel(y, member) && perpendicular(x, axis)) ||
                                          (perpendicular(y, member) && parallel(x, axis)));
}

bool parallel_by_symmetry(g_node& x, g_node& y, const link& edge) {
    g_node *a = edge.constraint->structure_member_1(), *b = edge.constraint->structure_member_2(),
           &axis = *axis_of(edge);
    // Seen from the axis, either member may be the one whose direction is known, so both are
    // tried.
    if (edge.is(d_type::symmetry_axis))
        return parallel_by_axis(x, y, axis, a, b) || parallel_by_axis(x, y, axis, b, a);
    g_node* image = image_across(edge);
    // Aligned lines are parallel or perpendicular. Where the axis is aligned with a member, that
    // member and its image have one direction, so x and y can be compared through them.
    if (aligned(y, image) && (aligned(axis, a) || aligned(axis, b)))
        return stand_alike(x, edge.from, y, image);
    return aligned(axis, image) && stand_alike(x, edge.from, y, axis);
}

angle_evidence angle_through_symmetry(g_node& x, g_node& y) {
    if (current_counts().symmetries == 0) return {};
    edge_stack around;
    collect_region_boundary(x, relation_class::direction, around);
    for (link edge : newest_first(around)) {
        const bool at_axis = edge.is(d_type::symmetry_axis);
        if (!at_axis && !edge.is(d_type::symmetry_member)) continue;
        if (parallel_by_symmetry(x, y, edge)) return {angle_evidence::zero, {}};
        // u and w are the two lines of the symmetry other than the one at this end of the edge. If
        // y stands for one of them, the angle from x or y to the remaining one settles the angle
        // between x and y. With an axis at 0 degrees and members at 30 and -30, the 60 between the
        // members gives the 30 to the axis.
        g_node* u = at_axis ? edge.constraint->structure_member_1() : image_across(edge);
        g_node* w = at_axis ? edge.constraint->structure_member_2() : axis_of(edge);
        g_node* third = same_position_by_ids(*u, y) ? w : same_position_by_ids(*w, y) ? u : nullptr;
        if (!third) continue;
        for (g_node* start : {&x, &y})
            if (const auto path = direction_path(*start, *third)) {
                angle_evidence evidence{angle_evidence::given, to_list(path)};
                // The path ends at the third line, and only the symmetry carries the angle on from
                // there, so it belongs to the evidence.
                evidence.path.push_back(edge);
                return evidence;
            }
    }
    return {};
}

bool fixed_directions_differ(g_node& x, g_node& y) {
    g_node *of_x = direction_anchor_of(x), *of_y = direction_anchor_of(y);
    if (!aligned(of_x, x) || !aligned(of_y, y)) return false;
    // If both lines stand to their anchors in the same way, the lines are parallel just when the
    // anchors are. Otherwise the anchors must be perpendicular: x along an anchor at 0 degrees and
    // y across one at 90 both run at 0, so they do not differ.
    return parallel(of_x, x) == parallel(of_y, y)
               ? !directions_parallel(of_x->geometry(), of_y->geometry())
               : !directions_perpendicular(of_x->geometry(), of_y->geometry());
}

struct fixed_points {
    g_node* first = nullptr;
    g_node* second = nullptr; // null unless there are two apart

    explicit fixed_points(g_node& line) {
        const link_list points = points_on(line).where(is_anchor);
        first = points.first().to;
        second = points
                     .first_where([&](link point) {
                         return distance(position_of(point), position_of(first)) > res_linear();
                     })
                     .to;
    }

    // Needs `second`; callers test it first.
    vec2 direction() const { return unit(position_of(first) - position_of(second)); }
    bool leave(g_node& line) const {
        return second && is_anchor(line) && (!lies_on(first, line) || !lies_on(second, line));
    }
};

bool fixed_points_differ(g_node& x, g_node& y) {
    const fixed_points on_x(x), on_y(y);
    if (on_x.leave(y) || on_y.leave(x)) return true;
    if (!on_x.second || !on_y.second) return false;
    const auto off_x = [&](g_node* point) {
        return std::abs(cross(position_of(point) - position_of(on_x.first), on_x.direction())) >=
               res_linear();
    };
    // An offset alone is no evidence of an angle, so the slope must differ too. With fixed points
    // (0,0) and (1,0) on x, points (0,0) and (0,1) on y give a cross product of size 1 and a point
    // 1 off x, hence true; points (0,1) and (1,1) give 0, hence false.
    return std::abs(cross(on_x.direction(), on_y.direction())) >= res_angular() &&
           (off_x(on_y.first) || off_x(on_y.second));
}

// `line` is mirrored in a parallel of `other`, and dimensions across that axis make it slope.
bool sloped_by_distances(g_node& line, g_node& other, const diamond_nodes& nodes) {
    for (link mirror : mirror_links(line)) {
        g_node *axis = axis_of(mirror), *image = image_across(mirror);
        if (!parallel(axis, other)) continue;
        const auto widths_from = [&](node_ref level) {
            return links(level, d_type::distance, kinds::line).where([&](link across) {
                return !is_span(across) && meet(across, image);
            });
        };
        // It takes two widths to the image: one from `other`, and one from a further parallel
        // level through a point of `line`. p and q are left out as such points, since both are on
        // `other` as well.
        for (link first : widths_from(other))
            for (link point : points_on(line).outside(nodes.p, nodes.q))
                for (link level : lines_through(point).parallel_to(axis).outside(line, other, first, axis))
                    if (!widths_from(level).empty()) return true;
    }
    return false;
}

angle_evidence find_angle_evidence(const diamond_nodes& nodes) {
    g_node &x = nodes.x, &y = nodes.y;
    // Parallel or perpendicular by class is not reported here; `judge_lines` tests for those
    // itself.
    if (aligned(x, y)) return {};
    if (const auto path = direction_path(x, y)) return {angle_evidence::given, to_list(path)};
    if (angle_evidence mirrored = angle_through_symmetry(x, y); mirrored.finding != angle_evidence::none)
        return mirrored;
    const bool given =
        (anchor_of(nodes.p) && anchor_of(nodes.q) && fixed_directions_differ(x, y)) ||
        fixed_points_differ(x, y) ||
        (nodes.p.is_point() && (sloped_by_distances(x, y, nodes) || sloped_by_distances(y, x, nodes)));
    return {given ? angle_evidence::given : angle_evidence::none, {}};
}

// The lines touch different concentric circles of given radii.
bool touch_concentric_circles(g_node& x, g_node& y) {
    const auto has_radius = [](link circle) { return circle->radius_edges.attached_count() > 0; };
    const link_list at_y = tangents_of(y, kinds::circle).where(has_radius);
    return static_cast<bool>(tangents_of(x, kinds::circle).where(has_radius).first_where([&](link circle) {
        // A circle that both lines touch proves nothing, so it is taken out and only a second,
        // concentric one counts.
        return !at_y.concentric_with(circle).outside(circle).empty();
    }));
}

bool placed_parallel(g_node& x, g_node& y) {
    const std::optional<transform> move_x = node_local_configuration(x);
    const std::optional<transform> move_y = move_x ? node_local_configuration(y) : std::nullopt;
    if (!move_y) return false;
    // The transforms are applied to copies, so the geometry of the nodes stays as it is.
    geometry_copy placed_x(x.geometry()), placed_y(y.geometry());
    placed_x.compose_mode_transform(*move_x);
    placed_y.compose_mode_transform(*move_y);
    return directions_parallel(placed_x, placed_y);
}

// `other` is drawn on the side of the axis where the mirror image of `point` is, so it is not `point`.
bool beside_mirror_image(g_node& point, g_node& other, const diamond_nodes& nodes) {
    for (link mirror : mirror_links(point))
        for (g_node* line : {&nodes.x, &nodes.y})
            if (perpendicular(axis_of(mirror), line) && lies_on(image_across(mirror), line) &&
                side_product(position_of(other), position_of(image_across(mirror)), axis_of(mirror)) > 0)
                return true;
    return false;
}

// `doubtful` lines are taken as distinct, but no contradiction is built on that.
enum class line_verdict { unknown, same, distinct, doubtful, give_up };

// Two fixed lines cannot be made one, so only the points can be joined, and that at the crossing.
// With both points fixed, no crossing, or a fixed point away from it, the diamond is left alone.
line_verdict judge_fixed_lines(const diamond_nodes& nodes, g_node& x, g_node& y) {
    g_node *p = anchor_of(nodes.p), *q = anchor_of(nodes.q);
    const std::optional<vec2> crossing = line_line_intersection(x.geometry(), y.geometry());
    if ((p && q) || parallel(nodes.x, nodes.y) || !crossing) return line_verdict::give_up;
    g_node* fixed = p ? p : q;
    return fixed && distance(position_of(fixed), *crossing) > res_linear() ? line_verdict::give_up
                                                                           : line_verdict::distinct;
}

// The order matters: each test relies on those before it having failed. `evidence` is filled only
// on the way to `distinct`.
line_verdict judge_lines(const diamond_nodes& nodes, std::optional<d_type> relation, link_list& evidence) {
    g_node &x = nodes.x, &y = nodes.y;
    const angle_evidence angle = find_angle_evidence(nodes);
    if (angle.finding == angle_evidence::zero) return line_verdict::same;
    if (anchor_of(x) && anchor_of(y)) return judge_fixed_lines(nodes, *anchor_of(x), *anchor_of(y));
    if (touch_concentric_circles(x, y)) return line_verdict::distinct;
    if (parallel(x, y) || placed_parallel(x, y)) return line_verdict::same;
    if (angle.finding == angle_evidence::given) {
        // A variable angle may still turn out to be zero. If the points are proved distinct,
        // `unknown` lets the lines be joined; if not, `doubtful` makes `judge_diamond` join the
        // points.
        if (angle.depends_on_variable())
            return prove_points_distinct(nodes) ? line_verdict::unknown : line_verdict::doubtful;
        evidence = angle.path;
        return line_verdict::distinct;
    }
    if (perpendicular(x, y) || relation == d_type::angle || relation == d_type::perpendicular) {
        evidence =
            to_list(find_path(x, prescribes_angle, [&](g_node& reached) { return identical(reached, y); }));
        return line_verdict::distinct;
    }
    // Angle and perpendicular have returned above, so the relation left is parallel or symmetric,
    // and symmetric decides nothing.
    if (relation) return relation == d_type::parallel ? line_verdict::same : line_verdict::unknown;
    const bool mirrored = nodes.p.is_point() && (beside_mirror_image(nodes.p, nodes.q, nodes) ||
                                                 beside_mirror_image(nodes.q, nodes.p, nodes));
    return mirrored ? line_verdict::same : line_verdict::unknown;
}

enum class point_verdict { unknown, distinct, give_up };

// Circles are never joined here, so a diamond of tangents can only have its lines joined. The
// evidence is added to what `judge_lines` left in the list.
point_verdict judge_points(const diamond_nodes& nodes, link_list& evidence) {
    if (nodes.p.is_circle()) return point_verdict::distinct;
    g_node *p = anchor_of(nodes.p), *q = anchor_of(nodes.q);
    if (!p || !q) {
        const std::optional<link_list> proof = prove_points_distinct(nodes);
        if (proof) evidence.append(*proof);
        return proof ? point_verdict::distinct : point_verdict::unknown;
    }
    // Both points are fixed from here on. In one place they leave nothing to decide; apart, they
    // can share a fixed line only if it runs along the line through them.
    if (concentric(nodes.p, nodes.q)) return point_verdict::give_up;
    const vec2 along = unit(position_of(p) - position_of(q));
    for (g_node* line : {anchor_of(nodes.x), anchor_of(nodes.y)})
        if (line && std::abs(cross(along, direction_of(line))) > res_angular()) return point_verdict::give_up;
    return point_verdict::distinct;
}

} // namespace

// An empty path says the two are parallel or perpendicular without any angle between them; nullopt
// says no way was found.
std::optional<std::vector<link>> direction_path(g_node& line, g_node& target) {
    if (aligned(line, target)) return std::vector<link>();
    return find_path(line, prescribes_angle, [&](g_node& reached) { return aligned(reached, target); });
}

diamond_verdict judge_diamond(const diamond_nodes& nodes) {
    // An answer from the extension is final: no constraint is looked at and no contradiction is
    // reported.
    if (const auto answer = ask_extension(nodes)) return {answer, {}};
    const direct_relation relation = relation_between(nodes.x, nodes.y);
    if (relation.conflicting) return {};
    link_list evidence;
    // Lines are judged before points, so in a contradiction the constraints on the lines come
    // first in the list.
    const line_verdict lines = judge_lines(nodes, relation.type, evidence);
    if (lines == line_verdict::give_up) return {};
    const point_verdict points = judge_points(nodes, evidence);
    if (points == point_verdict::give_up) return {};

    const bool lines_differ = lines == line_verdict::distinct || lines == line_verdict::doubtful;
    // Neither can be joined. For `doubtful` lines the list stays empty, and the caller, which
    // marks only a list with members, marks nothing.
    if (points == point_verdict::distinct && lines_differ)
        return {std::nullopt, lines == line_verdict::distinct ? evidence : link_list()};
    // Distinct points force one line, even where the lines are unknown. Past this the points are
    // unknown: lines that differ force one point, and with both unknown the choice is left open as
    // the default.
    if (points == point_verdict::distinct || lines == line_verdict::same) return {RKN_ZD_LINES, {}};
    return {lines_differ ? RKN_ZD_POINTS : RKN_ZD_DEFAULT, {}};
}

} // namespace rkn
