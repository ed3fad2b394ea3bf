// What all nodes have in common: a place in one list, a status, marks for walks and a scratch number.
#pragma once

#include "foundation/pooled.h"
#include "foundation/ring.h"
#include "foundation/stack.h"
#include "graph/node_status.h"

namespace rkn {

class d_node;
class d_node_base;
class e_node;
class g_node;
class half_edge;
class p_node;
class partition;
class r_node;
class status_record;

using node_stack = stack<g_node*>;
using edge_stack = stack<half_edge*>;
using constraint_stack = stack<d_node*>;

// The head of a list of nodes. It belongs to a partition, to a node (the members of a set, the parameter
// nodes of a curve), or to nobody. The typed lists are in node_list.h.
class element_ring : public ring_owner {
public:
    element_ring() = default;
    explicit element_ring(partition* owner) : partition_(owner) {}
    explicit element_ring(g_node& owner) : node_(&owner) {}

    // Inline for the lists of a partition, the owners of nearly every node and constraint that is asked.
    partition* owner_partition() const { return node_ ? partition_of_owner_node() : partition_; }
    g_node* owner_node() const { return node_; }

    // Erases the members, first to last, through their `unlink`.
    void unlink_members();

private:
    partition* partition_of_owner_node() const;

    partition* partition_ = nullptr;
    g_node* node_ = nullptr;
};

enum class element_family : std::uint8_t { geometry, parameter, constraint, radius, equation };

// A node is made with `new`, belongs to its list from then on, and is erased by `unlink`.
class graph_element : public ring_member, public pooled {
public:
    // Joins the front of the list, if there is one.
    graph_element(element_family family, element_ring* list) : ring_member(list), family_(family) {}
    virtual ~graph_element();

    // Releases what depends on the node, leaves the list and deletes the node.
    virtual void unlink() { delete this; }

    element_family family() const { return family_; }
    bool is_g_node() const { return family_ == element_family::geometry; }
    bool is_p_node() const { return family_ == element_family::parameter; }
    bool is_d_node() const { return family_ == element_family::constraint; }
    bool is_r_node() const { return family_ == element_family::radius; }
    bool is_e_node() const { return family_ == element_family::equation; }
    bool is_d_node_base() const { return family_ >= element_family::constraint; }

    element_ring* owner_ring() const { return static_cast<element_ring*>(owner()); }
    bool is_in(const element_ring& list) const { return is_linked() && owner() == &list; }
    // Moves to the front of another list; a member of that list stays where it is.
    void move_to(element_ring& list) { set_owner(&list); }
    void move_to_end_of(element_ring& list) { set_owner(&list), move_last(); }
    virtual partition* owner_partition() const { return owner() ? owner_ring()->owner_partition() : nullptr; }

    node_status status() const { return statuses.current; }
    bool is(node_status s) const { return statuses.current == s; }
    bool is_resolved() const { return is(node_status::resolved); }
    // Geometry ignores the statuses that only a constraint can have.
    void set_status(node_status s);
    // Stores a status that is worse than the present one, and says whether it was.
    bool lower_status(node_status s) { return statuses.current > s && (set_status(s), true); }
    // The previous and saved statuses take the current ones.
    virtual void save_status() { statuses.save(); }
    // As `save_status` for the internal status alone; can bring a still blank status record up to date.
    virtual void commit_status(bool sync_record);
    // Gives a new node its record in the model's first status registry, if one is kept.
    void register_snapshot();

    // The running number by which nodes are told apart and ordered. (`number` is scratch: 0 between passes.)
    virtual int get_number() const { return 0; }
    // Sorts the rings that the node owns.
    virtual void sort_rings() {}

    status_history<node_status> statuses{node_status::unknown};
    // The node's records in the two status registries.
    status_record* status_records[2] = {};

private:
    element_family family_;
};

// Moves on whenever an element enters or leaves NOT_RESOLVABLE, a variable is tied to a dimension or an
// inequality comes to bound one: the changes that can make a constraint more than a plain equation. The index
// of `edge_ring::attached_besides_equal_radii` is stale once it has moved.
inline std::uint64_t constraint_plainness_epoch = 0;

// Moves whenever a constraint is retired or brought back, or the number of freedoms that it removes changes
// (see `freedom_field`). The sum that `edge_ring::live_freedoms_removed` keeps is stale once it has moved.
inline std::uint64_t constraint_freedoms_epoch = 0;

inline void graph_element::set_status(node_status s) {
    const bool constraints_only = s == node_status::between_fixed || s == node_status::between_set_members ||
                                  s == node_status::pruned || s == node_status::redundant;
    if (constraints_only && is_g_node()) return;
    if ((s == node_status::not_resolvable) != is(node_status::not_resolvable)) ++constraint_plainness_epoch;
    statuses.current = s;
}

} // namespace rkn
