// A set moves as one body. Where it is glued to another, or to fixed geometry, more firmly than two bodies
// need, the extra links give way to weaker constraints that say the same.
#include "cascade/implied/curves/attachments.h"
#include "cascade/implied/rules.h"
#include "cascade/match/geometry_sides.h"
#include "cascade/match/image_pruning.h"
#include "geometry/relations/identity_tests.h"
#include "graph/edge_walk.h"
#include "graph/node_predicates.h"
#include "graph/queries/collections.h"
#include "graph/walks/relation_regions.h"
#include "host/context.h"
#include "partition/partition.h"
#include "resolution/internal/help_geometry.h"

#include <cmath>
#include <unordered_set>

namespace rkn {
namespace {

// The incidences only say which line this is; they are never solved.
g_node& add_help_line_through(g_node& a, g_node& b, rule_context& rule) {
    partition& part = current_partition();
    g_node& line = make_help_line_through(a, b, a.level, part.unknown_list);
    line.set_cluster_id(part.fresh_identity_id());
    line.set_direction_id(part.fresh_class_id());
    for (g_node* point : {&a, &b}) {
        d_node& incidence = *rule.state(d_type::coincident, point, line);
        incidence.retired = true;
        incidence.set_status(node_status::pruned);
    }
    if (set_of(a))
        line.move_to(*set_of(a)->member_list());
    else
        line.set_fixity(fixed_state::fixed);
    return line;
}

// Whether `through`, a line through `from`, is a line of the same body through both points. The incidences
// may reach it through a twin in another body, and within one body they hold only where the line runs through
// both points as drawn: else the parallel would say something other than the identity it replaces.
bool own_line_through(link through, g_node& from, g_node& to) {
    return lies_on(to, through) && (set_of(from) ? in_one_set(through, from) : is_anchor(through)) &&
           point_on_line(through->geometry(), position_of(from)) &&
           point_on_line(through->geometry(), position_of(to));
}

// Another member of the bodies of `from` and `to` lies on a chain of identities between them: it is made one
// with them by it, which its body alone can say.
bool another_member_of_their_bodies(g_node& node, g_node& from, g_node& to) {
    const g_node* body = set_of(node);
    return &node != &from && &node != &to && body && (body == set_of(from) || body == set_of(to));
}

// The same where the node is not a member itself but the original of one, as a control point is of its copy
// in the set of its spline: what the chain says of the node it says of that copy. An end of the chain is the
// twin that the pair is about, and a copy of it that its body holds is tied to it outside the chain, which
// the link taken out leaves as it was.
bool stands_for_another_member(g_node& node, g_node& from, g_node& to) {
    if (&node == &from || &node == &to) return false;
    if (another_member_of_their_bodies(node, from, to)) return true;
    return static_cast<bool>(own_links(node).first_where([&](link twin) {
        return twin.constraint->bundle && twin->proxied_node() == &node &&
               another_member_of_their_bodies(*twin.to, from, to);
    }));
}

// The last link of the chain of identities that makes `from` one with `to`, where no other member of their
// bodies lies on that chain: a link taken out of such a chain may be the one tie of a member to its own body.
d_node* last_link_between_bodies(g_node& from, g_node& to) {
    constraint_stack path;
    if (!find_relation_bit_path(from, to, relation_class::bundle, path) || path.empty()) return nullptr;
    for (d_node* link : path)
        if (stands_for_another_member(link->first(), from, to) ||
            stands_for_another_member(link->second(), from, to))
            return nullptr;
    return path.top();
}

// Where no live chain makes `from` one with `to`, a scalable set may: two of its members that lie at one
// place stay there whatever its scale, and the identities between them that it made needless hold while it
// does. A rigid set is a body that this rule pairs in its own right, and a link that a rule has taken out
// holds nothing.
bool one_through_a_scalable_set(g_node& from, g_node& to) {
    node_set entered;
    entered.set(from);
    for (edge_walk walk(from.all_edges()); half_edge* edge = walk.next();) {
        const d_node& link = edge->constraint();
        g_node& other = edge->far_node();
        if (walk.is_way_back() || edge->both_detached() || !link.merges(relation_class::bundle) ||
            (link.retired && !(in_scalable_set(edge->node()) && in_one_set(edge->node(), other))) ||
            another_member_of_their_bodies(other, from, to))
            continue;
        if (&other == &to) return true;
        if (entered.set(other)) walk.descend(other.all_edges());
    }
    return false;
}

// Whether what makes `from` one with `to` is not for their own bodies to say.
bool made_one_outside_their_bodies(g_node& from, g_node& to) {
    constraint_stack path;
    if (!find_relation_bit_path(from, to, relation_class::bundle, path))
        return one_through_a_scalable_set(from, to);
    return last_link_between_bodies(from, to);
}

// p is a and q is b. When the two spans are equally long, the second identity only gives the direction. A
// parallel holds with the spans either way round, and keeps the way that they run as drawn: spans that run
// against each other would keep q across p from b, so there the identity stays.
bool equal_span_pair(g_node& p, g_node& q, g_node& a, g_node& b, rule_context& rule) {
    const vec2 first_span = position_of(q) - position_of(p), second_span = position_of(b) - position_of(a);
    if (std::abs(length(first_span) - length(second_span)) > res_linear() ||
        dot(first_span, second_span) <= 0)
        return false;
    if (!made_one_outside_their_bodies(p, a)) return false;
    if (!prune(last_link_between_bodies(q, b))) return false;
    const auto own_line = [&](g_node& from, g_node& to) -> g_node& {
        const link line = scan_lines_through(from).first_where(
            [&](link through) { return own_line_through(through, from, to); });
        return line ? *line.to : add_help_line_through(from, to, rule);
    };
    g_node &first = own_line(p, q), &second = own_line(a, b);
    if (!parallel(first, second)) rule.imply(d_type::parallel, first, second);
    return true;
}

// Whether `twin`, identical to a member of the set, belongs to another body: a rigid set, or the fixed
// geometry.
bool holds_from_outside(g_node& twin, g_node& member) {
    if (is_anchor(twin) && (member.is_fixed() || twin.is_moved())) return false;
    return set_of(twin) ? rigid_parent_set(twin) && !in_one_set(twin, member) : is_anchor(twin);
}

struct glued_point {
    g_node* member;
    g_node* twin;
};

void rigid_set_point_pairs(g_node& set, rule_context& rule) {
    std::vector<glued_point> glued;
    for (g_node* member : members_of_set(set, kinds::point))
        for (g_node* twin : bundle_nodes(*member))
            if (holds_from_outside(*twin, *member)) glued.push_back({member, twin});
    std::unordered_set<const g_node*> paired_bodies;
    for (auto p = glued.begin(); p != glued.end(); ++p) {
        const g_node* body = is_anchor(p->twin) ? nullptr : set_of(p->twin);
        for (auto q = p + 1; q != glued.end() && !paired_bodies.contains(body); ++q)
            if (set_of(q->twin) == set_of(p->twin) && !identical(p->member, q->member) &&
                distance(position_of(p->member), position_of(q->member)) >= res_linear() &&
                equal_span_pair(*p->member, *q->member, *p->twin, *q->twin, rule))
                paired_bodies.insert(body);
    }
}

// Circles of two bodies have their radii already, so being identical they need only be concentric.
void rigid_set_identical_circles(g_node& set, rule_context& rule) {
    for (g_node* member : members_of_set(set, kinds::circle | kinds::ellipse)) {
        link_list identities = own_links(member).where(
            [](link edge) { return edge.constraint->bundle && !edge.constraint->retired; });
        identities.reverse();
        for (link twin : identities) {
            const g_node* held = bundle_node_outside_set(twin, &set);
            // A scalable set keeps no radius: the identity is what holds its circle's size.
            if (!held || in_scalable_set(*held) || !same_radii(member->geometry(), held->geometry()))
                continue;
            prune(twin);
            rule.imply(d_type::concentric, member, twin);
            if (member->is_ellipse()) rule.imply(d_type::parallel, member, twin);
            const int cluster = current_partition().fresh_identity_id();
            for (g_node* node : bundle_of(twin)) node->set_cluster_id(cluster);
        }
    }
}

// Another set, pinned to the centre of the circle, has a point as far from there as the radius.
void rigid_set_circle_on_point(g_node& circle) {
    for (g_node* pin : bundle_of(link_query(circle, d_type::concentric, kinds::point).first())) {
        if (!rigid_parent_set(*pin) || in_one_set(pin, circle)) continue;
        const link point = scan_points_on(circle).first_where(
            [&](link on) { return in_one_set(on, pin) && point_distance_equals_radius(circle, pin, on); });
        if (prune(point)) prune_images(*point.constraint);
    }
}

// A fixed place on a spline of a set is just another point of the set.
void spline_coincidence_to_help_point(g_node& spline, rule_context& rule) {
    for (link point : own_links(spline)) {
        const std::optional<double> place =
            point.is(d_type::coincident) ? fixed_parameter(point) : std::nullopt;
        if (!place) continue;
        g_node& help = make_help_point_on_curve(spline, *place, spline.level, *set_of(spline)->member_list());
        (new d_node(d_type::coincident, help, point, rule.implied()))->reset();
        help.copy_class_ids(point);
        prune(point);
    }
}

} // namespace

void rigid_set_rule(node_list& nodes, constraint_ring& implied) {
    if (!current_options().solve_all_over_rigid || current_counts().rigid_sets == 0) return;
    rule_context rule(implied);
    for (g_node* set : nodes_of(nodes, kinds::rigid_set)) {
        rigid_set_point_pairs(*set, rule);
        rigid_set_identical_circles(*set, rule);
    }
}

void rigid_set_circle_pass(node_list& nodes) {
    if (current_counts().circles == 0 || current_counts().rigid_sets == 0) return;
    for (g_node* set : nodes_of(nodes, kinds::rigid_set))
        for (g_node* circle : members_of_set(set, kinds::circle)) rigid_set_circle_on_point(*circle);
}

void set_spline_rule(node_list& nodes, constraint_ring& implied) {
    if (current_counts().splines == 0 || current_counts().rigid_sets == 0) return;
    rule_context rule(implied);
    for (g_node* set : nodes_of(nodes, kinds::rigid_set))
        for (g_node* spline : members_of_set(set, kinds::spline))
            spline_coincidence_to_help_point(*spline, rule);
}

g_node* find_neighbour_by_key(g_node& fellow, g_node& node) {
    if (!set_of(fellow)) return nullptr;
    node_stack bundle;
    collect_bundle_component(node, bundle);
    for (g_node* twin : bundle.oldest_first())
        if (in_one_set(twin, fellow)) return twin;
    return nullptr;
}

} // namespace rkn
