// Where the centre of a circle must lie, given what the circle touches and passes through.
#include "cascade/implied/circles/chords.h"
#include "cascade/implied/placed_constraints.h"
#include "cascade/implied/rules.h"
#include "cascade/match/contact_sides.h"
#include "cascade/match/geometry_sides.h"
#include "cascade/match/match.h"
#include "cascade/match/mirror_queries.h"
#include "geometry/relations/distances.h"
#include "graph/class_ids.h"
#include "graph/graph_revision.h"
#include "graph/node_fetch.h"
#include "graph/walks/marking_walks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rkn {
namespace {

// Whatever else fits between the two walls is centred on their midline too. Answers whether the search is
// over.
bool centre_on_midline(g_node& known, const link& first, const link& second, g_node& midline,
                       rule_context& rule) {
    const kinds fitting = first->is_line() ? kinds::circle | kinds::ellipse : kinds::circle;
    for (link other : tangents_of(first, fitting).outside(known)) {
        const link last = touches(second, other);
        if (!last) continue;
        if (lies_on(centre_of(other), midline) || through_centre(midline, other)) {
            if (rule.pruning()) prune_with_images(last, {first, second, other});
        } else if (!last.constraint->retired) {
            if (rule.adding())
                rule.state(d_type::coincident, rule.centre_point(other), midline);
            else
                rule.prune_with_images(last, {first, second, other});
            return true;
        }
    }
    return false;
}

// Whether two of the walls, both attached, run side by side: without such a pair there is no midline to find,
// and the centre need not be looked for.
bool any_pair_of_walls(const link_list& walls) {
    for (link first : walls)
        for (link second : walls.after(first))
            if (same_position_by_ids(second, first) && first.attached() && second.attached()) return true;
    return false;
}

void midline_of_tangent_pair(g_node& node, visited_nodes& settled, linked_point_finder& centres,
                             rule_context& rule) {
    const link_list walls = tangents_of(node, node.is_circle() ? kinds::line | kinds::circle : kinds::line);
    if (walls.size() < 2 || !any_pair_of_walls(walls)) return;
    const link_list through = incidences(centres(node));
    for (link first : walls)
        for (link midline : through.where([&](link other) { return same_position_by_ids(other, first); }))
            for (link second : walls.after(first)) {
                if (!same_position_by_ids(second, first) || !first.attached() || !second.attached()) continue;
                // Every circle of a row would find again that all the others are centred already.
                if (settled.contains(first) && settled.contains(second) && settled.contains(midline))
                    continue;
                if (centre_on_midline(node, first, second, midline, rule)) return;
                for (link line : {first, second, midline}) settled.add(line);
            }
}

// Two circles between a line and one of its parallels, with a line through their centres.
struct circle_pair_in_strip {
    link first; // the tangencies of the line
    link second;
    link far_side; // of the second circle, seen from the parallel
    g_node* centres;
};

std::vector<circle_pair_in_strip> pairs_in_strips(g_node& line, const link_list& circles) {
    link_list far_sides;
    for (link circle : circles)
        far_sides.append(
            tangents_of(circle, kinds::line).parallel_to(line).outside(line).where([&](link wall) {
                return contacts_opposed_beyond_tolerance(circle.reversed(), wall);
            }));
    std::vector<circle_pair_in_strip> pairs;
    if (far_sides.outside(far_sides.first()).empty()) return pairs;
    const link_index index(circles);
    for (link wall : far_sides) {
        const link first = circles.first_to(wall.from);
        for (link second : index.among_after(first, tangents_of(wall)))
            if (g_node* centres =
                    concentric(first, second) ? nullptr : line_through(centre_of(first), centre_of(second)))
                pairs.push_back({first, second, touches(wall, second), centres});
    }
    return pairs;
}

// Two such pairs in different strips of one line, with parallel lines of centres: those run along the strips.
void parallel_centre_lines(g_node& line, rule_context& rule) {
    const link_list circles = tangents_of(line, kinds::circle);
    if (circles.size() < 4) return;
    const std::vector<circle_pair_in_strip> pairs = pairs_in_strips(line, circles);
    for (auto one = pairs.begin(); one != pairs.end(); ++one)
        for (auto other = one + 1; other != pairs.end(); ++other) {
            if (rule.adding() ? parallel(one->centres, line) : !one->far_side.attached()) break;
            const auto shared = [&](link circle) {
                return concentric(circle, one->first) || concentric(circle, one->second);
            };
            if (identical(one->far_side.from, other->far_side.from) ||
                !parallel(one->centres, other->centres) || shared(other->first) || shared(other->second))
                continue;
            if (rule.pruning())
                rule.prune(other->far_side);
            else if (may_be_joined(line, one->centres))
                rule.imply(d_type::parallel, line, one->centres);
        }
}

// The walks of the incidences of a circle's points, one for each point in the order of the circle's points.
using point_walks = std::vector<links_from>;

point_walks walks_of_points(g_node& circle) {
    const link_list points = points_on(circle);
    // The first tangent walks the ring of every point; asked for now, the points' first reads overlap.
    for (link point : points) node_fetch::node_itself(point.to);
    for (link point : points) node_fetch::first_edge(point.to);
    point_walks walks;
    walks.reserve(points.size());
    for (link point : points) walks.emplace_back(point, d_type::coincident);
    return walks;
}

// The incidences, seen from the points, of the circle's points with the given tangents.
link_list contacts_on(point_walks& walks, const link_list& tangents) {
    link_list contacts;
    for (link tangent : tangents)
        for (links_from& incidences : walks)
            if (const link contact = incidences.to(tangent)) contacts.push_back(contact);
    return contacts;
}

// The walks of the points of each circle that one visit of the circles made, kept for the next visit, which
// takes the circles in the same order, while the graph stands: the visit for the normals through the centre
// and the one for the diameters between parallel tangents both read them, and where nothing is implied in
// between the second finds what the first walked.
class kept_point_walks {
public:
    // Without a tangent there is no contact to find, and the points need not be listed.
    link_list first_visit(g_node& circle, const link_list& tangents) {
        if (tangents.empty()) return {};
        kept_.push_back({&circle, graph_revision, walks_of_points(circle)});
        return contacts_on(kept_.back().walks, tangents);
    }

    link_list next_visit(g_node& circle, const link_list& tangents) {
        if (tangents.empty()) return {};
        // A circle that the first visit passed by is walked afresh, and those kept after it wait their turn.
        for (std::size_t place = next_; place < kept_.size() && place < next_ + looked_ahead; ++place) {
            if (kept_[place].circle != &circle) continue;
            next_ = place + 1;
            if (kept_[place].revision != graph_revision) break;
            return contacts_on(kept_[place].walks, tangents);
        }
        point_walks walks = walks_of_points(circle);
        return contacts_on(walks, tangents);
    }

private:
    // How far along the kept walks the next visit looks for its circle.
    static constexpr std::size_t looked_ahead = 4;

    struct kept_walk {
        const g_node* circle;
        std::uint64_t revision;
        point_walks walks;
    };
    std::vector<kept_walk> kept_;
    std::size_t next_ = 0;
};

// Walks the points afresh.
link_list contacts_on(g_node& circle, const link_list& tangents) {
    if (tangents.empty()) return {};
    point_walks walks = walks_of_points(circle);
    return contacts_on(walks, tangents);
}

// Parallel tangents touch at the ends of a diameter.
void diameter_between_parallel_tangents(g_node& circle, kept_point_walks& kept, rule_context& rule) {
    const link_list contacts = kept.next_visit(circle, tangents_of(circle, kinds::line));
    for (link first : contacts)
        for (link second : contacts.parallel_to(first).outside(first))
            for (link normal : lines_through(first.from).perpendicular_to(first))
                if (!identical(first.from, second.from) &&
                    !active_link_between(second.from, d_type::coincident, normal))
                    rule.imply(d_type::coincident, second.from, normal);
}

// Incidences with a normal that the centre's incidence makes redundant. They are pruned together at the end.
struct implied_incidences {
    link_list redundant;
    witnesses keep;
};

bool centre_on_normal_allowed(g_node& circle, const link& contact, g_node& normal, g_node& centre) {
    if (touches(circle, normal)) return false;
    if (!is_anchor(circle) || !is_anchor(contact) || !is_anchor(contact.from)) return true;
    return point_distance_to_g(position_of(centre), normal.geometry()) < res_linear();
}

// The normal at a point of contact passes through the centre.
// With `kept`, the walks of the circle's points are kept for the visit that follows.
void normal_through_centre(g_node& circle, kept_point_walks* kept, implied_incidences& found,
                           rule_context& rule) {
    const link_list tangents = active_links(circle, d_type::tangent, kinds::line);
    for (link contact : kept ? kept->first_visit(circle, tangents) : contacts_on(circle, tangents)) {
        if (concentric(contact.from, circle)) continue;
        for (link normal : lines_through(contact.from).perpendicular_to(contact)) {
            if (const link centred = through_centre(normal, circle)) {
                const bool keep_normal = normal.constraint->retired;
                found.redundant.push_back(keep_normal ? centred : normal);
                found.keep.insert(found.keep.end(),
                                  {lies_on(contact.from, circle), contact, keep_normal ? normal : centred});
            } else if (rule.adding()) {
                g_node& centre = rule.centre_point(circle);
                if (!centre_on_normal_allowed(circle, contact, normal, centre)) continue;
                rule.state(d_type::coincident, centre, normal);
                return;
            }
        }
    }
}

// An inscribed right angle stands on a diameter.
void thales_diameter(g_node& circle, rule_context& rule) {
    const link_list ends = incidences(circle);
    if (ends.size() < 3) return;
    const circle_chords chords(ends);
    for (std::size_t corner = 0; corner < chords.place_count(); ++corner)
        for (const chord& first : chords.from(corner))
            for (const chord& second : chords.from(corner)) {
                if (!perpendicular(first.line(), second.line())) continue;
                for (const chord& third : chords.from(first.b_place))
                    if (third.b_place == second.b_place &&
                        !identical_to_any(third.line(), first.line(), second.line()) &&
                        !through_centre(third.line(), circle))
                        rule.state(d_type::coincident, rule.centre_point(circle), third.line());
            }
}

// The lines, seen from the ends of `across`, that are parallel to `diameter` at a shared distance from it.
link_list parallels_at_ends(g_node& circle, g_node& diameter, g_node& across) {
    link_list found;
    for (link end : points_on(across))
        if (!concentric(end, circle) && lies_on(end, circle))
            found.append(lines_through(end).parallel_to(diameter).where(
                [&](link line) { return span(diameter, line); }));
    return found;
}

// The parallels to a diameter through the ends of the perpendicular one are tangents.
void tangent_at_diameter_end(g_node& circle, linked_point_finder& centres, rule_context& rule) {
    if (current_counts().equal_distances == 0) return;
    const link_list diameters = lines_through(centres(circle));
    for (link diameter : diameters)
        for (link across : diameters.perpendicular_to(diameter)) {
            if (!scan_spans(diameter).any() || (anchor_of(diameter) && anchor_of(across))) continue;
            const link_list ends = parallels_at_ends(circle, diameter, across);
            for (link line : ends) {
                const auto opposite = [&](link other) {
                    return !identical(other.from, line.from) && !identical(other, line);
                };
                if (touches(line, circle) || !may_be_joined(line, circle) || !ends.first_where(opposite))
                    continue;
                add_placed_constraint(d_type::tangent, {circle, position_of(line.from)}, *line.to,
                                      rule.implied());
                rule.note();
            }
        }
}

// When the mirror image of the centre lies on the circle, the parallel to the axis through it is a tangent.
void tangent_at_mirrored_centre(g_node& circle, linked_point_finder& centres, rule_context& rule) {
    // Only a symmetry gives mirror images.
    if (current_counts().symmetries == 0) return;
    for (link mirror : mirror_links(centres(circle))) {
        if (!lies_on(image_across(mirror), circle)) continue;
        for (link line :
             lines_through(image_across(mirror)).parallel_to(axis_of(mirror)).outside(axis_of(mirror)))
            rule.prune(touches(line, circle));
    }
}

} // namespace

bool rule_tangency_centres(node_list& nodes, constraint_ring* implied) {
    const kind_counts& counts = current_counts();
    if (counts.circles == 0 && counts.ellipses == 0) return false;
    rule_context rule(implied);
    // Without a tangency all that is left to find is the centre on an inscribed right angle's hypotenuse,
    // and the tangents at the ends of a diameter; neither is pruned.
    const bool any_tangent = counts.tangents > 0;
    if (rule.pruning() && !any_tangent) return false;
    implied_incidences found;
    visited_nodes settled;
    linked_point_finder centres;
    // Adding, the diameters between parallel tangents are looked for after.
    kept_point_walks kept;
    kept_point_walks* keeps = rule.adding() && any_tangent ? &kept : nullptr;
    for_each_bundle(nodes, kinds::line | kinds::circle | kinds::ellipse, [&](g_node& node) {
        if (node.is_line()) return any_tangent ? parallel_centre_lines(node, rule) : void();
        if (any_tangent) midline_of_tangent_pair(node, settled, centres, rule);
        if (node.is_ellipse()) return;
        if (any_tangent) normal_through_centre(node, keeps, found, rule);
        if (rule.pruning()) return tangent_at_mirrored_centre(node, centres, rule);
        thales_diameter(node, rule);
        tangent_at_diameter_end(node, centres, rule);
    });
    if (rule.pruning()) {
        found.redundant.reverse();
        for (link incidence : found.redundant)
            if (incidence.attached()) rule.prune_with_images(incidence, found.keep);
    } else if (any_tangent) {
        for_each_bundle(nodes, kinds::circle,
                        [&](g_node& circle) { diameter_between_parallel_tangents(circle, kept, rule); });
    }
    return rule.changed();
}

} // namespace rkn
