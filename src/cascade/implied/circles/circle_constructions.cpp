// Constructions with compass and ruler around one circle: a tangent circle on a tangent's contact, equal
// tangent circles in a rhombus, the inscribed pentagon, hexagon and regular polygons, circles in homothety.
#include "cascade/implied/circles/circle_constructions.h"

#include "cascade/match/geometry_sides.h"
#include "cascade/match/match.h"
#include "cascade/match/mirror_queries.h"
#include "geometry/internal_geometry.h"
#include "graph/dimensions/dimension_data.h"
#include "graph/dimensions/sign_code.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace rkn {
namespace {

// The circle has a tangent through the point perpendicular to the line.
bool tangent_line_perpendicular_at(node_ref point, g_node& circle, node_ref line) {
    return !tangents_of(circle, kinds::line)
                .outside(line)
                .where([&](link tangent) { return lies_on(point, tangent) && perpendicular(tangent, line); })
                .empty();
}

// Where the constraint says it touches the circle seen from `seen`, when it keeps such a place.
std::optional<vec2> recorded_contact(const link& seen) {
    const dimension_data* data = seen.constraint->data();
    const internal_geometry& own = seen.from->geometry();
    if (!data || !data->has_help_position_on(own)) return std::nullopt;
    return data->help_point_on(own);
}

bool touch_apart(const link& tangency) { return tangency.constraint->sign.get() == circle_pair::apart; }

} // namespace

// A circle touching a line at a point P has its centre on the parallel through M at its radius: a circle
// through M centred at P touches that parallel.
void tangent_point_circle_rule(g_node& circle) {
    if (current_counts().tangents == 0) return;
    g_node* centre = centre_of(circle);
    const link_list through_centre = circles_through(centre);
    if (through_centre.empty()) return;
    const link_list joined = links(circle, d_type::tangent, d_type::coincident);
    for (link line : joined.of_kind(kinds::line))
        for (link point : joined.of_kind(kinds::point)) {
            if (!lies_on(line, point)) continue;
            for (link other : through_centre.concentric_with(point))
                for (link parallel_line : lines_through(centre).parallel_to(line))
                    for (link tangency : tangents_of(other).inside(parallel_line))
                        prune_with_images(tangency);
        }
}

// Equal circles that touch in a ring of four with perpendicular diagonals form a rhombus: the fourth contact
// follows from the other three.
void rhombus_of_tangent_circles(g_node& circle) {
    const link_list touching = tangents_of(circle, kinds::circle);
    if (touching.empty() || !scan_tangents_of(circle).at_least(2)) return;
    g_node* centre = centre_of(circle);
    if (!centre) return;
    for (link second : touching) {
        if (!touch_apart(second) || !scan_tangents_of(second).at_least(2)) continue;
        for (link third : tangents_of(second, kinds::circle).outside(circle).with_radius_of(circle)) {
            if (!touch_apart(third) || !scan_tangents_of(third).at_least(2)) continue;
            for (link fourth : tangents_of(third, kinds::circle).outside(second).with_radius_of(second)) {
                if (!touch_apart(fourth)) continue;
                g_node* diagonal = line_through(centre, centre_of(third));
                g_node* other_diagonal = line_through(centre_of(second), centre_of(fourth));
                if (!diagonal || !other_diagonal || !perpendicular(diagonal, other_diagonal)) continue;
                const link closing = touching.first_to(fourth);
                if (!closing || !touch_apart(closing)) continue;
                if (prune_with_images(fourth, {second, third, closing})) break;
            }
        }
    }
}

// A circle centred on a mirror axis that touches a line along the axis touches the line's image too.
void mirrored_tangent_rule(g_node& circle) {
    if (current_counts().symmetries == 0) return;
    const link_list touching = tangents_of(circle, kinds::line);
    g_node* centre = touching.empty() ? nullptr : centre_of(circle);
    if (!centre) return;
    for (link line : active_links(circle, d_type::tangent, kinds::line)) {
        if (!line.attached() || line.constraint->help_configuration != help_layout::none) continue;
        for (link member : mirror_links(line)) {
            g_node* image = image_across(member);
            g_node* axis = axis_of(member);
            if (!image || !image->is_line() || !axis || !lies_on(centre, axis) || !parallel(line, axis))
                continue;
            prune(touching.first_to(image));
        }
    }
}

// A circle whose radius equals a shared length: a circle D through its centre touching a line through it,
// and a line at that length from D's normal touching the circle, make D's tangency follow.
void distance_tangent_rule(g_node& circle) {
    if (current_counts().equal_distances == 0) return;
    g_node* centre = centre_of(circle);
    const link radius = span(circle, centre);
    if (!radius || !scan_incidences(centre).at_least(2)) return;
    g_node* length = length_class(radius);
    for (link other : circles_through(centre).outside(circle)) {
        g_node* other_centre = centre_of(other);
        if (!other_centre) continue;
        for (link line : lines_through(centre)) {
            const link tangency = touches(line, other);
            if (!tangency) continue;
            for (link normal : lines_through(other_centre).perpendicular_to(line))
                for (link spaced : spans(normal, kinds::line).outside(line)) {
                    if (length_class(spaced) != length) continue;
                    const link far_tangency = touches(spaced, circle);
                    if (far_tangency && prune_with_images(tangency, {far_tangency})) break;
                }
        }
    }
}

namespace {

// The steps of the pentagon's construction, each a node found and the constraint by which it was found.
class pentagon_search {
public:
    pentagon_search(g_node& circle, g_node& centre) : circle_(circle), centre_(centre) {}

    void run() {
        for (link line : lines_through(&centre_)) {
            const link_list along = active_incidences(line, kinds::point);
            for (link p : along) {
                if (!lies_on(p, circle_)) continue;
                if (!p.attached() && !tangent_line_perpendicular_at(p, circle_, line)) continue;
                for (link q : along.outside(p)) {
                    if (!q.attached()) continue;
                    with({line, p, q}, [&] { circles_at(line, along, p, q); });
                }
            }
        }
    }

private:
    template <class Step>
    void with(std::initializer_list<link> found, Step&& step) {
        const std::size_t depth = path_.size();
        path_.insert(path_.end(), found.begin(), found.end());
        step();
        path_.resize(depth);
    }

    void circles_at(const link&, const link_list& along, const link& p, const link& q) {
        const link_list through_q = circles_through(q).outside(circle_);
        for (link d : through_q.concentric_with(circle_))
            for (link e : through_q.outside(d).concentric_with(p))
                for (link r : along.after(q).outside(p, q)) {
                    const link r_on_e = lies_on(r, e);
                    if (!r_on_e) continue;
                    for (link f : circles_through(r).outside(circle_, d, e).concentric_with(&centre_))
                        with({d, e, r, r_on_e, f}, [&] { close_on(p, q, r, d, e, f); });
                }
    }

    void close_on(const link& p, const link& q, const link& r, const link& d, const link& e, const link& f) {
        for (link s : points_on(f)) {
            g_node* k = line_through(&centre_, s);
            if (!k) continue;
            for (link g : circles_through(s).outside(circle_, d, e, f)) {
                g_node* h = centre_of(g);
                if (!h || !lies_on(h, circle_)) continue;
                if (!lies_on(h, k) && !tangent_line_perpendicular_at(h, circle_, k)) continue;
                for (link t : points_on(g).outside(p, q, r, s, h)) {
                    const link t_on_k = lies_on(t, k), t_on_d = lies_on(t, d);
                    if (!t_on_k || !t_on_d) continue;
                    with({s, g, t_on_k, t_on_d}, [&] {
                        witnesses keep(path_.begin(), path_.end());
                        prune_with_images(t.reversed(), keep);
                    });
                }
            }
        }
    }

    g_node& circle_;
    g_node& centre_;
    std::vector<link> path_;
};

// The points of a chain of equal spans that runs around a circle and back to its start, or none. The first
// point is the last one walked to, as the rules read it.
std::vector<g_node*> equal_distance_cycle(g_node& start, g_node& length, const visited_nodes& on_circle) {
    std::vector<g_node*> cycle;
    g_node* previous = nullptr;
    for (g_node* at = &start;;) {
        if (!on_circle.contains(*at)) return {};
        // A chain that closes away from its start would be walked for ever.
        if (std::any_of(cycle.begin(), cycle.end(), [&](g_node* seen) { return identical(seen, at); }))
            return {};
        cycle.push_back(at);
        const link next = scan_spans(at).first_where(
            [&](link side) { return length_class(side) == &length && !identical(side, previous); });
        if (!next) return {};
        if (identical(next, start)) break;
        previous = at;
        at = next.to;
    }
    std::reverse(cycle.begin(), cycle.end());
    return cycle;
}

// Opposite sides of an inscribed equilateral polygon of an even number of sides are parallel.
void opposite_sides_parallel(const std::vector<g_node*>& cycle) {
    const std::size_t n = cycle.size(), half = n / 2;
    for (std::size_t i = 0; i < half; ++i) {
        g_node* side = line_through(cycle[i], cycle[i + 1]);
        const junction opposite = find_line_through(cycle[i + half], cycle[(i + half + 1) % n]);
        if (side && opposite && parallel(opposite.first, side)) prune(opposite.first);
    }
}

// With a multiple of four sides, sides a quarter turn apart are perpendicular.
void quarter_sides_perpendicular(const std::vector<g_node*>& cycle) {
    const std::size_t n = cycle.size(), quarter = n / 4;
    if (n % 4 != 0) return;
    for (std::size_t i = 0; i < n; ++i) {
        g_node* side = line_through(cycle[i], cycle[(i + 1) % n]);
        const junction turned = find_line_through(cycle[(i + quarter) % n], cycle[(i + quarter + 1) % n]);
        if (side && turned && perpendicular(turned.first, side)) prune(turned.first);
    }
}

// Two points of the first list, of different clusters, that lie on `other`.
std::optional<std::pair<link, link>> two_points_on(const link_list& points, node_ref other) {
    const link_list on_other =
        points.where([&](link point) { return static_cast<bool>(lies_on(point, other)); });
    for (link first : on_other)
        if (const link second = on_other.outside(first).first()) return std::pair{first, second};
    return std::nullopt;
}

} // namespace

// Ten steps of the classical construction of the pentagon inscribed in a circle: the last incidence follows.
void pentagon_construction_rule(g_node& circle) {
    if (current_counts().circles < 5) return;
    if (g_node* centre = centre_of(circle)) pentagon_search(circle, *centre).run();
}

// An inscribed polygon of six or more equal sides is regular.
void regular_polygon_rule(g_node& circle) {
    if (current_counts().equal_distances < 6 || !centre_of(circle)) return;
    visited_nodes on_circle;
    std::vector<g_node*> points;
    for (link point : points_on(circle))
        if (on_circle.add(point)) {
            on_circle.add_bundle(point);
            points.push_back(point.to);
        }
    if (points.size() < 6) return;
    std::vector<g_node*> walked;
    for (g_node* start : points)
        for (link side : spans(start)) {
            g_node* length = length_class(side);
            if (!length || std::find(walked.begin(), walked.end(), length) != walked.end()) continue;
            const std::vector<g_node*> cycle = equal_distance_cycle(*start, *length, on_circle);
            if (cycle.size() < 6 || cycle.size() % 2 != 0) continue;
            walked.push_back(length);
            opposite_sides_parallel(cycle);
            quarter_sides_perpendicular(cycle);
        }
}

// The hexagon drawn with the compass: circles of the same radius centred on the circle through its centre.
void hexagon_construction_rule(g_node& circle) {
    if (current_counts().circles < 3 || !scan_incidences(circle).at_least(4)) return;
    g_node* centre = centre_of(circle);
    const link_list at_centre = incidences(centre);
    if (at_centre.size() < 2) return;
    const link_list arcs = at_centre.of_kind(kinds::circle).outside(circle);
    if (arcs.size() < 2) return;
    const link_list on_circle = points_on(circle);
    for (link first_arc : arcs) {
        g_node* first_centre = centre_of(first_arc);
        if (!first_centre || !lies_on(first_centre, circle)) continue;
        const auto a = two_points_on(on_circle, first_arc);
        if (!a) continue;
        const auto [a1, a2] = *a;
        for (link second_arc : arcs.after(first_arc).outside(first_arc)) {
            g_node* second_centre = centre_of(second_arc);
            if (!second_centre || !lies_on(second_centre, circle)) continue;
            const auto b = two_points_on(on_circle.outside(a1, a2), second_arc);
            if (!b) continue;
            auto [b1, b2] = *b;
            const vec2 u = unit(position_of(a1) - position_of(a2)),
                       w = unit(position_of(b1) - position_of(b2));
            if (dot(u, w) < -res_angular()) std::swap(b1, b2);
            g_node* across = line_through(a1, b1);
            const junction back = find_line_through(a2, b2);
            if (across && back && parallel(back.first, across)) prune(back.first);
            g_node* a1_side = line_through(a1, first_centre);
            g_node* b2_side = line_through(b2, second_centre);
            g_node* a2_side = line_through(a2, first_centre);
            const junction b1_side = find_line_through(b1, second_centre);
            if (a1_side && b2_side && parallel(a1_side, b2_side) && a2_side && b1_side &&
                parallel(a2_side, b1_side.first))
                prune(b1_side.first);
        }
    }
}

namespace {

// The sense along `direction` from `from` to where the constraint touches, given a recorded contact.
double along(vec2 direction, vec2 from, vec2 to) { return dot(to - from, direction); }

// Two touching circles, where they touch as recorded, and their centres.
struct touching_pair {
    g_node& circle;
    const link& other;
    vec2 contact;
    vec2 centre;
    vec2 other_centre;
};

// Seen along `direction`, a tangent's recorded contact lies on the side of the circle's centre that faces
// the point where the two circles touch.
bool touches_on_near_side(vec2 direction, vec2 contact, vec2 centre, const link& touch) {
    const std::optional<vec2> v = recorded_contact(touch.reversed());
    return v && along(direction, contact, centre) * along(direction, centre, *v) < 0;
}

// A tangent of the other circle through r parallel to `tangent`, touching it on the far side.
bool has_parallel_tangent_at(const touching_pair& pair, vec2 direction, const link& r, const link& tangent) {
    for (link far_tangent : lines_through(r).parallel_to(tangent)) {
        const link r_touch = touches(far_tangent, pair.other);
        if (r_touch && !touches_on_near_side(direction, pair.contact, pair.other_centre, r_touch))
            return true;
    }
    return false;
}

// The points r of the other circle on the line where a parallel of q's tangent touches it.
bool prune_at_far_point(const touching_pair& pair, vec2 direction, const link_list& along_line, const link& q,
                        const link& tangent) {
    for (link r : along_line.outside(q)) {
        if (!lies_on(r, pair.other) || !scan_incidences(r).at_least(2)) continue;
        if (has_parallel_tangent_at(pair, direction, r, tangent) && prune(pair.other)) return true;
    }
    return false;
}

// The tangents of the circle at q, a point of the circle on the line, that touch it on the far side.
bool prune_from_near_point(const touching_pair& pair, vec2 direction, const link_list& along_line,
                           const link& q) {
    for (link tangent : lines_through(q)) {
        const link q_touch = touches(tangent, pair.circle);
        if (!q_touch || touches_on_near_side(direction, pair.contact, pair.centre, q_touch)) continue;
        if (prune_at_far_point(pair, direction, along_line, q, tangent)) return true;
    }
    return false;
}

// The points q of the circle on a line through p, a point of both circles.
bool prune_along(const touching_pair& pair, const link& p, const link& line) {
    const vec2 direction = direction_of(line);
    const link_list along_line = points_on(line).outside(p);
    for (link q : along_line) {
        if (!lies_on(q, pair.circle) || !scan_incidences(q).at_least(2)) continue;
        if (prune_from_near_point(pair, direction, along_line, q)) return true;
    }
    return false;
}

// The lines through the points that both circles pass through.
bool prune_through_common_points(const touching_pair& pair) {
    for (link p : points_on(pair.circle)) {
        if (!lies_on(p, pair.other) || !scan_incidences(p).at_least(3)) continue;
        for (link line : lines_through(p))
            if (scan_incidences(line).at_least(3) && prune_along(pair, p, line)) return true;
    }
    return false;
}

} // namespace

// Two circles that touch are images of each other in a homothety about the contact: tangent lines at the
// ends of a line through a common point are parallel, and so the circles' tangency follows.
void homothetic_tangent_rule(g_node& circle) {
    const link_list touching = tangents_of(circle);
    const link_list touching_circles = touching.of_kind(kinds::circle);
    if (touching.size() < 2 || touching_circles.empty() || !scan_incidences(circle).at_least(2)) return;
    const vec2 centre = position_of(circle);
    for (link other : touching_circles)
        prune_through_common_points(
            {circle, other, recorded_contact(other).value_or(vec2{0, 0}), centre, position_of(other)});
}

// A circle D touching C and a circle concentric with C, through a point where C touches a line and a point
// on the concentric circle along the normal of that line through C's centre: C's touching the line follows.
void tangent_to_concentric_rule(g_node& circle) {
    const kind_counts& counts = current_counts();
    if (counts.tangents < 3 || counts.circles < 3) return;
    const link_list touching = tangents_of(circle);
    if (touching.size() < 2) return;
    g_node* centre = centre_of(circle);
    if (!centre) return;
    const link_list lines = touching.of_kind(kinds::line);
    for (link middle : touching.of_kind(kinds::circle)) {
        if (!middle.attached() || !scan_incidences(middle).at_least(2) ||
            !scan_tangents_of(middle).at_least(2))
            continue;
        const link_list on_middle = points_on(middle);
        for (link outer : tangents_of(middle, kinds::circle).outside(circle)) {
            if (!outer.attached() || !concentric(outer, circle)) continue;
            for (link line : lines) {
                if (!line.attached()) continue;
                const auto normal_contact = [&](link p) {
                    if (!lies_on(p, line) || !lies_on(p, circle)) return false;
                    return !on_middle.outside(p)
                                .where([&](link q) {
                                    return lies_on(q, outer) && perpendicular(line_through(centre, q), line);
                                })
                                .empty();
                };
                if (on_middle.first_where(normal_contact)) prune_with_images(line, {middle, outer});
            }
        }
    }
}

} // namespace rkn
