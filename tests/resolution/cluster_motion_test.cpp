// Moving a cluster takes a walk of its own over plain members where it can; it must reach the nodes that the
// component walk reaches.

#include "core/engine_core.h"
#include "geometry/internal_geometry.h"
#include "geometry/position_mode.h"
#include "graph/class_numbering.h"
#include "partition/partition.h"
#include "resolution/internal/cluster_motion.h"
#include "support/engine_of.h"
#include "support/host.h"

#include <algorithm>

namespace rkn::test {
namespace {

std::vector<const g_node*> sorted(const node_stack& nodes) {
    std::vector<const g_node*> found(nodes.oldest_first().begin(), nodes.oldest_first().end());
    std::sort(found.begin(), found.end());
    return found;
}

struct fixture {
    const char* name;
    std::string script;
    void (*more)(host&) = nullptr;
};

const std::string frame = "point O 0 0 \n line X 0 0 1 0 \n line Y 0 0 0 1 \n fix O X Y \n";

// Clusters of each relation, with what they meet: held members, sets, offsets, shared values, variables.
const fixture fixtures[] = {
    {"coincident points, one of them held",
     "point a 1 1 \n point b 1 1 \n point c 1 1 \n point d 1 1 \n"
     "coincident ab a b \n coincident bc b c \n coincident cd c d \n fix c \n distance e a O 2 \n"},
    {"members of a set joined to points outside it",
     "point a 1 1 \n point b 4 1 \n circle hole 2 3 1 \n set part a b hole \n point p 1 1 \n point q 4 1 \n"
     "coincident ap a p \n coincident bq b q \n coincident ab a b \n concentric hc hole p \n"},
    {"members of a scalable set joined to points outside it",
     "point a 1 1 \n point b 4 1 \n circle hole 2 3 1 \n scalable_set part a b hole \n point p 1 1 \n"
     "coincident ap a p \n coincident ab a b \n concentric hp hole p \n distance d p O 3 \n"},
    {"concentric circles, one with an offset",
     "circle c1 2 2 1 \n circle c2 2 2 2 \n circle c3 2 2 3 \n"
     "concentric k12 c1 c2 \n concentric k23 c2 c3 \n point m 2 2 \n coincident km m c1 \n",
     [](host& h) { h.add_offset("o", "c2", RKN_OFFSET_OUTSIDE, 1); }},
    {"concentric circles of equal radius, and equal distances",
     "circle c1 2 2 1 \n circle c2 2 2 1 \n circle c3 5 2 1 \n"
     "concentric k12 c1 c2 \n equal_radius e12 c1 c2 \n equal_radius e23 c2 c3 \n"
     "point a 0 1 \n point b 0 1 \n point c 3 1 \n coincident ab a b \n equal_distance ed a c b O \n"},
    {"parallel lines at distances, one tied to a variable",
     "line l1 0 1 1 0 \n line l2 0 2 1 0 \n line l3 0 3 1 0 \n distance d12 l1 l2 1 \n"
     "distance d23 l2 l3 1 \n variable v of d23 \n point p 0 1 \n coincident kp p l1 \n"
     "distance dp p l3 2 \n"},
    {"centres held together, one circle fixed",
     "point a 2 2 \n point b 2 2 \n circle c 2 2 1 \n circle d 2 2 2 \n circle e 2 2 3 \n"
     "coincident ab a b \n concentric bc b c \n concentric cd c d \n concentric de d e \n fix d \n"},
};

constexpr cluster_relation relations[] = {cluster_relation::concentric, cluster_relation::identical,
                                          cluster_relation::rigid_centres, cluster_relation::parallel_lines,
                                          cluster_relation::offset_family};

// Compares the two walks from every node, by every relation, before the model is solved; answers how often
// the shorter walk served and found more than one node.
int compare_walks(host& h) {
    g_node& origin = *h.g("O");
    const call_scope scope(core_of(origin));
    return within_owner_of(origin, [&](partition&) {
        number_list_classes(*origin.list(), false);
        int served = 0;
        int listed = 0;
        for (g_node& start : origin.list()->deep()) {
            ++listed;
            for (const cluster_relation relation : relations) {
                node_stack by_walk;
                node_stack by_members;
                collect_moved_nodes_by_walk(start, relation, by_walk);
                if (!collect_moved_nodes(start, relation, by_members)) continue;
                if (by_members.size() > 1) ++served;
                EXPECT_EQ(sorted(by_members), sorted(by_walk))
                    << "from node " << listed << ", relation " << static_cast<int>(relation);
            }
        }
        return served;
    });
}

TEST(ClusterMotion, TheShortWalkMovesWhatTheComponentWalkMoves) {
    int served = 0;
    for (const fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        host h(frame + f.script);
        if (f.more) f.more(h);
        served += compare_walks(h);
    }
    EXPECT_GT(served, 0);
}

// A body of more nodes than are looked for along its list: each is taken, and moved, once.
TEST(ClusterMotion, ALongChainOfCoincidentPointsMovesEachPointOnce) {
    constexpr int count = 40;
    std::string script = frame;
    for (int i = 0; i < count; ++i) script += "point p" + std::to_string(i) + " 3 4 \n";
    for (int i = 1; i < count; ++i)
        script += "coincident k" + std::to_string(i) + " p" + std::to_string(i - 1) + " p" +
                  std::to_string(i) + " \n";
    host h(script);
    g_node& start = *h.g("p0");
    const call_scope scope(core_of(start));
    within_owner_of(start, [&](partition&) {
        number_list_classes(*start.list(), false);
        const position_mode_scope solving(position_mode::solved);
        const transform shift = transform::translation_by({0, 2});
        EXPECT_FALSE(would_move_a_node_left_unchanged(start, cluster_relation::identical, &shift));
        move_cluster(start, cluster_relation::identical, shift, mode_result::full, nullptr,
                     set_carry::placed_sets);
        for (int i = 0; i < count; ++i) {
            const vec2 at = h.g("p" + std::to_string(i))->geometry().generic_point();
            EXPECT_EQ(at.x, 3) << "p" << i;
            EXPECT_EQ(at.y, 6) << "p" << i;
        }
    });
}

// The re-evaluation cuts the side of s0 off at copies of p3 and O. In that piece s0 is split at p5, p5 goes
// onto the copy of p3 and the set is carried onto p5; then the cluster of p3 and p6, placed a million away,
// reached p5 through the copy. Taken along alone, p5 left c7 at its size two thousand times farther off, with
// every constraint read solved. The axes are fixed after the geometry is drawn, as the case needs.
TEST(ClusterMotion, AMemberThatItsSetWasCarriedOntoStaysWithTheSet) {
    const std::string drawn = "point O 0 0 \n line X 0 0 1 0 \n line Y 0 0 0 1 \n point p3 499 1e-09 \n"
                              "point p5 499 1e-09 \n point p6 0 33.64244150443997 \n"
                              "circle c7 0.16896266546163474 1 34.143742353326246 \n fix O X Y \n"
                              "scalable_set s0 c7 p5 \n coincident k1 p6 Y \n distance k7 X p3 1 \n"
                              "coincident k9 O c7 \n concentric k12 p6 p3 \n evaluate \n";
    const auto shape = [](const host& h) { return h.radius("c7") / distance(h.at("c7"), h.at("p5")); };
    host before(drawn);
    host after(drawn + "coincident k14 p5 p3 \n change k7 1000000 \n re_evaluate \n");
    EXPECT_NEAR(shape(after), shape(before), 1e-9 * shape(before));
}

} // namespace
} // namespace rkn::test
