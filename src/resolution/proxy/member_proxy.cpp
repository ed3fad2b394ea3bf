#include "resolution/proxy/member_proxy.h"

#include "core/snapshot/records.h"
#include "curves/measure/dependence.h"
#include "geometry/internal_geometry.h"
#include "geometry/relations/notices.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/g_node_update.h"
#include "graph/geometry_factory.h"
#include "graph/implied_constraints.h"
#include "graph/node_predicates.h"
#include "graph/queries/relation_queries.h"
#include "graph/unknowns/radius_carrier.h"
#include "graph/walks/marking_walks.h"
#include "host/context.h"
#include "kinds/offsets/offset_node.h"
#include "kinds/offsets/offset_tree.h"
#include "kinds/sets/set_node.h"
#include "kinds/splines/spline_node.h"
#include "partition/partition.h"
#include "resolution/internal/help_geometry.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_map>
#include <utility>

namespace rkn {
namespace {

template <class Node>
class plain_proxy final : public member_proxy<Node> {
public:
    template <class... Extra>
    plain_proxy(g_node& source, node_list& list, Extra&... extra)
        : member_proxy<Node>(source, list, make_geometry_copy(source.geometry()), extra...) {
        take_over_from_source(*this, source);
    }
};

// Whether the copy stands for the node, through however many copies.
bool stands_for(const g_node& copy, const g_node& node) {
    for (const g_node* source = copy.proxied_node(); source; source = source->proxied_node())
        if (source == &node) return true;
    return false;
}

// The copies of the proxy stand for the target in its stead. The target may be a copy of the proxy itself:
// it, and each copy between them, stands for what the proxy stood for, or it would stand for itself.
void hand_over_proxies(g_node& proxy, g_node& target) {
    g_node& source = *proxy.proxied_node();
    source.remove_proxy(proxy);
    for (g_node* further : proxy.take_sub_nodes()) {
        g_node& taker = further == &target || stands_for(target, *further) ? source : target;
        further->set_proxied_node(taker);
        taker.add_proxy(*further);
    }
}

// A copy that stands in a set for a member that has left it, as the set's placement leaves one when it takes
// a member out: the member's place in the set, which only its ties to the member hold.
bool is_copy_of_member_taken_out(const g_node& node) {
    const g_node* set = node.parent_set();
    const g_node& member = node.original_node();
    return set && node.is_a(node_class::member_proxy) && &member != &node && !member.parent_set() &&
           member.home_set() == set;
}

// The stand-in that a fixed member leaves in its set, whether a search or the set's own placement made it,
// and the one that any member taken out of its set leaves there, are tied to the member. When a split is
// merged, those ties go back to the member with the rest: they hold the set to it.
bool is_stand_in_for_member(const g_node& node) {
    if (is_copy_of_member_taken_out(node)) return true;
    return (node.is_a(node_class::cluster_proxy) || node.is_a(node_class::member_proxy)) &&
           node.parent_set() && node.original_node().is_fixed_geometry();
}

// A coincidence between geometry inside a set and geometry outside it, other than the tie between a copy and
// what it stands for. The cluster search welds nothing across the edge of a set, so the copies it makes have
// no such coincidence of their own: one that a copy holds is a constraint that a cut handed over to it, and
// it goes back with the rest. Such are the tie that keeps a member taken out of its set at the place of one
// left inside, a drag's tie to the set it moves, and an identity that the analysis found.
bool crosses_a_set(const half_edge& edge, const g_node& target) {
    const g_node& far = edge.far_node();
    return &far != &target && edge.node().parent_set() != far.parent_set();
}

// The constraints that were made only to hold the copies together.
bool is_scaffolding(const half_edge& edge, const g_node& target) {
    const d_node& c = edge.constraint();
    if (!is_internal_constraint(c) || in_extra_constraint_list(c)) return false;
    if (is_stand_in_for_member(edge.far_node())) return false;
    return (edge.is_attached() && d_node_clusterable(c) && !crosses_a_set(edge, target)) ||
           (c.is(d_type::parallel) && same_cluster(c.first(), c.second()));
}

// A spline may name the proxy as a control point with no constraint between them, as a rigid one or a spline
// of a set does, and the spline need not lie in the proxy's own set: every spline of the partition that
// names the proxy takes the target in its place before the proxy goes. A set's splines still name the
// stand-in that a split took out of the set, and the set lies in no list of the partition while it is being
// resolved, as when it merges the split back: so the splines of the set the target lies in are told too.
void hand_control_point_over(g_node& proxy, g_node& target) {
    g_node* const own = proxy.parent_set();
    g_node* const joined = target.parent_set();
    for (g_node* set : {own, joined == own ? nullptr : joined})
        if (set)
            for (g_node& member : *set->member_list())
                if (auto* spline = node_cast<spline_g_node>(member))
                    spline->replace_control_point(proxy, target);
    partition* part = proxy.owner_partition();
    // Geometry is counted before the resolution, so a partition that counts no spline has none to tell.
    if (!part || part->counts.splines == 0) return;
    for (node_list* list : {&part->unknown_list, &part->resolved_list, &part->unresolved_list})
        for (g_node& node : list->deep())
            if (auto* spline = node_cast<spline_g_node>(node)) spline->replace_control_point(proxy, target);
}

void absorb(g_node& proxy, g_node& target) {
    if (proxy.is_point()) hand_control_point_over(proxy, target);
    // Help geometry drawn through the proxy, such as a line that a rigid set's rule lays through two of its
    // members, is placed from the target from now on.
    for (half_edge& edge : proxy.incident.all())
        if (const auto& rule = edge.far_node().rare().help_rule) rule->replace_source(proxy, target);
    half_edge* const front = target.incident.first();
    while (!proxy.incident.empty()) {
        half_edge& edge = *proxy.incident.first();
        if (is_scaffolding(edge, target)) {
            edge.holder().unlink();
            continue;
        }
        if (auto* spline = node_cast<spline_g_node>(edge.far_node());
            spline && proxy.is_point() && edge.constraint().is_dependence())
            spline->replace_control_point(proxy, target);
        // A constraint that an analysis made on the proxy was made between it and the far node: the target
        // takes its place there too, or the constraint would keep naming a node that is gone.
        if (d_node& constraint = edge.constraint();
            constraint.end_1() == &proxy || constraint.end_2() == &proxy)
            constraint.replace_end(proxy, target);
        edge.move_to(target);
    }
    for (half_edge& edge : target.attached_edges())
        if (&edge == front) edge.move_first();
    while (!proxy.radius_edges.empty()) {
        half_edge& edge = *proxy.radius_edges.first();
        if (edge.holder().walk_through())
            edge.constraint<internal_r_node>().remove();
        else
            edge.move_to(target.radius_edges);
    }
    // A constraint made on the proxy that a cut has since moved to a copy of it still names the proxy as an
    // end it was made between: the target is that end from now on. The copy may have been merged into the
    // target already, with the constraint, before the proxy it stood for.
    const auto take_over_ends = [&](g_node& node) {
        for (half_edge& edge : node.incident.all())
            if (d_node& constraint = edge.constraint();
                constraint.end_1() == &proxy || constraint.end_2() == &proxy)
                constraint.replace_end(proxy, target);
    };
    for (int i = 0; g_node* cut_copy = proxy.sub_node_at(i); ++i) take_over_ends(*cut_copy);
    take_over_ends(target);
    hand_over_proxies(proxy, target);
    if (!proxy.p_nodes().empty())
        proxy.rare_for_writing().p_nodes.move_members_to(&target.rare_for_writing().p_nodes);
    proxy.terms.move_edges_to(target.terms);
    // A member that a split of its set took out comes back into the set in its copy's place; left outside,
    // it would leave the set for good, and its constraints to the other members would place it alone.
    if (g_node* set = proxy.parent_set(); set && !target.parent_set() && target.home_set() == set)
        target.move_to_end_of(*set->member_list());
    proxy.unlink();
}

// A stand-in that a set keeps for geometry that lies outside it, as for a member that left it for a split or
// a control point of its spline that another set holds. No cut made it.
bool is_set_stand_in(const g_node& node) {
    const g_node* set = node.parent_set();
    return set && !set->proxied_node() && node.proxied_node();
}

// The copy stands for the counterpart, or both stand for one node. A geometry may have stand-ins of its own,
// with no source (one left in its set when the geometry left it for a split) or with the geometry as their
// source (one that a set keeps for it): a copy of the geometry is none of theirs, and belongs to the split
// that made it, which may well outlast the one being merged.
bool copies_of_one_node(const g_node& copy, const g_node& counterpart) {
    if (stands_for(copy, counterpart)) return true;
    if (is_set_stand_in(counterpart)) return false;
    for (const g_node* source = copy.proxied_node(); source; source = source->proxied_node())
        if (stands_for(counterpart, *source)) return true;
    return false;
}

// The set whose stand-in the copy is: the one it lies in, or the one that a split at the stand-in's place
// took it out of, where a copy of the stand-in now lies in its place.
const g_node* set_of_stand_in(const g_node& copy) {
    if (!copy.proxied_node()) return nullptr;
    if (is_set_stand_in(copy)) return copy.parent_set();
    if (copy.parent_set() || !copy.has_sub_nodes()) return nullptr;
    for (const g_node* inside : copy.sub_nodes())
        if (inside->proxied_node() == &copy && is_set_stand_in(*inside)) return inside->parent_set();
    return nullptr;
}

// A set's stand-in for geometry that another set holds, as for a control point of its spline: the two sets
// keep that geometry each as its own, and the stand-in can hand it no place in its set. So too where a split
// has taken the stand-in out of its set: its ties outside still hold that set to the geometry. And so too
// where the geometry stands outside its own set for the solve: it is still that set's.
bool kept_apart_by_two_sets(const g_node& copy, const g_node& counterpart) {
    const g_node* other = counterpart.home_set();
    const g_node* own = set_of_stand_in(copy);
    return own && other && other != own;
}

// A member that a split of its set took out, as the members on one spot leave it together, while the set
// keeps a copy of it in its place. Only the merge of that set's split brings it back: a merge of the cluster
// search whose pieces have met it, through the ties between the members that left together, would undo
// that split in part and leave those ties behind on the geometry it went into.
bool left_a_set_that_keeps_its_copy(const g_node& copy) {
    return !copy.parent_set() && set_of_stand_in(copy);
}

bool is_moved_with_open_offsets(const g_node& node) { return node.is_moved() && any_offset_unresolved(node); }

template <class Test>
bool any_member(const g_node& node, Test test) {
    return node.member_list() && std::any_of(node.member_list()->begin(), node.member_list()->end(), test);
}

// Lines that cross at a shallow angle fix a position badly.
bool fixed_nearly_parallel(g_node& a, g_node& b) {
    constexpr double least_sine = 0.2;
    const std::optional<vec2> first = fixed_direction_of_line(a), second = fixed_direction_of_line(b);
    return first && second && std::abs(cross(*first, *second)) < least_sine;
}

} // namespace

void take_over_from_source(g_node& proxy, g_node& source) {
    proxy.reset_solving_state();
    proxy.copy_class_ids(source);
    proxy.level = source.level;
    proxy.set_level_distance(source.level_distance());
    if (source.is_moved())
        proxy.ensure_move_record().state =
            source.move().state == move_state::held ? move_state::to_move : source.move().state;
    if (!proxy.is_parameter_like()) take_g_snapshot(proxy.geometry());
}

g_node& make_proxy_node(g_node& node, node_list& list) {
    if (node.is_set()) return make_set_proxy(node, list);
    if (const auto* spline = node_cast<spline_g_node>(node))
        return *new plain_proxy<spline_g_node>(node, list, *spline);
    if (!node.is_offset_node()) return *new plain_proxy<g_node>(node, list);
    return *new plain_proxy<offset_g_node>(node, list, make_member_proxy(node.offset_root_node(), list));
}

namespace {

// The proxy's radii follow the node's through a carrier that both are linked to.
void share_radii(g_node& node, g_node& proxy, std::initializer_list<d_type> radii) {
    partition& part = *node.owner_partition();
    for (const d_type radius : radii)
        if (g_node* carrier = radius_carrier_of(node, part.unknown_list, part.internal_radius_list, radius))
            (new internal_r_node(proxy, *node_cast<radius_carrier_node>(carrier), part.internal_radius_list))
                ->reset();
}

} // namespace

g_node& make_member_proxy(g_node& node, node_list& list) {
    g_node& proxy = make_proxy_node(node, list);
    node.add_proxy(proxy);
    if (node.is_circle()) {
        proxy.set_kind(geometry_kind::circle_variant);
        if (!node.is_fixed_geometry()) node.set_kind(geometry_kind::circle_variant);
    } else if (node.is_ellipse() && !in_scalable_set(node)) {
        share_radii(node, proxy, {d_type::major_radius, d_type::minor_radius});
    }
    return proxy;
}

g_node* circle_left_out_of_its_set(const g_node& copy) {
    g_node* circle = copy.proxied_node();
    if (!copy.is_circle() || !circle || !circle->is(geometry_kind::circle_variant) || circle->parent_set())
        return nullptr;
    return circle;
}

g_node& make_piece_proxy(g_node& node, node_list& list) {
    g_node& proxy = make_proxy_node(node, list);
    node.add_proxy(proxy);
    if (node.is(geometry_kind::circle_variant))
        proxy.set_kind(geometry_kind::circle_variant);
    else if (node.is(geometry_kind::circle))
        share_radii(node, proxy, {d_type::radius});
    else if (node.is_ellipse())
        share_radii(node, proxy, {d_type::major_radius, d_type::minor_radius});
    return proxy;
}

// A copy that was left where it was says so of the geometry it stands for, and of the set it lies in, only
// where that geometry or set has not moved by other ties: a set that turned about a member left in place has
// changed, and so has a node whose copy in a failed cluster stayed behind.
void combine_proxy_status(g_node& proxy, g_node_status status) {
    const auto takes = [](const g_node& node, g_node_status given) {
        return given != G_NOT_CHANGED || !changed_for_host(node.geometry());
    };
    g_node& source = *proxy.proxied_node();
    if (proxy.fixity == fixed_state::frozen && proxy.original_node().fixity == fixed_state::free)
        proxy.original_node().combine_status(G_FROZEN);
    if (takes(source, status)) source.combine_status(status);
    const g_node_status combined = source.public_status.current;
    g_node* set = proxy.parent_set();
    if (set && combined != G_FIXED && combined != G_FROZEN && takes(*set, combined))
        set->combine_status(combined);
}

void return_equation_terms(g_node& proxy) {
    if (!proxy.terms.empty()) proxy.terms.move_edges_to(proxy.original_node().terms);
}

bool prepare_proxy_merge(g_node& proxy, g_node& target) {
    if (&target == &proxy || &target.original_node() != &proxy.original_node()) return false;
    if (proxy.fixity == fixed_state::frozen && proxy.original_node().fixity == fixed_state::free)
        target.set_fixity(fixed_state::frozen);
    return true;
}

void merge_member_proxy(g_node& proxy, g_node& target) {
    if (!prepare_proxy_merge(proxy, target)) return;
    const bool is_offset = proxy.is_offset_node();
    if (!is_offset)
        for (g_node* offset : std::vector(proxy.offsets().items()))
            node_cast<offset_g_node>(offset)->rebase(target);

    std::unordered_map<const g_node*, g_node*> counterparts{{&proxy.original_node(), &target}};
    for (g_node* node : marked_component(target)) {
        // The two components may have met already, through what a copy is tied to: a copy found before the
        // node it stands for gives that node its place, or it would be the counterpart of itself and stay.
        // A copy made of the one found first does not: that one would go under its own copy, and the copies
        // that stood for it would answer to a copy that outlives the merge.
        const auto [entry, added] = counterparts.try_emplace(&node->original_node(), node);
        if (!added && entry->second != &target && stands_for(*entry->second, *node)) entry->second = node;
    }
    for (g_node* copy : marked_component(proxy)) {
        const auto counterpart = counterparts.find(&copy->original_node());
        if (copy->proxied_node() && counterpart != counterparts.end() && counterpart->second != copy &&
            copies_of_one_node(*copy, *counterpart->second) &&
            !kept_apart_by_two_sets(*copy, *counterpart->second) && !left_a_set_that_keeps_its_copy(*copy)) {
            // A copy that stands in a set for a node outside every set hands the node its place there. A
            // copy of a whole set has no place to hand: it goes when the copy is merged back, and the set
            // it stands for keeps its own stand-in for the node. A fixed node so handed in is one more fixed
            // member of the set, which a count made before would not hold.
            if (g_node* set = copy->parent_set();
                set && !set->proxied_node() && !counterpart->second->parent_set()) {
                counterpart->second->move_to(*set->member_list());
                set->recount_fixed_members();
            }
            absorb(*copy, *counterpart->second);
        }
    }

    if (is_offset) return;
    if (node_set directions; !mark_direction_component(target, directions)) return;
    rebuild_implied_parallels(target, target.owner_partition()->internal_constraint_list, false);
}

bool usable_as_help_base(g_node& node, bool strict) {
    if (is_point_or_circle(node.kind())) return true;
    if (const auto* spline = node_cast<spline_g_node>(node)) {
        if (node.is_moved() && !any_offset_unresolved(node)) return true;
        if (spline->is_local_solving() && is_dependent_curve(node)) return false;
    } else if (!node.is_line() && !node.is_ellipse() && !node.is(geometry_kind::parametric) &&
               !node.is(geometry_kind::set) && !node.is(geometry_kind::curve_offset)) {
        return false;
    }
    return !strict && !is_moved_with_open_offsets(node) && !any_member(node, is_moved_with_open_offsets);
}

bool usable_as_rule_base(g_node& node, bool strict) {
    return usable_as_help_base(node, strict) && !has_used_constraint(node) &&
           !component_is_held(node, false) && !any_member(node, [](const g_node& member) {
               return member.is_offset_node() || involves_profile_constraint(member);
           });
}

bool may_join_as_parallel(g_node& a, g_node& b, bool no_two_lines, bool skip_hold) {
    const auto can_be_end = [](const g_node& n) {
        return is_point_or_circle(n.kind()) || n.is_line() || n.is(geometry_kind::chain);
    };
    if (same_geometry_by_ids(a, b) || involves_profile_constraint(a)) return false;
    if (!a.is(geometry_kind::chain) && !(can_be_end(a) && can_be_end(b))) return false;
    if (a.is_line() && b.is_line() &&
        (no_two_lines || same_direction_id(a, b) || fixed_nearly_parallel(a, b)))
        return false;
    if (has_used_constraint(a) || has_used_constraint(b)) return false;
    return skip_hold || (!component_is_held(a, true) && !component_is_held(b, true));
}

bool has_used_constraint(const g_node& node) {
    for (const edge_ring* ring : {&node.incident, &node.radius_edges})
        for (half_edge& edge : ring->attached())
            if (edge.holder().bounded_by_inequality) return true;
    return false;
}

bool component_is_held(g_node& node, bool strict) {
    const hold_level enough = strict ? hold_level::partial : hold_level::held;
    const node_stack component = marked_component(node);
    return std::any_of(component.begin(), component.end(), [&](const g_node* member) {
        return member->move().hold >= enough || involves_profile_constraint(*member) ||
               member->is_extension_fixed_curve();
    });
}

void move_component_to_list(g_node& node, node_list& list) {
    for (g_node* member : marked_component(node)) member->containing_set_or_self().move_to_list(list);
}

} // namespace rkn
