#include "cascade/construction/construction_steps.h"
#include "cascade/construction/set_construction.h"
#include "cascade/construction/two_curve_points.h"
#include "foundation/scoped_value.h"
#include "foundation/small_vector.h"
#include "geometry/position_record.h"
#include "graph/graph_revision.h"
#include "graph/node_fetch.h"
#include "graph/queries/collections.h"
#include "kinds/sets/set_node.h"
#include "partition/partition.h"
#include "resolution/proxy/internal_unknown.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>

namespace rkn {
namespace {

constexpr kinds any_set = kinds::rigid_set | kinds::scalable_set;

set_g_node& as_set(g_node& node) { return *node_cast<set_g_node>(node); }

// A shared length is what its members between known geometry measure. One of them is enough to say so.
void construct_shared_value(construction_run& run, internal_unknown& unknown) {
    const auto between_known = [&](link member) {
        return run.fully_knows(member.from) && run.fully_knows(member);
    };
    const link_list owners = members(unknown);
    link chosen;
    std::optional<double> value;
    for (link member : owners.where(between_known)) {
        const std::optional<double> measured = member.constraint->measured_value();
        if (measured && value && std::abs(*measured - *value) > res_linear()) return;
        if (measured && !chosen) chosen = member;
        if (measured) value = measured;
    }
    if (!run.knows(unknown, known::value)) {
        if (!value) return;
        unknown.value = *value;
        write_owner_values(unknown);
    }
    for (link member : owners) {
        if (run.use_of(member).spent || !member.attached()) continue;
        if (member == chosen)
            run.use(member).spent = true, run.used.push_back(member);
        else if (between_known(member))
            prune(member);
        else if (run.fully_knows(member.from) || run.fully_knows(member))
            run.revisit.push_back(
                &(run.fully_knows(member) ? member.from : member.to)->containing_set_or_self());
    }
    if (chosen) run.add(unknown, known::value);
}

// A small partition's worklist stays on the stack.
using worklist = small_vector<g_node*, 32>;

// The last comes first. Points on two curves are hard to place, and wait for whatever else can be known of
// them.
worklist first_worklist(const node_snapshot& listed, const g_node* trial_set) {
    worklist waiting;
    // The test of a node is short, so the node is fetched a good many steps before it.
    constexpr std::size_t ahead = 4 * node_fetch::stage_distance;
    for (int i = 0; i < listed.size(); ++i) {
        if (i + static_cast<int>(ahead) < listed.size())
            node_fetch::node_itself(listed[i + static_cast<int>(ahead)]);
        g_node& node = *listed[i];
        if (trial_set ? &node == trial_set || node.is_parameter_like() : is_anchor(node)) continue;
        const bool by_member =
            trial_set && node.is_set() && as_set(node).has_single_anchor() && !as_set(node).members.empty();
        waiting.push_back(by_member ? as_set(node).members.first() : &node);
    }
    two_curve_points hard_to_place;
    const auto is_hard = [&](g_node* node) { return hard_to_place.contains(*node); };
    if (std::any_of(waiting.begin(), waiting.end(), is_hard))
        std::stable_partition(waiting.begin(), waiting.end(), is_hard);
    return waiting;
}

[[maybe_unused]] bool any_help_positions(constraint_ring& constraints) {
    for (d_node& constraint : constraints)
        if (constraint.data()->help_position_count() > 0) return true;
    return false;
}

// The nodes of the partition's list, taken once for the pass. The steps that read them again take them
// again only where the list has changed since, or holds a set: the list's revision leaves out the members
// of its sets. Without a set the nodes and the set members are the nodes alone.
class listed_nodes {
public:
    explicit listed_nodes(node_list& list)
        : list_(list), revision_(list.revision()), taken_(nodes_and_members_of(list)),
          holds_set_(
              std::any_of(taken_.begin(), taken_.end(), [](const g_node* node) { return node->is_set(); })) {}

    // As `nodes_and_members_of` gives them now. Each answer holds until the next question.
    const node_snapshot& with_members() {
        if (taken_still_holds()) return taken_;
        return fresh_ = nodes_and_members_of(list_);
    }
    // As `nodes_of` gives them now; the same.
    const node_snapshot& without_members() {
        if (taken_still_holds()) return taken_;
        return fresh_ = nodes_of(list_);
    }
    // False only where the list holds no set.
    bool may_hold_set() const { return !taken_still_holds(); }

private:
    bool taken_still_holds() const { return !holds_set_ && list_.revision() == revision_; }

    node_list& list_;
    std::uint32_t revision_;
    node_snapshot taken_, fresh_;
    bool holds_set_;
};

// Only in the trial of a set does fixed geometry move.
void take_back_moves(partition& part, const construction_run& run, const node_snapshot& nodes) {
    // A node's geometry lies apart from it, so each node is fetched some steps before its turn, and then its
    // geometry.
    constexpr int ahead = node_fetch::stage_distance;
    for (int i = 0; i < nodes.size(); ++i) {
        if (i + 2 * ahead < nodes.size()) node_fetch::node_itself(nodes[i + 2 * ahead]);
        if (i + ahead < nodes.size() && !nodes[i + ahead]->is_parameter_like())
            fetch_lines(&nodes[i + ahead]->geometry());
        g_node& node = *nodes[i];
        if (!node.is_parameter_like() && (run.trial_set || !is_anchor(node)))
            node.refresh_mode_transform(false);
    }
    // Only help positions are taken back from the constraints. The partition counts them as it activates
    // its constraints, and nothing lowers the count before the next reset, so a zero is never stale.
    if (part.counts.dimension_position_records == 0) {
        assert(!any_help_positions(part.constraint_list));
        return;
    }
    for (d_node& constraint : part.constraint_list)
        if (run.has_served(constraint))
            constraint.data()->update_help_positions(trial_start::solved, false, false);
}

// Whether all that the partition holds is fixed geometry, which its construction from fixed geometry takes
// as known and has nothing to place in: it holds no free node, no set that the construction could find known
// and no pattern whose centre it could place, and no constraint keeps help positions that it would take
// back. Every host's partition of fixed geometry that nothing constrains is one.
bool nothing_to_place(partition& part) {
    const kind_counts& counts = part.counts;
    if (counts.rigid_sets + counts.scalable_sets + counts.patterned > 0 || counts.may_keep_help_positions())
        return false;
    for (g_node& node : part.unknown_list.deep())
        if (!is_anchor(node)) return false;
    return true;
}

// Notes the sets that turn out to be known.
void construct_from_fixed_geometry(partition& part, listed_nodes& listed, visited_nodes& known_sets) {
    if (nothing_to_place(part)) return concentric_tangent_pass(part);
    construction_run run;
    run.seed(listed.with_members(), knowledge::sources::fixed);
    concentric_tangent_pass(part);
    circular_pattern_centre_step(part.unknown_list, run);
    known_geometry_worklist(part.unknown_list, run, nullptr, &listed.without_members());
    if (listed.may_hold_set())
        for (g_node* set : nodes_of(part.unknown_list, any_set))
            if (run.fully_knows(set)) known_sets.add(set);
    take_back_moves(part, run, listed.with_members());
}

void construct_from_set(partition& part, set_g_node& set, const std::vector<g_node*>& all_sets) {
    if (set.frozen_member_count > 0) return;
    construction_run run;
    run.trial_set = &set;
    run.add(set, known::all);
    for (g_node& member : set.members) run.add(member, known::all);
    for (g_node* other : all_sets) as_set(*other).cache_single_anchor();
    run.seed(set.members, knowledge::sources::all);
    for (g_node* other : all_sets) as_set(*other).clear_single_anchor_cache();
    known_geometry_worklist(part.unknown_list, run);
    take_back_moves(part, run, nodes_and_members_of(part.unknown_list));
}

void apply_rules_of_kind(g_node& node) {
    if (node.is_point()) point_symmetric_circle_rule(node);
    if (node.is_ellipse()) ellipse_symmetric_points_rule(node);
    if (node.is_circle())
        for (auto* rule : {circle_touching_pair_rule, circle_tangent_curves_rule,
                           equal_circles_tangent_line_rule, circle_tangent_chain_rule})
            rule(node);
    if (!node.is_line()) return;
    line_axis_point_rule(node);
    line_symmetric_points_rule(node);
    for (link edge : current_counts().patterned > 0 ? own_links(node) : link_list())
        if (edge.is(d_type::parallel) && edge->is(geometry_kind::linear_pattern))
            linear_pattern_spline_rule(edge);
    tangent_channel_rule(node);
}

} // namespace

void known_geometry_worklist(node_list& nodes, construction_run& run, const node_set* beside,
                             const node_snapshot* nodes_now) {
    node_set done;
    worklist waiting = first_worklist(nodes_now ? *nodes_now : nodes_of(nodes), run.trial_set);
    if (beside) {
        const auto kept_end = std::remove_if(waiting.begin(), waiting.end(),
                                             [&](const g_node* node) { return !beside->is_set(*node); });
        waiting.resize(static_cast<int>(kept_end - waiting.begin()));
    }
    while (!waiting.empty()) {
        // The worklist is taken from its back.
        node_fetch::in_stages([&](std::size_t steps) {
            const auto count = static_cast<std::size_t>(waiting.size());
            return steps < count ? waiting[static_cast<int>(count - 1 - steps)] : nullptr;
        });
        g_node& node = *waiting.back();
        waiting.pop_back();
        if (done.is_set(node) || &node == run.trial_set) continue;
        // A geometry without twins that is offered nothing and is not fully known reads none of its
        // constraints, and its construction would change nothing.
        if (!node.is_set() && !node.is_parameter_like() && !node.may_have_bundle_edges() &&
            !run.offered(node) && !run.fully_knows(node)) {
            done.set(node);
            continue;
        }
        // The bundle stands until a constraint changes.
        const std::uint64_t revision = graph_revision;
        node_stack bundle = bundle_nodes(node);
        if (node.is_set())
            set_construction(run, as_set(node)).construct();
        else if (!node.is_parameter_like())
            node_construction(run, node, bundle).construct();
        else if (auto* unknown = node_cast<internal_unknown>(node))
            construct_shared_value(run, *unknown);
        if (graph_revision != revision) bundle = bundle_nodes(node);
        for (g_node* twin : bundle) done.set(*twin);
        for (; !run.revisit.empty(); run.revisit.pop_back()) {
            if (is_pattern(run.revisit.back()->kind())) continue;
            for (g_node* twin : bundle_nodes(*run.revisit.back())) done.clear(*twin);
            waiting.push_back(run.revisit.back());
        }
    }
}

void construction_pass(partition& part) {
    const scoped_value<bool> walking(walk_flag, true);
    visited_nodes known_sets;
    listed_nodes listed(part.unknown_list);
    if (part.counts.fixed_geometry > 0) construct_from_fixed_geometry(part, listed, known_sets);
    const std::vector<g_node*> sets =
        listed.may_hold_set() ? part.unknown_list.members_of_kinds(static_cast<kind_mask>(any_set))
                              : std::vector<g_node*>();
    for (g_node* set : sets)
        if (!known_sets.contains(set)) construct_from_set(part, as_set(*set), sets);

    for_each_bundle_of(listed.without_members(), apply_rules_of_kind);
    spline_symmetry_pass(part);
    tangency_point_rule(part);
    for (g_node* set : sets) set_shared_line_rule(*set);
    for (g_node* set : sets)
        if (auto* scalable = node_cast<scalable_set_g_node>(set)) scalable->reevaluate_dependent_members();
}

} // namespace rkn
