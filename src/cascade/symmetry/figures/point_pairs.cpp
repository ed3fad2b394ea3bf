// Symmetries of points that fixed geometry, other symmetries or rigid sets already state, in whole or in
// part.
#include "cascade/match/geometry_sides.h"
#include "cascade/symmetry/figures/figures.h"
#include "cascade/symmetry/symmetry_steps.h"
#include "geometry/relations/distances.h"
#include "partition/partition.h"
#include "resolution/internal/structure_node.h"

#include <cmath>
#include <optional>
#include <unordered_map>

namespace rkn {
namespace {

// Where a line points, from the fixed geometry that its angles lead to.
// The pass prunes incidences of points on lines and gives up parts of symmetries, which leave the angles
// alone: the directions that it finds hold for the whole pass.
class known_directions {
public:
    // The object makes itself reachable through the static pointer, so the rules can ask for a
    // direction without being handed it. Keep one alive at a time, because the destructor clears
    // the pointer instead of restoring an earlier one.
    known_directions() { current_ = this; }
    ~known_directions() { current_ = nullptr; }
    known_directions(const known_directions&) = delete;
    known_directions& operator=(const known_directions&) = delete;

    // With no object alive, or for a null line, this searches afresh and stores nothing. Entries
    // are keyed by node address, and an empty result is stored too, so a line without a known
    // direction is searched once per pass.
    static std::optional<vec2> of(node_ref line) {
        if (!current_ || !line) return find(line);
        const auto [entry, is_new] = current_->found_.try_emplace(line.get());
        if (is_new) entry->second = find(line);
        return entry->second;
    }

private:
    static std::optional<vec2> find(node_ref line) {
        g_node* anchor = direction_anchor_of(line);
        // The anchor may stand square to the line, in which case its direction is turned a quarter
        // below. The sign of the result carries no meaning, so callers compare through absolute
        // values.
        if (!anchor || !aligned(anchor, line)) return std::nullopt;
        const vec2 d = direction_of(anchor);
        return perpendicular(anchor, line) ? perp(d) : d;
    }

    static inline known_directions* current_ = nullptr;
    std::unordered_map<const g_node*, std::optional<vec2>> found_;
};

std::optional<vec2> known_direction(node_ref line) { return known_directions::of(line); }

bool both_parts(const structure_node& parts) {
    return parts.relates_positions() && parts.relates_directions();
}
// The structure is dereferenced untested, so the member has to be an edge of a symmetry.
structure_node& parts_of(const link& member) { return *member.constraint->structure(); }

link_list mirrors_about(node_ref node, node_ref axis) {
    return mirror_links(node).where([&](link member) { return identical(axis_of(member), axis); });
}

// Fixed geometry keeps the incidences that were taken out as lying between fixed nodes.
bool stated_on(g_node& point, g_node& line) {
    return lies_on(&point, &line) || own_links_with_detached(point).first_where([&](link edge) {
        return edge.is(d_type::coincident) && identical(edge, &line);
    });
}

// Whether any incidence, even one taken out between fixed nodes, holds something on the line.
bool has_incidence(g_node& line) {
    for (g_node* node : bundle_of(line))
        if (own_links_with_detached(node).first_where([](link edge) { return edge.is(d_type::coincident); }))
            return true;
    return false;
}

// A point q on both the axis and the line across is the midpoint of the pair. Take q at (0, 0),
// the first point at (-3, 0) on the fixed line r, x = -3. The mirror puts the second point at (3,
// 0), which is already on the parallel s, x = 3, at the same distance from q. Its incidence with s
// therefore says nothing new and is pruned.
void parallel_lines_through_pair_rule(const symmetry& pair) {
    const link_list at_a = active_links(pair.first, d_type::coincident);
    // Any q used below must be stated on the axis, so an axis that holds nothing ends the rule
    // before the nested walks.
    if (!has_incidence(pair.axis)) return;
    for (link across : at_a.of_kind(kinds::line).perpendicular_to(&pair.axis)) {
        if (!active_link_between(&pair.second, d_type::coincident, across)) continue;
        const link_list on_across = active_links(across, d_type::coincident);
        if (!on_across.first_to(&pair.second)) continue;
        for (link q_link : on_across) {
            g_node* q = anchor_of(q_link);
            if (!q || !stated_on(*q, pair.axis)) continue;
            for (link r_link : at_a) {
                // The edges at the first point were listed before any pruning, so each is used
                // only while still attached. The incidences of the second point are read anew for
                // each r.
                g_node* r = r_link.attached() ? anchor_of(r_link) : nullptr;
                if (!r || identical(r, across)) continue;
                const double to_r = point_distance_to_g(position_of(q), r->geometry());
                for (link s_link : incidences(pair.second)) {
                    g_node* s = anchor_of(s_link);
                    if (s && parallel(s, r) &&
                        std::abs(to_r - point_distance_to_g(position_of(q), s->geometry())) <= res_linear())
                        prune(s_link);
                }
            }
        }
    }
}

// Both points are mirrored about the same k1, square to the axis, onto fixed points a2 and b2.
// Such a mirror keeps a direction square to the axis, so if a2 b2 is square to it, so is the pair.
// With the axis along (1, 0), a2 = (-4, 2) and b2 = (-4, -2), the unit difference is (0, 1) and
// the dot product is 0.
void mirrored_pair_direction_rule(const symmetry& pair) {
    const std::optional<vec2> axis_direction =
        both_parts(pair.parts) ? known_direction(pair.axis) : std::nullopt;
    if (!axis_direction) return;
    const link_list of_second = mirror_links(pair.second);
    for (link own : mirror_links(pair.first)) {
        g_node *a2 = anchor_of(image_across(own)), *k1 = axis_of(own);
        if (!a2 || !perpendicular(k1, &pair.axis)) continue;
        for (link other : mirrors_about(pair.second, k1)) {
            g_node* b2 = anchor_of(image_across(other));
            if (b2 &&
                std::abs(dot(unit(position_of(a2) - position_of(b2)), *axis_direction)) <= res_angular()) {
                // The position half stays and still holds the pair. The rule ends here because it
                // relied on both halves being present.
                pair.parts.release_direction();
                return;
            }
        }
    }
}

void mirrored_line_point_rule(const symmetry& pair) {
    const std::optional<vec2> axis_direction =
        pair.axis.is_line() ? known_direction(pair.axis) : std::nullopt;
    g_node *first_anchor = anchor_of(pair.first), *second_anchor = anchor_of(pair.second);
    // Exactly one point of the pair must be fixed; with both or neither there is no held point to
    // measure from and loose point to relieve.
    if (!axis_direction || !first_anchor == !second_anchor) return;
    g_node& loose = first_anchor ? pair.second : pair.first;
    g_node* held = first_anchor ? first_anchor : second_anchor;
    const vec2 dx = *axis_direction;
    for (link line : incidences(loose, kinds::line)) {
        const std::optional<vec2> line_direction = known_direction(line);
        if (!line_direction) return;
        // This reflects the line's direction in the axis: for dx = (1, 0) and dl = (0.6, 0.8) it
        // gives (1.2, 0) - (0.6, 0.8) = (0.6, -0.8). The line's mirror image runs that way through
        // the held point.
        const vec2 dl = *line_direction, mirrored = 2 * dot(dl, dx) * dx - dl;
        for (link point : incidences(line, kinds::point).outside(loose))
            for (link member : mirrors_about(point, &pair.axis))
                if (g_node* q = anchor_of(image_across(member))) {
                    const vec2 w = position_of(held) - position_of(q);
                    // If q lies on the mirrored line, then the point, being q's image, lies on the
                    // original line anyway and its incidence can go. For w = (3, -4) and mirrored
                    // = (0.6, -0.8) the cross product is -2.4 + 2.4 = 0. The unit form judges by
                    // angle, which suits points far apart.
                    if (std::abs(cross(w, mirrored)) < res_linear() ||
                        std::abs(cross(unit(w), mirrored)) < res_angular())
                        prune(point);
                }
    }
}

// A scalable set counts as no set, just like a node outside any set, so callers must test for null
// before comparing two results.
g_node* rigid_set_of(node_ref node) {
    g_node* set = set_of(node);
    return set && !set->is(geometry_kind::scalable_set) ? set : nullptr;
}

// The point must belong to a rigid set, or two null sets would compare equal. The axis is matched
// by address, not by identity of geometry. Null means that no symmetry fits.
d_node* set_line_symmetry(g_node& line, g_node& axis, g_node& point) {
    const link member = mirror_links(line).first_where([&](link each) {
        g_node* other = image_across(each);
        return axis_of(each) == &axis && rigid_set_of(other) == rigid_set_of(point) && lies_on(&point, other);
    });
    return member.constraint;
}

// The symmetries of lines in the first point's set that carry it onto the other point.
std::vector<d_node*> set_line_symmetries(const symmetry& pair, std::size_t fewest_incidences) {
    g_node *own_set = rigid_set_of(pair.first), *other_set = rigid_set_of(pair.second);
    if (!pair.parts.all_edges_attached() || !own_set || !other_set || own_set == other_set) return {};
    const link_list on = incidences(pair.first);
    if (on.size() < fewest_incidences) return {};
    std::vector<d_node*> kept;
    for (link line : on.of_kind(kinds::line))
        if (rigid_set_of(line) == own_set)
            if (d_node* found = set_line_symmetry(line, pair.axis, pair.second)) kept.push_back(found);
    return kept;
}

// Two lines that are not parallel fix the first point as their crossing, and their images fix the
// second, so the symmetry of the points follows. One line symmetry must have all its edges and the
// other at least its position half.
bool sets_mirrored_lines_rule(const symmetry& pair) {
    const std::vector<d_node*> kept = set_line_symmetries(pair, 2);
    for (std::size_t i = 0; i < kept.size(); ++i)
        for (std::size_t j = i + 1; j < kept.size(); ++j) {
            const structure_node &a = *kept[i]->structure(), &b = *kept[j]->structure();
            if (parallel(&kept[i]->first(), &kept[j]->first())) continue;
            if ((a.all_edges_attached() && b.relates_positions()) ||
                (a.relates_positions() && b.all_edges_attached()))
                return prune(pair.parts.first_edge());
        }
    return false;
}

// This is the converse saving: while the point symmetry stays, it already carries a point of the
// line onto the image line. The line symmetry then needs only its direction half.
void sets_mirrored_lines_release(const symmetry& pair) {
    for (d_node* found : set_line_symmetries(pair, 1))
        if (found->structure()->all_edges_attached()) found->structure()->release_position();
}

// ---- A chain of symmetries about parallels of the axis

// The member edges at the node that a step of a walk over mirrors has reached.
link_list beyond(const link& at) { return mirror_links(at.edge ? image_across(at) : at.to); }

class perpendicular_pair_search {
public:
    perpendicular_pair_search(const link& member, g_node& first_point)
        : member_(member), first_point_(first_point) {}

    // Returns true once the direction half is released, even if the position half stays. That half
    // goes too when a line symmetric about the same axis passes through the first point and its
    // mirror images lead to a line through the fixed anchor.
    bool run() {
        structure_node& parts = parts_of(member_);
        g_node& axis = *axis_of(member_);
        const std::optional<vec2> direction = both_parts(parts) ? known_direction(axis) : std::nullopt;
        if (!direction) return false;
        axis_direction_ = *direction;
        // Marking the first point keeps the chain from turning back to it. Marking the axis also
        // admits it later as a mirror for lines.
        marked_.add_bundle(first_point_);
        marked_.add_bundle(axis);
        if (!chain_reaches_perpendicular(*image_across(member_), axis)) return false;
        parts.release_direction();
        for (link axis_edge : links(axis, d_type::symmetry_axis)) {
            const auto* other = node_cast<structure_node>(axis_edge.to);
            if (!other || !other->first().is_line()) continue;
            for (g_node* line : {&other->first(), &other->second()})
                if (point_on_parallel_line(*line, first_point_) && point_on_mirrored_line(*line)) {
                    prune(parts.first_edge());
                    return true;
                }
        }
        return true;
    }

private:
    bool parallel_to_axis(node_ref line) const {
        const std::optional<vec2> d = known_direction(line);
        return d && std::abs(cross(*d, axis_direction_)) <= res_angular();
    }

    // Mirrors about parallels of the axis keep a point on its perpendicular of the axis, so the fixed anchor
    // that they lead to must lie on the first point's, wherever along the chain it is met.
    bool found_square_to_axis(g_node& axis) const {
        // The direction is dereferenced untested because the search has already ended for an axis
        // without one. The second test measures the offset along the axis, so that a short
        // separation is not refused for a large angle over a tiny distance.
        const vec2 apart = position_of(found_) - position_of(first_point_);
        const vec2 dx = *known_direction(axis);
        return std::abs(dot(unit(apart), dx)) < res_angular() ||
               std::abs(cross(apart, perp(dx))) < res_linear();
    }

    // Example: about y = 0 the point (4, 2) goes to (4, -2), and about y = -3 that goes to a fixed
    // (4, -4). The separation (0, -6) is square to the axis, so the chain proves the direction. A
    // start that is itself fixed needs no chain.
    bool chain_reaches_perpendicular(g_node& start, g_node& axis) {
        marked_.add_bundle(start);
        if (g_node* anchor = anchor_of(start)) {
            found_ = anchor;
            return found_square_to_axis(axis);
        }
        // The origin has no edge, which tells the step function to begin at the node itself rather
        // than at an image.
        link origin;
        origin.to = &start;
        const auto path = depth_first(origin, beyond, [&](link step) {
            g_node* image = image_across(step);
            if (!both_parts(parts_of(step)) || marked_.contains(image) || !parallel_to_axis(axis_of(step)))
                return walk::skip;
            // Marking before descending ends the walk on cycles of mirrors.
            marked_.add_bundle(*image);
            if (g_node* anchor = anchor_of(image)) {
                found_ = anchor;
                return walk::stop;
            }
            return walk::descend;
        });
        if (!path || !found_square_to_axis(axis)) return false;
        // Only axes on the successful path are marked, not those of abandoned branches, since the
        // lines must be mirrored about the same axes as the points.
        for (link step : *path) marked_.add_bundle(*axis_of(step));
        return true;
    }

    bool point_on_parallel_line(g_node& line, node_ref point) const {
        const std::optional<vec2> d = known_direction(line);
        if (!point || !d || std::abs(cross(*d, axis_direction_)) > res_angular()) return false;
        for (link on : incidences(line, kinds::point))
            if (g_node* anchor = anchor_of(on);
                anchor && std::abs(cross(position_of(point) - position_of(anchor), *d)) <= res_linear())
                return true;
        return false;
    }

    // Follows mirrors about marked axes until a line passes through the anchor found by the chain,
    // so the chain has to run first. Marks persist between candidates, and a line reached once is
    // not entered again.
    bool point_on_mirrored_line(g_node& line) {
        marked_.add_bundle(line);
        if (point_on_parallel_line(line, found_)) return true;
        link origin;
        origin.to = &line;
        return depth_first(origin, beyond,
                           [&](link step) {
                               g_node* image = image_across(step);
                               if (!parts_of(step).relates_positions() || marked_.contains(image) ||
                                   !parallel_to_axis(image) || !marked_.contains(axis_of(step)))
                                   return walk::skip;
                               marked_.add_bundle(*image);
                               return point_on_parallel_line(*image, found_) ? walk::stop : walk::descend;
                           })
            .has_value();
    }

    link member_;
    g_node& first_point_;
    g_node* found_ = nullptr;
    vec2 axis_direction_{};
    visited_nodes marked_;
};

// The member's near end has to be a fixed point. The pass tries both edges of a symmetry, so
// either point may play that part.
bool perpendicular_pair_rule(const link& member) {
    g_node* first_point = member.from->is_point() ? anchor_of(member.from) : nullptr;
    return first_point && perpendicular_pair_search(member, *first_point).run();
}

// ---- Three points mirrored about three concurrent axes

g_node* circle_through_pair_centred_on(g_node& p, g_node& q, g_node& line) {
    const link_list on = incidences(line);
    if (on.size() < 2) return nullptr;
    for (link point : on.of_kind(kinds::point))
        for (link circle : incidences(point, kinds::circle))
            if (lies_on(circle, &p) && lies_on(circle, &q) && lies_on(centre_of(circle), &line))
                return circle.to;
    return nullptr;
}

bool apart(node_ref a, node_ref b) { return !identical(a, b) && !concentric(a, b); }

// Points a, b and d are mirrored pairwise about x1, x2 and x3, which meet at z. Their lines to z
// must be mirrored about the same axes, and each pair needs its own circle centred on its axis.
// Only when all of this is stated are the three point symmetries and the link to d's line pruned.
void symmetric_triangle_rule(g_node& a) {
    const link_list at_a = mirror_links(a);
    if (at_a.size() < 2) return;
    for (link first : at_a) {
        g_node &b = *image_across(first), &x1 = *axis_of(first);
        const link_list at_b = mirror_links(b);
        g_node* c1 = at_b.size() < 2 ? nullptr : circle_through_pair_centred_on(a, b, x1);
        if (!c1) continue;
        for (link second : at_b) {
            g_node &d = *image_across(second), &x2 = *axis_of(second);
            // A d identical to a would be the first symmetry walked backwards, not a third point.
            if (identical(d, a) || identical(x2, x1)) continue;
            g_node* c2 = circle_through_pair_centred_on(b, d, x2);
            if (!c2 || !apart(c2, c1)) continue;
            g_node* z = meet(&x1, &x2);
            g_node *la = line_through(a, z), *lb = line_through(b, z);
            const junction ld = find_line_through(d, z);
            if (!la || !lb || !ld || !has_symmetry_link(la, lb, &x1) || !has_symmetry_link(lb, ld.first, &x2))
                continue;
            const link third = at_a.first_where([&](link each) { return identical(image_across(each), d); });
            g_node* x3 = third ? axis_of(third) : nullptr;
            if (!x3 || !lies_on(x3, z) || !has_symmetry_link(la, ld.first, x3)) continue;
            g_node* c3 = circle_through_pair_centred_on(a, d, *x3);
            if (!c3 || !apart(c3, c1) || !apart(c3, c2)) continue;
            for (constraint_ref taken : {constraint_ref(first), constraint_ref(second), constraint_ref(third),
                                         constraint_ref(ld.first)})
                prune(taken);
            break;
        }
    }
}

} // namespace

void point_symmetry_pass(partition& part) {
    if (part.counts.symmetries == 0) return;
    // This must outlive the walk below, since the rules reach it through the static pointer.
    const known_directions directions;
    for_each_symmetry(part.internal_constraint_list, symmetries::active, [](const symmetry& pair) {
        if (!pair.first.is_point()) return;
        parallel_lines_through_pair_rule(pair);
        mirrored_pair_direction_rule(pair);
        mirrored_line_point_rule(pair);
        if (!perpendicular_pair_rule(first_link(pair.parts.first_edge())))
            perpendicular_pair_rule(first_link(pair.parts.second_edge()));
        // The order matters: this rule needs position halves of line symmetries, which the release
        // after it gives up. If this one prunes an edge of the pair, the release finds the pair
        // incomplete and leaves the lines whole.
        sets_mirrored_lines_rule(pair);
        sets_mirrored_lines_release(pair);
    });
}

void symmetric_point_triangle_pass(partition& part) {
    if (part.counts.symmetries == 0) return;
    for_each_bundle(part.unknown_list, kinds::point, symmetric_triangle_rule);
}

} // namespace rkn
