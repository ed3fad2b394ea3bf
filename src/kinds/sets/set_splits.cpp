#include "kinds/sets/set_splits.h"

#include "curves/measure/dependence.h"
#include "geometry/internal_geometry.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/kinds/relation.h"
#include "graph/edge_walk.h"
#include "graph/implied_constraints.h"
#include "graph/incident_queries.h"
#include "graph/queries/collections.h"
#include "host/context.h"
#include "kinds/sets/set_node.h"
#include "kinds/sets/set_ties.h"
#include "partition/partition.h"
#include "resolution/internal/help_geometry.h"
#include "resolution/internal/rigid_cluster_node.h"
#include "resolution/internal/structure_node.h"
#include "resolution/proxy/member_proxy.h"
#include "resolution/proxy/split_marker.h"

#include <algorithm>

namespace rkn {

namespace {

using node_vector = std::vector<g_node*>;

bool is_retired_contact(const d_node& constraint) {
    return constraint.retired && (constraint.is(d_type::coincident) || constraint.is(d_type::tangent));
}

// The ties that join members that lie together: coincidences and identities, and for members that are not
// lines, concentrics too.
enum class followed_ties { bundles, bundles_and_concentrics };

// Live ties that the solver made (between members that left a set together, or from a copy to its source)
// lead from one to the other.
bool joined_by_ties(g_node& start, const g_node& target, followed_ties followed) {
    const bool concentrics = followed == followed_ties::bundles_and_concentrics;
    node_set entered;
    entered.set(start);
    for (edge_walk walk(start.attached_edges()); half_edge* edge = walk.next();) {
        const d_node& tie = edge->constraint();
        if (walk.is_way_back() || tie.retired || !is_internal_constraint(tie) ||
            !(edge->is_bundle() || (concentrics && edge->is(d_type::concentric))))
            continue;
        if (&edge->far_node() == &target) return true;
        if (entered.set(edge->far_node())) walk.descend(edge->far_node().attached_edges());
    }
    return false;
}

// Members that lie at one anchor and leave the set together.
class leaving_members {
public:
    explicit leaving_members(set_g_node& set)
        : set_(set), proxies_(set.owner_partition()), members_(set.owner_partition()) {}

    const node_list& members() const { return members_; }
    bool holds(const g_node& node) const { return members_.holds(node); }

    // A frozen member of a free set is frozen against its set only, in whatever flow the set is split:
    // outside the set it is free, and its proxy, which moves with the set, takes the frozen state over.
    g_node& take(g_node& member) {
        g_node& proxy = make_member_proxy(member, proxies_);
        member.move_to(members_);
        if (member.fixity == fixed_state::frozen && set_.fixity == fixed_state::free) {
            member.set_fixity(fixed_state::free);
            proxy.set_fixity(fixed_state::frozen);
        }
        return proxy;
    }

    // The proxies join the set, and the members the graph.
    void change_places(split_lists lists) {
        proxies_.move_all(&set_.members);
        tie_fixed_to_first(lists.internal);
        members_.move_all(&lists.unknown);
        set_.recount_fixed_members();
    }

private:
    // Outside the set, only a constraint can say that the members lie together: the fixed ones, and those
    // that lay at one place in the set and would otherwise part. A fixed member that relations outside join
    // to the first already needs no tie; free members that lay together are tied even so, for what joins
    // them outside may run through a constraint that the rest makes over defined, and they would part where
    // it fails. Only where the solver's own ties join them already are they left: a split of this set that
    // was merged back leaves its ties, and a second one would over define the pair. Two lines that lie
    // together keep one direction too, sense and all, which only the set held: their parallel is made even
    // where their classes of directions are one already.
    void tie_fixed_to_first(constraint_ring& internal) {
        g_node* first = members_.first();
        if (!first) return;
        const bool concentrics = !first->is_line();
        for (g_node& member : members_) {
            const bool fixed = member.is_fixed_geometry();
            if (&member == first || !(fixed || same_geometry_by_ids(*first, member))) continue;
            if (fixed ? find_relation_path(*first, member,
                                           {.bundles = true, .concentrics = concentrics, .live_only = true})
                      : joined_by_ties(*first, member,
                                       concentrics ? followed_ties::bundles_and_concentrics
                                                   : followed_ties::bundles))
                continue;
            const d_type type = first->is_line() ? d_type::coincident : d_type::concentric;
            d_node& tie = make_internal_d_node(*first, member, type, internal);
            if (!first->is_line() || !parallel_only_within_set(tie))
                tie.add_implied_constraints(internal, true);
            else
                make_implied_parallel(*first, member, internal);
        }
    }

    // Two lines that lay together in the set were held parallel there by a relation the set made needless,
    // which stays with their copies inside. Outside, only the tie holds them, and a coincidence of two lines
    // holds their place alone: the parallel goes with it, since their class of directions can hold other
    // lines too, which the members may be turned onto instead.
    static bool parallel_only_within_set(const d_node& tie) {
        const d_node* partner = parallel_partner(tie);
        return partner && partner->retired;
    }

    set_g_node& set_;
    node_list proxies_;
    node_list members_;
};

bool stays_with_set(half_edge& edge) {
    const d_node& constraint = edge.constraint();
    if (edge.node().is_fixed_geometry() && edge.far_node().is_fixed_geometry()) return false;
    if (constraint.is_dependence() && is_dependent_curve(edge.node()) && edge.is_attached()) return true;
    return edge.is_detached() && constraint.retired;
}

// What the drawing showed between two members (one place, parallel directions, a shared centre) their set
// holds. When one of them leaves, that relation stays between members: with its proxy, not across the split,
// where the member would count it as a constraint of its own to the member inside. Only a contact between
// members that are not one keeps telling the member outside which side is meant.
bool relates_to_member_left_inside(const half_edge& edge, const set_g_node& set) {
    const d_node& constraint = edge.constraint();
    if (!constraint.retired || !is_internal_constraint(constraint) || edge.far_node().parent_set() != &set)
        return false;
    return same_cluster(edge.node(), edge.far_node()) || !is_retired_contact(constraint);
}

// The set gives its members their sizes, and members of one size were drawn so. When two of them leave the
// set together, their copies keep that size between them: outside, the member would take it for a second
// claim on a radius that the set has given it already.
bool sizes_members_leaving_together(const half_edge& edge, const leaving_members& a,
                                    const leaving_members* b) {
    const d_node& constraint = edge.constraint();
    const g_node& far = edge.far_node();
    if (!constraint.retired || !is_internal_constraint(constraint) ||
        !is_equal_size_d_type(constraint.type()))
        return false;
    if (edge.node().is_fixed_geometry() && far.is_fixed_geometry()) return false;
    return a.holds(far) || (b && b->holds(far));
}

// The constraints that the set made needless go over to the proxies. Contacts across the split stay with the
// members, where they tell which side is meant.
void repoint_retired_constraints(const set_g_node& set, const leaving_members& a,
                                 const leaving_members* b = nullptr) {
    const auto leaves = [&](const g_node& node) { return a.holds(node) || (b && b->holds(node)); };
    edge_stack moving;
    for (const leaving_members* group : {&a, b}) {
        if (!group) continue;
        for (g_node& member : group->members())
            for (half_edge& edge : member.all_edges()) {
                const g_node& other = edge.far_node();
                const bool in_a_set = other.parent_set() && (!b || other.parent_set() != &set);
                const bool across = !group->holds(other) && (leaves(other) || in_a_set);
                if ((stays_with_set(edge) && !(across && is_retired_contact(edge.constraint()))) ||
                    relates_to_member_left_inside(edge, set) || sizes_members_leaving_together(edge, a, b))
                    moving.push(&edge);
            }
    }
    // Help geometry is placed from the nodes that it was drawn through, and follows the end of its constraint
    // to the proxy: merged back, the proxy hands it on to whatever takes its place.
    const auto repoint = [](half_edge& edge, const half_edge& partner) {
        g_node &member = edge.node(), &proxy = *member.sub_node_at(0);
        edge.move_to(proxy);
        if (const auto& rule = partner.node().rare().help_rule) rule->replace_source(member, proxy);
    };
    for (half_edge* edge : moving.oldest_first()) {
        half_edge& partner = edge->partner();
        if (leaves(partner.node())) repoint(partner, *edge);
        if (leaves(edge->node())) repoint(*edge, partner);
    }
}

// The half-edge is the one in `from`.
half_edge* find_retired_contact(const node_vector& from, const node_vector& to) {
    for (const g_node* member : from)
        for (half_edge& edge : member->all_edges())
            if (is_retired_contact(edge.constraint()) && std::count(to.begin(), to.end(), &edge.far_node()))
                return &edge;
    return nullptr;
}

// A contact that the drawing showed may end on a member that stays in the set at the anchor's place, for one
// contact is made for all the members at one place. The half-edge is the one in `from`.
half_edge* find_retired_contact_at(const node_vector& from, const g_node& anchor, const set_g_node& set) {
    for (const g_node* member : from)
        for (half_edge& edge : member->all_edges())
            if (is_retired_contact(edge.constraint()) && edge.far_node().parent_set() == &set &&
                same_geometry_by_ids(edge.far_node(), anchor))
                return &edge;
    return nullptr;
}

d_type relation_of_lines(const g_node& a, const g_node& b) {
    if (same_direction_id(a, b)) return d_type::distance;
    return opposite_direction_id(a, b) ? d_type::perpendicular : d_type::angle;
}

relation_d_node& make_relation(g_node& a, g_node& b, d_type type, constraint_ring& internal) {
    return *make_relation_node(a, b, internal, type).relation();
}

// The first node that the wish accepts, of those that retired constraints lead to.
template <class Wanted>
g_node* find_through_retired(g_node& start, Wanted wanted) {
    node_set seen;
    node_stack reached;
    seen.set(start), reached.push(&start);
    for (edge_walk walk(start.all_edges()); half_edge* edge = walk.next();) {
        if (!edge->constraint().retired || !seen.set(edge->far_node())) continue;
        reached.push(&edge->far_node());
        walk.descend(edge->far_node().all_edges());
    }
    const auto found = std::find_if(reached.begin(), reached.end(), wanted);
    return found == reached.end() ? nullptr : *found;
}

// Something else that is rigid already keeps x and y at their distance.
bool rigid_distance_known(g_node& x, g_node& y) {
    const g_node* by_x =
        find_through_retired(x, [](const g_node* n) { return n->is_fixed_geometry() || in_plain_set(*n); });
    if (!by_x) return false;
    const auto beside_x = [&](const g_node* n) {
        return n->parent_set() && n->parent_set() == by_x->parent_set();
    };
    const auto held_with_x = [&](const g_node* n) { return n->is_fixed_geometry() || beside_x(n); };
    const g_node* by_y = nullptr;
    if (shape_has_centre(y)) {
        by_y = find_through_retired(y, held_with_x);
    } else {
        const node_stack bundle = bundle_nodes(y);
        if (const auto found = std::find_if(bundle.begin(), bundle.end(), held_with_x); found != bundle.end())
            by_y = *found;
    }
    if (!by_y) return false;

    const auto apart = [](const g_node& a, const g_node& b) {
        return distance(a.geometry().generic_point(), b.geometry().generic_point());
    };
    const auto dragged = [](const g_node* n) { return n->is_fixed_geometry() && n->is_moved(); };
    return std::abs(apart(x, y) - apart(*by_x, *by_y)) < res_linear() &&
           (beside_x(by_y) || dragged(by_x) || dragged(by_y));
}

// The same, of the two or of their mirror images about one axis.
bool anchors_rigidly_related(g_node& a, g_node& b) {
    if (rigid_distance_known(a, b)) return true;
    for (const half_edge* at_b : incident_edges(b, d_type::symmetry_member))
        for (const half_edge* at_a : incident_edges(a, d_type::symmetry_member)) {
            const structure_node& of_a = *at_a->constraint().structure();
            const structure_node& of_b = *at_b->constraint().structure();
            if (!of_a.relates_positions() || !of_a.relates_directions()) continue;
            if (same_cluster(of_a.reference(), of_b.reference()) &&
                rigid_distance_known(*structure_partner_of_end(*at_a), *structure_partner_of_end(*at_b)))
                return true;
        }
    return false;
}

// An equality of radii that a scalable set takes as its size places no member: the member stays in its set.
bool takes_part_in_split(const half_edge& edge) { return radius_tie_of(edge) == radius_tie::none; }

bool has_tie(const g_node& member, bool ignore_angular) {
    for (half_edge& edge : member.attached_edges())
        if (!edge.constraint().retired && !(ignore_angular && edge.constraint().is_angular()) &&
            takes_part_in_split(edge))
            return true;
    return member.is_fixed_geometry();
}

// The tied members at each of two anchors; the first of each group is the anchor.
std::array<node_vector, 2> members_by_anchor(const set_g_node& set, bool angular) {
    std::array<node_vector, 2> groups;
    auto& [a, b] = groups;
    const auto belongs = [](const node_vector& group, const g_node& member) {
        return group.empty() || same_geometry_by_ids(*group.front(), member);
    };
    for (g_node& member : set.members) {
        if (!has_tie(member, angular)) continue;
        if (belongs(a, member))
            a.push_back(&member);
        else if (belongs(b, member))
            b.push_back(&member);
    }
    if (a.empty() || !b.empty()) return groups;
    // The second anchor is a line that has angular constraints only.
    for (g_node& member : set.members)
        if (!member.is_fixed_geometry() && has_live_constraint(member) && &member != a.front() &&
            !belongs(a, member) && belongs(b, member))
            b.push_back(&member);
    return groups;
}

// A length of the set between two members that lie at the one anchor, and so both leave, has gone with the
// first member's copy. Its other end goes to the other copy: left across the split, it would tie the set to a
// member at the place the set hangs by, and the member and the set's copy of it would be placed apart.
void keep_lengths_between_copies(const leaving_members& leaving, const node_set& handed_over) {
    for (g_node& member : leaving.members())
        for (half_edge& edge : member.attached_edges()) {
            d_node& length = edge.constraint();
            const g_node* source = edge.far_node().proxied_node();
            if (!handed_over.is_set(length) || !source || !leaving.holds(*source) ||
                !same_geometry_by_ids(member, *source))
                continue;
            length.move_end(member, *member.sub_node_at(0));
            break;
        }
}

} // namespace

bool resolve_set_one_anchor(set_g_node& set, bool angular, split_lists lists) {
    leaving_members leaving(set);
    g_node* last_proxy = nullptr;
    node_set handed_over;
    for (g_node* member : set.members.snapshot()) {
        bool leaves = member->is_fixed_geometry();
        d_node* inside = nullptr;
        for (half_edge& edge : member->attached_edges()) {
            d_node& constraint = edge.constraint();
            if (constraint.retired || handed_over.is_set(constraint)) continue;
            if (constraint.ends_in_same_group()) {
                inside = &constraint;
            } else if ((!angular || !constraint.is_angular()) && takes_part_in_split(edge)) {
                leaves = true;
                if (inside) break;
            }
        }
        if (!leaves) continue;
        last_proxy = &leaving.take(*member);
        if (inside) inside->move_end(*member, *last_proxy), handed_over.set(*inside);
    }
    if (!last_proxy) return false;
    keep_lengths_between_copies(leaving, handed_over);

    repoint_retired_constraints(set, leaving);
    const node_vector left = leaving.members().snapshot();
    leaving.change_places(lists);
    for (g_node* member : left)
        if (angular && member->is_line())
            make_internal_d_node(*member, *member->sub_node_at(0), d_type::parallel, lists.internal);
    new single_split_marker(*last_proxy, lists.resolved, angular);
    set.move_to_list(lists.unknown);
    return true;
}

// The set is split at a tied line, and the tied members that lie at one place leave it together. The analysis
// answers this way only where both are there: the last tied line and the first tied member of another kind.
bool resolve_set_coincident_members(set_g_node& set, split_lists lists) {
    g_node* tied_line = nullptr;
    g_node* reference = nullptr;
    for (g_node& member : set.members) {
        if (!has_tie(member, false)) continue;
        if (member.is_line())
            tied_line = &member;
        else if (!reference)
            reference = &member;
    }
    if (!tied_line || !reference) return false;
    g_node& line = *tied_line;

    leaving_members leaving(set);
    for (g_node* member : set.members.snapshot())
        if (!member->is_line() && has_tie(*member, false) &&
            (member == reference || same_geometry_by_ids(*reference, *member)))
            leaving.take(*member);

    const half_edge* contact = find_retired_contact(leaving.members().snapshot(), {&line});
    const d_type type = contact ? contact->holder().type() : d_type::distance;
    repoint_retired_constraints(set, leaving);
    g_node& first = *leaving.members().first();
    relation_d_node& outside = make_relation(first, line, type, lists.internal);
    relation_d_node& inside = make_relation(*first.sub_node_at(0), line, type, lists.internal);
    outside.link_after(inside);
    leaving.change_places(lists);
    new pair_split_marker(inside, *reference->sub_node_at(0), true, line, false, lists.resolved, true);
    set.move_to_list(lists.unknown);
    return true;
}

bool resolve_set_two_anchors(set_g_node& set, bool angular, split_lists lists) {
    auto [at_a, at_b] = members_by_anchor(set, angular);
    if (at_b.empty()) return false;
    leaving_members leaving_a(set), leaving_b(set);
    // A line stays in a set that keeps its angular constraints, and is shared by both sides of the split.
    const auto take_out = [&](node_vector& group, leaving_members& leaving) {
        if (angular && group.front()->is_line()) return group.resize(1), false;
        for (g_node* member : group) leaving.take(*member);
        return true;
    };
    const bool a_left = take_out(at_a, leaving_a);
    const bool b_left = take_out(at_b, leaving_b);

    g_node *a = at_a.front(), *b = at_b.front();
    d_type type = d_type::distance;
    if (angular && a_left && b_left) {
        type = d_type::relative_position;
    } else if (a->is_line() && b->is_line()) {
        type = relation_of_lines(*a, *b);
    } else if (const half_edge* contact = find_retired_contact(at_a, at_b)) {
        type = contact->holder().type();
        a = &contact->node(), b = &contact->far_node();
    } else if (const half_edge* at_b_place = find_retired_contact_at(at_a, *b, set)) {
        type = at_b_place->holder().type();
        a = &at_b_place->node();
    } else if (const half_edge* at_a_place = find_retired_contact_at(at_b, *a, set)) {
        type = at_a_place->holder().type();
        b = &at_a_place->node();
    }

    repoint_retired_constraints(set, leaving_a, &leaving_b);
    g_node& inner_a = a_left ? *a->sub_node_at(0) : *a;
    g_node& inner_b = b_left ? *b->sub_node_at(0) : *b;
    relation_d_node& outside = make_relation(*a, *b, type, lists.internal);
    relation_d_node& inside = make_relation(inner_a, inner_b, type, lists.internal);
    outside.add_implied_constraints(lists.internal, false);
    outside.link_after(inside);
    leaving_a.change_places(lists);
    leaving_b.change_places(lists);
    new pair_split_marker(inside, inner_a, a_left, inner_b, b_left, lists.resolved, angular);
    set.move_to_list(lists.unknown);

    if (current_options().solve_all_over_rigid && !set.is(geometry_kind::scalable_set) &&
        shape_has_centre(*a) && shape_has_centre(*b) && anchors_rigidly_related(*a, *b)) {
        outside.set_status_and_detach(node_status::pruned);
        inside.set_status_and_detach(node_status::pruned);
        ++set.owner_partition()->set_pruned_count;
    }
    return true;
}

namespace {

relation_d_node* first_internal_relation(const g_node& member) {
    for (half_edge& edge : member.attached_edges())
        if (is_member_internal(edge.constraint())) return edge.constraint().relation();
    return nullptr;
}

} // namespace

bool resolve_set_member_pairs(set_g_node& set, node_list& unknown) {
    for (const g_node& member : set.members) {
        const relation_d_node* relation = first_internal_relation(member);
        if (!relation || !relation->split_marker) continue;
        node_cast<split_marker>(relation->split_marker)->merge_split();
        break;
    }
    // A member that came back may have been placed, while it was out, by a cluster that has yet to move it:
    // that placement no longer holds, and the set places the member again.
    for (g_node& member : set.members) {
        auto* cluster =
            member.resolving_node ? node_cast<rigid_cluster_node>(*member.resolving_node) : nullptr;
        if (!cluster || !cluster->is_resolved()) continue;
        member.resolving_node = nullptr;
        cluster->withdraw();
    }
    set.recount_fixed_members();
    set.move_to_list(unknown);
    return true;
}

void set_g_node::rebuild_member_ties() {
    for (const g_node& member : members) {
        const relation_d_node* relation = first_internal_relation(member);
        if (!relation) continue;
        if (!relation->is(d_type::relative_position)) return;
        if (relation->split_marker) return void(resolve_set_member_pairs(*this, *list()));
    }
}

} // namespace rkn
