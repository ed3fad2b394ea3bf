// How the far ends of a node's two constraints stand to each other, on a rigid group too large to be walked
// each time it is asked about.

#include "core/engine_core.h"
#include "graph/constraints/d_node.h"
#include "partition/partition.h"
#include "resolution/order/far_ends.h"
#include "resolution/solvability/solvability_memo.h"
#include "support/engine_of.h"
#include "support/host.h"

namespace rkn::test {
namespace {

constexpr int lines = 60;

// A ladder of lines that distances hold together, and points P and S placed from it towards Q, which is
// anchored. Q's group links to the ladder twice: to l5 and to l20.
std::string ladder() {
    std::string script = "point Q 50 -5 \n point R 50 -6 \n point Z 50 -5 \n fix Z \n"
                         "coincident qr Q R \n coincident qz Q Z \n"
                         "point P 0 -5 \n point S 0 70 \n";
    for (int i = 0; i < lines; ++i) {
        script += "line l" + std::to_string(i) + " 0 " + std::to_string(i) + " 1 0 \n";
        if (i > 0)
            script += "distance j" + std::to_string(i) + " l" + std::to_string(i - 1) + " l" +
                      std::to_string(i) + " 1 \n";
    }
    return script + "coincident onP P l0 \n distance pq P Q 50 \n" + "coincident onS S l" +
           std::to_string(lines - 1) + " \n distance sq S Q 60 \n" +
           "distance near Q l5 10 \n distance far R l20 25 \n";
}

TEST(FarEnds, AnswerALargeGroupAsAWalkFromTheFarEndWouldAndFollowEdits) {
    host h(ladder());
    const call_scope scope(core_of(*h.g("P")));
    const auto link_from = [&](const char* on, const char* towards) {
        return far_end_link(h.d(on)->first_edge(), h.d(towards)->first_edge());
    };

    // The walk from either end of the ladder meets the two links in the other order.
    const far_end_link from_top = link_from("onS", "sq");
    ASSERT_EQ(from_top.links.size(), 2);
    EXPECT_EQ(from_top.given_link(), h.d("near"));
    const far_end_link from_bottom = link_from("onP", "pq");
    ASSERT_EQ(from_bottom.links.size(), 2);
    EXPECT_EQ(from_bottom.given_link(), h.d("far"));
    EXPECT_FALSE(from_bottom.both_anchored);

    h.g("l" + std::to_string(lines - 1))->set_fixity(fixed_state::fixed);
    EXPECT_TRUE(link_from("onP", "pq").both_anchored);

    for (half_edge* edge : {&h.d("j41")->first_edge(), &h.d("j41")->second_edge()}) edge->detach();
    EXPECT_FALSE(link_from("onP", "pq").both_anchored);
}

TEST(FarEnds, SeekLinksForADistanceOnlyWhereTheAnchoringDoesNotKeepIt) {
    host h(ladder());
    const call_scope scope(core_of(*h.g("P")));
    const auto for_distance = [&] {
        return far_end_link(h.d("onP")->first_edge(), h.d("pq")->first_edge(), nullptr,
                            link_search::fewer_constraints, links_wanted::for_distance);
    };

    // Q alone is anchored: the links decide, and are those that a search for all of them finds.
    const far_end_link loose = for_distance();
    ASSERT_EQ(loose.links.size(), 2);
    EXPECT_EQ(loose.given_link(), h.d("far"));

    h.g("l" + std::to_string(lines - 1))->set_fixity(fixed_state::fixed);
    const far_end_link anchored = for_distance();
    EXPECT_TRUE(anchored.links.empty());
    EXPECT_TRUE(anchored.keeps_distance());
    EXPECT_EQ(far_end_link(h.d("onP")->first_edge(), h.d("pq")->first_edge()).links.size(), 2);
}

// Groups of coincident points, each too large to be walked at every ask: A, B and D of 12 points, C of 20.
// B and D are each held by a fixed point at their rim. A is linked once to B, once to C and once to D's rim;
// B and C are linked to nothing but A. Free points are placed from two of the groups each, and one from A
// twice.
std::string linked_groups() {
    std::string script;
    const auto group = [&](const std::string& name, int size) {
        for (int i = 0; i < size; ++i) {
            const std::string point = name + std::to_string(i);
            script += "point " + point + " " + std::to_string(i) + " 0 \n";
            if (i > 0)
                script += "coincident " + name + "j" + std::to_string(i) + " " + name +
                          std::to_string(i - 1) + " " + point + " \n";
        }
    };
    group("a", 12);
    group("b", 12);
    group("c", 20);
    group("d", 12);
    script += "point bz 11 0 \n fix bz \n coincident bzj b11 bz \n"
              "point dz 11 0 \n fix dz \n coincident dzj d11 dz \n"
              "distance ab a5 b7 3 \n distance ac a3 c15 3 \n distance adz a9 dz 3 \n";
    for (const char* placed : {"ab", "ac", "ad", "bc", "aa"})
        script += std::string("point ") + placed + "_ 5 5 \n distance " + placed + "1 " + placed + "_ " +
                  placed[0] + "0 5 \n distance " + placed + "2 " + placed + "_ " + placed[1] + "0 5 \n";
    return script;
}

// The links between two groups come from the index from the second ask on; they must be those of the walk.
TEST(FarEnds, TheLinksBetweenTwoLargeGroupsAreThoseTheWalkFinds) {
    host h(linked_groups());
    const call_scope scope(core_of(*h.g("ab_")));
    const struct {
        const char* placed;
        int links;
        const char* only = nullptr; // the link, where there is one
    } cases[] = {{"ab", 1, "ab"},
                 {"ac", 1, "ac"},
                 {"ad", 1, "adz"},
                 {"bc", 0},
                 {"aa", 22}}; // from A to itself: the 11 coincidences that join it, each from both ends
    for (const auto& placing : cases) {
        const std::string placed = placing.placed;
        for (const char* ask : {"first", "again"}) {
            const far_end_link link(h.d(placed + "1")->first_edge(), h.d(placed + "2")->first_edge());
            ASSERT_EQ(link.links.size(), placing.links) << placed << ", " << ask;
            if (placing.only) {
                EXPECT_EQ(link.links.top(), h.d(placing.only)) << placed << ", " << ask;
            }
        }
    }
}

// A ladder of lines l0 to l6 with points on each, so that a walk of it passes many constraints while it
// reaches few nodes, held at the top by a fixed line; P is placed from l4 and from the fixed point Q.
std::string held_ladder() {
    std::string script = "point Q 20 0 \n fix Q \n line top 0 7 1 0 \n fix top \n point P 5 4 \n";
    for (int i = 0; i < 7; ++i) {
        const std::string line = "l" + std::to_string(i);
        script += "line " + line + " 0 " + std::to_string(i) + " 1 0 \n";
        for (int j = 0; j < 5; ++j) {
            const std::string point = line + "p" + std::to_string(j);
            script += "point " + point + " " + std::to_string(j) + " " + std::to_string(i) +
                      " \n coincident on" + point + " " + point + " " + line + " \n";
        }
        if (i > 0)
            script += "distance j" + std::to_string(i) + " l" + std::to_string(i - 1) + " " + line + " 1 \n";
    }
    script += "distance held l6 top 1 \n distance pa P l4 1 \n distance pq P Q 15 \n";
    // More points placed from rungs of the ladder and from Q.
    for (const char* rung : {"1", "3", "5"})
        script += std::string("point R") + rung + " 7 " + rung + " \n distance r" + rung + " R" + rung +
                  " l" + rung + " 1 \n distance r" + rung + "q R" + rung + " Q 15 \n";
    return script;
}

TEST(FarEnds, AWalkKeptInARoundServesOnlyTheAsksThatWouldWalkAlike) {
    host h(held_ladder());
    const call_scope scope(core_of(*h.g("P")));
    const solvability_memo_scope round;
    const auto placing_p = [&] { return far_end_link(h.d("pa")->first_edge(), h.d("pq")->first_edge()); };

    EXPECT_TRUE(placing_p().both_anchored) << "l4 reaches the fixed line";
    // Placing l5 steps round it: below it, l4 reaches nothing held.
    EXPECT_FALSE(far_end_link(h.d("j5")->second_edge(), h.d("j6")->first_edge()).both_anchored);
    EXPECT_TRUE(placing_p().both_anchored) << "asked again";

    for (half_edge* edge : {&h.d("j6")->first_edge(), &h.d("j6")->second_edge()}) edge->detach();
    EXPECT_FALSE(placing_p().both_anchored) << "the ladder is cut between l4 and the fixed line";
}

TEST(FarEnds, AWalkKeptBeforeTheGraphChangedIsNotServedAfterOthersAreKept) {
    host h(held_ladder());
    const call_scope scope(core_of(*h.g("P")));
    const solvability_memo_scope round;
    const auto placing = [&](const std::string& rung_edge, const std::string& q_edge) {
        return far_end_link(h.d(rung_edge)->first_edge(), h.d(q_edge)->first_edge());
    };

    // Walks from l4, l3 and l5, each of the whole ladder.
    EXPECT_TRUE(placing("pa", "pq").both_anchored);
    EXPECT_TRUE(placing("r3", "r3q").both_anchored);
    EXPECT_TRUE(placing("r5", "r5q").both_anchored);
    for (half_edge* edge : {&h.d("j6")->first_edge(), &h.d("j6")->second_edge()}) edge->detach();
    // A walk from l1 is kept after the change; the walk from l4 was kept before it.
    EXPECT_FALSE(placing("r1", "r1q").both_anchored);
    EXPECT_FALSE(placing("pa", "pq").both_anchored) << "the ladder is cut between l4 and the fixed line";
}

// A free circle C whose centre is held by the fixed point H, with many points on it, so that the walk from C
// passes many constraints; N is placed from C and from the fixed point Q.
std::string circle_held_at_its_centre() {
    std::string script =
        "point H 0 0 \n fix H \n circle C 0 0 5 \n concentric ch C H \n point Q 20 0 \n fix Q \n";
    for (int i = 0; i < 32; ++i) {
        const std::string point = "p" + std::to_string(i);
        script += "point " + point + " 5 0 \n coincident on" + point + " " + point + " C \n";
    }
    return script + "point N 10 0 \n distance nc N C 5 \n distance nq N Q 10 \n";
}

// The concentricity stops, or starts again, holding its ends rigidly: its flag says so, and so do the copies
// of its kind that its half-edges keep for walks, which take it for a coincidence meanwhile.
void hold_rigidly(d_node& concentricity, bool holds) {
    concentricity.merging = holds;
    const d_type kind = holds ? d_type::concentric : d_type::coincident;
    for (half_edge* edge : {&concentricity.first_edge(), &concentricity.second_edge()})
        edge->take_holder_kind(kind, false, concentricity.class_bits());
}

// What a walk reads may change while the graph's revision stands still, between rounds or across a pause;
// here the concentricity that holds C to H stops holding it rigidly.
TEST(FarEnds, AWalkKeptInARoundIsNotServedAfterAPauseOrInTheNextRound) {
    host h(circle_held_at_its_centre());
    const call_scope scope(core_of(*h.g("N")));
    const auto placing_n = [&] { return far_end_link(h.d("nc")->first_edge(), h.d("nq")->first_edge()); };
    // A circle whose radius is free counts only the nodes of its own cluster.
    h.g("C")->set_cluster_id(5);
    h.g("H")->set_cluster_id(5);
    d_node& holds_centre = *h.d("ch");
    const std::uint64_t revision = graph_revision;
    {
        const solvability_memo_scope round;
        EXPECT_TRUE(placing_n().both_anchored) << "C is held at H";
        hold_rigidly(holds_centre, false);
        { const solvability_memo_pause pause; }
        EXPECT_FALSE(placing_n().both_anchored) << "after a pause";
    }
    const solvability_memo_scope next_round;
    hold_rigidly(holds_centre, true);
    EXPECT_TRUE(placing_n().both_anchored) << "in the next round";
    EXPECT_EQ(graph_revision, revision);
}

// A ladder of five lines beside two small groups: the coincident points X and Y, linked to it by a distance,
// and the lines M and N at a distance, linked to it by a parallelism. P is placed from the ladder and X, T
// from the ladder and M.
std::string small_beside_large() {
    std::string script =
        "point X 0 3 \n point Y 0 3 \n coincident xy X Y \n line M 0 9 1 0 \n line N 0 10 1 0 \n"
        "distance mn M N 1 \n point P 5 5 \n point T 6 6 \n";
    for (int i = 0; i < 5; ++i) {
        script += "line l" + std::to_string(i) + " 0 " + std::to_string(i) + " 1 0 \n";
        if (i > 0)
            script += "distance j" + std::to_string(i) + " l" + std::to_string(i - 1) + " l" +
                      std::to_string(i) + " 1 \n";
    }
    return script + "distance k1 X l2 1 \n parallel par l3 M \n distance pa P l0 5 \n distance pb P X 5 \n"
                    "distance ta T l4 5 \n distance tb T M 5 \n";
}

// Each pair of constraints at each point placed from two others, both ways round: the links found from the
// side with fewer constraints are those of the search from the walked side, in its order.
void expect_links_alike_from_either_side(host& h, const std::vector<std::string>& placed,
                                         const std::string& figure) {
    for (const std::string& name : placed) {
        std::vector<const half_edge*> edges;
        for (const half_edge& edge : h.g(name)->attached_edges()) edges.push_back(&edge);
        for (const half_edge* a : edges)
            for (const half_edge* b : edges) {
                if (a == b) continue;
                const far_end_link fast(*a, *b), walked(*a, *b, nullptr, link_search::walked_side);
                const std::vector<d_node*> fast_links(fast.links.begin(), fast.links.end()),
                    walked_links(walked.links.begin(), walked.links.end());
                EXPECT_EQ(fast_links, walked_links) << figure << ": " << name;
                EXPECT_EQ(fast.both_anchored, walked.both_anchored) << figure << ": " << name;
            }
    }
}

TEST(FarEnds, TheSideWithFewerConstraintsFindsTheLinksTheWalkedSideFinds) {
    const auto placed_points = [](const std::string& script) {
        std::vector<std::string> points;
        for (std::size_t at = script.find("point "); at != std::string::npos;
             at = script.find("point ", at + 1))
            points.push_back(script.substr(at + 6, script.find(' ', at + 6) - at - 6));
        return points;
    };
    const struct {
        const char* name;
        std::string script;
    } figures[] = {{"ladder", ladder()},
                   {"linked groups", linked_groups()},
                   {"held ladder", held_ladder()},
                   {"circle held at its centre", circle_held_at_its_centre()},
                   {"small beside large", small_beside_large()}};
    for (const auto& figure : figures) {
        host h(figure.script);
        const call_scope scope(core_of(*h.g(placed_points(figure.script).front())));
        expect_links_alike_from_either_side(h, placed_points(figure.script), figure.name);
    }

    // The distance's half-edge on the ladder detached; then two more links; then a far side that is held.
    host h(small_beside_large());
    const call_scope scope(core_of(*h.g("P")));
    h.d("k1")->second_edge().detach();
    expect_links_alike_from_either_side(h, {"P", "T"}, "one half-edge detached");
    h.run("distance k2 Y l1 3 \n distance k3 X l4 3");
    expect_links_alike_from_either_side(h, {"P", "T"}, "two links");
    h.g("X")->set_fixity(fixed_state::fixed);
    expect_links_alike_from_either_side(h, {"P", "T"}, "far side held");
}

} // namespace
} // namespace rkn::test
