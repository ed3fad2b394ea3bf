/*
 * Joins classes by giving every node of one class the id of another, and answers questions about
 * two nodes by comparing ids. With no merge scope open, a join rewrites the ids across the whole
 * list at once. With one open, it only enters the old id in that scope's table, and settling later
 * writes the resolved ids into the nodes. Settling must come before the open scope changes,
 * because both the table and its partition are reached through the innermost one.
 */
#include "graph/class_ids.h"

#include "geometry/internal_geometry.h"
#include "graph/constraints/d_node.h"
#include "kinds/offsets/offset_tree.h"
#include "partition/partition.h"

#include <numeric>

namespace rkn {
namespace {

bool same_shape_class(const g_node& a, const g_node& b) {
    return a.geometry().shape() == b.geometry().shape();
}

bool placed_by_point(const g_node& node) {
    return is_point_or_circle(node.kind()) || node.is(geometry_kind::circular_pattern);
}

bool placed_by_direction(const g_node& node) {
    return node.is_line() || node.is(geometry_kind::linear_pattern);
}

template <int (g_node::*Get)() const, void (g_node::*Set)(int), id_aliases class_aliases::*Aliases>
void renumber_class(g_node& node, int new_id) {
    const int old_id = (node.*Get)();
    if (old_id == 0) return (node.*Set)(new_id);
    // Ids 5 and -5 belong to one class, so asking to turn 5 into -5 changes nothing.
    if (std::abs(old_id) == std::abs(new_id)) return;
    if (open_aliases) return (open_aliases->*Aliases).rename(old_id, new_id);
    // A set member starts from the list that holds its set, so the deep walk also reaches nodes
    // outside the set.
    for (g_node& other : node.containing_set_or_self().list()->deep()) {
        const int id = (other.*Get)();
        // The sign carries over: when 4 becomes 9, nodes with -4 get -9 and stay perpendicular to
        // the rest.
        if (id == old_id || id == -old_id) (other.*Set)(id == old_id ? new_id : -new_id);
    }
}

} // namespace

int id_aliases::follow(int id) {
    const auto parent = [&](int child) {
        const auto size = static_cast<std::size_t>(std::abs(child));
        return size >= parents_.size() ? child : child < 0 ? -parents_[size] : parents_[size];
    };
    int root = id;
    while (parent(root) != root) root = parent(root);
    // Points each id passed straight at the root. With 2 to -5 and 5 to 8, following 2 ends at -8;
    // slot 2 then holds -8 and slot 5 keeps 8.
    while (id != root) {
        const int next = parent(id);
        parents_[static_cast<std::size_t>(std::abs(id))] = id < 0 ? -root : root;
        id = next;
    }
    return root;
}

void id_aliases::rename(int old_id, int new_id) {
    new_id = find(new_id);
    // Without this, a slot could hold its own negation, and the search for a root would swing
    // between 4 and -4 forever.
    if (std::abs(old_id) == std::abs(new_id)) return;
    const auto slot = static_cast<std::size_t>(std::abs(old_id));
    while (parents_.size() <= slot) parents_.push_back(static_cast<int>(parents_.size()));
    // A slot describes the positive id, so renaming -4 to 9 stores -9 in slot 4.
    parents_[slot] = old_id < 0 ? -new_id : new_id;
}

class_merge_scope* class_merge_scope::innermost_ = nullptr;

class_merge_scope::class_merge_scope(partition& part) : partition_(part), outer_(innermost_) {
    // Settles the outer scope while its table is still the one that lookups use.
    settle();
    innermost_ = this;
    open_aliases = &aliases_;
}

class_merge_scope::~class_merge_scope() {
    settle();
    innermost_ = outer_;
    open_aliases = outer_ ? &outer_->aliases_ : nullptr;
}

void class_merge_scope::settle() {
    if (!innermost_) return;
    class_aliases& aliases = innermost_->aliases_;
    if (aliases.directions.empty() && aliases.locations.empty() && aliases.radii.empty()) return;
    partition& part = innermost_->partition_;
    for (node_list* list : {&part.unknown_list, &part.level_1_list, &part.resolved_list,
                            &part.unresolved_list, &part.unresolvable_list, &part.chain_list})
        for (g_node& node : list->deep()) {
            // Not a no-op: the getter looks the id up in the open table, and the setter stores the
            // result.
            node.set_direction_id(node.direction_id());
            node.set_location_id(node.location_id());
            node.set_radius_id(node.radius_id());
        }
    // Emptied only after the last node, since each getter above still needs it. The scope stays
    // open for further joins.
    aliases = {};
}

bool related_by_direction_ids(const g_node& a, const g_node& b, d_type type) {
    switch (type) {
    case d_type::concentric: return same_location_id(a, b);
    case d_type::parallel: return same_direction_id(a, b);
    case d_type::perpendicular: return opposite_direction_id(a, b);
    default: return false;
    }
}

bool related_as_offset_family(const g_node& a, const g_node& b) {
    return same_cluster(a, b) || same_offset_family(a, b);
}

bool same_position_by_ids(const g_node& a, const g_node& b) {
    if (!same_shape_class(a, b)) return false;
    return placed_by_point(a) ? same_location_id(a, b) : placed_by_direction(a) && same_direction_id(a, b);
}

bool same_geometry_by_ids(const g_node& a, const g_node& b) {
    if (!same_shape_class(a, b)) return false;
    if (is_point_or_circle(a.kind())) return same_location_id(a, b);
    if (a.is_line() || a.is_ellipse()) return same_cluster(a, b);
    return (is_parametric_kind(a.kind()) || a.is_set()) && &a == &b;
}

int kind_class_id(const g_node& node) {
    return placed_by_point(node) ? node.location_id() : placed_by_direction(node) ? node.direction_id() : 0;
}

void renumber_direction_class(g_node& node, int new_id) {
    renumber_class<&g_node::direction_id, &g_node::set_direction_id, &class_aliases::directions>(node,
                                                                                                 new_id);
}

void renumber_location_class(g_node& node, int new_id) {
    renumber_class<&g_node::location_id, &g_node::set_location_id, &class_aliases::locations>(node, new_id);
}

void renumber_radius_class(g_node& node, int new_id) {
    renumber_class<&g_node::radius_id, &g_node::set_radius_id, &class_aliases::radii>(node, new_id);
}

g_node& end_outside_cluster(const d_node& constraint, const g_node& node) {
    g_node& second = constraint.second();
    // The first end is returned untested, so it may lie in the cluster too.
    return &second == &node || same_cluster(second, node) ? constraint.first() : second;
}

} // namespace rkn
