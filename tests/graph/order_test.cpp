// The order in which a partition keeps its geometry and constraints. A sort reads each node once into a key;
// the key must answer every comparison as the node itself does, or the sorted lists, and with them the
// rules that fire, would change.

#include "core/engine_core.h"
#include "foundation/ring_sort.h"
#include "graph/constraints/d_node.h"
#include "graph/implied_constraints.h"
#include "graph/node_order.h"
#include "graph/unknowns/r_node.h"
#include "partition/list_sort.h"
#include "partition/node_passes.h"
#include "partition/partition.h"
#include "support/engine_of.h"
#include "support/host.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rkn::test {
namespace {

// Shapes a resolution apart tie, so the order is not transitive. Nodes of a kind have as many edges as each
// other, so that their shapes decide.
constexpr std::string_view crowd = R"(
    point o 0 0
    point a 0.000000001 3
    point b 0.000000002 3.000000001
    point c 0 3.000000002
    point d 5 -1
    line l 0 0 1 0
    line k 0 2 1 0.000000001
    line m 1 1 0 1
    line n 1 1.000000001 0 1
    circle c1 5 5 2
    circle c2 5 5 2.000000001
    circle c3 5.000000001 5 3
    ellipse e 10 0 1 0 3 1
    ellipse f 10 0 1 0 3 1.000000001
    ellipse g 10 0 0 1 3 1
    variable v 3
    variable w 3.000000001
    variable u 2
    fix o
    distance ab a b 4
    distance bc b c 4
    distance cd c d 4
    distance da d a 4
    distance oa o a 1
    distance ob o b 1
    distance oc o c 1
    distance od o d 1
    coincident on_l a l
    coincident on_k b k
    coincident on_m c m
    coincident on_n d n
    radius rc c3 3
    major_radius maj f 3
)";

// The same sketch with no shapes a resolution apart: the order is strict on its nodes.
constexpr std::string_view plain = R"(
    point o 0 0
    point a 1 0
    point b 2 0.5
    point c 0 1
    point d 3 3
    line l 0 0 1 1
    line k 0 2 1 0
    circle c1 5 5 2
    circle c2 5 5 3
    fix o
    distance oa o a 1
    distance ab a b 1
    distance bc b c 2
    distance co c o 1
    distance od o d 4
    coincident on_l a l
    coincident on_k c k
    coincident on_c1 d c1
    coincident on_c2 b c2
    tangent t l c1
    radius r1 c1 2
    radius r2 c2 3
)";

// Each point ties with the next within a resolution across, and the next decides up; the first and the last
// are more than a resolution across apart, so the order goes round in a circle.
constexpr std::string_view chain = R"(
    point a 0 3
    point b 0.000000006 2
    point c 0.000000012 1
    point d 5 5
    distance ab a b 1
    distance bc b c 1
    distance cd c d 1
    distance da d a 1
)";

// Compares two keys field by field; nullopt where they are read in different layouts.
template <class Key>
std::optional<int> compare_fields(const Key& a, const Key& b) {
    for (int index = 0; index < Key::order_fields; ++index) {
        const order_field x = a.field(index), y = b.field(index);
        if (x.layout) {
            if (x.value != y.value) return std::nullopt;
            continue;
        }
        if (const int order = greater_first(x.value, y.value, x.tolerance)) return order;
    }
    return 0;
}

template <class Ring>
auto members_of(Ring& ring) {
    std::vector<std::remove_pointer_t<decltype(ring.first())>*> members;
    for (auto& member : ring) members.push_back(&member);
    return members;
}

// The incident edges of each node, in ring order.
std::vector<std::vector<half_edge*>> incident_rings(const std::vector<g_node*>& nodes) {
    std::vector<std::vector<half_edge*>> rings;
    for (const g_node* node : nodes) {
        std::vector<half_edge*>& ring = rings.emplace_back();
        for (half_edge& edge : node->incident.all()) ring.push_back(&edge);
    }
    return rings;
}

void put_back(const std::vector<std::vector<half_edge*>>& rings) {
    for (const std::vector<half_edge*>& ring : rings)
        for (auto edge = ring.rbegin(); edge != ring.rend(); ++edge) (*edge)->move_first();
}

template <class Ring, class Member>
void put_back(Ring& ring, const std::vector<Member*>& order) {
    for (auto it = order.rbegin(); it != order.rend(); ++it) ring.push_front(**it);
}

// A partition's lists and its nodes' rings of edges as they stand and as the queue sorts them; the lists are
// left as they stood.
struct queue_order {
    explicit queue_order(partition& p)
        : nodes(members_of(p.unknown_list)), constraints(members_of(p.constraint_list)),
          radii(members_of(p.radius_list)), rings(incident_rings(nodes)) {
        ring_sort(p.unknown_list);
        ring_sort(p.constraint_list);
        ring_sort(p.radius_list);
        nodes_sorted = members_of(p.unknown_list);
        constraints_sorted = members_of(p.constraint_list);
        radii_sorted = members_of(p.radius_list);
        rings_sorted = incident_rings(nodes);
        put_back_all(p);
    }

    void put_back_all(partition& p) const {
        put_back(p.unknown_list, nodes);
        put_back(p.constraint_list, constraints);
        put_back(p.radius_list, radii);
        put_back(rings);
    }

    std::vector<g_node*> nodes, nodes_sorted;
    std::vector<d_node*> constraints, constraints_sorted;
    std::vector<r_node*> radii, radii_sorted;
    std::vector<std::vector<half_edge*>> rings, rings_sorted;
};

TEST(NodeOrder, KeysAnswerAsTheNodesAndSortAlike) {
    host h{crowd};
    partition& p = *h.g("a")->owner_partition();
    const auto nodes = members_of(p.unknown_list);
    const auto constraints = members_of(p.constraint_list);
    ASSERT_GT(nodes.size(), 10u);
    ASSERT_GE(constraints.size(), 10u);

    for (const g_node* a : nodes)
        for (const g_node* b : nodes)
            EXPECT_EQ(compare_keys(g_order_key(*a), g_order_key(*b)), a->compare(*b));
    for (const d_node* a : constraints)
        for (const d_node* b : constraints)
            EXPECT_EQ(compare_keys(d_order_key(*a), d_order_key(*b)), a->compare(*b));

    // From the same start, both sorts leave each list in the same order.
    ring_sort(p.unknown_list);
    ring_sort(p.constraint_list);
    const auto nodes_sorted = members_of(p.unknown_list);
    const auto constraints_sorted = members_of(p.constraint_list);
    put_back(p.unknown_list, nodes);
    put_back(p.constraint_list, constraints);
    ring_sort_by_key<g_order_key>(p.unknown_list);
    ring_sort_by_key<d_order_key>(p.constraint_list);
    EXPECT_EQ(members_of(p.unknown_list), nodes_sorted);
    EXPECT_EQ(members_of(p.constraint_list), constraints_sorted);
    EXPECT_NE(nodes_sorted, nodes); // the fixture is not already in order
}

// Where the fields of two keys are read alike, they answer as the order does.
TEST(NodeOrder, FieldsAnswerAsTheKeys) {
    for (const std::string_view sketch : {crowd, plain}) {
        host h{sketch};
        partition& p = *h.g("a")->owner_partition();
        // Most pairs of each list are read alike, so the fields are tried on more than a few.
        const auto compared = [](const auto& members, auto key_of) {
            int count = 0;
            for (const auto* a : members)
                for (const auto* b : members) {
                    const auto x = key_of(*a), y = key_of(*b);
                    if (const std::optional<int> order = compare_fields(x, y)) {
                        EXPECT_EQ(*order, compare_keys(x, y));
                        ++count;
                    }
                }
            return count;
        };
        const auto nodes = members_of(p.unknown_list);
        const auto constraints = members_of(p.constraint_list);
        EXPECT_GT(compared(nodes, [](const g_node& node) { return g_order_key(node); }), 50);
        EXPECT_GT(compared(constraints, [](const d_node& constraint) { return d_order_key(constraint); }),
                  static_cast<int>(constraints.size()));
    }
}

TEST(NodeOrder, FallingKeysPutTheGreaterFirst) {
    const double rising[] = {-INFINITY, -2.5, -1e-300, 0.0, 1e-300, 3.0, INFINITY};
    for (std::size_t i = 1; i < std::size(rising); ++i)
        EXPECT_GT(falling_key(rising[i - 1]), falling_key(rising[i])) << rising[i];
    EXPECT_GT(falling_key(-7), falling_key(0));
    EXPECT_GT(falling_key(0), falling_key(7));
}

// A key keeps its counts, values and number only in its exact rank; what it reads back from there is what
// a reading of the node answers, to the bit, negative zeros too.
TEST(NodeOrder, KeysReadBackWhatTheirRanksKeep) {
    constexpr std::string_view signed_zeros = R"(
        point p -0 -2.5
        line l -0 1 0 -1
        variable z -0
        distance pl p l 1
    )";
    const auto bits = [](double value) { return std::bit_cast<std::uint64_t>(value); };
    const std::pair<std::string_view, const char*> sketches[] = {{crowd, "a"}, {signed_zeros, "p"}};
    for (const auto& [sketch, member] : sketches) {
        host h{sketch};
        for (const g_node* node : members_of(h.g(member)->owner_partition()->unknown_list)) {
            const g_order_key key(*node);
            const g_node_reading reading(*node);
            EXPECT_EQ(key.number(), node->get_number());
            EXPECT_EQ(key.fixed(), reading.fixed());
            EXPECT_EQ(key.kind(), reading.kind());
            EXPECT_EQ(key.incident(), reading.incident());
            EXPECT_EQ(key.radius_edges(), reading.radius_edges());
            EXPECT_EQ(key.variable(), reading.variable());
            EXPECT_EQ(key.parameter_like(), reading.parameter_like());
            EXPECT_EQ(key.members(), reading.members());
            EXPECT_EQ(key.shape_kind(), reading.shape_kind());
            if (key.variable()) {
                EXPECT_EQ(bits(key.scalar()), bits(reading.scalar()));
            }
            if (key.variable() || key.parameter_like()) continue;
            const shape_values kept = key.shape(), read(node->geometry(), key.shape_kind());
            EXPECT_EQ(bits(kept.point().x), bits(read.point().x));
            EXPECT_EQ(bits(kept.point().y), bits(read.point().y));
            EXPECT_EQ(bits(kept.direction()), bits(read.direction()));
            EXPECT_EQ(bits(kept.size()), bits(read.size()));
            EXPECT_EQ(bits(kept.second_size()), bits(read.second_size()));
        }
    }
}

// Where no two values tie within a tolerance without being equal, the exact ranks order the nodes as the keys
// do, so that sorting by them leaves the merge sort nothing to move.
TEST(NodeOrder, ExactRanksOrderAsTheKeysWhereTiesAreEqual) {
    host h{plain};
    const auto nodes = members_of(h.g("a")->owner_partition()->unknown_list);
    for (const g_node* a : nodes)
        for (const g_node* b : nodes) {
            const g_order_key x(*a), y(*b);
            const int order = compare_keys(x, y);
            if (order != 0) {
                EXPECT_EQ(x.exact_rank() < y.exact_rank(), order == 1);
            }
        }
}

// A merge sort stands in for the queue only where the fields prove the order strict, and leaves what the
// queue would, in the lists and in each node's ring of edges; sorting the lists so leaves each node its own
// number. The crowd's ties span less than a resolution, so its order is strict.
TEST(NodeOrder, AProvedOrderSortsAsTheQueue) {
    for (const std::string_view sketch : {crowd, plain, chain}) {
        host h{sketch};
        partition& p = *h.g("a")->owner_partition();
        const queue_order queue(p);
        EXPECT_NE(queue.rings_sorted, queue.rings);

        std::vector<g_order_key> keys;
        const bool proved = !ring_sort_by_key(p.unknown_list, keys).empty();
        EXPECT_EQ(proved, sketch != chain);
        EXPECT_EQ(members_of(p.unknown_list), queue.nodes_sorted);

        queue.put_back_all(p);
        const std::vector<g_node*>& nodes = queue.nodes;
        std::vector<int> numbers;
        for (const g_node* node : nodes) numbers.push_back(node->number);
        partition_sort_lists(p);
        EXPECT_EQ(members_of(p.unknown_list), queue.nodes_sorted);
        EXPECT_EQ(members_of(p.constraint_list), queue.constraints_sorted);
        EXPECT_EQ(members_of(p.radius_list), queue.radii_sorted);
        EXPECT_EQ(incident_rings(nodes), queue.rings_sorted);
        for (std::size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(nodes[i]->number, numbers[i]);
    }
}

// An order vector kept from an earlier sort, still holding its answer, gives the answer a new one would: the
// sorted keys where the order is proved strict, and nothing where it is not.
TEST(NodeOrder, AKeptOrderVectorAnswersAsANewOne) {
    host earlier{crowd};
    std::vector<g_order_key> earlier_keys;
    std::vector<const g_order_key*> kept =
        ring_sort_by_key(earlier.g("a")->owner_partition()->unknown_list, earlier_keys);
    ASSERT_FALSE(kept.empty());
    for (const std::string_view sketch : {plain, chain}) {
        host h{sketch};
        node_list& list = h.g("a")->owner_partition()->unknown_list;
        std::vector<g_order_key> keys;
        for (g_node& node : list) keys.emplace_back(node);
        const std::vector<const g_order_key*> fresh = ring_sort_by_made_keys(list, keys);
        const std::vector<g_node*> sorted = members_of(list);
        ring_sort_by_made_keys(list, keys, kept);
        EXPECT_EQ(kept, fresh);
        EXPECT_EQ(kept.empty(), sketch == chain);
        EXPECT_EQ(members_of(list), sorted);
    }
}

// A long list of constraints far from its order is sorted in a few walks rather than by comparisons, and
// leaves what the queue would. The points lie scattered, each a distance from three others.
TEST(NodeOrder, ManyConstraintsFarFromTheirOrderSortAsTheQueue) {
    constexpr int points = 500;
    std::string sketch;
    for (int i = 0; i < points; ++i)
        sketch += "point p" + std::to_string(i) + " " + std::to_string(i * 37 % points) + " " +
                  std::to_string(i * 91 % points) + "\n";
    // Two types, mixed along the list, which the sort must part as well.
    for (int i = 0; i < points; ++i)
        for (const int step : {1, 7, 60})
            sketch += (step == 7 ? "coincident c" : "distance d") + std::to_string(i) + "_" +
                      std::to_string(step) + " p" + std::to_string(i) + " p" +
                      std::to_string((i + step) % points) + (step == 7 ? "\n" : " 1\n");
    host h{sketch};
    partition& p = *h.g("p0")->owner_partition();
    const queue_order queue(p);
    ASSERT_GE(queue.constraints.size(), 1024u);
    partition_sort_lists(p);
    EXPECT_EQ(members_of(p.unknown_list), queue.nodes_sorted);
    EXPECT_EQ(members_of(p.constraint_list), queue.constraints_sorted);
    EXPECT_EQ(incident_rings(queue.nodes), queue.rings_sorted);
}

// A ring that holds one of the engine's own constraints, which the ranks of the host's list do not place, is
// sorted as the queue sorts it; the other rings still go by the ranks. The constraints keep the numbers that
// walks left on them.
TEST(NodeOrder, ARingWithAConstraintOutsideTheListSortsAsTheQueue) {
    host h{plain};
    g_node &l = *h.g("l"), &k = *h.g("k");
    partition& p = *l.owner_partition();
    const call_scope scope(core_of(p));
    within(p, [&](partition&) {
        make_internal_d_node(l, k, d_type::parallel, p.internal_constraint_list, nullptr, false);
    });
    const queue_order queue(p);
    const std::vector<d_node*>& constraints = queue.constraints;
    for (int left = 100; d_node * constraint : constraints) constraint->number = left++;
    partition_sort_lists(p);
    EXPECT_EQ(members_of(p.unknown_list), queue.nodes_sorted);
    EXPECT_EQ(incident_rings(queue.nodes), queue.rings_sorted);
    for (int left = 100; const d_node* constraint : constraints) EXPECT_EQ(constraint->number, left++);
}

// A full evaluation starts with no circle inside out, wherever its nodes stand: the sort's walk clears the
// inversions of the nodes that it orders, and those of the others are cleared before it.
TEST(NodeOrder, AFullEvaluationStartsWithNoCircleInsideOut) {
    host h{plain};
    h.evaluate();
    partition& p = *h.g("a")->owner_partition();
    for_each_node(p, [](g_node& node) {
        inversion_state& state = node.geometry().inversion;
        state.now = state.settled = state.saved = true;
    });
    h.evaluate();
    for_each_node(p, [](const g_node& node) {
        const inversion_state& state = node.geometry().inversion;
        EXPECT_FALSE(state.now || state.settled || state.saved) << node.get_number();
    });
}

} // namespace
} // namespace rkn::test
