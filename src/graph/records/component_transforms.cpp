/*
 * Carries free components along with geometry that the host has moved.
 * `partition_incremental_check` numbers the listed nodes and makes the records in two passes,
 * first across angular constraints and then without them. Applying a record works out its motion
 * from its anchors at that moment, so the order of the records counts, and they are taken back in
 * reverse. The numbers left on the nodes later show whether the records still fit the list.
 */
#include "graph/records/component_transforms.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/heap_sort.h"
#include "geometry/position_mode.h"
#include "graph/constraints/d_node.h"
#include "graph/walks/move_visitors.h"
#include "host/context.h"
#include "partition/chirality.h"
#include "partition/node_passes.h"

namespace rkn {
namespace {

// Finds the listed nodes of a free component, and offers the held geometry around it as its anchors.
class set_collect_visitor final : public component_visitor {
public:
    // `grouped` is shared by the components of one pass, so a node reached from one start is not
    // taken as a start again.
    set_collect_visitor(traversal_mark& grouped, bool crosses_angles)
        : component_visitor(grouped), crosses_angles_(crosses_angles) {}

    // Held geometry is the border of the component: it is offered as an anchor but not entered.
    bool visit_node(g_node& node) override {
        if (is_anchor(node)) return false;
        if (node.array_index >= 0) listed.push_back(node.array_index);
        return true;
    }
    bool accept_constraint(half_edge& edge) override {
        const d_node& constraint = edge.constraint();
        // The condition of a spline prescribes an absolute direction or derivative.
        if (constraint.condition_object()) anchors.close();
        if (!ties_a_free_component(constraint) || (!crosses_angles_ && constraint.is_angular())) return false;
        // The test also offers the far node as an anchor, so it has an effect even where the walk
        // stops.
        return !is_anchor(edge.far_node());
    }
    bool accept_term(half_edge& term) override { return !term.node().is_variable(); }
    bool accept_set(g_node&) override { return true; }
    bool accept_proxied_node(g_node& proxy) override { return !is_anchor(*proxy.proxied_node()); }

    reference_pick anchors;
    std::vector<int> listed;

private:
    bool is_anchor(g_node& node) {
        if (!node.is_fixed_or_frozen()) return false;
        anchors.offer(node);
        return true;
    }
    bool crosses_angles_;
};

// The entries of `nodes` must not be null, and must already carry their index as `array_index`,
// because the visitor's numbers are used to look up both lists.
void build_transform_records(partition& part, std::span<g_node* const> nodes,
                             std::span<const transform> host_transforms, bool crosses_angles) {
    const scoped_value walking(walk_flag, true);
    node_set grouped;
    const auto is_taken = [&](const g_node* node) {
        // Null counts as not taken, which serves nodes without a parent set.
        return node && (grouped.is_set(*node) || node->is_fixed_or_frozen());
    };
    for (g_node* start : nodes) {
        if (is_taken(start) || is_taken(start->parent_set()) || !start->terms.empty()) continue;
        set_collect_visitor component(grouped, crosses_angles);
        visit_component(*start, component);
        reference_pick& anchors = component.anchors;
        // The held geometry around the component already settles its place, so nothing is left for
        // the host to move.
        if (anchors.complete()) continue;
        // The walk meets nodes in the order of the graph. Sorting offers them in the order of the
        // list instead, so the choice of anchors does not hang on how the edges are stored.
        heap_sort(component.listed);
        for (const int index : component.listed) {
            if (anchors.complete()) break;
            const auto i = static_cast<std::size_t>(index);
            anchors.offer(*nodes[i], host_transforms.empty() || nodes[i]->is_spline_node()
                                         ? nullptr
                                         : &host_transforms[i]);
        }
        part.move_records.push_back(*new component_transform_record(*start, anchors, crosses_angles));
    }
}

// How many nodes hold a number among the listed nodes, counted over every model in the process: calls never
// run side by side, so one count serves them all. `partition_incremental_check` alone gives the numbers, and
// every node that lets go of one does so by `forget_listed_number`, so the count is never stale. Numbers that
// other models hold only make it larger, which costs `numbering_matches` a walk and never a wrong answer.
int listed_numbers_held = 0;

// Suppose five nodes were listed and now only the first three are. Their numbers 0, 1 and 2 still
// match, but five are held, so the partition is walked, the numbers 3 and 4 turn up, and the
// answer is false.
bool numbering_matches(partition& part, std::span<g_node* const> nodes) {
    const int count = static_cast<int>(nodes.size());
    bool matches = true;
    for (int i = 0; i < count; ++i) matches &= nodes[static_cast<std::size_t>(i)]->array_index == i;
    // Where the listed nodes hold all the numbers given, no other node holds one.
    if (!matches || listed_numbers_held == count) return matches;
    for_each_node(part, [&](const g_node& node) { matches &= node.array_index < count; });
    return matches;
}

} // namespace

bool component_transform_record::contains(const g_node& node) const {
    // Other nodes of the component are not remembered, since each move finds them again by a walk
    // from the start.
    return &node == &start_ || anchors_.has(node);
}

transform component_transform_record::motion() const {
    transform motion;
    anchors_.find_transform(motion, crosses_angles_);
    return motion;
}

bool component_transform_record::moves() const { return !motion().is_identity(precision::rounding); }

void component_transform_record::apply() {
    // The motion is kept because it cannot be worked out again afterwards: once the component has
    // moved, its anchors no longer ask for the same motion.
    applied_ = motion();
    if (!applied_.is_identity(precision::rounding)) move_component(applied_, pass_carry::on);
}

void component_transform_record::take_back() {
    // Clearing `applied_` ensures that one application is taken back only once.
    const transform applied = std::exchange(applied_, transform{});
    if (applied.is_identity(precision::rounding)) return;
    if (const std::optional<transform> back = inverse(applied)) move_component(*back, pass_carry::back);
}

void component_transform_record::move_component(const transform& motion, pass_carry carry) {
    const scoped_value whole_pass(carrying_pass_along, carry);
    // The walk must cross angles just as it did when the record was made, or it would move a
    // different set of nodes.
    set_or_apply_visitor move(motion, crosses_angles_);
    visit_component(start_, move);
}

void forget_listed_number(g_node& node) {
    if (node.array_index >= 0) --listed_numbers_held;
    node.array_index = -1;
}

bool partition_incremental_check(partition& part, std::span<g_node* const> nodes,
                                 std::span<const transform> host_transforms) {
    if (abort_requested()) return false;
    // Old numbers must go first: one left on a node outside the new list would be taken by the
    // visitor for an index into it.
    if (listed_numbers_held > 0) for_each_node(part, forget_listed_number);
    if (part.order_mode == solving_mode::minimum_move || nodes.empty()) return true;
    for (int index = 0; g_node * node : nodes) {
        // A node listed twice is counted once and keeps the later index.
        if (node->array_index < 0) ++listed_numbers_held;
        node->array_index = index++;
    }
    build_transform_records(part, nodes, host_transforms, true);
    // An abort here leaves the numbers and the records of the first pass in place.
    if (abort_requested()) return false;
    build_transform_records(part, nodes, host_transforms, false);
    return true;
}

void partition_renew_transforms(partition& part, std::span<g_node* const> nodes,
                                std::span<const transform> host_transforms) {
    // Only the nodes and their order are compared. Other values in `host_transforms` do not cause
    // a renewal.
    if (numbering_matches(part, nodes)) return;
    // `partition_incremental_check` only appends, so the old records must be deleted before it.
    part.move_records.delete_members();
    partition_incremental_check(part, nodes, host_transforms);
}

void partition_reapply_transforms(partition& part, std::span<g_node* const> nodes, record_renewal renewal,
                                  std::span<const transform> host_transforms) {
    if (renewal == record_renewal::renew_where_changed)
        partition_renew_transforms(part, nodes, host_transforms);
    for (component_transform_record& record : part.move_records) record.apply();
    partition_follow_positions(part);
}

bool partition_transforms_move(const partition& part) {
    // Each record is judged with the geometry where it stands now, not as earlier records would
    // leave it.
    return std::ranges::any_of(part.move_records,
                               [](const component_transform_record& record) { return record.moves(); });
}

void partition_follow_positions(partition& part) {
    update_partition_chirality(part);
    reset_spline_mode_records(part);
}

void partition_take_back_transforms(partition& part) {
    std::vector<component_transform_record*> applied;
    for (component_transform_record& record : part.move_records) applied.push_back(&record);
    // A later record worked out its motion after the earlier ones had moved the geometry, so of
    // records 1, 2 and 3 the third must be undone first.
    for (auto record = applied.rbegin(); record != applied.rend(); ++record) (*record)->take_back();
    partition_follow_positions(part);
}

} // namespace rkn
