#pragma once

// What the internal nodes that move several geometries as one body have in common.

#include "foundation/pointer_set.h"
#include "foundation/small_vector.h"
#include "foundation/transform.h"
#include "graph/g_node.h"

#include <algorithm>

namespace rkn {

// Whether a motion may carry the rigid sets that the pass has placed on nodes of the cluster, as one body
// with them. A motion that may not cannot move such a body without tearing it.
enum class set_carry { none, placed_sets };

// Moves what the relation joins to `start`, except nodes that are held or still to be solved, and, with
// `placed_sets`, the placed sets that have rejoined any node it moves, whole, with what they hold in turn.
// Only `sized_circle`, what is identical to it and circular patterns take the change of radius or step.
void move_cluster(g_node& start, cluster_relation relation, const transform& motion, mode_result quality,
                  const g_node* sized_circle = nullptr, set_carry carry = set_carry::none);
// The nodes that `move_cluster` reaches from `start` (it goes on from the members of each set it carries),
// found by the component walk, and by a shorter walk of its own that it takes where that serves (false where
// it does not). The two must find the same nodes.
void collect_moved_nodes_by_walk(g_node& start, cluster_relation relation, node_stack& moved);
bool collect_moved_nodes(g_node& start, cluster_relation relation, node_stack& moved);
// Whether `move_cluster` would move a node that a failure has left where it put it back, would reach one
// that a set the pass leaves unplaced holds through a copy, or would leave behind a placed set that has
// rejoined a node it moves: it keeps such a node or set in place, and moving the rest of the body without it
// would part them. Either way the body had best stay whole. Geometry that a failure has taken back with a set
// counts as left unchanged too, unless the motion brings a copy of it in the body onto it; the body then
// moves onto it, and `move_cluster` leaves it where it stands. `carrying` is the motion, where it may carry
// the placed sets along; a rigid set goes along only with a motion that keeps its shape.
bool would_move_a_node_left_unchanged(g_node& start, cluster_relation relation,
                                      const transform* carrying = nullptr);

// The nodes that a body takes, in the order taken. Most bodies are a few nodes, which are looked for along
// the list itself and never allocate; past that an index of them answers.
class taken_nodes {
public:
    // False when the node was taken already.
    bool take(g_node& node) {
        if (contains(&node)) return false;
        nodes_.push_back(&node);
        if (nodes_.size() == searched_along_most + 1)
            for (const g_node* taken : nodes_) index_.insert(taken);
        else if (nodes_.size() > searched_along_most)
            index_.insert(&node);
        return true;
    }

    bool contains(const g_node* node) const {
        if (nodes_.size() > searched_along_most) return index_.contains(node);
        return std::find(nodes_.begin(), nodes_.end(), node) != nodes_.end();
    }

    int size() const { return nodes_.size(); }
    g_node& operator[](int place) const { return *nodes_[place]; }
    g_node* const* begin() const { return nodes_.begin(); }
    g_node* const* end() const { return nodes_.end(); }

private:
    static constexpr int searched_along_most = 16;

    small_vector<g_node*, searched_along_most> nodes_;
    pointer_set<g_node> index_;
};

// What a cluster takes with it: the nodes that the mover takes, members of placed rigid sets among them, and
// the sets that have rejoined any of them, which go along whole.
struct carried_body {
    taken_nodes nodes;
    small_vector<g_node*, 4> sets;
};

// The body that a cluster's motion carries from `start`, found once both for the check before the motion and
// for the motion.
class cluster_body {
public:
    cluster_body(g_node& start, cluster_relation relation, const transform& motion);

    // As `would_move_a_node_left_unchanged` with the motion.
    bool would_move_a_node_left_unchanged() const { return leaves_a_node_; }
    // Moves the body as `move_cluster` with the motion and `placed_sets` would, and only where the check says
    // no. The check's walk goes on at the nodes that an unplaced set holds through a copy, where the mover's
    // stops; the body holds none of them then, so the mover takes this same body, in the same order.
    void move(mode_result quality, const g_node* sized_circle) const;

private:
    transform motion_;
    carried_body body_;
    bool leaves_a_node_;
};

// The placement searches on a curve, so the cluster starts each solve from where the last one left it.
void start_cluster_from_last_solve(g_node& start, cluster_relation relation);

// The constraints count as resolved and leave their far ends.
void take_over_constraints(std::span<half_edge* const> edges);

// The worst of how well the far ends were placed.
mode_result far_end_quality(std::span<half_edge* const> edges);

edge_stack as_stack(std::span<half_edge* const> edges);

} // namespace rkn
