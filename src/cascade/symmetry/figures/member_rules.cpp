// The member rules of the finishing pass: at each symmetry, the tangencies, coincidences, distances and
// further symmetries that its members and their neighbours already imply.
#include "cascade/match/geometry_sides.h"
#include "cascade/match/pattern_paths.h"
#include "cascade/symmetry/figures/figures.h"
#include "graph/constraints/kinds/shared_value.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/node_predicates.h"
#include "graph/queries/relation_queries.h"
#include "graph/walks/marking_walks.h"
#include "kinds/patterns/pattern_node.h"
#include "resolution/internal/structure_node.h"

#include <cmath>
#include <optional>

namespace rkn {
namespace {

// One symmetry seen from one of its members: `own` is where the edge starts and `image` is the
// other end. The other member edge gives the reversed view. The constructor dereferences the image
// and the axis, so the edge must belong to a symmetry that has both.
struct member_view {
    link member;
    g_node &own, &image, &axis;

    explicit member_view(const link& edge)
        : member(edge), own(*edge.from), image(*image_across(edge)), axis(*axis_of(edge)) {}
};

// Axes are compared by identity and not by address, so a symmetry about another line of the axis's
// bundle counts too.
link_list mirrors_about(node_ref node, node_ref axis) {
    return mirror_links(node).where([&](link member) { return identical(axis_of(member), axis); });
}

void prune_incidences_into(node_ref node, std::initializer_list<node_ref> clusters, bool& pruned) {
    for (link incidence : incidences(node))
        for (node_ref cluster : clusters)
            if (identical(incidence, cluster)) {
                // The break keeps an incidence from being pruned twice when two of the clusters
                // are the same geometry.
                pruned |= prune(incidence);
                break;
            }
}

// ---- Lines

struct chain_step {
    link child; // the member edge to walk next
    // The tangencies of the two axes to the same circle. Either implies the other, so a step can
    // give up one of them but not both.
    link at_axis, at_other_axis;
};

// For each tangent circle of the member, the mirrored pairs of lines that touch the same concentric circles.
std::vector<std::vector<chain_step>> chain_steps(const member_view& pair) {
    // The member and its parallel image touch two concentric circles, which fixes how far their
    // axis is from the common centre. With radii 2 and 6 and both lines on one side, the axis is 4
    // away. A second pair touching the same circles on one side has its axis at 4 too, so where
    // one axis touches the circle of radius 4, so does the other.
    std::vector<std::vector<chain_step>> groups;
    const link_list image_circles = active_links(pair.image, d_type::tangent, kinds::circle);
    const link_list axis_circles = active_links(pair.axis, d_type::tangent, kinds::circle);
    for (link circle : active_links(pair.own, d_type::tangent, kinds::circle)) {
        std::vector<chain_step>& group = groups.emplace_back();
        for (link second : image_circles.concentric_with(circle))
            for (link at_axis : axis_circles.concentric_with(circle))
                for (link n : active_links(circle, d_type::tangent, kinds::line).outside(pair.own))
                    for (link across : mirror_links(n)) {
                        g_node *n_image = image_across(across), *b = axis_of(across);
                        // Lines that cross have their axis through the crossing, and the mean of
                        // the radii says nothing of it, so only parallel pairs count.
                        if (!parallel(n_image, n)) continue;
                        if (!active_links(n_image, d_type::tangent).first_to(second)) continue;
                        for (link h : active_links(b, d_type::tangent).inside(at_axis))
                            group.push_back({across, at_axis, h});
                    }
    }
    return groups;
}

void member_rule_concentric_tangent_chain(const link& start, visited_nodes& marked) {
    struct frame {
        std::vector<std::vector<chain_step>> groups;
        std::size_t group = 0, step = 0;
    };
    std::vector<frame> frames;
    // The steps that led to the frames above the first, so this stack is one shorter than
    // `frames`. The pointers go into the groups of the frames below, which stay in place while
    // those frames are on the stack.
    std::vector<const chain_step*> taken;
    const auto enter = [&](const member_view& pair) {
        for (g_node* node : {&pair.own, &pair.image, &pair.axis}) marked.add_bundle(*node);
        frames.push_back({chain_steps(pair)});
    };
    const member_view first(start);
    // `marked` is shared by all starts, so a line that an earlier chain has reached does not begin
    // another one.
    if (marked.contains(first.own) || !parallel(&first.own, &first.image)) return;
    enter(first);
    while (!frames.empty()) {
        frame& top = frames.back();
        if (top.group == top.groups.size()) {
            frames.pop_back();
            if (taken.empty()) continue;
            const chain_step& done = *taken.back();
            taken.pop_back();
            // Pruning happens on the way back. In a chain over three axes the second step gives up
            // the tangency of the middle axis and then the first step that of the starting axis,
            // so the far one remains to carry them. If the nearer edge has gone already, the other
            // end of the step is used.
            prune(done.at_axis.attached() ? done.at_axis : done.at_other_axis);
            continue;
        }
        const std::vector<chain_step>& group = top.groups[top.group];
        if (top.step == group.size()) {
            ++top.group, top.step = 0;
            continue;
        }
        // The counter moves on first, so a step that is refused below is not looked at again in
        // this frame.
        const chain_step& step = group[top.step++];
        if (marked.contains(step.child.from) || !(step.at_axis.attached() || step.at_other_axis.attached()))
            continue;
        // The step's line is unmarked and parallel to its image, so the walk always goes on from it.
        ++top.group, top.step = 0;
        // `enter` adds to `frames` and can move its elements, after which `top` must not be used;
        // that is why its counters are set beforehand. `step` stays valid, since moving a frame
        // leaves the buffers of its groups where they are.
        enter(member_view(step.child));
        taken.push_back(&step);
    }
}

bool member_rule_mirrored_circle_centres(const member_view& pair) {
    if (!parallel(&pair.own, &pair.axis) || tangents_of(pair.own).empty()) return false;
    bool pruned = false;
    for (link x : incidences(pair.own)) {
        g_node* x_image = mirror_image_about(x, pair.axis, detached_edges::ignored).node;
        if (!x_image) continue;
        // The circle passes through x and touches the line there, so its centre is straight across
        // the line from x. k, drawn through that centre perpendicular to the axis, therefore holds
        // x and its image as well. A circle that touches the mirrored line at the image of x has
        // its centre on k too. With the axis y = 0, x at (1, 2) and a centre at (1, 5), the other
        // centre is on x = 1 whatever its radius is.
        for (link circle : tangents_of(pair.own, kinds::circle)) {
            g_node* centre = centre_of(circle);
            if (!centre || !lies_on(circle, x)) continue;
            for (link k : incidences(centre, kinds::line).perpendicular_to(pair.axis))
                for (link other : tangents_of(pair.image, kinds::circle)) {
                    g_node* other_centre = lies_on(x_image, other) ? centre_of(other) : nullptr;
                    if (!other_centre || symmetric_about(centre, other_centre, pair.axis)) continue;
                    if (const link on = lies_on(other_centre, k)) pruned |= prune_with_images(on);
                }
        }
    }
    return pruned;
}

g_node* image_through_member_edges(node_ref node, node_ref axis) {
    const link across = mirrors_about(node, axis).first();
    return across ? image_across(across) : nullptr;
}

bool member_rule_crossing_symmetries(const member_view& pair) {
    g_node* crossing = meet(&pair.own, &pair.image);
    if (!crossing) return false;
    bool pruned = false;
    for (link other : mirror_links(pair.image)) {
        // Seen from the image, the symmetry we started from turns up again and has to be passed
        // over.
        if (other.constraint->structure() == pair.member.constraint->structure()) continue;
        g_node *k = image_across(other), *b = axis_of(other);
        // These right angles make own, image and k the sides of an equilateral triangle:
        // directions 0, 60 and 120 degrees, with the first axis at 30 and b at 90.
        if (!perpendicular(&pair.axis, k) || !perpendicular(b, &pair.own)) continue;
        g_node* y = image_through_member_edges(crossing, b);
        if (!y) continue;
        // y is the crossing mirrored about b. b is perpendicular to the first line and so keeps
        // it, and it carries the image line to k, so y lies on both. With the crossing at (0, 0)
        // and b at x = 1, y is (2, 0). Mirroring y about the first axis gives the third corner, at
        // (1, 1.73), which lies on the image line, on k and on b.
        prune_incidences_into(y, {&pair.own, k}, pruned);
        if (g_node* z = image_through_member_edges(y, &pair.axis))
            prune_incidences_into(z, {&pair.image, k, b}, pruned);
    }
    return pruned;
}

struct line_frame {
    vec2 point, direction;
};

// Where a line is known to be: fixed itself, or through two fixed points apart.
std::optional<line_frame> fixed_line_frame(g_node& line) {
    if (line.is_fixed_geometry()) return line_frame{position_of(line), direction_of(line)};
    const link_list on = active_incidences(line);
    if (on.size() < 2) return std::nullopt;
    g_node* first = nullptr;
    // The first fixed point stays as the anchor while the search goes on for one far enough from
    // it. Points closer than the linear resolution are skipped, because their difference gives no
    // reliable direction and might be zero.
    for (link point : on) {
        if (!point->is_point() || !point->is_fixed_geometry()) continue;
        if (!first) {
            first = point.to;
        } else if (const vec2 apart = position_of(first) - position_of(point);
                   !identical(point, first) && length(apart) >= res_linear()) {
            return line_frame{position_of(first), apart / length(apart)};
        }
    }
    return std::nullopt;
}

bool fixed_points_mirrored(g_node& x, g_node& y, const line_frame& axis) {
    const double t = res_linear();
    const vec2 a = position_of(x), b = position_of(y), v = a - b;
    // Points that coincide are mirror images only on the axis itself. The distance from the axis
    // point is tested first, so the division after it is not by zero. What is compared then is the
    // sine of an angle and not a distance: an offset of (3, 4) from an axis along x gives 4 / 5 =
    // 0.8 and fails.
    if (length(v) < t || identical(x, y)) {
        const vec2 q = a - axis.point;
        return length(q) < t || std::abs(cross(q, axis.direction)) / length(q) < 2 * t;
    }
    // The joining line must be perpendicular to the axis, so the cosine between them has to be
    // near zero.
    if (std::abs(dot(v / length(v), axis.direction)) > 2 * t) return false;
    // The signed distances must cancel: points at 3 and -3 pass, while two on the same side at 3
    // add up to 6.
    return std::abs(cross(axis.direction, a - axis.point) + cross(axis.direction, b - axis.point)) <= t;
}

bool member_rule_mirrored_fixed_points(const member_view& pair) {
    const std::optional<line_frame> axis = fixed_line_frame(pair.axis);
    if (!axis) return false;
    const auto fixed_point = [](link point) { return point->is_point() && point->is_fixed_geometry(); };
    const link_list on_image = incidences(pair.image).where(fixed_point);
    // The first line is the mirror of the second, so a fixed point on the second puts its fixed
    // image on the first. The first pair that matches ends the search, so a call prunes one
    // incidence at most.
    for (link x : incidences(pair.own).where(fixed_point))
        for (link y : on_image)
            if (!identical(x, y) && fixed_points_mirrored(x, y, *axis)) return prune(x);
    return false;
}

// ---- Points

// A linear pattern along the axis takes the symmetry to its corresponding members, whose own symmetries
// are then implied. The pair that started is kept.
bool mark_implied_pattern_symmetries(g_node& p, g_node& p_image, g_node& pattern, g_node& axis) {
    using pair_place = std::pair<g_node*, g_node*>;
    // Marking the starting pair beforehand is what keeps its own symmetry from being retired when
    // the walk comes back to it.
    visited_nodes marked;
    marked.add(p);
    marked.add(p_image);
    bool retired = false;
    const auto steps = [&](const pair_place& at) {
        std::vector<pair_place> next;
        const link_list of_image = links(at.second, d_type::pattern_member).where([&](link member) {
            return pattern_of(member) == &pattern;
        });
        // Both ends must move by the same number of steps, or the new places would not be opposite
        // each other. From a pair at step 0, the member one step on is matched with the image one
        // step on, and the walk continues from those two.
        for (link member : links(at.first, d_type::pattern_member))
            if (pattern_of(member) == &pattern)
                for (link other : of_image)
                    if (steps_across(other) == steps_across(member))
                        next.emplace_back(image_across(member), image_across(other));
        return next;
    };
    const auto arrive = [&](const pair_place& at) {
        if (!at.first || !at.second || marked.contains(at.first) || marked.contains(at.second))
            return walk::skip;
        // Only a symmetry about this same axis that joins exactly these two places is implied. The
        // walk goes on from the places even if they have none.
        for (link member : mirrors_about(at.first, axis))
            if (identical(image_across(member), at.second))
                retired |= member.constraint->structure()->retire(node_status::pruned);
        marked.add(*at.first);
        marked.add(*at.second);
        return walk::descend;
    };
    depth_first(pair_place{&p, &p_image}, steps, arrive);
    return retired;
}

bool member_rule_symmetric_pattern_members(const member_view& pair) {
    if (!pair.own.is_point() || !patterns_live()) return false;
    for (link across : links(pair.axis, d_type::perpendicular, kinds::line)) {
        if (!active_incidences(across).first_where(
                [&](link point) { return identical_to_any(point, pair.own, pair.image); }))
            continue;
        for (link member : links(pair.own, d_type::pattern_member)) {
            auto* pattern = node_cast<linear_pattern_node>(pattern_of(member));
            // A shift along the axis and the mirroring can be done in either order with the same
            // result. In another direction the two shifted points would no longer be images of
            // each other.
            if (!pattern || !parallel(pattern->reference(), &pair.axis)) continue;
            for (link other : links(pair.image, d_type::pattern_member))
                if (pattern_of(other) == pattern &&
                    mark_implied_pattern_symmetries(pair.own, pair.image, *pattern, pair.axis))
                    return true;
        }
    }
    return false;
}

bool member_rule_mirrored_value_distances(const member_view& pair) {
    if (!has_value_distance_edges(pair.image)) return false;
    bool pruned = false;
    for (link distance : links(pair.own, d_type::distance, kinds::point).outside(pair.image)) {
        g_node* length = length_class(distance);
        if (!length) continue;
        // Mirroring keeps lengths, so the distance between the two images equals the one between p
        // and q, though it has a value of its own. If p to q and r to r2 are both 5, the mirrored
        // p to q is 5 and so is the mirrored r to r2. A constraint that gives the last two one
        // value is therefore repeated.
        for (link q_member : mirrors_about(distance, pair.axis)) {
            g_node &q = distance, &q_image = *image_across(q_member);
            const d_node* mirrored =
                identical(q_image, pair.image) ? nullptr : constraint_to_cluster(q_image, pair.image);
            // If the two distances already share their unknown, there is no second class whose
            // members could be repeated.
            if (!mirrored || mirrored->shared_unknown() == distance.constraint->shared_unknown()) continue;
            for (link other : members(length)) {
                if (other.constraint == distance.constraint) continue;
                g_node &r = *other.from, &r2 = *other.to;
                if (!r.is_point() || !r2.is_point() ||
                    identical_to_any(r, pair.own, q, pair.image, q_image) ||
                    identical_to_any(r2, pair.own, q, pair.image, q_image))
                    continue;
                for (link r_member : mirrors_about(r, pair.axis))
                    for (link r2_member : mirrors_about(r2, pair.axis)) {
                        d_node* copy =
                            constraint_to_cluster(*image_across(r_member), *image_across(r2_member));
                        if (copy && copy->shared_value_key() == mirrored->shared_value_key())
                            pruned |= prune(copy);
                    }
            }
        }
    }
    return pruned;
}

// With the circle's own incidence of the point taken out, a curve that touches the circle at a parameter
// where the point stands on it still places the point.
bool touches_where_point_stands(g_node& circle, g_node& point) {
    const link_list contacts = tangents_of(circle);
    if (contacts.size() < 2) return false;
    return static_cast<bool>(contacts.first_where([&](link contact) {
        g_node& curve = contact;
        const p_node* at_contact = is_curve_node(curve) ? p_node_at(*contact.reversed().edge) : nullptr;
        const d_node* on_curve = at_contact ? find_coincident_preferring_attached(curve, point) : nullptr;
        if (!on_curve) return false;
        // A detached incidence counts only when the point is among the curve's drivers. The marks
        // set for this question are taken off again before either way out.
        if (!on_curve->is_attached()) {
            node_set drivers;
            curve.mark_drivers(drivers, true);
            const bool driven = drivers.is_set(point);
            curve.unmark_drivers(drivers, true);
            if (!driven) return false;
        }
        // The contact and the point must be at the same parameter of the curve. A curve that
        // touches the circle elsewhere does not place the point on it.
        const p_node* at_point = p_node_at_end(curve, *on_curve);
        return at_point && p_nodes_same_position(*at_contact, *at_point);
    }));
}

bool member_rule_tangent_circle_on_axis(const member_view& pair) {
    if (current_counts().tangents == 0) return false;
    bool pruned = false;
    for (link tangent : incidences(pair.image, kinds::line).parallel_to(pair.axis))
        for (link circle : tangents_of(tangent, kinds::circle)) {
            g_node* centre = centre_of(circle);
            if (!centre || !lies_on(centre, pair.axis)) continue;
            // The radial is perpendicular to the tangent and so to the axis, which puts both
            // points of the pair on it, either side of the centre. With the axis y = 0, the centre
            // at (1, 0) and the point at (1, -3), the radius is 3, and the tangent through the
            // image at (1, 3) touches the circle without being told to.
            g_node* radial = line_through(pair.own, centre);
            if (!radial) radial = line_through(pair.image, centre);
            if (!radial || !perpendicular(radial, tangent)) continue;
            const d_node* on_circle = find_coincident_preferring_attached(circle, pair.own);
            if (on_circle && (on_circle->is_attached() || touches_where_point_stands(circle, pair.own)))
                pruned |= prune_with_images(circle);
        }
    return pruned;
}

template <class Rule>
bool try_both(Rule rule, const symmetry& pair) {
    // The second view is tried only when the first returns false, so a rule that reports a prune
    // from one end is not run from the other.
    return rule(member_view(first_link(pair.parts.first_edge()))) ||
           rule(member_view(first_link(pair.parts.second_edge())));
}

bool member_rule_tangent_line_and_circle(const member_view& pair) {
    if (current_counts().tangents == 0) return false;
    for (link tangent : incidences(pair.own, kinds::line))
        for (link circle : incidences(pair.own, kinds::circle)) {
            if (!active_links(tangent, d_type::tangent).first_to(circle)) continue;
            // The line touches the circle at the point, so the centre is straight across from it,
            // and the image is on the same perpendicular. The mirrored line therefore touches a
            // concentric circle exactly at the image. With the axis y = 0, the point at (1, 3) and
            // the centre at (1, 5), a circle of radius 8 touches y = -3 at (1, -3), and the
            // incidence there is implied.
            for (link across : mirrors_about(tangent, pair.axis)) {
                g_node* tangent_image = image_across(across);
                if (!parallel(tangent_image, tangent) || !lies_on(pair.image, tangent_image)) continue;
                for (link other : active_links(tangent_image, d_type::tangent).concentric_with(circle))
                    for (link on : incidences(pair.image).inside(other)) prune(on);
            }
        }
    return false;
}

} // namespace

void symmetry_structure_sub_driver(constraint_ring& ring) {
    for_each_symmetry(ring, symmetries::attached, [](const symmetry& pair) {
        if (!pair.first.is_point()) return;
        member_rule_tangent_line_and_circle(member_view(first_link(pair.parts.first_edge())));
        member_rule_mirrored_splines(first_link(pair.parts.first_edge()));
    });
    // Kept outside the loop so that the chains of different symmetries share their marks.
    visited_nodes chained;
    // A second round over the ring, so the line and point rules see it after the tangent and
    // spline rules have pruned.
    for_each_symmetry(ring, symmetries::attached, [&](const symmetry& pair) {
        if (pair.first.is_line()) {
            member_rule_concentric_tangent_chain(first_link(pair.parts.first_edge()), chained);
            // The results are ignored, so each rule gets its turn whatever the one before it has
            // pruned.
            try_both(member_rule_mirrored_circle_centres, pair);
            try_both(member_rule_crossing_symmetries, pair);
            try_both(member_rule_symmetric_pattern_members, pair);
            try_both(member_rule_mirrored_fixed_points, pair);
        } else if (pair.first.is_point()) {
            try_both(member_rule_symmetric_pattern_members, pair);
            try_both(member_rule_mirrored_value_distances, pair);
            try_both(member_rule_tangent_circle_on_axis, pair);
        }
    });
}

} // namespace rkn
