// Searches along the constraints that merge an equivalence class.
#pragma once

#include "foundation/traversal_mark.h"
#include "graph/constraints/d_node.h"
#include "graph/half_edge.h"
#include "numeric/subproblem.h"

#include <map>
#include <unordered_map>

namespace rkn {

// What the sub-problem's constraints of one class join to a node. The search goes only as far as the
// questions need.
class related_members {
public:
    related_members(const subproblem& sub, g_node& start, relation_class relation);

    bool contains(const g_node& node);
    // The first constraint on the way to a node that it contains; null for the start.
    d_node* first_step_to(const g_node& node) const;

private:
    void reach(g_node& node, d_node* first_step);
    void expand(g_node& node);

    const subproblem& sub_;
    relation_class relation_;
    std::unordered_map<const g_node*, d_node*> reached_;
    std::vector<g_node*> pending_;
};

// How the directions of the nodes of one direction class stand to that of a reference, by the sides that
// the constraints between them keep. Each node is measured along the first path that a depth-first search
// from the reference finds, which matters when the sides along two paths disagree. A sense read from ends
// drawn exactly at right angles (or exactly parallel, for a perpendicular) is a convention of the reading,
// not the drawing's: such a constraint is followed only where the others lead no further.
class direction_paths {
public:
    direction_paths(const subproblem& sub, g_node& reference);

    // The chirality of the pair (node, reference); nothing when no constraints lead there.
    std::optional<unsigned> chirality_of(const g_node& node);

private:
    struct step {
        g_node* node;
        int quarter_turns;
    };
    // A node on the path of the search, with the steps that lead on from it.
    struct level {
        std::vector<step> next;
        std::size_t taken = 0;
    };

    void reach(g_node& node, int quarter_turns);
    std::vector<step> steps_from(g_node& node, int quarter_turns);
    bool take_conventional_step();

    const subproblem& sub_;
    std::unordered_map<const g_node*, int> quarter_turns_; // counter-clockwise, from a node to the reference
    std::vector<level> path_;
    std::multimap<std::size_t, step> conventional_; // by the place of the constraint's entry
};

} // namespace rkn
