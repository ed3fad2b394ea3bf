#include "numeric/assembly/relations.h"

#include "graph/line_incidences.h"
#include "numeric/entries.h"

#include <functional>

namespace rkn {
namespace {

bool leads_on(const half_edge& edge) {
    const g_node& other = edge.far_node();
    if (!is_moving_member(edge.node())) return edge.node().member && other.member;
    if (edge.is_attached()) return true;
    const d_node& constraint = edge.constraint();
    return edge.partner().is_attached() && (constraint.bundle || constraint.is(d_type::concentric)) &&
           is_moving_member(other);
}

bool holds_in_subproblem(d_node& constraint) {
    if (const constraint_entry* entry = constraint.solver_record())
        return entry->state == entry_state::to_solve;
    return constraint.ends_in_same_set() && constraint.first().member;
}

// Whether another constraint between the same two nodes holds in the sub-problem.
bool pair_held_in_subproblem(const d_node& constraint) {
    const g_node& far = constraint.second();
    for (half_edge& edge : constraint.first().all_edges())
        if (&edge.constraint() != &constraint && &edge.far_node() == &far &&
            holds_in_subproblem(edge.constraint()))
            return true;
    return false;
}

// A fixed member's direction is given, so a constraint from it tells how its two ends stand even where it has
// no rows of its own, and through it how the members that hang from each stand to the other: fixed members
// have no rows between them, and a parallel that a distance between two lines holds has none beside the
// distance's. One whose ends nothing else here holds together may belong to another piece, and keep its
// sense.
bool joins_a_fixed_member(const d_node& constraint) {
    const auto fixed = [](const g_node& node) {
        return node.member && node.member->role == member_role::fixed;
    };
    const g_node &first = constraint.first(), &second = constraint.second();
    if (fixed(first) && fixed(second)) return true;
    return (fixed(first) || fixed(second)) && first.member && second.member &&
           pair_held_in_subproblem(constraint);
}

// Whether the sub-problem's entries may stand for the node's ring: the node is a hub whose ring is longer
// than the entries, no constraint anywhere holds through an equivalent, and none holds through the node's set
// without an entry of its own.
bool entries_may_stand_for_ring(const subproblem& sub, const g_node& node) {
    const int constraints = node.incident.total_count();
    return constraints >= hub_constraints && sub.entries.size() < static_cast<std::size_t>(constraints) &&
           constraints_with_equivalent_count == 0 && !node.containing_set_or_self().is_set();
}

// The one half-edge at the node that passes `leads`, found among the sub-problem's entries instead of the
// node's ring: a point at which many twins meet is expanded in each of the small problems of its twins, and
// each holds only a few of its constraints. Null where none passes. Nothing where the entries cannot answer
// for the ring, and the ring is read instead.
template <class Leads>
std::optional<half_edge*> only_step_by_entries(const subproblem& sub, const g_node& node, Leads&& leads) {
    if (!entries_may_stand_for_ring(sub, node)) return std::nullopt;
    int placed = 0;
    half_edge* found = nullptr;
    for (const constraint_entry& entry : sub.entries) {
        // A constraint holds one place at a time: an entry whose constraint was entered again, here or in
        // another sub-problem, is passed.
        if (entry.node->entry != &entry) continue;
        ++placed;
        d_node* constraint = entry.node->as_d_node();
        if (!constraint) continue;
        for (half_edge* end : {&constraint->first_edge(), &constraint->second_edge()}) {
            if (!end->is_linked() || end->owner() != &node.incident || !leads(*end)) continue;
            // Which of two comes first, only the ring's order says.
            if (found) return std::nullopt;
            found = end;
        }
    }
    // A constraint that another sub-problem holds a place for may hold here too, with no entry here.
    if (placed != placed_in_subproblem_count) return std::nullopt;
    return found;
}

// A bundle makes two lines one line, and the sense that it records tells how their directions stand, though
// only a bundle of curves counts among the constraints that merge a direction class.
bool carries_direction(const d_node& constraint) {
    return constraint.merges(relation_class::direction) ||
           (constraint.bundle && constraint.first().is_line());
}

struct turn_reading {
    int quarter_turns;
    bool conventional; // read from ends drawn at the one angle that shows no sense
};

// From the first end to the second.
turn_reading quarter_turns_of(const d_node& constraint) {
    const internal_geometry &first = constraint.first().geometry(), &second = constraint.second().geometry();
    const unsigned code = constraint.sign.get().value;
    const bool recorded = code >= 1 && code <= 4;
    if (constraint.is(d_type::parallel) || constraint.bundle ||
        same_direction_id(constraint.first(), constraint.second())) {
        const bool along =
            recorded ? code % 2 == 1 : dot(first.generic_direction(), second.generic_direction()) >= 0;
        return {along ? 0 : 2, recorded && constraint.drawn_square};
    }
    const bool counter_clockwise =
        recorded ? code <= 2 : cross(first.generic_direction(), second.generic_direction()) > 0;
    return {counter_clockwise ? 1 : 3, recorded && constraint.drawn_parallel};
}

// The place of the constraint's entry in the sub-problem, which orders its conventional senses; nothing where
// it has no entry there.
std::optional<std::size_t> entry_index(const subproblem& sub, d_node& constraint) {
    const constraint_entry* entry = constraint.solver_record();
    if (!entry || sub.entries.empty()) return std::nullopt;
    const auto not_after = std::less_equal<const constraint_entry*>{};
    if (!not_after(sub.entries.data(), entry) || !not_after(entry, &sub.entries.back())) return std::nullopt;
    return static_cast<std::size_t>(entry - sub.entries.data());
}

} // namespace

related_members::related_members(const subproblem& sub, g_node& start, relation_class relation)
    : sub_(sub), relation_(relation) {
    reach(start, nullptr);
}

bool related_members::contains(const g_node& node) {
    while (!reached_.contains(&node) && !pending_.empty()) {
        g_node& next = *pending_.back();
        pending_.pop_back();
        expand(next);
    }
    return reached_.contains(&node);
}

d_node* related_members::first_step_to(const g_node& node) const { return reached_.find(&node)->second; }

void related_members::reach(g_node& node, d_node* first_step) {
    if (reached_.try_emplace(&node, first_step).second) pending_.push_back(&node);
}

void related_members::expand(g_node& node) {
    d_node* const first_step = first_step_to(node);
    // A set carries directions and sizes rigidly, but not positions.
    const bool positional = relation_ <= relation_class::bundle;
    const auto leads = [&](half_edge& edge) {
        d_node& constraint = edge.constraint();
        return constraint.merges(relation_) && leads_on(edge) && holds_in_subproblem(constraint) &&
               !(positional && carried_by_set(edge.far_node()));
    };
    const auto step = [&](half_edge& edge) {
        reach(edge.far_node(), first_step ? first_step : &edge.constraint());
    };
    if (const std::optional<half_edge*> only = only_step_by_entries(sub_, node, leads); !only) {
        for (half_edge& edge : node.all_edges())
            if (leads(edge)) step(edge);
    } else if (*only) {
        step(**only);
    }
    if (!sub_.has_merged_members || !node.member) return;
    if (node.member->merged_into) return reach(*node.member->merged_into->node, first_step);
    for (g_node* twin : members_of_original(sub_, node))
        if (twin->member->merged_into == node.member) reach(*twin, first_step);
}

direction_paths::direction_paths(const subproblem& sub, g_node& reference) : sub_(sub) {
    reach(reference, 0);
}

std::optional<unsigned> direction_paths::chirality_of(const g_node& node) {
    while (!quarter_turns_.contains(&node)) {
        if (path_.empty()) {
            if (!take_conventional_step()) return std::nullopt;
            continue;
        }
        level& last = path_.back();
        if (last.taken == last.next.size()) {
            path_.pop_back();
            continue;
        }
        const step next = last.next[last.taken++];
        if (!quarter_turns_.contains(next.node)) reach(*next.node, next.quarter_turns);
    }
    constexpr unsigned chiralities[] = {1, 1, 2, 3};
    return chiralities[quarter_turns_[&node]];
}

// The search takes a conventional sense only when the senses that the drawing shows lead no further, and
// then the first in the order of the entries. So the conventional senses that it follows are those of the
// least spanning forest, whichever node it starts from: every source reads every node alike, and a loop
// closed by a conventional sense reads it from the rest of the loop.
bool direction_paths::take_conventional_step() {
    while (!conventional_.empty()) {
        const step next = conventional_.begin()->second;
        conventional_.erase(conventional_.begin());
        if (quarter_turns_.contains(next.node)) continue;
        reach(*next.node, next.quarter_turns);
        return true;
    }
    return false;
}

void direction_paths::reach(g_node& node, int quarter_turns) {
    quarter_turns_.emplace(&node, quarter_turns % 4);
    path_.push_back({steps_from(node, quarter_turns % 4)});
}

std::vector<direction_paths::step> direction_paths::steps_from(g_node& node, int turns) {
    std::vector<step> steps;
    for (half_edge& edge : node.all_edges()) {
        d_node& constraint = edge.constraint();
        if (!carries_direction(constraint) ||
            !(holds_in_subproblem(constraint) || joins_a_fixed_member(constraint)))
            continue;
        // A parallel between lines that the classes hold perpendicular, as where it would turn a line of a
        // set against the set's other members, cannot hold and tells no turn.
        if ((constraint.is(d_type::parallel) || constraint.bundle) &&
            opposite_direction_id(constraint.first(), constraint.second()))
            continue;
        const turn_reading across = quarter_turns_of(constraint);
        const step next{
            &edge.far_node(),
            turns + (&edge == &constraint.first_edge() ? 4 - across.quarter_turns : across.quarter_turns)};
        const std::optional<std::size_t> order =
            across.conventional ? entry_index(sub_, constraint) : std::nullopt;
        if (order)
            conventional_.emplace(*order, next);
        else
            steps.push_back(next);
    }
    const auto step_to_twin = [&](g_node* twin) {
        if (twin && twin->member && twin->member->role != member_role::carried)
            steps.push_back({twin, turns});
    };
    for (g_node* proxy : node.sub_nodes()) step_to_twin(proxy);
    step_to_twin(node.proxied_node());
    return steps;
}

} // namespace rkn
