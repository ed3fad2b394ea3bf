// Biconnected blocks by depth-first search. The scratch number of a node is its depth while the search runs.
#include "foundation/scoped_value.h"
#include "graph/constraints/d_node.h"
#include "graph/walks/relation_regions.h"

#include <algorithm>

namespace rkn {
namespace {

// Finds loops by the least depth each level can reach. In a triangle A, B, C entered at depths 1,
// 2 and 3, C sees A and gets low 1. B inherits it, and on leaving B the three constraints and the
// nodes B and C become a block under root A.
class block_search {
public:
    explicit block_search(relation_class through) : through_(through) {}
    ~block_search() {
        for (g_node* node : visited_) node->number = 0;
    }

    std::vector<cycle_root> run(g_node& start) {
        for (enter(start, nullptr); !levels_.empty();) {
            if (levels_.back().edges.empty())
                leave();
            else
                follow(*levels_.back().edges.pop());
        }
        std::erase_if(roots_, [](const cycle_root& root) { return root.blocks.empty(); });
        // The roots are moved out, so a search runs once.
        return std::move(roots_);
    }

private:
    struct level {
        std::size_t root;
        d_node* arrived_by;
        int low;                          // the least depth that a loop from here or below reaches
        int first_constraint, first_node; // where what this level adds begins on the two stacks
        stack<half_edge*, 4> edges;
    };

    int depth() const { return static_cast<int>(levels_.size()); }

    void enter(g_node& node, d_node* arrived_by) {
        // The stack sizes are taken before the arriving constraint and the node are pushed, so
        // that a block popped down to them includes both.
        levels_.push_back({roots_.size(), arrived_by, depth() + 1, constraints_.size(), nodes_.size(), {}});
        roots_.push_back({&node, {}});
        if (arrived_by) constraints_.push(arrived_by);
        node_stack family;
        // A node, its proxies and the node it stands for share one depth and act as a single
        // vertex.
        for (family.push(&node); !family.empty();) {
            g_node& member = *family.pop();
            if (member.number != 0) continue;
            member.number = depth();
            visited_.push(&member);
            nodes_.push(&member);
            for (half_edge& edge : member.all_edges())
                if (edge.merges(through_)) levels_.back().edges.push(&edge);
            for (g_node* proxy : member.sub_nodes()) family.push(proxy);
            if (member.proxied_node()) family.push(member.proxied_node());
        }
    }

    void follow(half_edge& edge) {
        level& here = levels_.back();
        d_node& constraint = edge.constraint();
        if (&constraint == here.arrived_by || constraint.walk_through()) return;
        const int reached = edge.far_node().number;
        // Entering may move the levels in memory, so `here` must not be used after it.
        if (reached == 0) return enter(edge.far_node(), &constraint);
        // A node at this depth or deeper gives nothing new: its constraint lies within the vertex
        // or was met from the deeper end.
        if (reached >= depth()) return;
        constraints_.push(&constraint);
        here.low = std::min(here.low, reached);
    }

    void leave() {
        const level left = std::move(levels_.back());
        levels_.pop_back();
        if (levels_.empty()) return;
        level& parent = levels_.back();
        parent.low = std::min(parent.low, left.low);
        // The loop goes on above the parent, so its parts stay on the stacks for a larger block.
        if (left.low < depth()) return;
        cycle_block block;
        while (constraints_.size() > left.first_constraint) block.constraints.push(constraints_.pop());
        while (nodes_.size() > left.first_node) block.nodes.push(nodes_.pop());
        // A low beyond the parent's depth means a bridge, whose parts are popped but dropped.
        const bool is_loop = left.low == depth();
        std::vector<cycle_block>& blocks = roots_[parent.root].blocks;
        if (is_loop) blocks.insert(blocks.begin(), std::move(block));
    }

    relation_class through_;
    std::vector<level> levels_;
    std::vector<cycle_root> roots_;
    constraint_stack constraints_;
    node_stack nodes_;
    node_stack visited_;
};

} // namespace

std::vector<cycle_root> find_cycle_blocks(g_node& start, relation_class through) {
    // Numbers must be zero on entry, since any other number reads as visited.
    const scoped_value walking(walk_flag, true);
    return block_search(through).run(start);
}

} // namespace rkn
