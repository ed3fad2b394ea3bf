#include "cascade/match/traversal.h"

#include "graph/constraints/d_node.h"
#include "graph/g_node.h"
#include "graph/graph_revision.h"
#include "graph/queries/collections.h"
#include "graph/walks/marking_walks.h"
#include "partition/node_passes.h"
#include "partition/partition.h"

#include <algorithm>

namespace rkn {
namespace {

std::optional<std::uint64_t> pair_key(node_ref a, node_ref b) {
    if (!a || !b || a->cluster_id() < 1 || b->cluster_id() < 1) return std::nullopt;
    const auto [low, high] = std::minmax({a->cluster_id(), b->cluster_id()});
    return static_cast<std::uint64_t>(low) << 32 | static_cast<std::uint64_t>(high);
}

// Whether a node of any of the kinds exists at all, in any model.
bool any_node_of(kinds wanted) { return (static_cast<kind_mask>(wanted) & live_kind_bits) != 0; }

// The members of a long list of a partition as the record of the last walk over it holds them, while it
// holds them as they stand (constraint_walk.h): taken from there, no member's link to the next is read.
const std::vector<d_node*>* recorded_members(const constraint_ring& list) {
    partition* owner = list.owner_partition();
    const constraint_walk_record::list_record* record = owner ? walk_record_of(*owner, list) : nullptr;
    return record && record_is_current(list, *record) ? &record->members : nullptr;
}

} // namespace

node_snapshot nodes_of(node_list& list, kinds wanted) {
    node_snapshot found;
    list.append_members_of_kinds(static_cast<kind_mask>(wanted), found);
    return found;
}

// A list without sets has no members to put in place, and its kind index answers.
node_snapshot nodes_and_members_of(node_list& list, kinds wanted) {
    node_snapshot found;
    if (!any_node_of(wanted)) return found;
    // Where no set lives at all, the list holds none either, and it is not read for one.
    constexpr kinds any_set = kinds::rigid_set | kinds::scalable_set;
    if (!any_node_of(any_set) || nodes_of(list, any_set).empty()) {
        list.append_members_of_kinds(static_cast<kind_mask>(wanted), found);
        return found;
    }
    found.reserve(list.size()); // the members come on top
    for (g_node& node : list.deep())
        if (is_a(node, wanted)) found.push_back(&node);
    return found;
}

std::vector<g_node*> members_of_set(node_ref set, kinds wanted) {
    return set && set->member_list() ? set->member_list()->members_of_kinds(static_cast<kind_mask>(wanted))
                                     : std::vector<g_node*>();
}

constraint_snapshot constraints_of(constraint_ring& list) {
    constraint_snapshot found;
    if (const std::vector<d_node*>* recorded = recorded_members(list)) {
        found.reserve(static_cast<int>(recorded->size()));
        for (d_node* constraint : *recorded) found.push_back(constraint);
        return found;
    }
    found.reserve(list.size());
    for (d_node& constraint : list) found.push_back(&constraint);
    return found;
}

namespace {

typed_constraints find_of_type(constraint_ring& list, d_type type) {
    typed_constraints found;
    if (const std::vector<d_node*>* recorded = recorded_members(list)) {
        for (d_node* constraint : *recorded)
            if (constraint->is(type)) found.push_back(constraint);
        return found;
    }
    for (d_node& constraint : list)
        if (constraint.is(type)) found.push_back(&constraint);
    return found;
}

} // namespace

// The rules of a round ask for the same type of the same list again and again while it stands, and a search
// reads every member: what the partition's own lists hold of a type is kept beside their walk records.
typed_constraints constraints_of(constraint_ring& list, d_type type) {
    partition* owner = list.owner_partition();
    constraint_walk_record::list_record* record = owner ? walk_record_of(*owner, list) : nullptr;
    if (!record) return find_of_type(list, type);
    constraint_walk_record& records = owner->constraint_walk;
    const auto list_index = static_cast<std::size_t>(record - records.lists.data());
    constraint_walk_record::typed_members& kept =
        records.typed[list_index][static_cast<std::size_t>(type) % constraint_walk_record::typed_slots];
    if (kept.size == list.size() && kept.type == type && kept.revision == list.revision() &&
        kept.types == constraint_type_revision) {
        typed_constraints found;
        for (std::size_t i = 0; i < kept.count; ++i) found.push_back(kept.members[i]);
        return found;
    }
    typed_constraints found = find_of_type(list, type);
    kept.size = -1;
    if (static_cast<std::size_t>(found.size()) > constraint_walk_record::typed_room) return found;
    kept.type = type;
    kept.revision = list.revision();
    kept.size = list.size();
    kept.types = constraint_type_revision;
    kept.count = static_cast<std::uint8_t>(found.size());
    std::copy(found.begin(), found.end(), kept.members.begin());
    return found;
}

std::vector<g_node*> bundle_of(node_ref node) {
    if (!node) return {};
    const node_stack nodes = bundle_nodes(*node);
    return {nodes.oldest_first().begin(), nodes.oldest_first().end()};
}

void visited_nodes::add_bundle(node_ref node) {
    if (node) mark_component(*node, marked_);
}

bool cluster_pairs::contains(node_ref a, node_ref b) const {
    const auto key = pair_key(a, b);
    return key && keys_.contains(*key);
}

void cluster_pairs::add(node_ref a, node_ref b) {
    if (const auto key = pair_key(a, b)) keys_.insert(*key);
}

} // namespace rkn
