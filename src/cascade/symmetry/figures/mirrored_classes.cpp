// Direction classes and radius classes that mirror images share, and lines equally far from mirrored lines.
#include "cascade/match/geometry_sides.h"
#include "cascade/symmetry/figures/figures.h"
#include "graph/node_predicates.h"
#include "graph/walks/relation_regions.h"
#include "resolution/internal/structure_node.h"

#include <unordered_map>

namespace rkn {
namespace {

// The member edges that leave a direction class, each at the node of the class it starts from. A walk of the
// class serves every axis in it until a rule adds something.
class direction_class_mirrors {
public:
    // Keeps a reference to the rule context, so it must not outlive the rule that made it.
    explicit direction_class_mirrors(const rule_context& rule) : rule_(rule) {}

    // The list comes back by reference and holds only until a later call, which may clear the
    // cache or refill the scratch list. A caller may add relations while looping over it, since
    // nothing is dropped until this is called again.
    const link_list& of(g_node& axis) {
        if (rule_.changes() != changes_seen_) walked_.clear(), changes_seen_ = rule_.changes();
        // The sign of the id is ignored, so axes with ids 7 and -7 share one walk. An id of 0
        // names no class to file the walk under, so such an axis is walked again on each call.
        const int key = axis.direction_id();
        if (key != 0)
            if (auto known = walked_.find(std::abs(key)); known != walked_.end()) return known->second;
        edge_stack boundary;
        collect_region_boundary(axis, relation_class::direction, d_type::symmetry_member, boundary);
        link_list& found = key != 0 ? walked_[std::abs(key)] : scratch_;
        found = newest_first(boundary);
        return found;
    }

private:
    const rule_context& rule_;
    int changes_seen_ = 0;
    std::unordered_map<int, link_list> walked_;
    link_list scratch_;
};

// Named apart from the pass that releases the direction parts of perpendicular members.
void perpendicular_images_rule(const symmetry& pair, direction_class_mirrors& mirrors, rule_context& rule) {
    // The axis of two perpendicular lines stands at 45 degrees to both, and the rule rests on that
    // angle.
    if (!perpendicular(pair.first, pair.second)) return;
    for (link member : mirrors.of(pair.axis)) {
        g_node* about = axis_of(member);
        g_node* image = image_across(member);
        // With the pair at 0 and 90 degrees the axis class is at 45; a line of that class mirrored
        // about one at 0 lands at -45, which is 90 degrees from where it started.
        if ((parallel(about, pair.first) || parallel(about, pair.second)) &&
            !perpendicular(member.from, image) && may_be_joined(member.from, image))
            rule.imply(d_type::perpendicular, member.from, image);
    }
}

// Of the four lines, those that a point lies on by a constraint of one of them.
int lines_holding(g_node& point, const link_list& all, g_node* const (&lines)[4], bool (&on)[4]) {
    int count = 0;
    // A line is counted once however many constraints put the point on it, because its flag is set
    // at the first.
    for (link incidence : all.inside(point))
        for (int i = 0; i < 4; ++i)
            if (!on[i] && identical(incidence.from, lines[i])) on[i] = true, ++count;
    return count;
}

// Two crossing lines that mirror onto each other about two axes meet where both axes pass, so a
// point on two of the four lines belongs on the others too. Parallel lines have no such point.
void two_axes_common_point_rule(const symmetry& pair, rule_context& rule) {
    if (parallel(pair.first, pair.second)) return;
    for (link member : mirror_links(pair.first)) {
        // The pair is itself among the symmetries of its first line and must not serve as its own
        // second axis.
        if (member.constraint->structure() == &pair.parts || !identical(image_across(member), pair.second))
            continue;
        g_node* const lines[4] = {&pair.first, &pair.second, &pair.axis, axis_of(member)};
        link_list all;
        for (g_node* line : lines) all.append(incidences(line));
        for (link entry : all) {
            bool on[4] = {};
            const int count = lines_holding(entry, all, lines, on);
            // One line leaves the point free to slide, and with four there is nothing to add. A
            // point on the first line and the first axis has count 2 and is put on the other two.
            if (count < 2 || count > 3) continue;
            for (int i = 0; i < 4; ++i)
                if (!on[i] && !lies_on(entry, lines[i]) && may_be_joined(entry, lines[i]))
                    rule.state(d_type::coincident, entry, lines[i]);
        }
    }
}

// Which side of its member a line lies on, mirrored to the other member.
bool on_mirrored_sides(g_node& a, g_node& b, g_node& axis, g_node& beside_a, g_node& beside_b) {
    // A reflection reverses the sign of a cross product, so the sides must differ in sign when the
    // mirrored direction of b runs along a, and agree when it runs against it. With the axis at x
    // = 0, both lines pointing up at x = -2 and 2, and neighbours at -3 and 3, the sides are -1
    // and 1, and their product passes. A neighbour lying on its member within tolerance fails
    // either way.
    const vec2 axis_direction = direction_of(axis), da = direction_of(a), db = direction_of(b);
    const vec2 db_mirrored = 2 * dot(db, axis_direction) * axis_direction - db;
    const double side_a = cross(position_of(beside_a) - position_of(a), da);
    const double side_b = cross(position_of(beside_b) - position_of(b), db);
    const double product = side_a * side_b, linear = res_linear() * res_linear();
    return dot(db_mirrored, da) <= -res_angular() * res_angular() ? product >= linear : product <= -linear;
}

// Equal distances, recognised by a shared value key, leave two possible sides for each neighbour,
// so the present geometry decides whether the two really mirror each other.
void offset_lines_rule(const symmetry& pair, rule_context& rule) {
    if (!pair.first.is_line() || !pair.second.is_line()) return;
    const link_list from_second = links(pair.second, d_type::distance, kinds::line);
    for (link own : links(pair.first, d_type::distance, kinds::line).outside(pair.second)) {
        if (!own.constraint->value_link()) continue;
        // Leaving out `own` keeps a line that is equally far from both members from being paired
        // with itself.
        for (link other : from_second.outside(pair.first, pair.second, own)) {
            if (!other.constraint->value_link() ||
                other.constraint->shared_value_key() != own.constraint->shared_value_key())
                continue;
            if (!symmetric_about(own, other, pair.axis) && may_be_joined(own, other, pair.axis) &&
                on_mirrored_sides(pair.first, pair.second, pair.axis, own, other))
                rule.state(d_type::symmetric, own, other, pair.axis);
        }
    }
}

// A tangent parallel to the line of centres lies one radius away from it, so another circle
// centred on that line and touching the same tangent has that radius too. With centres on y = 0
// and the tangent at y = 3, each radius is 3.
void mirrored_circle_radius_rule(g_node& circle, rule_context& rule) {
    g_node* centre = centre_of(circle);
    if (!centre) return;
    for (link member : mirror_links(circle)) {
        g_node* image = image_across(member);
        g_node* centres = line_through(centre, centre_of(image));
        if (!centres || !perpendicular(centres, axis_of(member))) continue;
        for (link tangent : tangents_of(circle, kinds::line).parallel_to(centres).outside(centres))
            for (link other : tangents_of(tangent, kinds::circle).outside(circle, image))
                if (!same_radius(other, image) && lies_on(centre_of(other), centres))
                    rule.imply(d_type::equal_radius, other, image);
    }
}

} // namespace

// One cache serves the whole walk, so pairs whose axes share a direction class reuse its boundary
// until a relation is added.
void perpendicular_members_walk(constraint_ring& ring, rule_context& rule) {
    direction_class_mirrors mirrors(rule);
    for_each_symmetry(ring, symmetries::attached, [&](const symmetry& pair) {
        if (shape_has_direction(pair.first, true)) perpendicular_images_rule(pair, mirrors, rule);
    });
}

void two_axes_walk(constraint_ring& ring, rule_context& rule) {
    for_each_symmetry(ring, symmetries::attached, [&](const symmetry& pair) {
        if (pair.active() && pair.first.is_line()) two_axes_common_point_rule(pair, rule);
    });
}

// Without equal distances no two lines can share a value key, so the walk is skipped.
void offset_lines_symmetry_rule(constraint_ring& ring, rule_context& rule) {
    if (current_counts().equal_distances == 0) return;
    for_each_symmetry(ring, symmetries::all, [&](const symmetry& pair) { offset_lines_rule(pair, rule); });
}

void mirrored_circle_radius_walk(node_list& nodes, rule_context& rule) {
    if (current_counts().circles == 0 || current_counts().tangents == 0) return;
    for (g_node* circle : nodes_of(nodes, kinds::circle)) mirrored_circle_radius_rule(*circle, rule);
}

} // namespace rkn
