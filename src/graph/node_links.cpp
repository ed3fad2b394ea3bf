#include "graph/node_links.h"

#include "geometry/internal_geometry.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/geometry_factory.h"

#include <utility>

namespace rkn {

g_node* representative_in(g_node& node, const partition* part) {
    if (node.owner_partition() == part) return &node;
    for (g_node* copy : node.partition_copies())
        if (copy->owner_partition() == part) return copy;
    return nullptr;
}

void put_in_set(g_node& node, g_node& set) {
    node.dependants.set = &set;
    set.attach_node(node);
}

void leave_set(g_node& node) {
    // The link is cleared before the set is told, so a repeated call, or one for a node in no set,
    // does nothing.
    if (g_node* set = std::exchange(node.dependants.set, nullptr)) set->release_node(node);
}

void merge_node_into(g_node& a, g_node& b) {
    a.incident.move_edges_to(b.incident);
    // Taking the lists out first keeps the loops on a private record while the calls below edit
    // links.
    const dependants_record links = std::exchange(a.dependants, {a.dependants.set, {}, {}});
    for (d_node_base* dependant : links.constraints) {
        b.dependants.constraints.add(*dependant);
        if (d_node* constraint = dependant->as_d_node()) constraint->replace_end(a, b);
    }
    for (g_node* attached : links.attached) {
        attached->release_node(a);
        b.attach_node(*attached);
        attached->attach_node(b);
        attached->replace_reference(a, b);
    }
}

g_node_proxy::g_node_proxy(g_node& source, node_list& list)
    : g_node(list, make_host_geometry(source.kind(), source.application_pointer())), source_(source) {
    add_class(class_tag);
    set_cluster_id(source.cluster_id());
    geometry().copy_value_from(source.geometry());
}

partition_copies_map::partition_copies_map(g_node* a, g_node* b, g_node* c, g_node* d)
    : given_{a, b, c, d}, representatives_(given_) {
    const auto meet_at = [&](g_node& candidate) {
        std::array<g_node*, 4> found{&candidate};
        for (std::size_t i = 1; i < given_.size(); ++i)
            if (given_[i] && !(found[i] = representative_in(*given_[i], candidate.owner_partition())))
                return false;
        // Stored only once every given node has a match, so a failed try leaves the given nodes in
        // place.
        representatives_ = found;
        return true;
    };
    if (!a || meet_at(*a)) return;
    for (g_node* copy : a->partition_copies())
        if (meet_at(*copy)) return;
}

g_node* partition_copies_map::lookup(const g_node* node) const {
    for (std::size_t i = 0; i < given_.size(); ++i)
        if (given_[i] == node) return representatives_[i];
    return nullptr;
}

} // namespace rkn
