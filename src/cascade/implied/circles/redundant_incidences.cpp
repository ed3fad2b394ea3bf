// Classical theorems by which one incidence of a figure follows from the others.
#include "cascade/implied/circles/chords.h"
#include "cascade/implied/lines/line_nets.h"
#include "cascade/implied/rules.h"
#include "cascade/match/centre_lines.h"
#include "cascade/match/geometry_sides.h"
#include "cascade/match/incidence_memo.h"
#include "cascade/match/match.h"
#include "cascade/match/mirror_queries.h"

#include <algorithm>
#include <set>

namespace rkn {
namespace {

// A point of a line at which two circles touch.
struct contact_on_line {
    link point;
    g_node* first;
    g_node* second;
};

// Concentric circles touch concentric circles on their line of centres.
void collinear_tangent_contacts(g_node& line, incidence_memo& asked) {
    const link_list on_line = incidences(line);
    // Two contacts at distinct points of the line and a centre on it besides them.
    constexpr std::size_t fewest_on_line = 3;
    if (on_line.size() < fewest_on_line) return;
    std::vector<contact_on_line> contacts;
    for (link point : on_line) {
        const link_list& through = asked.incidences(point, kinds::circle | kinds::ellipse);
        for (link first : through)
            for (link second : through.except(first))
                if (active_link_between(first, d_type::tangent, second))
                    contacts.push_back({point, first.to, second.to});
    }
    for (const contact_on_line& kept : contacts)
        for (const contact_on_line& other : contacts) {
            if (other.point == kept.point || !concentric(other.first, kept.first) ||
                !concentric(other.second, kept.second))
                continue;
            const auto is_centre = [&](link centre) {
                return centre.attached() && centre != kept.point && centre != other.point;
            };
            if (kept.point.attached() && on_line.concentric_with(kept.first).first_where(is_centre))
                prune_with_images(other.point);
        }
}

void prune_diagonals(g_node& circle, g_node& side, g_node& opposite, g_node& left, g_node& right) {
    for (link corner : incidences(side)) {
        g_node* other_side = lies_on(corner, left) ? &right : lies_on(corner, right) ? &left : nullptr;
        if (!other_side) continue;
        for (link far_corner : incidences(opposite))
            for (link diagonal : lies_on(far_corner, other_side) ? incidences(corner) : link_list())
                if (!parallel(diagonal, side) && !points_on(diagonal).concentric_with(circle).empty())
                    prune_with_images(lies_on(diagonal, far_corner), {diagonal});
    }
}

// The diagonals of a parallelogram around a circle pass through its centre.
void circumscribed_parallelogram_diagonal(g_node& circle) {
    const link_list tangents = tangents_of(circle, kinds::line);
    if (tangents.size() < 4 || !scan_lines_through(centre_of(circle)).any()) return;
    std::vector<std::pair<link, link>> strips;
    for (link side : tangents)
        for (link opposite : tangents.after(side).parallel_to(side)) strips.emplace_back(side, opposite);
    for (auto first = strips.begin(); first != strips.end(); ++first)
        for (auto second = first + 1; second != strips.end(); ++second)
            if (!parallel(first->first, second->first))
                prune_diagonals(circle, first->first, first->second, second->first, second->second);
}

// The lines from one end of a chord that are perpendicular to it or diameters.
link_list uprights_from(g_node& circle, const link& end) {
    return lines_through(end.from).outside(end).where(
        [&](link line) { return perpendicular(line, end) || through_centre(line, circle); });
}

// When such a line from one end of a chord meets an end of a parallel chord, so does that from the other end.
void parallel_chords_feet(g_node& circle, const chord& base, const chord& top) {
    const auto reaches_top = [&](link line) {
        const link first = lies_on(line, top.a.from);
        return first ? first : lies_on(line, top.b.from);
    };
    for (link first : uprights_from(circle, base.a))
        for (link second : uprights_from(circle, base.b))
            if (const link foot = reaches_top(first); foot && !identical(first, second))
                prune_with_images(reaches_top(second), {foot, first, second});
}

void parallel_chords(g_node& circle, const circle_chords& chords) {
    for (const chord& base : chords.all())
        for (const chord& top : chords.parallel_to(base))
            if (base.attached() && top.attached() && !base.shares_end_with(top) &&
                top.line().get_number() >= base.line().get_number())
                parallel_chords_feet(circle, base, top);
}

g_node* reflected(node_ref node, node_ref axis) {
    return mirror_image_about(node, axis, detached_edges::included).node;
}

bool equal_offsets_from_axis(g_node& axis, g_node& x, g_node& y) {
    g_node* image = reflected(x, axis);
    const link first = span(image, axis), second = span(y, axis);
    return !identical(image, y) && same_length(first, second) &&
           first.constraint->data()->current_sign() == second.constraint->data()->current_sign();
}

bool diametral_pair(const link_list& diameters, const link& x_end, const link& y_end) {
    g_node &x = *x_end.from, &y = *y_end.from;
    return std::any_of(diameters.begin(), diameters.end(), [&](link diameter) {
        if (lies_on(x, diameter) && lies_on(y, diameter)) return true;
        g_node* image = reflected(x, diameter);
        for (link across : image ? diameters.perpendicular_to(diameter) : link_list())
            if (identical(reflected(image, across), y)) return true;
        return equal_offsets_from_axis(diameter, x, y) || equal_offsets_from_axis(diameter, y, x);
    });
}

// A half turn about the centre takes a chord to a parallel one.
void symmetric_parallel_chords(g_node& circle, const circle_chords& chords) {
    const link_list diameters = lines_through(centre_of(circle));
    if (diameters.empty()) return;
    for (const chord& base : chords.all())
        for (const chord& other : chords.parallel_to(base)) {
            const chord top =
                other.a_place > base.a_place && other.a_place != base.b_place ? other : other.reversed();
            if (!base.attached() || !top.attached() || top.a_place <= base.a_place ||
                top.a_place == base.b_place)
                continue;
            if ((diametral_pair(diameters, base.a, top.a) && diametral_pair(diameters, base.b, top.b)) ||
                (diametral_pair(diameters, base.a, top.b) && diametral_pair(diameters, base.b, top.a)))
                prune_with_images(top.b, {base.a, base.b, top.a});
        }
}

// Clockwise from the first.
std::vector<link> order_points_by_angle(g_node& circle, const link_list& points) {
    const vec2 centre = position_of(circle), start = position_of(points.first()) - centre;
    const auto angle = [&](link point) {
        const vec2 radius = position_of(point) - centre;
        return positive_angle_of({dot(radius, start), cross(radius, start)});
    };
    std::vector<link> ordered(points.begin(), points.end());
    std::stable_sort(ordered.begin() + 1, ordered.end(), [&](link a, link b) { return angle(a) < angle(b); });
    return ordered;
}

// In a hexagon whose opposite sides are parallel the sixth corner lies on the circle through the other five;
// likewise in a dodecagon whose six directions are perpendicular in pairs.
void inscribed_regular_polygon(g_node& circle) {
    const link_list points = points_on(circle);
    const std::size_t count = points.size();
    if (count != 6 && count != 12) return;
    const std::vector<link> corners = order_points_by_angle(circle, points);
    std::set<int> directions;
    for (std::size_t i = 0; i < count; ++i) {
        const link next = corners[(i + 1) % count];
        const link_list sides =
            lines_through(corners[i]).where([&](link line) { return lies_on(next, line); });
        if (sides.size() != 1) return;
        directions.insert(sides.first()->direction_id());
    }
    const auto has_perpendicular = [&](int id) { return directions.contains(-id); };
    if (directions.size() == count / 2 &&
        (count == 6 || std::all_of(directions.begin(), directions.end(), has_perpendicular)))
        prune(points.first());
}

// Circles centred on one diameter of a circle, which they touch at the same end, share that point.
void centre_line_contact(g_node& circle, centre_lines& centres) {
    const link_list touched = tangents_of(circle, kinds::circle);
    if (touched.size() < 2) return;
    for (link diameter : lines_through(centre_of(circle))) {
        const link_list centred =
            touched.where([&](link other) { return centres.through_centre(diameter, other); });
        for (link kept : centred)
            for (link contact : points_on(circle))
                for (link other : lies_on(contact, kept) ? centred.outside(kept) : link_list())
                    prune_with_images(lies_on(contact, other));
    }
}

void prune_around_circle(g_node& circle, centre_lines& centres, bool any_tangent) {
    if (any_tangent) circumscribed_parallelogram_diagonal(circle);
    // The points on the circle are some of its incidences: with fewer than four of those it has neither two
    // chords to compare nor the corners of a polygon.
    if (const link_list ends = incidences(circle); ends.size() >= 4) {
        const circle_chords chords(ends);
        parallel_chords(circle, chords);
        symmetric_parallel_chords(circle, chords);
        inscribed_regular_polygon(circle);
    }
    if (any_tangent) centre_line_contact(circle, centres);
}

} // namespace

void rule_redundant_incidences(node_list& nodes) {
    centre_lines centres;
    incidence_memo asked;
    // The theorems about contacts have nothing to find while the partition counts no tangent.
    const bool any_tangent = current_counts().tangents > 0;
    // A net of lines has lines of one direction.
    const bool any_parallel = current_counts().parallels > 0;
    // A hexagon of a net has six corners in six identity clusters, each on three lines by incidences of its
    // own: a coincidence of two lines joins them into one, so none serves two corners.
    constexpr int hexagon_incidences = 6 * 3;
    const bool any_hexagon = current_counts().coincidences >= hexagon_incidences;
    for_each_bundle(nodes, kinds::point | kinds::line | kinds::circle, [&](g_node& node) {
        if (node.is_line()) return any_tangent ? collinear_tangent_contacts(node, asked) : void();
        if (node.is_circle()) return prune_around_circle(node, centres, any_tangent);
        // Both closures start from a point on three lines.
        if (!any_parallel) return;
        const link_list through = incidences(node);
        if (through.size() < 3) return;
        if (any_hexagon) hexagon_closure(node, through);
        lattice_closure(node);
    });
}

} // namespace rkn
