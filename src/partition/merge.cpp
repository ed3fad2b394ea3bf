#include "partition/split.h"

#include "foundation/traversal_mark.h"
#include "graph/node_links.h"
#include "partition/chirality.h"
#include "partition/edit.h"
#include "partition/partition.h"
#include "partition/partitioned_model.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace rkn {
namespace {

void forget_in_scope(partition& p) {
    const partition_scope scope(p);
    p.forget_evaluation();
}

// One representative of the line stays in the partition; the others hand it their constraints.
void merge_copies_of(g_node& line, partition& p, node_stack& emptied) {
    g_node* const keeper = representative_in(line, &p);
    line.remove_partition_copies_if([&](g_node* copy) {
        if (copy == keeper || copy->owner_partition() != &p) return false;
        merge_node_into(*copy, *keeper);
        emptied.push(copy);
        return true;
    });
}

} // namespace

partition& new_partition(partitioned_model& core) {
    if (!core.partitioning_enabled) return *core.first_partition;
    auto* added = new partition(core);
    if (core.partition_ring.first() == core.first_partition)
        core.partition_ring.push_back(*added);
    else
        added->set_owner(&core.partition_ring, core.first_partition);
    return *added;
}

void note_touched_partition(partitioned_model& core, partition& touched) {
    if (&touched == core.first_partition || touched.touched) return;
    touched.touched = true;
    core.touched_partitions.push_back(&touched);
}

void fold_partition(partition& folded, partition& into) {
    forget_in_scope(folded);
    folded.unknown_list.move_members_to(&into.unknown_list);
    folded.constraint_list.move_members_to(&into.constraint_list);
    folded.extension_constraint_list.move_members_to(&into.extension_constraint_list);
    folded.radius_list.move_members_to(&into.radius_list);
    folded.equation_list.move_members_to(&into.equation_list);
    folded.chirality_requests.move_members_to(&into.chirality_requests);
    into.constraint_counter = std::max(into.constraint_counter, folded.constraint_counter);
    into.holds_copies |= folded.holds_copies;
    // What a deduction knew of the classes of `into` does not cover the nodes that join it.
    into.identical.dirty = true;
    into.core.delete_partition(folded);
}

void merge_duplicate_copies(partition& p) {
    if (!p.holds_copies) return;
    const partition_scope scope(p);
    // The lines of which the partition holds two stand-ins or more. A line with one has nothing to merge,
    // and most have one: walking all of its copies for every partition would cost the square of their count.
    // Most nodes have no copy at all, which the node's side list bits tell without a read of the list.
    node_set seen;
    node_set doubled;
    p.holds_copies = false;
    for (g_node& node : p.unknown_list.deep()) {
        g_node& line = node.proxy_original();
        if (!line.has_partition_copies()) continue;
        p.holds_copies = true;
        if (!seen.set(line)) doubled.set(line);
    }
    if (doubled.visited().empty()) return;

    node_stack emptied;
    seen.clear_all();
    for (g_node& node : p.unknown_list.deep()) {
        g_node& line = node.proxy_original();
        if (doubled.is_set(line) && seen.set(line)) merge_copies_of(line, p, emptied);
    }
    for (g_node* copy : emptied) partition_erase_g(p, *copy);
}

merged_partition merge_partitions(partitioned_model& core, partition& first, partition& second,
                                  partition* third, partition* fourth) {
    if (!core.partitioning_enabled) return {first, false};
    std::array<partition*, 4> given{&first, &second, third, fourth};
    if (const auto pool = std::find(given.begin(), given.end(), core.first_partition); pool != given.end())
        std::iter_swap(given.begin(), pool);

    partition& target = *given[0];
    bool merged = false;
    bool brings_copies = false;
    // The merge alone changes nothing that an undo takes back: what each partition could step back, the
    // merged one can.
    bool step_back_stands = target.step_back_stands();
    std::vector<const d_node_base*> added, added_before;
    target.hand_on_added_since_edit(added);
    target.hand_on_added_before_step(added_before);
    for (auto other = given.begin() + 1; other != given.end(); ++other) {
        partition* const folded = *other;
        if (!folded || folded == &target) continue;
        std::replace(other, given.end(), folded, static_cast<partition*>(nullptr));
        if (!std::exchange(merged, true)) forget_in_scope(target);
        step_back_stands &= folded->step_back_stands();
        folded->hand_on_added_since_edit(added);
        folded->hand_on_added_before_step(added_before);
        brings_copies |= folded->holds_copies;
        fold_partition(*folded, target);
    }
    if (brings_copies) merge_duplicate_copies(target);
    if (!merged) return {target, false};
    // The merged partition holds no solution until it is evaluated again. One made for a new equation or
    // variable is still in the solved mode, in which the nodes folded into it would add the motion of their
    // last solve, which the host has taken already, a second time.
    target.show_host_positions();
    if (step_back_stands) target.keep_step_back_of_merged(std::move(added), std::move(added_before));
    note_touched_partition(core, target);
    return {target, true};
}

merged_partition merge_all_partitions(partitioned_model& core) {
    partition& pool = *core.first_partition;
    if (core.partition_ring.size() == 1) return {pool, false};
    // As where a few are merged, the merge alone takes no step back away.
    bool step_back_stands = true;
    std::vector<const d_node_base*> added, added_before;
    for (partition& part : core.partition_ring) {
        step_back_stands &= part.step_back_stands();
        part.hand_on_added_since_edit(added);
        part.hand_on_added_before_step(added_before);
    }
    forget_in_scope(pool);
    core.touched_partitions.clear();
    for (partition& folded : core.partition_ring)
        if (&folded != &pool) fold_partition(folded, pool);
    merge_duplicate_copies(pool);
    if (step_back_stands) pool.keep_step_back_of_merged(std::move(added), std::move(added_before));
    return {pool, true};
}

void partitioned_model::delete_all_partitions() {
    if (!first_partition) return;
    delete_partition(merge_all_partitions(*this).target);
    first_partition = nullptr;
}

} // namespace rkn
