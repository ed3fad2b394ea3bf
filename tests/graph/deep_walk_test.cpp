// A deep walk goes by the live links of the rings, whatever it remembers of the walk before it, also when
// the lists change between walks or under it.

#include "graph/g_node.h"
#include "graph/node_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace rkn::test {
namespace {

class set_of_nodes : public g_node {
public:
    set_of_nodes(node_list& list) : g_node(list, geometry_kind::point) { set_member_list(&members); }
    ~set_of_nodes() override { set_member_list(nullptr); }
    node_list members;
};

// Long enough that walks over it are remembered.
constexpr int outer_count = 100;

// Every tenth node is a set of four; a set's index is followed by those of its members.
struct lists {
    lists() {
        for (int i = 0; i < outer_count; ++i) {
            if (i % 10 == 3) {
                auto set = std::make_unique<set_of_nodes>(outer);
                node_list& members = set->members;
                index[set.get()] = static_cast<int>(nodes.size());
                nodes.push_back(std::move(set));
                for (int j = 0; j < 4; ++j) add(members);
            } else {
                add(outer);
            }
        }
    }
    ~lists() {
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) it->reset();
    }
    void add(node_list& list) {
        nodes.push_back(std::make_unique<g_node>(list, geometry_kind::point));
        index[nodes.back().get()] = static_cast<int>(nodes.size()) - 1;
    }
    g_node& at(int i) { return *nodes[static_cast<std::size_t>(i)]; }
    node_list& members_of(int i) { return static_cast<set_of_nodes&>(at(i)).members; }

    node_list outer;
    std::vector<std::unique_ptr<g_node>> nodes;
    std::map<const g_node*, int> index;
};

using body = std::function<void(lists&, int)>;

std::vector<int> deep_walk(lists& l, const body& visit) {
    std::vector<int> visited;
    for (g_node& node : l.outer.deep()) {
        visited.push_back(l.index[&node]);
        visit(l, visited.back());
    }
    return visited;
}

// The walk as the rings alone give it: each iterator has already stepped past the node it handed out.
std::vector<int> ring_walk(lists& l, const body& visit) {
    std::vector<int> visited;
    const ring_range<g_node>::iterator end;
    ring_range<g_node>::iterator outer = l.outer.begin(), inner;
    for (;;) {
        g_node* node = nullptr;
        if (inner != end) {
            node = &*inner++;
        } else if (outer != end) {
            node = &*outer++;
            if (node->member_list()) inner = node->member_list()->begin();
        } else {
            break;
        }
        visited.push_back(l.index[node]);
        visit(l, visited.back());
    }
    return visited;
}

const body nothing = [](lists&, int) {};

TEST(DeepWalk, FollowsTheRingsWhenTheyChangeBetweenAndDuringWalks) {
    struct change {
        const char* name;
        body between;
        body during;
    };
    const std::vector<change> changes = {
        {"none", nothing, nothing},
        {"outer reordered",
         [](lists& l, int i) {
             if (i % 7 == 0) l.at(i).move_first();
         },
         nothing},
        {"visited node moved to the front", nothing,
         [](lists& l, int i) {
             if (i % 9 == 1) l.at(i).move_first();
         }},
        {"later nodes moved to the front and back", nothing,
         [](lists& l, int i) {
             if (i == 20) l.at(60).move_first(), l.at(80).move_last();
         }},
        {"visited node leaves the list", nothing,
         [](lists& l, int i) {
             if (i == 30) l.at(i).set_owner(nullptr);
         }},
        {"members of a set change",
         [](lists& l, int i) {
             if (i == 50) l.at(52).move_last(), l.at(20).set_owner(&l.members_of(59));
         },
         [](lists& l, int i) {
             if (i == 4) l.at(6).set_owner(&l.members_of(17)), l.at(5).move_first();
             if (i == 40) l.at(46).set_owner(&l.outer), l.at(47).move_last();
         }},
        // The walk within goes past the end of what the last walk met, where a record of it would grow.
        {"a walk within the walk meets a longer list", nothing,
         [](lists& l, int i) {
             if (i != 10) return;
             for (int k = 0; k < 3 * outer_count; ++k) l.add(l.outer);
             const std::vector<int> within = deep_walk(l, nothing);
             EXPECT_EQ(within.size(), l.nodes.size());
         }},
    };
    for (const change& c : changes) {
        lists guessed, plain;
        const std::vector<int> first = deep_walk(guessed, c.between);
        EXPECT_EQ(first, ring_walk(plain, c.between)) << c.name;
        EXPECT_EQ(deep_walk(guessed, c.during), ring_walk(plain, c.during)) << c.name;
        EXPECT_EQ(deep_walk(guessed, nothing), ring_walk(plain, nothing)) << c.name;
    }
}

} // namespace
} // namespace rkn::test
