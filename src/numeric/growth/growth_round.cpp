#include "numeric/growth/growth_round.h"

#include "graph/constraints/d_predicates.h"
#include "graph/constraints/kinds/relation.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/implied_constraints.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/radius_carrier.h"
#include "graph/unknowns/v_node.h"
#include "kinds/chains/chain_node.h"
#include "kinds/sets/set_node.h"
#include "numeric/entries.h"
#include "numeric/growth/growth_walks.h"
#include "partition/counts.h"
#include "partition/partition.h"
#include "resolution/internal/step_chain_node.h"
#include "resolution/internal/structure_node.h"
#include "resolution/proxy/internal_unknown.h"
#include "resolution/proxy/split_marker.h"

#include <algorithm>
#include <unordered_map>

namespace rkn {
namespace {

bool bundle_path_exists(g_node& from, const g_node& to) {
    node_set reached;
    reached.set(from);
    for (std::vector<g_node*> open{&from}; !open.empty();) {
        const g_node& node = *open.back();
        open.pop_back();
        if (&node == &to) return true;
        for (const half_edge& edge : node.all_edges())
            if (edge.constraint().bundle && !edge.both_detached() && reached.set(edge.far_node()))
                open.push_back(&edge.far_node());
    }
    return false;
}

g_node& source_of_copy(const g_node& copy) {
    return copy.proxied_node() ? *copy.proxied_node() : copy.proxy_original();
}

// Two circles or ellipses of free size at two distances from each other.
bool is_ring_pair(const g_node& a, const g_node& b) {
    for (const g_node* node : {&a, &b})
        if (!(node->is(geometry_kind::circle) || node->is_ellipse()) || !node->radius_edges.empty())
            return false;
    const edge_range edges = a.all_edges();
    return 2 == std::count_if(edges.begin(), edges.end(), [&](const half_edge& edge) {
               return &edge.far_node() == &b && !edge.both_detached() && edge.holder().is(d_type::distance);
           });
}

// A circle neither held nor sized by a radius of its own.
bool is_free_radius_circle(const g_node& node) {
    return node.is_circle() && !is_held_fixed(node) && node.radius_edges.empty();
}

// The construction that has failed for the two would have found any solution that there is.
bool is_elementary_pair(const g_node& a, const g_node& b) {
    for (const g_node* node : {&a, &b}) {
        if (node->kind() > geometry_kind::circle) return false;
        if (is_free_radius_circle(*node)) return false;
    }
    for (const half_edge& edge : a.all_edges()) {
        if (&edge.far_node() != &b || edge.both_detached()) continue;
        switch (edge.holder().type()) {
        case d_type::distance: return !a.is_circle() && !b.is_circle();
        case d_type::angle:
        case d_type::concentric:
        case d_type::perpendicular:
        case d_type::coincident:
        case d_type::tangent: return true;
        default: break;
        }
    }
    return false;
}

// `sized` is on the nodes whose radius the sub-problem has already.
bool needs_entry(d_node_base& constraint, const growth_lists& round, traversal_mark& sized) {
    if (constraint.variable_link && !round.has(constraint.variable_link->node())) return false;
    if (d_node* edge = constraint.as_d_node()) {
        if (held_by_its_set(*edge)) return false;
        if (is_shared_parameter(*edge) && !round.has(edge->valued_p_node()->constraint())) return false;
        return &edge->chain_tail() == edge || !round.has(edge->chain_tail());
    }
    const r_node* radius = constraint.as_r_node();
    if (!radius || !radius->carrier()) return true;
    return !sized.is_set(radius->node().original_node()) && sized.set(*radius->carrier());
}

// An identity between two copies of one geometry in two sets, which the walk may have left out though the
// sub-problem moves both.
bool ties_copies_in_two_sets(const half_edge& edge) {
    const d_node* tie = edge.holder().as_d_node();
    if (!tie || !is_internal_constraint(*tie) ||
        !(tie->is(d_type::identical) || tie->is(d_type::coincident)) || !edge.both_attached())
        return false;
    const g_node &first = tie->first(), &second = tie->second();
    return &first.original_node() == &second.original_node() && first.parent_set() != second.parent_set();
}

// The parallel that stands for an identity pruned between two rigid sets: it joins help lines of the two,
// each through two of the set's points.
bool joins_help_lines_of_two_sets(const half_edge& edge) {
    const d_node* tie = edge.holder().as_d_node();
    if (!tie || !is_internal_constraint(*tie) || !tie->is(d_type::parallel) || !edge.both_attached())
        return false;
    const g_node &first = tie->first(), &second = tie->second();
    return first.not_application_owned() && second.not_application_owned() && first.parent_set() &&
           second.parent_set() && first.parent_set() != second.parent_set();
}

} // namespace

growth_set::growth_set(g_node& failed_node)
    : failed_node_(failed_node), part_(*failed_node.owner_partition()) {
    link_members_to_sets();
    mark_step_chains();
}

growth_set::~growth_set() {
    core_.forget_marks();
    for (d_node* link : seed_links_) link->unlink();
    for (d_node* link : held_links_) link->unlink();
}

// All that a chain holds may be crossed: the constraints that place it, and those of its steps' structures,
// so that a search around a failed chain takes in what it was placed from, and the axes of its reflections.
void growth_set::mark_step_chains() {
    for (const g_node& node : part_.resolved_list)
        if (const auto* chain = node_cast<step_chain_node>(node)) {
            for (const half_edge* edge : chain->placing_edges()) chains.set(edge->holder());
            for (const half_edge* step : chain->steps())
                for (d_node* constraint : step->constraint().structure()->edges()) chains.set(*constraint);
        }
}

namespace {

// A line and its copy are one geometry, so the parallel that ties them keeps them running one way, however
// far apart an earlier step has left them: read from where they stand, the sense could come out reversed,
// and the solve would meet the tie by turning one of them over.
d_node& keep_one_sense(d_node& tie) {
    if (!records_sides()) return tie;
    tie.sign = tie.stored_sign = sign_code{1};
    tie.drawn_square = tie.drawn_parallel = false;
    return tie;
}

} // namespace

// The node becomes one geometry with its copy, and takes the copy's classes; a line is also kept parallel to
// it. Whatever the identity implies besides goes with it when the search ends.
void growth_set::link_to_copy(g_node& node, g_node& copy) {
    if (bundle_path_exists(node, copy)) return;
    constraint_ring& internal = part_.internal_constraint_list;
    const d_node* const older = internal.first();
    add_internal_d_node(node, d_type::identical, copy, internal);
    if (node.is_line()) keep_one_sense(add_internal_d_node(node, d_type::parallel, copy, internal));
    const std::size_t first_new = seed_links_.size();
    for (d_node* made = internal.first(); made && made != older; made = internal.after(*made))
        seed_links_.push_back(made);
    std::reverse(seed_links_.begin() + static_cast<std::ptrdiff_t>(first_new), seed_links_.end());
}

// The copy in a set of a fixed geometry that has left it holds the set where the geometry is, whatever
// reaches the set: tied at both ends, it brings the fixed geometry into any sub-problem that the set joins.
void growth_set::hold_copy(g_node& fixed, g_node& copy) {
    if (bundle_path_exists(copy, fixed)) return;
    const d_type tie = fixed.is_line() ? d_type::coincident : d_type::concentric;
    held_links_.push_back(&make_internal_d_node(copy, fixed, tie, part_.internal_constraint_list));
    if (fixed.is_line())
        held_links_.push_back(&keep_one_sense(
            make_internal_d_node(copy, fixed, d_type::parallel, part_.internal_constraint_list)));
}

void growth_set::link_members_to_sets() {
    // A copy that the plan places only later follows its source then, and until then it may not join.
    const auto set_of_placed_copy = [](const g_node& node) {
        const g_node* copy = node.is_point() || node.is_line() ? node.sub_node_at(0) : nullptr;
        return copy && !resolved_free_or_open(*copy) ? copy->parent_set() : nullptr;
    };
    for (g_node& node : part_.resolved_list) {
        if (!set_of_placed_copy(node)) continue;
        std::vector<g_node*> partners;
        for (half_edge& edge : node.all_edges())
            if (!edge.both_detached() && edge.holder().walk_through() &&
                !same_cluster(node, edge.far_node()) &&
                set_of_placed_copy(edge.far_node()) == set_of_placed_copy(node) &&
                seed_joined_.set(edge.holder()))
                partners.push_back(&edge.far_node());
        for (g_node* partner : partners)
            for (g_node* end : {&node, partner}) link_to_copy(*end, *end->sub_node_at(0));
    }
    for (const g_node& node : part_.resolved_list) {
        const auto* split = node_cast<split_marker>(node);
        // So is a copy whose marker is still to be solved, unless that marker is what failed.
        if (!split || (split->is_resolved() && split != &failed_node_)) continue;
        g_node* copy = !split->is_split_pair() ? split->bound_node() : nullptr;
        if (!copy || !copy->parent_set() || source_of_copy(*copy).parent_set()) continue;
        g_node& source = source_of_copy(*copy);
        if (source.is_fixed_geometry() && holds_its_set(*copy))
            hold_copy(source, *copy);
        else
            link_to_copy(source, *copy);
    }
    // A rigid set split at two points or lines that both left it keeps them at their places in it: while the
    // sub-problem may move them, it holds the set to them, in place of the relation between them.
    for (const g_node& node : part_.resolved_list) {
        const auto* split = node_cast<pair_split_marker>(node);
        if (!split || split == &failed_node_ || !split->relation || !split->relation->next_relation) continue;
        const auto left_its_set = [&](int side) {
            const g_node* copy = split->bound_node_at(side);
            const g_node* source = split->proxied_at(side);
            return copy && source && copy != source && (source->is_point() || source->is_line()) &&
                   copy->parent_set() && copy->parent_set()->is(geometry_kind::set) && !source->parent_set();
        };
        if (!left_its_set(0) || !left_its_set(1)) continue;
        seed_joined_.set(*split->relation->next_relation);
        for (int side = 0; side < 2; ++side)
            link_to_copy(*split->proxied_at(side), *split->bound_node_at(side));
    }
    for (d_node* link : seed_links_) link->second_edge().detach();
}

bool growth_set::grow(subproblem& sub) {
    dropped.clear_all();
    core_.changed = false;
    if (++round_ == 1 && !core_.seed(failed_node_)) return false;
    if (!close_new_members()) return false;

    growth_lists round(static_cast<const growth_contents&>(core_));
    if (!walk(round)) return false;
    const growth_contents selected = select(round);
    hold_moved_scalable_sets(selected);
    hold_moved_set_copies(selected);
    if (!check_splits(round)) return false;
    fill(sub, selected, round);
    return true;
}

namespace {

// Whether a constraint of the sub-problem ties a member of the set, other than the split's two copies, to
// geometry outside it: then the solve places the set by that member too.
bool placed_by_another_member(const g_node& set, const pair_split_marker& split,
                              const growth_contents& selected) {
    const auto another_member = [&](const g_node& node) {
        return node.parent_set() == &set && &node != split.bound_node_at(0) &&
               &node != split.bound_node_at(1);
    };
    return std::any_of(selected.constraints.begin(), selected.constraints.end(),
                       [&](d_node_base* constraint) {
                           const d_node* edge = constraint->as_d_node();
                           if (!edge || edge->first().parent_set() == edge->second().parent_set())
                               return false;
                           return another_member(edge->first()) || another_member(edge->second());
                       });
}

// Whether both copies of the split stand in the set for a point, line or circle that has left it and that the
// sub-problem moves, or that is fixed where it is: the set slides along a fixed line as freely as it follows
// a member that moves.
bool moves_with_both_members(const g_node& set, const pair_split_marker& split, const node_set& moved) {
    const auto moved_with_its_set = [&](int side) {
        const g_node* copy = split.bound_node_at(side);
        const g_node* source = split.proxied_at(side);
        return copy && source && copy != source && copy->parent_set() == &set &&
               (source->is_point() || source->is_line() || source->is_circle()) && !source->parent_set() &&
               (moved.is_set(*source) || (source->is_fixed_geometry() && !source->is_moved()));
    };
    return moved_with_its_set(0) && moved_with_its_set(1);
}

} // namespace

// A scalable set split at two members that both left it keeps only their distance, at its size, through the
// relation between them, and its split carries it onto them after the solve. Where the sub-problem moves the
// set with both and places it by another member too, that carry would take the set off what the solve put it
// on: so the sub-problem holds the set to both, in place of the relation, and the split finds the set on
// them. Elsewhere the carry loses nothing, and the relation stays.
void growth_set::hold_moved_scalable_sets(const growth_contents& selected) {
    node_set moved;
    for (g_node* node : selected.free) moved.set(*node);
    for (const g_node& node : part_.resolved_list) {
        const auto* split = node_cast<pair_split_marker>(node);
        if (!split || split == &failed_node_ || !split->relation || !split->relation->next_relation ||
            seed_joined_.is_set(*split->relation->next_relation))
            continue;
        const g_node* set = split->bound_node_at(0) ? split->bound_node_at(0)->parent_set() : nullptr;
        if (!set || !set->is(geometry_kind::scalable_set) || !moved.is_set(*set) ||
            !moves_with_both_members(*set, *split, moved) ||
            !placed_by_another_member(*set, *split, selected))
            continue;
        seed_joined_.set(*split->relation->next_relation);
        const std::size_t first_new = seed_links_.size();
        for (int side = 0; side < 2; ++side)
            link_to_copy(*split->proxied_at(side), *split->bound_node_at(side));
        for (std::size_t i = first_new; i < seed_links_.size(); ++i) {
            seed_links_[i]->second_edge().detach();
            set_holds_.push_back(seed_links_[i]);
        }
    }
}

// A split at a whole set, with no relation in its place, leaves nothing in the sub-problem that holds the
// copy of the set onto the set where the solve moves both. Carried back onto the set afterwards, the copy
// would leave behind what the solve placed from it. So the sub-problem holds the copy on the set, tying
// points (or a point and a line) of the copy to the members of the set that are the same geometry, and the
// split finds the copy on the set.
void growth_set::hold_moved_set_copies(const growth_contents& selected) {
    if (set_copies_let_go_) return;
    node_set moved;
    for (g_node* node : selected.free) moved.set(*node);
    for (g_node& node : part_.resolved_list) {
        const auto* split = node_cast<split_marker>(node);
        if (!split || split->is_split_pair() || split == &failed_node_ || split->relation ||
            held_set_copies_.is_set(node))
            continue;
        g_node* copy = split->bound_node();
        g_node* source = copy ? copy->proxied_node() : nullptr;
        if (!source || !copy->is_set() || !copy->member_list() || !source->is_set() || !moved.is_set(*copy) ||
            !moved.is_set(*source))
            continue;
        held_set_copies_.set(node);
        std::unordered_map<const g_node*, g_node*> member_for;
        for (g_node& member : *source->member_list()) member_for.emplace(&member.original_node(), &member);
        // Two points hold a rigid copy, a point and a line where it has a single point; more ties would only
        // repeat them, and the solve might not meet them all at once.
        std::vector<std::pair<g_node*, g_node*>> ties;
        for (const bool points : {true, false})
            for (g_node& member : *copy->member_list()) {
                const auto found = member_for.find(&member.original_node());
                if (ties.size() < 2 && found != member_for.end() &&
                    (points ? member.is_point() : member.is_line()))
                    ties.emplace_back(found->second, &member);
            }
        const std::size_t first_new = seed_links_.size();
        for (const auto& [member, its_copy] : ties) link_to_copy(*member, *its_copy);
        for (std::size_t i = first_new; i < seed_links_.size(); ++i) {
            seed_links_[i]->second_edge().detach();
            copy_holds_.push_back(seed_links_[i]);
        }
    }
}

// Where the solve cannot hold a copy on its set, it solves as the plan left them: the split carries the copy
// back onto the set afterwards.
bool growth_set::let_set_copies_go(subproblem& sub) {
    if (set_copies_let_go_) return false;
    const auto holds_a_copy = [&](const constraint_entry& entry) {
        return std::ranges::find(copy_holds_, entry.node) != copy_holds_.end();
    };
    const auto held = std::remove_if(sub.entries.begin(), sub.entries.end(), holds_a_copy);
    if (held == sub.entries.end()) return false;
    set_copies_let_go_ = true;
    sub.entries.erase(held, sub.entries.end());
    // Nor may a walk after the solve go through them, or a split would carry what they reach.
    for (d_node* hold : copy_holds_) hold->first_edge().detach();
    sub.forget_lookup();
    return true;
}

bool growth_set::close_new_members() {
    const int first_new = std::exchange(closed_count_, core_.free.size());
    for (int i = closed_count_ - 1; i >= first_new; --i)
        if (!core_.grow_from(*core_.free.oldest_first()[i]) || (round_ == 1 && seed_is_trivial()))
            return false;
    return true;
}

bool growth_set::seed_is_trivial() const {
    if (failed_node_.is_a(node_class::rigid_cluster) || failed_node_.is_a(node_class::split_marker))
        return false;
    const node_stack &free = core_.free, &held = core_.held;
    const g_node& newest = *free.top();
    if (newest.is_parametric_or_spline()) return false;
    // A lone circle of free radius is not settled by its failed construction, which keeps the radius. The
    // numeric solve holds the radius too, but where it meets a distance from a line beyond the centre, its
    // retry from the near rim grows it.
    if (free.size() == 1)
        return newest.is_point() || (!newest.is_fixed_geometry() && !is_free_radius_circle(newest));
    if (core_.origin != &failed_node_) return false;
    if (free.size() == 2 && held.empty()) return !is_ring_pair(newest, *free[1]);
    if (free.size() + held.size() != 3) return false;
    return is_elementary_pair(newest, free.size() == 2 ? *held.top() : *free[1]);
}

bool growth_set::walk(growth_lists& round) {
    const bool was_permissive = permissive_;
    const auto walk_from_members = [&] {
        node_set visited;
        for (g_node* node : round.free) {
            if (node->is_a(node_class::internal_unknown)) continue;
            const intake found = take_in_neighbours(*node, round, visited, chains, permissive_);
            if (!found.ok) return false;
            permissive_ |= found.found_other_side;
        }
        return true;
    };
    if (!walk_from_members()) return false;
    if (permissive_) return was_permissive || walk_from_members();

    round.hold_new_nodes = true;
    return all_of(round.free, [&](g_node* node) { return round.grow_from(*node); });
}

// Leaves out what only follows from the members: nothing leads back from it to them.
growth_contents growth_set::select(const growth_lists& round) {
    node_set joined;
    for (g_node* node : round.held) joined.set(*node);
    for (g_node* node : round.free)
        if (core_.has(*node) || node->is_set() || node->sub_node_at(0) || node->proxied_node())
            joined.set(*node);

    growth_contents selected;
    std::vector<internal_unknown*> unknowns;
    for (g_node* node : round.free) {
        if (node->flags.chain_end)
            for (g_node* chain : node->rare().chains) dropped.set(*chain);
        if (auto* unknown = node_cast<internal_unknown>(node); unknown && !joined.is_set(*node)) {
            unknowns.push_back(unknown);
        } else if (joined.is_set(*node) || joins_back(*node, joined, chains)) {
            joined.set(*node);
            selected.free.push(node);
        } else {
            dropped.set(*node);
            if (node->resolving_node) dropped.set(*node->resolving_node);
        }
    }
    for (g_node* node : round.held) selected.held.push(node);
    for (d_node_base* constraint : round.constraints)
        if (!is_dropped(*constraint)) selected.constraints.push(constraint);
    for (d_node* relation : round.relations)
        if (!is_dropped(*relation)) selected.relations.push(relation);

    for (internal_unknown* unknown : unknowns) {
        const half_edge& link =
            *(unknown->single_owner() ? unknown->single_owner() : unknown->owners.first());
        if (joined.is_set(link.constraint().first()) || joined.is_set(link.constraint().second()))
            selected.free.push(unknown);
        else
            dropped.set(*unknown);
    }
    return selected;
}

bool growth_set::is_dropped(d_node_base& constraint) const {
    if (const d_node* edge = constraint.as_d_node())
        return dropped.is_set(edge->first()) || dropped.is_set(edge->second());
    if (const r_node* radius = constraint.as_r_node()) return dropped.is_set(radius->node());
    return any_of(constraint.as_e_node()->terms,
                  [&](const equation_term* term) { return dropped.is_set(term->node()); });
}

void growth_set::fill(subproblem& sub, const growth_contents& selected, const growth_lists& round) const {
    sub.owner = core_.origin;
    sub.members.clear();
    sub.fixed_members.clear();
    sub.entries.clear();
    sub.forget_lookup();

    node_set sized;
    for (g_node* node : selected.free.oldest_first()) {
        sized.set(*node);
        if (!node->parent_set()) sub.add_member(*node);
    }
    for (g_node* node : selected.held.oldest_first()) {
        sized.set(*node);
        if (!node->parent_set() || !round.has(*node->parent_set())) sub.add_fixed_member(*node);
    }
    for (d_node_base* constraint : selected.constraints)
        if (needs_entry(*constraint, round, sized)) sub.add_entry(*constraint);
    // Two copies of one geometry that the sub-problem both moves are one geometry there, whichever way the
    // walk went: the identity between them is solved with the rest, or the solve could part them.
    node_set moved;
    for (g_node* node : selected.free.oldest_first()) moved.set(*node);
    for (g_node* node : selected.free.oldest_first())
        for (half_edge& edge : node->all_edges()) {
            d_node_base& tie = edge.holder();
            if (ties_copies_in_two_sets(edge) && moved.is_set(edge.far_node()) &&
                std::ranges::none_of(sub.entries,
                                     [&tie](const constraint_entry& entry) { return entry.node == &tie; }))
                sub.add_entry(tie);
        }
    // And so is a scalable set held to the members that left it, while it moves with them.
    const auto moves_here = [&](const g_node& end) {
        return moved.is_set(end) || (end.parent_set() && moved.is_set(*end.parent_set()));
    };
    for (d_node* hold : set_holds_)
        if (moves_here(hold->first()) && moves_here(hold->second()) &&
            std::ranges::none_of(sub.entries,
                                 [hold](const constraint_entry& entry) { return entry.node == hold; }))
            sub.add_entry(*hold);
    // And so is the copy of a whole set, on the set, while the sub-problem moves both.
    for (d_node* hold : copy_holds_)
        if (!set_copies_let_go_ && moves_here(hold->first()) && moves_here(hold->second()) &&
            std::ranges::none_of(sub.entries,
                                 [hold](const constraint_entry& entry) { return entry.node == hold; }))
            sub.add_entry(*hold);
    // So is what stands for such an identity where a rule pruned it between two sets that it moves.
    for (g_node* set : selected.free.oldest_first()) {
        if (!set->member_list()) continue;
        for (g_node& member : *set->member_list())
            for (half_edge& edge : member.all_edges()) {
                d_node_base& tie = edge.holder();
                if (joins_help_lines_of_two_sets(edge) && moved.is_set(*edge.far_node().parent_set()) &&
                    std::ranges::none_of(
                        sub.entries, [&tie](const constraint_entry& entry) { return entry.node == &tie; }))
                    sub.add_entry(tie);
            }
    }

    // A relation has to be solved for only when its other side stays outside.
    node_set across_sets;
    for (d_node* relation : selected.relations)
        if (!relation->ends_in_same_set()) across_sets.set(*relation);
    for (d_node* relation : selected.relations)
        if (across_sets.is_set(*relation) && !across_sets.is_set(*relation->relation()->next_relation) &&
            !seed_joined_.is_set(*relation))
            sub.add_entry(*relation);
    std::reverse(sub.entries.begin(), sub.entries.end());
}

bool growth_set::check_splits(const growth_lists& round) {
    for (g_node& node : part_.resolved_list) {
        if (const auto* variable = node_cast<v_node>(node); variable && !round.has(node)) {
            const d_node* dimension = variable->dimension() ? variable->dimension()->as_d_node() : nullptr;
            if (dimension && dimension->is_fully_detached() &&
                (round.has(dimension->first()) || round.has(dimension->second())))
                touched.set(node);
        }
        auto* split = node_cast<split_marker>(node);
        if (!split || !split->bound_node() || (split->is_resolved() && split != &failed_node_)) continue;
        if (&source_of_copy(*split->bound_node()) == split->bound_node()) return true;
        if (!check_split(*split, round)) return false;
    }
    return true;
}

bool growth_set::check_split(split_marker& split, const growth_lists& round) {
    const g_node &copy = *split.bound_node(), &source = source_of_copy(copy);
    if (!round.has(copy) && !round.has(source)) return true;
    // The sub-problem ties the sources to their copies in place of the relation, and moves them; the split
    // carries the copies onto them again afterwards, as a set need not have followed them all the way.
    if (split.relation && seed_joined_.is_set(*split.relation->next_relation)) {
        touched.set(split);
        return true;
    }

    const bool both_in = round.has(copy) && round.has(source);
    if (both_in && copy.parent_set() && !source.parent_set() && !split.is_split_pair()) return true;
    if (!split_stays_free(split, round, chains)) return false;
    // Marked `touched`, the split is solved again once the sub-problem is, and carries the copy back onto its
    // source. That is needed wherever the sub-problem may leave the two apart: it moves only one of them; one
    // of them lies in a set, which need not follow its member all the way; or no relation stands for the
    // split, and nothing in the sub-problem holds the copy onto its source, though it moves both.
    const bool moves_one_side = !both_in;
    const bool a_side_in_a_set = copy.parent_set() || source.parent_set();
    const bool nothing_holds_them_together = !split.relation;
    if (moves_one_side || a_side_in_a_set || nothing_holds_them_together) touched.set(split);
    return true;
}

} // namespace rkn
