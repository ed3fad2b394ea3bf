// Contacts that fixed geometry already implies, recognised by the construction pass. Each rule prunes the
// constraint that the rest of its configuration, held in place, makes say nothing new.
#include "cascade/construction/construction_steps.h"
#include "cascade/match/fixed_references.h"
#include "cascade/match/geometry_sides.h"
#include "cascade/match/match.h"
#include "cascade/match/mirror_queries.h"
#include "cascade/match/traversal.h"
#include "foundation/small_vector.h"
#include "geometry/pattern_geometry.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/identity_tests.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/kinds/shared_value.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/incident_queries.h"
#include "graph/queries/configuration_tests.h"
#include "host/context.h"
#include "kinds/patterns/pattern_node.h"
#include "partition/partition.h"
#include "resolution/internal/structure_node.h"

#include <cmath>
#include <iterator>
#include <optional>

namespace rkn {
namespace {

// ---- The normals of contacts on concentric circles

// The circles of one concentric group share a centre, and a contact at a known point of a known line puts it
// on the normal there. Two normals that cross place the centre; each further one must pass through it.
class tangency_normals {
public:
    // `of_circle` counts the contacts of the present circle from 1. For example, a horizontal line
    // touched at (0, 0) gives the normal x = 0 and a vertical one touched at (3, 4) gives y = 4;
    // they cross at (0, 4), the centre of circles with radius 4 and 3.
    void add(const link& tangency, const link& contact, int of_circle) {
        const vec2 along = unit(tangency->geometry().generic_direction());
        const internal_line normal(contact->geometry().generic_point(), perp(along));
        if (!first_) {
            first_.emplace(normal);
        } else if (!centre_) {
            // Normals that coincide, as at opposite ends of a diameter, place no centre, but the
            // second contact adds nothing and goes. Parallel normals that lie apart change
            // nothing, and the next one is compared with the first again.
            if (const std::optional<vec2> crossing = line_line_intersection(*first_, normal))
                centre_ = crossing;
            else if (geometries_identical(*first_, normal))
                prune(contact);
        } else if (point_coincides_with_g(internal_point(*centre_), normal)) {
            prune(contact);
            // The first contact of a circle keeps its tangency, because that still ties the radius
            // once the centre is known. From the second contact on, the tangency goes along with
            // the contact.
            if (of_circle > 1) prune(tangency);
        }
    }

private:
    // Set once, by the first normal of the group, and kept for comparison until a second one
    // crosses it.
    std::optional<internal_line> first_;
    std::optional<vec2> centre_;
};

// Every circle that no group has reached yet starts one, and most are alone in theirs.
using circle_group = small_vector<g_node*, 8>;

// In the order in which a walk from `start` along concentric constraints first reaches them.
circle_group concentric_group(g_node& start, visited_nodes& reached) {
    // The start is entered and marked before the walk, so a cycle of concentric constraints that
    // leads back to it is cut there. The group may also hold points, which its user skips.
    circle_group group{&start};
    reached.add(start);
    const auto onward = [](g_node* node) {
        std::vector<g_node*> next;
        for (link edge : own_links(node))
            if (edge.is(d_type::concentric)) next.push_back(edge.to);
        return next;
    };
    depth_first(&start, onward, [&](g_node* node) {
        // `reached` is shared by the walks from different starts, so a node found here belongs to
        // this group alone and is not gathered again.
        if (!reached.add(node)) return walk::skip;
        group.push_back(node);
        return walk::descend;
    });
    return group;
}

void prune_normal_tangencies(const circle_group& group) {
    // One object serves the whole group, so a centre found from the contacts of one circle also
    // judges those of its concentric neighbours.
    tangency_normals normals;
    // Goes from the circle reached last back to the start. The order matters: the earliest normals
    // place the centre, and only later contacts can be pruned.
    for (auto circle = std::make_reverse_iterator(group.end());
         circle != std::make_reverse_iterator(group.begin()); ++circle) {
        if (!(*circle)->is_circle()) continue;
        const link_list tangencies = tangents_of(*circle);
        const link_list contacts = tangencies.empty() ? link_list() : incidences(*circle);
        // Starts anew for each circle, and rises only for contacts that pass the tests below, so
        // it tells whether the radius was already tied by an earlier one.
        int count = 0;
        for (link tangency : tangencies) {
            if (!tangency->is_line()) continue;
            std::optional<bool> anchored; // looked for once a contact needs it
            for (link contact : contacts) {
                if (!contact->is_point()) continue;
                // A line that no fixed geometry holds has no normal here, and its contacts need no test.
                if (!anchored) anchored = anchor_of(tangency) != nullptr;
                if (!*anchored) break;
                // The point must lie on the line as both stand now, and must itself be anchored;
                // otherwise the normal through it would mean nothing.
                if (point_coincides_with_g(contact->geometry(), tangency->geometry()) && anchor_of(contact))
                    normals.add(tangency, contact, ++count);
            }
        }
    }
}

// Every rule here reads anchors, and finds nothing without them.
bool no_fixed_geometry() { return current_counts().fixed_geometry == 0; }

// ---- Mirror images

vec2 mirrored_in(vec2 point, const internal_geometry& axis) {
    // Goes from the point to its foot on the axis and as far again. In the axis y = 0 the point
    // (1, 3) has the foot (1, 0) and the image (1, -3).
    return 2.0 * point_foot_on_line(point, axis) - point;
}

// The node must have an anchor: the result is used without a test, so callers check `anchor_of`
// first.
const internal_geometry& anchor_geometry(node_ref node) { return anchor_of(node)->geometry(); }

// ---- Circles

struct touching_circle {
    // `by` is the constraint to prune if the contact proves to be implied: the tangency itself, or
    // the incidence between the shared point and the line of centres.
    link circle;
    d_node* by;
};

// The circles that touch the circle: by a tangency, or at a point that lies on their line of centres.
std::vector<touching_circle> touching_circles(g_node& circle) {
    // One circle can be listed more than once, through a tangency and through several shared
    // points or lines. The caller has to skip such pairs.
    std::vector<touching_circle> found;
    for (link other : tangents_of(circle, kinds::circle)) found.push_back({other, other.constraint});
    g_node* centre = centre_of(circle);
    // Contacts through a shared point need a line that both centres lie on, so without a centre
    // point only the tangencies are returned.
    if (!centre || !centre->is_point()) return found;
    for (link point : points_on(circle))
        for (link other : circles_through(point).outside(circle)) {
            g_node* other_centre = centre_of(other);
            if (!other_centre || !other_centre->is_point()) continue;
            for (link line : lines_through(point))
                if (lies_on(line, centre) && lies_on(line, other_centre))
                    found.push_back({other, line.constraint});
        }
    return found;
}

// Both circles stand on one side of the line.
bool on_one_side(vec2 first_centre, vec2 second_centre, node_ref line) {
    // The comparison is strict, so a product of zero does not count as one side.
    return side_product(first_centre, second_centre, line) > 0;
}

// ---- Curves

struct curve_contact {
    vec2 point, direction;
};

// The parameter belongs to the curve's end of the tangency, while the link runs from the circle;
// hence the reversed edge. Without a parameter the place of contact is unknown and nothing is
// returned.
std::optional<curve_contact> contact_on_curve(const link& tangency) {
    const p_node* parameter = p_node_at(*tangency.reversed().edge);
    if (!parameter) return std::nullopt;
    const internal_geometry& curve = tangency->geometry();
    const double t = parameter->parameter();
    return curve_contact{curve.point_at(t), unit(curve.derivative_at(t))};
}

// Parallels and perpendiculars that the host states lead from a to b. Those that the engine derives may come
// from the very identity that the path is to show redundant.
bool stated_direction_path(g_node& a, g_node& b) {
    // Parallels and perpendiculars may be mixed along the path. It shows that the two directions
    // are tied to each other, not at which angle.
    const auto stated = [](link edge) {
        return (edge.is(d_type::parallel) || edge.is(d_type::perpendicular)) &&
               !is_internal_constraint(*edge.constraint);
    };
    return find_path(a, stated, [&](g_node& reached) { return &reached == &b; }).has_value();
}

} // namespace

void concentric_tangent_pass(partition& part) {
    if (part.counts.tangents == 0 || part.counts.circles == 0) return;
    visited_nodes reached;
    // A circle already gathered into an earlier group is passed over, so each concentric group is
    // examined once.
    for (g_node* circle : nodes_of(part.unknown_list, kinds::circle))
        if (!reached.contains(circle)) prune_normal_tangencies(concentric_group(*circle, reached));
}

void point_symmetric_circle_rule(g_node& point) {
    // An anchored point needs no mirror image to place it, so the rule is for free points only.
    if (current_counts().symmetries == 0 || no_fixed_geometry() || anchor_of(point)) return;
    for (link circle : links(point, d_type::concentric)) {
        if (anchor_of(circle)) continue;
        for (link mirror : mirror_links(point)) {
            g_node* image = image_across(mirror);
            g_node* axis = axis_of(mirror);
            if (!anchor_of(image) || !anchor_of(axis)) continue;
            // The fixed image and axis fix where the point must be, whatever its present position.
            // An image at (0, 5) and the axis y = 0 put the centre at (0, -5).
            const vec2 centre = mirrored_in(anchor_geometry(image).generic_point(), anchor_geometry(axis));
            for (link twin : held_links(image, d_type::concentric)) {
                // The twin around the image lends its radius, which is why both circles must be
                // known to have the same one. If it is 2, a fixed point at (2, -5) already lies on
                // the circle around (0, -5), and its incidence is pruned.
                if (!anchor_of(twin) || !same_radius(twin, circle)) continue;
                const double radius = anchor_geometry(twin).circle_radius();
                for (link on : incidences(circle))
                    if (anchor_of(on) && std::abs(distance(anchor_geometry(on).generic_point(), centre) -
                                                  radius) < res_linear())
                        prune(on);
            }
        }
    }
}

void line_axis_point_rule(g_node& line) {
    if (current_counts().symmetries == 0 || no_fixed_geometry()) return;
    if (!anchor_of(line)) return;
    for (link mirror : mirror_links(line)) {
        g_node* axis = axis_of(mirror);
        // Looks for a point that lies on the image and on the axis. Such a point is its own mirror
        // image, so if the fixed line passes through it, the image does too.
        const link meeting = scan_points_on(image_across(mirror)).first_where([&](link point) {
            return static_cast<bool>(held_link(point, d_type::coincident, axis));
        });
        // What goes is the incidence of the point with the image line; the one with the axis
        // stays, since the conclusion rests on it.
        if (meeting && anchor_of(meeting) &&
            point_coincides_with_g(anchor_geometry(meeting), anchor_geometry(line)))
            prune(meeting);
    }
}

void line_symmetric_points_rule(g_node& line) {
    if (current_counts().symmetries == 0 || no_fixed_geometry()) return;
    const link_list on_line = incidences(line);
    // The rule applies only to a line with at least three incidences, and the line must also be
    // determined without help from this rule.
    if (on_line.size() < 3) return;
    const std::optional<internal_line> placed = determined_line(line);
    if (!placed) return;
    for (link point : on_line.of_kind(kinds::point)) {
        // Fixed points and fixed images are left out: the rule is about a free pair that only the
        // symmetry and its lines hold.
        if (anchor_of(point)) continue;
        for (link mirror : mirror_links(point)) {
            g_node* image = image_across(mirror);
            if (!image || anchor_of(image)) continue;
            const std::optional<internal_line> axis = determined_line(*axis_of(mirror));
            if (!axis) continue;
            // The placed line mirrored in the axis. For the line y = x and the axis y = 0 this is
            // y = -x, and the image of any point of the first lies on it, so its incidence with a
            // line found there says nothing new.
            const internal_line expected(*placed, *axis);
            for (link other : lines_through(image))
                if (const std::optional<internal_line> found = determined_line(other);
                    found && geometries_identical(expected, *found))
                    prune(other);
        }
    }
}

void tangent_channel_rule(g_node& line) {
    if (current_counts().tangents < 2 || no_fixed_geometry()) return;
    const link_list circles = tangents_of(line);
    if (circles.size() < 2) return;
    // The direction is looked for only once a pair of circles may need it.
    std::optional<std::optional<vec2>> along;
    for (link first : circles) {
        if (!first->is_circle()) continue;
        // The circle must touch a second line parallel to this one, so that the two form a
        // channel. An identical line is no other side and is excluded.
        const link other_side = scan_tangents_of(first, kinds::line).first_where([&](link side) {
            return !identical(side, line) && parallel(side, line);
        });
        const std::optional<vec2> first_centre = other_side ? fixed_anchor_position(first) : std::nullopt;
        if (!first_centre) continue;
        // The outer optional tells whether the direction was looked for, the inner one whether it
        // was found. Without a direction no pair can be judged, so the rule ends.
        if (!along) along = fixed_direction(line);
        if (!*along) return;
        for (link second : circles.after(first)) {
            if (!second->is_circle() || identical(second, first)) continue;
            const std::optional<vec2> second_centre = fixed_anchor_position(second);
            // Centres that coincide give no direction, and the unit vector of their difference
            // would be meaningless.
            if (!second_centre || distance(*first_centre, *second_centre) < res_linear()) continue;
            // The cross product of two unit vectors is the sine of their angle. Centres at (0, 1)
            // and (5, 1) in a channel along x give 0: the second circle has its centre on the
            // midline, so touching one side makes it touch the other.
            if (std::abs(cross(unit(*second_centre - *first_centre), **along)) <= res_angular())
                prune(touches(second, other_side));
        }
    }
}

void linear_pattern_spline_rule(g_node& pattern) {
    const pattern_geometry* step = pattern.geometry().as_pattern();
    if (!step || current_counts().splines < 2 || no_fixed_geometry()) return;
    // The pairs as they are now: what the rule prunes leaves the pattern's ring.
    for (link member : own_links(pattern)) {
        const structure_node* pair =
            member.is(d_type::pattern_member) ? member.constraint->structure() : nullptr;
        if (!pair || !pair->first().is_spline_node() || !pair->second().is_spline_node()) continue;
        // How many pattern steps lead from the first spline to the second; the tests of the two
        // points below measure against that many.
        const int steps = pair->reference_edge().pattern_multiplier(pair->first(), pair->second());
        for (link first : incidences(pair->first(), kinds::point)) {
            const p_node* first_parameter = p_node_at(*first.edge);
            if (!first_parameter || !is_anchor(first)) continue;
            for (link second : incidences(pair->second(), kinds::point)) {
                const p_node* second_parameter = p_node_at(*second.edge);
                if (!second_parameter || !is_anchor(second)) continue;
                // Points correspond when their parameters are exactly equal and neither is bound
                // to a side, or when the parameter nodes are recognised as matching.
                const bool corresponding = (first_parameter->side() == eval_side::none &&
                                            second_parameter->side() == eval_side::none &&
                                            first_parameter->parameter() == second_parameter->parameter()) ||
                                           is_p_node_for(*first_parameter, *second_parameter, true);
                if (!corresponding) continue;
                const internal_geometry &a = first->geometry(), &b = second->geometry();
                // Both points are fixed, so a pair that does not fit the pattern's direction or
                // spacing cannot be mended by moving either. It is marked as unresolvable, with
                // the pattern, and nothing is pruned for it.
                if (!step->instance_aligned(a, b, steps, res_linear(), res_angular()) ||
                    !step->instance_spaced(a, b, steps, res_linear())) {
                    mark_unresolvable({pattern, first, second});
                    continue;
                }
                edge_stack path;
                // A fixed pair also settles the pattern's direction. If relations of direction
                // already lead to the reference, the constraint at the top of that path goes and
                // the incidence stays; otherwise the second incidence goes.
                if (g_node* reference = node_cast<pattern_node>(pattern)->reference();
                    reference && find_relation_path(pattern, *reference, {.directions = true}, &path))
                    prune(&path.top()->constraint());
                else
                    prune(second);
            }
        }
    }
}

void circle_touching_pair_rule(g_node& circle) {
    if (no_fixed_geometry()) return;
    for (link about : links(circle, d_type::concentric)) {
        const g_node* centre = anchor_of(about);
        if (!centre) continue;
        const vec2 middle = centre->geometry().generic_point();
        // Gathered for the circle once per anchored centre, then compared pair by pair with j
        // above i, so that of two equivalent contacts the later one is pruned.
        const std::vector<touching_circle> touching = touching_circles(circle);
        for (std::size_t i = 0; i < touching.size(); ++i)
            for (link first_about : links(touching[i].circle, d_type::concentric)) {
                g_node* first_anchor = anchor_of(first_about);
                if (!first_anchor) continue;
                for (std::size_t j = i + 1; j < touching.size(); ++j) {
                    // The same circle may have been found in two ways, and its contact must not be
                    // judged redundant on its own account.
                    if (identical(touching[j].circle, touching[i].circle)) continue;
                    for (link second_about : links(touching[j].circle, d_type::concentric)) {
                        g_node* second_anchor = anchor_of(second_about);
                        if (!second_anchor || !equal_distance_pairs(*touching[i].circle.to, *first_anchor,
                                                                    *touching[j].circle.to, *second_anchor))
                            continue;
                        // Touching circles with matching distances to their anchors, whose anchors
                        // are equally far from the middle, are touched together. With the middle
                        // at (0, 0) and anchors at (-5, 0) and (0, 5), both distances are 5, so
                        // the second contact follows from the first.
                        const double first_distance = point_distance_to_g(middle, first_anchor->geometry());
                        const double second_distance = point_distance_to_g(middle, second_anchor->geometry());
                        if (std::abs(first_distance - second_distance) < res_linear()) prune(touching[j].by);
                    }
                }
            }
    }
}

void circle_tangent_curves_rule(g_node& circle) {
    const kind_counts& counts = current_counts();
    if (counts.splines + counts.parametric_curves == 0 || counts.tangents < 2 || no_fixed_geometry()) return;
    // Keeps only fixed curves whose tangency has a parameter with an active partner; two such
    // contacts are needed to compare.
    const link_list curves = tangents_of(circle).where([](link curve) {
        if (!is_a(curve, kinds::parametric | kinds::spline) || !is_anchor(curve)) return false;
        p_node* parameter = p_node_at(*curve.reversed().edge);
        return parameter && p_node_active_partner(*parameter, false);
    });
    if (curves.size() < 2) return;
    for (link first : curves)
        for (link second : curves.after(first)) {
            const std::optional<curve_contact> a = contact_on_curve(first), b = contact_on_curve(second);
            if (!a || !b) continue;
            // A circle that touches two directions at two points meets the chord between them at
            // equal angles. For contacts (1, 0) along x and (0, 1) along y the chord is (1, -1)
            // and both products have the size 1. The absolute values make the sense in which a
            // curve runs irrelevant.
            const vec2 between = a->point - b->point;
            if (std::abs(std::abs(cross(a->direction, between)) - std::abs(cross(b->direction, between))) <
                res_linear())
                prune(second);
        }
}

void equal_circles_tangent_line_rule(g_node& circle) {
    if (is_anchor(circle) || current_counts().tangents < 2 || no_fixed_geometry()) return;
    const link_list lines = tangents_of(circle, kinds::line);
    // The circle itself is not fixed, but its centre must be held at a fixed place, as that is
    // what the other centre is measured from.
    const std::optional<vec2> centre = lines.empty() ? std::nullopt : fixed_anchor_position(circle);
    if (!centre) return;
    for (link line : lines) {
        const std::optional<vec2> along = fixed_direction(line);
        const link_list touching = along ? tangents_of(line) : link_list();
        if (touching.size() < 2) continue;
        for (link other : touching.outside(circle)) {
            // Without an equal radius, centres level with each other would not imply a second
            // tangency; and a concentric circle has no line of centres to compare.
            if (concentric(other, circle) || !same_radius(other, circle)) continue;
            const std::optional<vec2> other_centre = fixed_anchor_position(other);
            if (!other_centre || distance(*centre, *other_centre) < res_linear()) continue;
            // Centres at (0, 2) and (6, 2) with radius 2 lie along the line y = 0 and on one side
            // of it. If the first circle touches the line, so does the other, and its tangency is
            // pruned.
            if (std::abs(cross(*along, unit(*centre - *other_centre))) <= res_angular() &&
                on_one_side(*centre, *other_centre, line))
                prune(other);
        }
    }
}

void circle_tangent_chain_rule(g_node& circle) {
    if (current_counts().tangents < 2 || no_fixed_geometry()) return;
    g_node* fixed = anchor_of(circle);
    if (!fixed || !scan_tangents_of(fixed).any()) return;
    for (link first : tangents_of(fixed, kinds::circle)) {
        g_node* first_centre = centre_of(first);
        if (!first_centre || !first_centre->is_point()) continue;
        for (link point : held_links(fixed, d_type::coincident, kinds::point)) {
            // The point must lie on both the fixed circle and the one touching it, which makes it
            // the place where they touch.
            const link on_first = lies_on(point, first);
            if (!on_first || !anchor_of(point)) continue;
            for (link line : active_links(point, d_type::coincident, kinds::line)) {
                // Works out where the line would stand by its own surroundings and tests that
                // copy, so the line itself is not moved.
                const std::optional<transform> placed = node_local_configuration(line);
                if (!placed) continue;
                const internal_line held(placed->apply_point(position_of(line)),
                                         placed->apply_direction(direction_of(line)));
                // A line through the contact point that touches the fixed circle is the common
                // tangent there, so the first circle touches it as well.
                if (!geometries_touch(fixed->geometry(), held)) continue;
                for (link second : tangents_of(line, kinds::circle)) {
                    // The second circle must have the first one's radius: only then do their
                    // centres lie equally far from the line, which makes a parallel through one
                    // centre pass through the other.
                    if (concentric(second, fixed) || concentric(second, first) || !same_radius(second, first))
                        continue;
                    g_node* second_centre = centre_of(second);
                    if (!second_centre || !second_centre->is_point()) continue;
                    const junction centres = find_line_through(first_centre, second_centre);
                    if (!centres) continue;
                    const std::optional<vec2> centres_along = fixed_direction(centres.first);
                    // The line of centres may be parallel by constraint or by its fixed direction.
                    // Then its incidence with the first centre follows from the rest and is
                    // pruned.
                    if (parallel(centres.first, line) ||
                        (centres_along &&
                         std::abs(cross(*centres_along, held.line_direction())) <= res_angular()))
                        prune_with_images(centres.first, {centres.second, on_first});
                }
            }
        }
    }
}

void ellipse_symmetric_points_rule(g_node& ellipse) {
    if (no_fixed_geometry()) return;
    g_node* centre = centre_of(ellipse);
    const link_list points = incidences(ellipse);
    if (!centre || !centre->is_point() || points.size() < 3) return;
    for (link first : points) {
        if (!first->is_point()) continue;
        // A line through a point of the ellipse and its centre, parallel to the ellipse, is an
        // axis of symmetry. It has to be anchored, since the mirror image is computed from where
        // it stands.
        g_node* axis = line_through(first, centre);
        if (!axis || !parallel(axis, ellipse) || !anchor_of(axis)) continue;
        for (link second : points) {
            if (!second->is_point() || identical(second, first) || !anchor_of(second)) continue;
            const vec2 mirrored = mirrored_in(anchor_geometry(second).generic_point(), anchor_geometry(axis));
            // Searching only after `second` keeps one of each mirrored pair. In the axis y = 0 a
            // fixed point at (2, 1) implies one at (2, -1), so the later incidence goes. The point
            // that gave the axis takes no part.
            for (link third : points.after(second))
                if (third->is_point() && !identical_to_any(third, first, second) && anchor_of(third) &&
                    distance(anchor_geometry(third).generic_point(), mirrored) < res_linear())
                    prune(third);
        }
    }
}

namespace {

void spline_symmetric_circle_rule(g_node& spline) {
    for (link mirror : active_links(spline, d_type::symmetry_member)) {
        g_node* image = image_across(mirror);
        g_node* axis = axis_of(mirror);
        if (!image || !image->is(geometry_kind::spline)) continue;
        for (link point : incidences(image, kinds::point)) {
            const p_node* parameter = point.constraint->has_p_node_edge ? p_node_at(*point.edge) : nullptr;
            if (!parameter || parameter->side() != eval_side::none) continue;
            // The same parameter on the fixed spline gives the mirror image of the point, so the
            // point's own position is not needed. Parameters bound to a side were left out above.
            const vec2 on_spline = spline.geometry().point_at(parameter->parameter());
            for (link circle : circles_through(point)) {
                g_node* centre = centre_of(circle);
                // A circle with its centre on the axis is its own mirror image. With the centre
                // (0, 0), radius 5 and the axis y = 0, a spline point at (3, 4) means that the
                // image at (3, -4) is on the circle too.
                if (!anchor_of(circle) || !centre || !lies_on(centre, axis)) continue;
                const internal_geometry& held = circle->geometry();
                if (std::abs(distance(on_spline, held.circle_center()) - held.circle_radius()) <=
                    res_linear())
                    prune(circle);
            }
        }
    }
}

void spline_symmetry_in(node_list& list) {
    for (g_node* node : nodes_of(list)) {
        // A node with a member list is searched in place of being tested itself, so splines inside
        // sets are reached at whatever depth they lie.
        if (node_list* members = node->member_list())
            spline_symmetry_in(*members);
        else if (node->is(geometry_kind::spline) && is_anchor(node))
            spline_symmetric_circle_rule(*node);
    }
}

} // namespace

void spline_symmetry_pass(partition& part) {
    // The rule needs a spline and its mirrored copy, so fewer than two splines or no symmetry ends
    // it at once.
    if (part.counts.splines < 2 || part.counts.symmetries == 0 || no_fixed_geometry()) return;
    spline_symmetry_in(part.unknown_list);
}

void tangency_point_rule(partition& part) {
    if (part.counts.tangents == 0 || no_fixed_geometry()) return;
    constexpr kinds touching =
        kinds::circle | kinds::ellipse | kinds::parametric | kinds::spline | static_cast<kinds>(1u << 15);
    for_each_bundle(part.unknown_list, touching, [](g_node& node) {
        for (link curve : tangents_of(node)) {
            if (curve->is_parameter_like() || !is_anchor(curve)) continue;
            const p_node* parameter = p_node_at(*curve.reversed().edge);
            if (!parameter || parameter->side() != eval_side::none) continue;
            // The tangency's parameter gives the place of contact on the fixed curve. The node
            // passes through it already, so a fixed point found there, within the linear
            // tolerance, adds nothing by its incidence.
            const vec2 contact = curve->geometry().point_at(parameter->parameter());
            for (link point : incidences(node, kinds::point))
                if (is_anchor(point) && distance(contact, position_of(point)) < res_linear()) prune(point);
        }
    });
}

void set_shared_line_rule(g_node& set) {
    for (g_node* point : members_of_set(set, kinds::point)) {
        const std::vector<g_node*> twins = bundle_of(point);
        // A point bundled with nothing but itself ties the set to no other.
        if (twins.size() < 2) continue;
        for (g_node* twin : twins) {
            g_node* other_set = set_of(twin);
            if (!other_set || other_set == &set) continue;
            for (link line : held_links(twin, d_type::coincident, kinds::line)) {
                // The line has to belong to the same other set as the twin, so that point and line
                // are held rigidly together there.
                if (set_of(line) != other_set) continue;
                const std::vector<g_node*> copies = bundle_of(line);
                if (copies.size() < 2) continue;
                for (g_node* copy : copies) {
                    // Declared inside the loop, so each copy starts with an empty path and `top`
                    // below is the last constraint of its own bundle path.
                    edge_stack path;
                    // The copy must lie in this set and pass through the shared point. The point
                    // then fixes the line's place and the stated relations its direction, so the
                    // bundle constraint between the two lines repeats what is known.
                    if (set_of(copy) != &set || !held_link(copy, d_type::coincident, point) ||
                        !find_bundle_path(*copy, line, &path) || !stated_direction_path(*copy, line))
                        continue;
                    prune(&path.top()->constraint());
                }
            }
        }
    }
}

} // namespace rkn
