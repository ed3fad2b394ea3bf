// Numbers the equivalence classes of a list from scratch. A constraint that closes a loop within one class
// says nothing new and is pruned on the way, so the attached constraints of each class are left as a tree.
#pragma once

#include "graph/constraints/d_type.h"
#include "graph/g_node.h"

#include <cstdint>
#include <unordered_set>

namespace rkn {

// Pairs of direction classes that a parallel or perpendicular constraint links although they stayed apart.
class direction_pair_table {
public:
    bool contains(int first, int second) const { return pairs_.contains(key(first, second)); }
    void add(int first, int second) {
        if (pairs_.size() < capacity) pairs_.insert(key(first, second));
    }
    bool empty() const { return pairs_.empty(); }
    void clear() { pairs_.clear(); }

private:
    static constexpr std::size_t capacity = 32767;
    static std::uint64_t key(int first, int second) {
        return std::uint64_t{static_cast<std::uint32_t>(first)} << 32 | static_cast<std::uint32_t>(second);
    }
    std::unordered_set<std::uint64_t> pairs_;
};

// Which constraints a numbering follows. Among retired ones a duplicate is only detached.
enum class numbering_mode { live, retired };

struct class_totals {
    int next_id = 1;        // of direction and location classes
    int next_radius_id = 1; // of radius classes and offset groups
    bool has_perpendicular = false;
};

// The whole pass for directions, locations, radii and offset groups; it fills the partition's
// `direction_pairs`. A free set member without constraints gets ids only with `include_unconstrained`.
class_totals number_list_classes(node_list& list, bool include_unconstrained);
// The whole pass for identity clusters. Answers the next free id.
int number_list_clusters(node_list& list);

// The steps of those passes, for one node and its members. They advance the counters.
void number_classes(g_node& node, class_totals& totals, numbering_mode mode, bool include_unconstrained);
int number_identity_clusters(g_node& node, int next_id, numbering_mode mode);
// Curves are clustered after what they depend on. Empties the stack.
int cluster_curve_nodes(node_stack& curves, int next_id);

// Each puts a node that is in no class, and what is related to it, into the class, and says whether it did.
bool assign_location_class(g_node& node, int id, numbering_mode mode = numbering_mode::live);
bool assign_direction_class(g_node& node, int id, numbering_mode mode = numbering_mode::live,
                            bool* met_perpendicular = nullptr);
bool assign_equal_radius_class(g_node& node, int id, numbering_mode mode = numbering_mode::live);
bool assign_class_by_d_type(g_node& node, d_type type, int id, numbering_mode mode = numbering_mode::live);
bool assign_offset_group(g_node& line, int id);
// Given the bundle edge that has just joined it to the cluster, a node leaves the cluster that it was in.
bool set_identity_cluster_id(g_node& node, int id, numbering_mode mode = numbering_mode::live,
                             d_node* arrived_by = nullptr);

// Each stores the id and spreads it over bundle edges and retired constraints, pruning nothing.
void set_location_id_flood(g_node& node, int id);
void set_direction_id_flood(g_node& node, int id);
void set_identity_cluster_id_flood(g_node& node, int id);
void set_equal_radius_id_flood(g_node& node, int id);
void set_class_id_flood(g_node& node, d_type type, int id);

// Clears the id that constraints of the type keep, in the list and its sets.
void clear_list_class_ids(node_list& list, d_type type);

} // namespace rkn
