// Classical constructions with circles state some incidences and tangencies twice. Each rule here knows one
// such construction and prunes the constraint that follows from the others.
#include "cascade/implied/circles/circle_constructions.h"
#include "cascade/implied/constraint_fetch.h"
#include "cascade/implied/ellipses/constructions.h"
#include "cascade/implied/rules.h"
#include "cascade/match/geometry_sides.h"
#include "cascade/match/match.h"
#include "foundation/small_vector.h"
#include "geometry/internal_geometry.h"

#include <algorithm>
#include <cstddef>

namespace rkn {
namespace {

// Tangent circles touch on their line of centres. `circle` and `line` are seen from a common point.
void tangent_circles_centre_line(const link& circle, const link& line) {
    g_node& point = *circle.from;
    const link other =
        link_query(circle, d_type::tangent, kinds::circle).active().first_where([&](link touched) {
            return lies_on(point, touched) && through_centre(line, circle) && through_centre(line, touched);
        });
    if (other) prune_with_images(centres_beyond_point_same_side(circle, other, point, line) ? circle : line);
}

// Circles that touch one line at one point touch each other.
void common_tangent_point(const link& circle, const link& line, node_set& pruned) {
    const link other = scan_tangents_of(circle, kinds::circle).first_where([&](link touched) {
        return lies_on(circle.from, touched) && (touches(touched, line) || lies_on(touched, line));
    });
    if (prune_with_images(other)) pruned.set(*other.constraint);
}

// The normal at a point where two circles touch a line passes through both centres.
void normal_through_centres(const link& circle, const link& line, node_set& pruned) {
    for (link other : circles_through(circle.from).outside(circle)) {
        if (!touches(other, line) && !touches(other, circle)) continue;
        for (link normal : lines_through(centre_of(circle)).perpendicular_to(line))
            if (const link other_centre = through_centre(normal, other);
                other_centre && other_centre != normal.reversed()) {
                const link redundant = anchor_of(other_centre) ? normal : other_centre;
                if (prune_with_images(redundant)) pruned.set(*redundant.constraint);
                return;
            }
    }
}

void point_on_circle_and_line_rules(g_node& point, node_set& pruned) {
    // What the rules prune leaves the links that they skip, and they add none: one walk serves every circle.
    const link_list through = incidences(point);
    const link_list circles = through.of_kind(kinds::circle);
    if (circles.empty()) return;
    const link_list lines = through.of_kind(kinds::line);
    for (link circle : circles)
        for (link line : lines) {
            if (circle.attached() && line.attached()) tangent_circles_centre_line(circle, line);
            if (!circle.attached() || !line.attached() || !touches(circle, line)) continue;
            common_tangent_point(circle, line, pruned);
            normal_through_centres(circle, line, pruned);
        }
}

void prune_right_angles_over(g_node& circle, const link& diameter, g_node& opposite) {
    g_node& start = *diameter.from;
    for (link side : lines_through(start).outside(diameter))
        for (link corner : points_on(side).outside(start, opposite))
            if (lies_on(corner, circle))
                for (link closing : lines_through(corner).perpendicular_to(side))
                    prune_with_images(lies_on(opposite, closing));
}

// The angle in a semicircle is a right angle.
void thales_right_angle(g_node& point) {
    const link_list through = active_incidences(point);
    if (through.size() < 3) return;
    for (link circle : through.of_kind(kinds::circle))
        for (link diameter : through.of_kind(kinds::line)) {
            const link_list along = active_incidences(diameter).outside(point);
            const link centre = along.concentric_with(circle).first();
            if (!centre) continue;
            for (link opposite : along.of_kind(kinds::point).outside(centre))
                if (lies_on(opposite, circle)) prune_right_angles_over(circle, diameter, opposite);
        }
}

// Pruned incidences count.
junction line_through_two_centres(g_node* a, g_node* b) {
    const link_list through_b = active_incidences(b);
    for (link line : active_incidences(a, kinds::line))
        if (const link second = through_b.first_to(line)) return {line, second};
    return {};
}

// Whether each circle of the pass, by its place in the list, touches a circle by an active tangency, as the
// sweep of `tangent_circles_perpendicular_centres` found, for the sweep of `equal_circles_tangent_locus`
// after it. Those two sweeps change the graph only where they prune, and the record stands until the first
// prune.
class circle_contacts {
public:
    explicit circle_contacts(std::size_t circles) : touches_circle_(static_cast<int>(circles), true) {}

    void note(std::size_t place, bool touches_circle) {
        touches_circle_[static_cast<int>(place)] = touches_circle;
    }
    void note_prune() { pruned_ = true; }
    // Whether the circle at `place` is known to touch no circle.
    bool untouched(std::size_t place) const { return !pruned_ && !touches_circle_[static_cast<int>(place)]; }

private:
    small_vector<bool, 32> touches_circle_;
    bool pruned_ = false;
};

// Circles that touch a line, with their centres on one of its normals, touch each other.
void tangent_circles_perpendicular_centres(g_node& circle, const node_set& pruned, circle_contacts& contacts,
                                           std::size_t place) {
    const link_list touched = active_links(circle, d_type::tangent);
    const link_list others = touched.of_kind(kinds::circle);
    contacts.note(place, !others.empty());
    for (link other : others)
        for (link line : touched.of_kind(kinds::line)) {
            if (!touches(other, line)) continue;
            const junction centres = line_through_two_centres(centre_of(circle), centre_of(other));
            if (!perpendicular(centres.first, line)) continue;
            const link candidates[] = {other, centres.first, centres.second};
            if (std::count_if(candidates, candidates + 3,
                              [](link c) { return !c.attached_at_either_end(); }) >= 2)
                continue;
            const auto untouched = [&](link c) { return !pruned.is_set(*c.constraint); };
            contacts.note_prune();
            prune_with_images(*std::find_if(candidates, candidates + 2, untouched));
        }
}

bool lies_outside(node_ref point, g_node& circle) {
    return distance(position_of(point), position_of(circle)) - radius_of(circle) > -res_linear();
}

// The centres of equal circles that touch a circle on one side lie on a circle concentric with it.
void equal_circles_tangent_locus(g_node& circle, circle_contacts& contacts) {
    const link_list touched = active_links(circle, d_type::tangent, kinds::circle);
    for (link first : touched) {
        const link locus = circles_through(centre_of(first)).concentric_with(circle).first();
        if (!locus) continue;
        for (link other : touched.after(first).with_radius_of(first)) {
            g_node* centre = centre_of(other);
            if (centre && !identical(centre, locus.from) &&
                lies_outside(centre, circle) == lies_outside(locus.from, circle)) {
                contacts.note_prune();
                prune_with_images(lies_on(centre, locus), {locus});
            }
        }
    }
}

// Equal circles centred on a parallel of a line all touch it if one does.
void equal_circles_tangent_to_line(g_node& line) {
    const link_list touched = tangents_of(line, kinds::circle);
    for (link first : touched) {
        // Without an equal circle after it there is no group, and its centre need not be found.
        const link_list equal_after = touched.after(first).with_radius_of(first);
        if (equal_after.empty()) continue;
        g_node* centre = first.attached() ? centre_of(first) : nullptr;
        if (active_incidences(centre).parallel_to(line).empty()) continue;
        link_list group = equal_after.where([&](link other) {
            return other.attached() &&
                   parallel(line_through_two_centres(centre, centre_of(other)).first, line);
        });
        witnesses keep(group.begin(), group.end());
        keep.push_back(first);
        group.reverse();
        for (link other : group) prune_with_images(other, keep);
    }
}

using circle_rule = void (*)(g_node&);

// A partition's circles, which stay on the stack for a small one.
using circle_list = small_vector<g_node*, 32>;

void run_on_circles(const circle_list& circles, std::initializer_list<circle_rule> rules) {
    for (g_node* circle : circles)
        for (circle_rule rule : rules) rule(*circle);
}

} // namespace

// How many places of a circle's ring are fetched ahead of the walks over its tangencies.
constexpr int circle_ring_places = 8;

void circle_ellipse_configuration_pass(node_list& nodes) {
    const kind_counts& counts = current_counts();
    if (counts.circles == 0 && counts.ellipses == 0) return;
    circle_list circles;
    for_each_bundle(nodes, kinds::circle, [&](g_node& circle) { circles.push_back(&circle); });
    const auto circle_count = static_cast<std::size_t>(circles.size());
    std::reverse(circles.begin(), circles.end());

    rule_tangency_centres(nodes, nullptr);
    // Of the constructions around a point, only the angle in a semicircle holds no tangency.
    const bool any_tangent = counts.tangents > 0;
    node_set pruned;
    for_each_bundle(nodes, kinds::point, [&](g_node& point) {
        if (any_tangent) point_on_circle_and_line_rules(point, pruned);
        thales_right_angle(point);
    });
    circle_contacts contacts(circle_count);
    if (any_tangent)
        for (std::size_t place = 0; place < circle_count; ++place) {
            constraint_fetch::nodes_ahead_with_ring<circle_ring_places>(circles, place);
            tangent_circles_perpendicular_centres(*circles[static_cast<int>(place)], pruned, contacts, place);
        }
    if (counts.equal_radii > 0 && any_tangent) {
        for (std::size_t place = 0; place < circle_count; ++place)
            if (!contacts.untouched(place))
                equal_circles_tangent_locus(*circles[static_cast<int>(place)], contacts);
        for_each_bundle(nodes, kinds::line, equal_circles_tangent_to_line);
    }

    run_on_circles(circles,
                   {tangent_point_circle_rule, pentagon_construction_rule, hexagon_construction_rule});
    if (counts.equal_radii >= 2 && counts.circles >= 4 && counts.tangents >= 4)
        run_on_circles(circles, {rhombus_of_tangent_circles});
    if (counts.tangents >= 2) run_on_circles(circles, {mirrored_tangent_rule, distance_tangent_rule});
    if (counts.equal_distances >= 6) run_on_circles(circles, {regular_polygon_rule});
    if (counts.circles >= 2 && counts.tangents >= 3)
        run_on_circles(circles, {homothetic_tangent_rule, tangent_to_concentric_rule});

    for_each_bundle(nodes, kinds::ellipse, [](g_node& ellipse) {
        if (!ellipse.geometry().has_extension()) prune_ellipse_constructions(ellipse);
    });
}

} // namespace rkn
