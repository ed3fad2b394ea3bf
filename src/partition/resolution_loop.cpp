#include "partition/resolution_loop.h"

#include "automation/drag/anchors.h"
#include "automation/drag/dynamic_evaluate.h"
#include "graph/constraints/kinds/relation.h"
#include "graph/dimensions/dimension_data.h"
#include "graph/node_fetch.h"
#include "graph/node_predicates.h"
#include "graph/ring_reads.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "host/context.h"
#include "kinds/sets/set_node.h"
#include "partition/analysis/analysis.h"
#include "partition/cluster/presearch.h"
#include "partition/cluster/search.h"
#include "partition/level_order.h"
#include "partition/node_passes.h"
#include "partition/numeric_fallback.h"
#include "partition/spline_hold.h"
#include "resolution/apply_solution.h"
#include "resolution/edge_tests.h"
#include "resolution/order/classification_record.h"
#include "resolution/profile/profile_node.h"
#include "resolution/solvability/solvability_memo.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace rkn {
namespace {

// The key of a node that is to be taken as soon as nothing nearer to the change is waiting.
constexpr double unmeasured_priority = 2;

class resolution_loop {
public:
    resolution_loop(partition& p, bool final)
        : p_(p), final_(final), immediate_(&p), level_0_(&p), pending_(&p) {}

    ~resolution_loop() {
        for (node_list* list : {&immediate_, &level_0_, &p_.level_1_list, &pending_})
            list->move_members_to(&p_.unknown_list);
    }

    bool run() {
        while (classify_unknown_nodes()) {
            const bool progress = resolve_all(immediate_) || resolve_all(level_0_) ||
                                  resolve_best_candidate() || release_scalable_set_link() ||
                                  resolve_profile_node() || cut_or_solve_the_rest();
            if (!progress) return !abort_requested();
        }
        p_.unresolved_list.move_members_to(&p_.unknown_list);
        return false;
    }

private:
    bool classify_unknown_nodes();
    node_list& list_for(g_node& node);
    void resolve(g_node& node);
    bool resolve_all(node_list& list);
    bool resolve_best_candidate();
    bool release_scalable_set_link();
    bool resolve_profile_node();
    bool cut_or_solve_the_rest();

    // The host's nodes that are still unresolved. Unless a cluster search finds fewer than the last one did,
    // it would only cut the same pieces again, from the copies that the last one made, for ever.
    int unresolved_originals() const {
        return static_cast<int>(std::count_if(p_.unresolved_list.begin(), p_.unresolved_list.end(),
                                              [](const g_node& node) { return !node.is_internal(); }));
    }

    partition& p_;
    bool final_;
    node_list immediate_;
    node_list level_0_;
    node_list pending_; // candidates that have yet to enter the queue
    std::optional<int> unresolved_at_last_search_;
    // The last resolution left the answers for the nodes it queued, and nothing but its return came
    // after; they serve only the classification that follows.
    bool answer_left_ = false;
};

// Classifying a node reads most of the node, from its ring to its place in the queue, then the ring, its
// constraints and their far ends: some thousands of instructions, so that a stage of fetching one node
// ahead of the next arrives in time. The nodes ahead are those that follow in the list now; one that a
// classification moves elsewhere was fetched for nothing. Forced inline, as `fetch_lines` is.
[[gnu::always_inline]] inline void fetch_nodes_after(const node_list& list, const g_node& visited) {
    const g_node* next = list.after(visited);
    const g_node* second = next ? list.after(*next) : nullptr;
    const g_node* third = second ? list.after(*second) : nullptr;
    const g_node* fourth = third ? list.after(*third) : nullptr;
    if (fourth) fetch_lines(fourth, sizeof(g_node));
    if (third) node_fetch::first_edge(third);
    if (second) node_fetch::first_constraint(second);
    if (next) node_fetch::second_constraint(next);
}

// Whether the node is to stay where it is, as its bias says. Unless the host is asked, the bias is the one
// that the node keeps, or none for a node that cannot have one: a node that keeps no such bias answers
// without the test of whether it can have one, which reads its geometry.
bool keeps_still(const g_node& node) {
    if (!current_context->ask_host_values && node.bias().code != bias_code::dont_change) return false;
    return transform_bias_of_g(node).code == bias_code::dont_change;
}

// Whether a candidate's key, stored when it is classified, may be read before the queue takes it. The queue
// takes a fresh key of every candidate but those that it keys by their distance from the change, whose
// stored keys only the comparison of two chains reads; the comparisons of the weighted mode read the stored
// key of every candidate. Elsewhere a key stored at the classification would never be read, and each costs a
// construction or a small solve.
bool keeps_key_until_queued(const partition& p, const g_node& node) {
    return p.order_mode == solving_mode::weighted_standard || node.is(geometry_kind::chain);
}

bool resolution_loop::classify_unknown_nodes() {
    const solvability_memo_scope answers;
    // The answers that the last resolution left serve this classification alone.
    if (!std::exchange(answer_left_, false)) answers_alone.offered.clear();
    const auto done = [](bool classified) {
        answers_alone.offered.clear();
        return classified;
    };
    while (!abort_requested()) {
        g_node* node = p_.unknown_list.first();
        if (!node) return done(true);
        fetch_nodes_after(p_.unknown_list, *node);
        node->move_to(list_for(*node));
    }
    return done(false);
}

node_list& resolution_loop::list_for(g_node& node) {
    const resolution_level level = node.update_solvability(nullptr, true, true);
    const bool waits_for_its_turn =
        p_.order_mode == solving_mode::weighted_standard && node.level != g_node::no_level;
    switch (level) {
    case resolution_level::immediate: return waits_for_its_turn ? pending_ : immediate_;
    case resolution_level::waiting:
        if (waits_for_its_turn || keeps_still(node)) return pending_;
        if (p_.order_mode != solving_mode::minimum_move) return level_0_;
        node.priority = unmeasured_priority;
        return pending_;
    case resolution_level::by_key:
        if (p_.order_mode == solving_mode::relaxation) return p_.unresolved_list;
        [[fallthrough]];
    case resolution_level::preferred:
        if (keeps_key_until_queued(p_, node)) node.priority = node.ordering_key();
        return pending_;
    default: return p_.unresolved_list;
    }
}

void resolution_loop::resolve(g_node& node) {
    answers_alone.left_by = nullptr;
    answers_alone.offered.clear();
    const bool resolved = node.resolve(p_.resolved_list, p_.unknown_list, p_.internal_constraint_list);
    // The kept answer is stale once a node is resolved, and not every kind of node takes it to resolve.
    forget_classification();
    answer_left_ = resolved && std::exchange(answers_alone.left_by, nullptr) == &node;
    if (!resolved) node.move_to(p_.unresolved_list);
}

bool resolution_loop::resolve_all(node_list& list) {
    if (list.empty()) return false;
    while (g_node* node = list.first()) resolve(*node);
    return true;
}

// An entry whose node has left `level_1_list` since it was queued is stale, and is passed over.
bool resolution_loop::resolve_best_candidate() {
    for (g_node& node : pending_) {
        // Its key reads the node's ring and constraints, as a classification does.
        fetch_nodes_after(pending_, node);
        p_.level_queue.push(make_level_entry(p_, node));
        node.move_to(p_.level_1_list);
    }
    while (!p_.level_queue.empty()) {
        g_node& node = *p_.level_queue.pop().node;
        if (!p_.level_1_list.holds(node)) continue;
        resolve(node);
        if (p_.level_1_list.holds(node)) node.move_to(p_.unknown_list);
        return true;
    }
    return false;
}

// A scalable set can take any size, so a length that it was to hand on need not be kept.
bool resolution_loop::release_scalable_set_link() {
    if (p_.counts.scalable_sets == 0) return false;
    for (g_node& node : p_.unresolved_list) {
        const half_edge* edge = find_attached_edge(node, [](d_node& constraint) {
            return constraint.relation() && constraint.relation()->links_to_scalable_set();
        });
        d_node* link = edge ? &edge->constraint() : nullptr;
        if (!link || !link->set_status_and_detach(node_status::pruned)) continue;
        node.move_to(p_.unknown_list);
        link->other_end(node)->containing_set_or_self().move_to_list(p_.unknown_list);
        return true;
    }
    return false;
}

bool resolution_loop::resolve_profile_node() {
    if (p_.counts.profiles == 0) return false;
    g_node* best = nullptr;
    for (g_node& node : p_.unresolved_list) {
        if (!node.is(geometry_kind::profile) || node.solvability() != solve_code::closed_form) continue;
        node.priority = node.ordering_key();
        if (!best || node.priority > best->priority + res_angular()) best = &node;
    }
    if (!best) return false;
    const bool resolved = best->resolve(p_.resolved_list, p_.unknown_list, p_.internal_constraint_list);
    forget_classification(); // as in `resolve`
    return resolved;
}

bool resolution_loop::cut_or_solve_the_rest() {
    forget_classification(); // what follows may move geometry without changing the graph
    p_.level_queue.clear();
    node_list& rest = p_.unresolved_list;
    if (rest.empty() ||
        std::any_of(rest.begin(), rest.end(), [](g_node& node) { return node.is(geometry_kind::chain); }))
        return false;

    const bool relaxing = p_.order_mode == solving_mode::relaxation;
    if (!relaxing && partition_presearch(p_)) return true;
    std::vector<set_g_node*> sets;
    for (g_node& node : rest)
        if (auto* set = node_cast<set_g_node>(node)) sets.push_back(set);
    for (set_g_node* set : sets) set->rebuild_member_ties();
    // The numeric solve holds a rigid set's one fixed member by a copy of its own, but nothing does so for a
    // scalable set, whose fixed member would keep it from moving as its derivatives say it moves: a relaxed
    // drag gives it the stand-in that the searches give it.
    for (set_g_node* set : sets)
        if (!relaxing || set->is(geometry_kind::scalable_set))
            set->proxy_single_fixed_member(rest, p_.internal_constraint_list);
    if (!relaxing) {
        const int unresolved = unresolved_originals();
        if (!unresolved_at_last_search_ || unresolved < *unresolved_at_last_search_) {
            unresolved_at_last_search_ = unresolved;
            if (cluster_search_run(p_)) return true;
        }
    }
    return numeric_solve_unresolved(p_, gather_scope::restricted, final_) ||
           numeric_solve_unresolved(p_, gather_scope::component, final_);
}

// Commits the status of each node of a list and of each set's members. The resolution has just filled the
// list, so it holds no record of a walk in its present order to fetch by: while no node has members, whose
// place in a deep walk is after their set, the nodes are read from both ends of the list at once, so that the
// two halves wait on memory together, and what was read becomes the list's record for the walks that follow.
// Each node's commit stands alone, so the order of committing does not matter.
template <class Commit>
void commit_list(const node_list& list, Commit commit) {
    if (list.size() < fetch_ahead_from || nodes_with_members > 0) {
        for (g_node& node : list.deep()) commit(node);
        return;
    }
    std::vector<g_node*> order(static_cast<std::size_t>(list.size()));
    for_each_member_from_both_ends<g_node>(
        list.first_member(), order.size(),
        [&](g_node& node, std::size_t place) { commit(*(order[place] = &node)); });
    list.expect_deep_walk(std::move(order));
}

// The jig of a listed member moves its whole set, and with it the members that lie near geometry outside the
// set: the resolution reads their sides where the jig put them, and a member nearer such geometry than the
// jig is long would go over to its other side. The jig takes the listed nodes off exact starts and is not to
// change the sides that the sketch holds, so the sides that the host's constraints have recorded between a
// jigged set's members and geometry outside it are put back after the resolution.
class sides_across_jigged_sets {
public:
    explicit sides_across_jigged_sets(const partition& p) {
        std::vector<const g_node*> sets;
        for (const listed_node& entry : p.listed)
            if (const g_node* set = set_moved_by_jig(entry)) sets.push_back(set);
        if (sets.empty()) return;
        const auto in_a_jigged_set = [&sets](const g_node& end) {
            return end.parent_set() && std::ranges::find(sets, end.parent_set()) != sets.end();
        };
        for (d_node& constraint : p.constraint_list) {
            dimension_data* data = constraint.data();
            if (!data || !constraint.has_ends() || data->current_sign().value == 0) continue;
            if (in_a_jigged_set(constraint.first()) != in_a_jigged_set(constraint.second()))
                recorded_.emplace_back(data);
        }
    }

    void put_back() const {
        for (const sign_snapshot& side : recorded_) side.restore();
    }

private:
    std::vector<sign_snapshot> recorded_;
};

void finish_resolution_lists(partition& p) {
    p.unresolvable_list.move_members_to(&p.unresolved_list);
    const auto commit = [](graph_element& element) { element.commit_status(true); };
    for (node_list* list : {&p.resolved_list, &p.unresolved_list}) commit_list(*list, commit);
    // The same records of the host's list and the engine's own as `for_each_constraint` keeps. A commit
    // reads the constraint alone and changes no list.
    walk_constraints_by_record<walk_reads::nothing_else>(p.constraint_list, p.constraint_walk.lists[0],
                                                         commit);
    walk_constraints_by_record<walk_reads::nothing_else>(p.internal_constraint_list,
                                                         p.constraint_walk.lists[1], commit);
    for_each_in(commit, p.radius_list, p.internal_radius_list, p.equation_list, p.internal_equation_list);
}

} // namespace

bool resolve_lists(partition& p, bool final) { return resolution_loop(p, final).run(); }

bool partition_resolve(partition& p, node_span listed, resolve_options options) {
    if (!analyse_partition(p, listed, options)) return false;
    partition_prepare_profile_nodes(p);
    const bool jigged = options.jig_listed && p.counts.fixed_geometry > 0;
    std::optional<sides_across_jigged_sets> recorded_sides;
    if (jigged && is_drag(p.kind)) recorded_sides.emplace(p);
    if (jigged) jig_listed_nodes(p, false);

    spline_hold splines(p);
    if (!resolve_lists(p, options.held_count == 0 && !splines.holds_points())) return false;
    if (recorded_sides) recorded_sides->put_back();
    if (is_drag(p.kind) || splines.holds_points()) release_listed_anchors(p, options.held_count, &splines);

    if (jigged)
        for (const listed_node& entry : p.listed)
            if (entry.node->move().state != move_state::held) entry.node->refresh_mode_transform(false);
    finish_resolution_lists(p);
    partition_notify_resolved(p);
    return !abort_requested();
}

} // namespace rkn
