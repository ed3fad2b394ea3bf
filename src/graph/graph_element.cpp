/*
 * Holds the parts of the common node base that need the full node, partition and status record
 * types. A status record and its element point at each other, and the destructor cuts the record's
 * side of that link. Committing a status may fill in a blank record, while registering asks the
 * partition's first registry to take the element.
 */
#include "graph/graph_element.h"

#include "graph/g_node.h"
#include "graph/records/status_records.h"
#include "partition/partition.h"
#include "partition/partitioned_model.h"

namespace rkn {

const char* node_status_name(node_status status, bool abbreviated) {
    // Indexed by the status value, so the names must keep the order of the enum, with `unknown`
    // last; a greater value gives null.
    static constexpr const char* names[] = {"NON_ALGEBRAIC",
                                            "UNRESOLVED",
                                            "NOT_RESOLVABLE",
                                            "OVER_DEF",
                                            "BETWEEN_FIXED",
                                            "BETWEEN_SET_MEMBERS",
                                            "NOT_CONSISTENT_DIMENSIONS",
                                            "NOT_CONSISTENT_OTHER",
                                            "NOT_CONSISTENT_UNKNOWN",
                                            "NOT_CHANGED",
                                            "RESOLVED",
                                            "WELL_DEF",
                                            "UNDER_DEF",
                                            "PRUNED",
                                            "REDUNDANT",
                                            "UNKNOWN"};
    if (status > node_status::unknown) return nullptr;
    // The one status with a shorter form; the others ignore `abbreviated`.
    if (status == node_status::between_fixed && abbreviated) return "BETWEEN_FIXD";
    return names[static_cast<std::size_t>(status)];
}

partition* element_ring::partition_of_owner_node() const { return node_->owner_partition(); }

void element_ring::unlink_members() {
    while (!empty()) static_cast<graph_element*>(first_member())->unlink();
}

graph_element::~graph_element() {
    for (status_record* record : status_records)
        if (record) record->element_ = nullptr;
}

// A record is filled only if both its statuses are blank: with unknown and unresolved in it and
// the node resolved, both become resolved, but a saved well-defined status keeps the record as it
// is.
void graph_element::commit_status(bool sync_record) {
    const auto blank = [](node_status s) {
        return s == node_status::unknown || s == node_status::unresolved;
    };
    status_record* record = status_records[status_registry::first];
    if (sync_record && record && blank(record->status_) && blank(record->saved_status_))
        record->status_ = record->saved_status_ = status();
    statuses.save();
}

void graph_element::register_snapshot() {
    // Null for an element in no list, which is then not registered.
    const partition* part = owner_partition();
    if (status_registry* registry = part ? part->core.status_registries[status_registry::first] : nullptr)
        registry->add(*this);
}

} // namespace rkn
