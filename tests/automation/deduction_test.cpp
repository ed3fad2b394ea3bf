/*
 * Runs the solver's constraint deduction on small sketches and checks it through two channels: the
 * count that deduce_constraints returns and the reports it makes through the host's callbacks.
 * Those callbacks are lambdas that capture nothing, so what they record lies in file-scope or
 * static variables, which outlive a single host and must be emptied before each call whose reports
 * are compared. Later tests pass one to three geometries to narrow the search, while earlier ones
 * mostly search the whole model. Some also look inside the partition, to see that sets and working
 * lists are restored.
 */
#include "support/host.h"

#include "automation/deduction/deduction_tests.h"
#include "graph/g_node.h"
#include "graph/node_list.h"
#include "partition/partition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rkn::test {
namespace {

// One reported class: its type and how many geometries it joins. Which geometries they are is not
// kept.
struct deduced {
    RKN_d_type type;
    int count;
};

// Shared by every test that calls listen, which empties both; a test that deduces several times
// must clear them itself between calls.
std::vector<deduced> found_classes;
int found_pairs = 0;

// Records what the library reports; a host that keeps nothing of it.
void listen(host& h) {
    found_classes.clear();
    found_pairs = 0;
    h.replace_callbacks([](RKN_frustum_functions& table) {
        table.deduced_class = [](RKN_d_type type, int count, void**, void**) {
            found_classes.push_back({type, count});
        };
        table.deduced_constraint = [](RKN_d_type, void*, void*, void*, void*, void*, void*, const double*,
                                      const double*, double, double) { ++found_pairs; };
    });
}

// The sides are 0.0004, 0.0004 and about 0.00057, so a tolerance of 0.001 joins all three points
// and one of 0.0001 joins none.
const char* three_close_points = "point a 0 0 \n point b 0.0004 0 \n point c 0 0.0004 \n";

TEST(Deduction, FindsOneIdenticalClassOfThreeAndTheSameAgain) {
    host h(three_close_points);
    listen(h);
    for (int call = 0; call < 2; ++call) {
        // Without this the second turn would count the first turn's report as well.
        found_classes.clear();
        EXPECT_EQ(h.solver().deduce_constraints(0.001, 1e-6, RKN_IDENTICAL), 1);
        ASSERT_EQ(found_classes.size(), 1u);
        // The request is for RKN_IDENTICAL, but the class is reported under the constraint type
        // that would express it.
        EXPECT_EQ(found_classes[0].type, RKN_COINCIDENT);
        EXPECT_EQ(found_classes[0].count, 3);
    }
    found_classes.clear();
    EXPECT_EQ(h.solver().deduce_constraints(0.0001, 1e-6, RKN_IDENTICAL), 0);
    EXPECT_TRUE(found_classes.empty());
}

// Each analysis numbers the classes afresh; the next deduction measures again.
TEST(Deduction, AnAnalysisBetweenDeductionsLeavesTheClassesAsMeasured) {
    host h(std::string(three_close_points) + "coincident k a b \n evaluate");
    listen(h);
    // Each entry renumbers the classes in its own way: an evaluation, a drag, autodimensioning and
    // automatic constraining. The drag shifts c by only 0.0001, so the three points stay within
    // 0.001 of one another.
    const std::function<void()> analyses[] = {
        [&] { h.evaluate(); },
        [&] { h.run("drag c 0 0.0001 1"); },
        [&] { h.solver().autodimension(); },
        [&] {
            h.solver().autoconstrain(1e-9, 1e-9, 1, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr,
                                     0, nullptr, 0);
        },
    };
    for (const auto& analyse : analyses) {
        // The index comes from the element's address, so the loop variable has to be a reference
        // into the array.
        SCOPED_TRACE(&analyse - analyses);
        h.evaluate();
        EXPECT_EQ(h.solver().deduce_constraints(0.001, 1e-6, RKN_IDENTICAL), 1);
        analyse();
        // Drops the report of the deduction before the analysis, so that the size checked below is
        // that of the one after it.
        found_classes.clear();
        EXPECT_EQ(h.solver().deduce_constraints(0.001, 1e-6, RKN_IDENTICAL), 1);
        ASSERT_EQ(found_classes.size(), 1u);
        EXPECT_EQ(found_classes[0].count, 3);
    }
}

TEST(Deduction, SetsKeepTheirMembers) {
    host h("point a 0 0 \n point b 0.0004 0 \n point c 5 5 \n set s a b \n point d 5 5.0001");
    listen(h);
    // Two classes: a with b, 0.0004 apart although they share a set, and c with d, 0.0001 apart.
    EXPECT_EQ(h.solver().deduce_constraints(0.001, 1e-6, RKN_IDENTICAL), 2);
    const node_list* members = h.g("s")->member_list();
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(members->size(), 2);
    // Membership is checked from both ends, the set's list above and each member's link to its set
    // here.
    for (const char* name : {"a", "b"}) EXPECT_EQ(h.g(name)->parent_set(), h.g("s"));
    EXPECT_EQ(h.g("c")->parent_set(), nullptr);
}

// A deduction that finds nothing to do for its geometry has taken the sets apart all the same.
TEST(Deduction, SetsAreWholeAgainOnEveryWayOut) {
    host h("point a 0 0 \n point b 1 0 \n set s a b \n line l 0 0 0 1");
    listen(h);
    // A point cannot serve as the mirror line, nor the line below as a midpoint, so both calls end
    // without a result.
    EXPECT_EQ(h.solver().deduce_constraints(0.001, 1e-6, RKN_SYMMETRIC, h.g("a")), 0);
    EXPECT_EQ(h.solver().deduce_constraints(0.001, 1e-6, RKN_MIDPOINT, h.g("l")), 0);
    EXPECT_EQ(h.g("s")->member_list()->size(), 2);
    for (const char* name : {"a", "b"}) EXPECT_EQ(h.g(name)->parent_set(), h.g("s"));
    // The partition's working lists must be empty too, or the next deduction would start with
    // leftovers.
    EXPECT_TRUE(h.g("a")->owner_partition()->identical.identical_list.empty());
    EXPECT_TRUE(h.g("a")->owner_partition()->identical.dont_need_list.empty());
}

TEST(Deduction, PerpendicularPairsOnlyOneOfAParallelClass) {
    host h("line l1 0 0 1 0 \n line l2 0 3 1 0 \n line l3 0 0 0 1");
    listen(h);
    // l3 is perpendicular to both l1 and l2, but those two are parallel, so one pair already
    // implies the other.
    EXPECT_EQ(h.solver().deduce_constraints(1e-6, 1e-9, RKN_PERPENDICULAR), 1);
    EXPECT_EQ(found_pairs, 1);
    EXPECT_TRUE(found_classes.empty());
}

TEST(Deduction, TypesOutsideTheTablesFindNothing) {
    // These values reach the lookups through casts, so both functions must answer false for types
    // they have no entry for, negative ones included.
    for (int type : {-1, 3, 26, 99}) {
        for (int kind = 0; kind <= 18; ++kind) {
            EXPECT_FALSE(deduction_kind_allowed(static_cast<d_type>(type), static_cast<geometry_kind>(kind)));
            EXPECT_FALSE(deduction_pair_allowed(static_cast<d_type>(type), static_cast<geometry_kind>(kind),
                                                geometry_kind::point));
        }
    }
    host h(three_close_points);
    listen(h);
    EXPECT_EQ(h.solver().deduce_constraints(0.001, 1e-6, static_cast<RKN_d_type>(99)), 0);
}

TEST(Deduction, TangentCirclesAndAPointOnACircle) {
    // The centres are 5.0000001 apart against radii of 2 and 3, and p is 2.0000001 from c1's
    // centre: each misses by 1e-7, within the tolerance of 1e-6.
    host h("circle c1 0 0 2 \n circle c2 5.0000001 0 3 \n point p 0 2.0000001");
    listen(h);
    EXPECT_EQ(h.solver().deduce_constraints(1e-6, 1e-9, RKN_TANGENT), 1);
    EXPECT_EQ(h.solver().deduce_constraints(1e-6, 1e-9, RKN_COINCIDENT), 1);
}

// A deduction reads the host's geometry as it is now, although its tolerances are those of the last one.
TEST(Deduction, ReadsTheGeometryAfreshEachTime) {
    host h("point p 3 4 \n line l 0 4 1 0 \n evaluate");
    listen(h);
    EXPECT_EQ(h.solver().deduce_constraints(1e-6, 1e-9, RKN_COINCIDENT), 1);
    // Writes to the host's own record without telling the solver. p is now 1 away from the line y
    // = 4.
    h["p"].point = {3, 5};
    EXPECT_EQ(h.solver().deduce_constraints(1e-6, 1e-9, RKN_COINCIDENT), 0);
}

// A deduction about the geometry it is given leaves the evaluation as it found it, unless the host changed
// the model from the report.
TEST(Deduction, AQuickDeductionLeavesTheEvaluationAsItFoundIt) {
    host h(
        "point o 0 0 \n point p 3 4 \n line l 0 0 3 4 \n fix o \n coincident k o l \n coincident kp p l \n "
        "evaluate");
    // Static so that the callback can reach them. The pointer is to a local host, so it is valid
    // only until this test returns.
    static host* model;
    static RKN_check_result inside;
    static bool adds;
    model = &h;
    h.replace_callbacks([](RKN_frustum_functions& table) {
        table.deduced_constraint = [](RKN_d_type, void*, void*, void*, void*, void*, void*, const double*,
                                      const double*, double, double) {
            inside = model->solver().check(RKN_DISTANCE, model->g("o"), model->g("p"), nullptr, nullptr);
            // The length of 5 already holds between o and p; it is the edit itself that makes the
            // evaluation stale.
            if (adds) model->constrain("d", RKN_DISTANCE, {"o", "p"}, 5);
        };
    });
    const auto check = [&] { return h.solver().check(RKN_DISTANCE, h.g("o"), h.g("p"), nullptr, nullptr); };
    // The adding pass has to come last, because the constraint it creates stays in the model.
    for (const bool adding : {false, true}) {
        adds = adding;
        EXPECT_EQ(h.solver().deduce_constraints(1e-6, 1e-9, RKN_COINCIDENT, h.g("p"), h.g("l")), 1);
        // While the report is being made the evaluation is set aside, so a check from inside the
        // callback gets no verdict.
        EXPECT_EQ(inside, RKN_CHECK_NOT_EVALUATED);
        EXPECT_EQ(check(), adding ? RKN_CHECK_NOT_EVALUATED : RKN_CHECK_POSSIBLE);
    }
}

// Given two points, a deduction of equal distances names each other pair as far apart, with its four ends in
// order.
TEST(Deduction, EqualDistancesToAGivenPairNameAllFourEnds) {
    static std::vector<std::vector<void*>> reported;
    for (const char* last : {"point d 3 5", "point d 3 5.1"}) {
        SCOPED_TRACE(last);
        // a and b are 3 apart. With d at (3, 5) so are c and d; at (3, 5.1) they are about 3.0017
        // apart, beyond the tolerance. No other pair is 3 apart.
        host h(std::string("point a 0 0 \n point b 3 0 \n point c 0 5 \n point e 10 10 \n ") + last);
        reported.clear();
        h.replace_callbacks([](RKN_frustum_functions& table) {
            table.deduced_constraint4 = [](RKN_d_type type, void*, void*, void*, void*, void* g1, void* g2,
                                           void* g3, void* g4) {
                if (type == RKN_EQUAL_DISTANCE) reported.push_back({g1, g2, g3, g4});
            };
        });
        // True only for the first sketch, since "5.1" ends in 1. It doubles as the expected count,
        // 1 or 0.
        const bool apart = std::string(last).ends_with("5");
        EXPECT_EQ(h.solver().deduce_constraints(1e-6, 1e-9, RKN_EQUAL_DISTANCE, h.g("a"), h.g("b")), apart);
        const std::vector<std::vector<void*>> expected{{&h["a"], &h["b"], &h["c"], &h["d"]}};
        EXPECT_EQ(reported, apart ? expected : std::vector<std::vector<void*>>{});
    }
}

// a and b are mirrored in the line m and both 2 from the point mid; c and d are neither.
TEST(Deduction, MirroredPairsAndMidpointsOfTheGeometryGiven) {
    static std::vector<std::vector<void*>> reported;
    // c and d miss being mirrored because their heights differ by 0.5, and their midpoint is (0,
    // 5.25), not mid.
    host h("line m 0 0 0 1 \n point a -2 1 \n point c -3 5 \n point mid 0 1 \n point b 2 1 \n point d 3 5.5");
    h.replace_callbacks([](RKN_frustum_functions& table) {
        table.deduced_constraint = [](RKN_d_type type, void*, void*, void*, void* g1, void* g2, void* g3,
                                      const double*, const double*, double, double) {
            // The type is stored as a pointer value, never dereferenced, so that one vector
            // comparison covers it together with the pair and the reference geometry.
            reported.push_back({reinterpret_cast<void*>(static_cast<std::intptr_t>(type)), g1, g2, g3});
        };
    });
    const auto as_reported = [&](RKN_d_type type, const char* a, const char* b, const char* reference) {
        return std::vector<void*>{reinterpret_cast<void*>(static_cast<std::intptr_t>(type)), &h[a], &h[b],
                                  &h[reference]};
    };
    const auto mirrored = as_reported(RKN_SYMMETRIC, "a", "b", "m");
    const auto halved = as_reported(RKN_MIDPOINT, "a", "b", "mid");
    struct asked {
        RKN_d_type type;
        std::vector<const char*> given;
        std::vector<std::vector<void*>> expected;
    };
    // The first name given is the mirror line or midpoint. A second one is an end of the pair and
    // is reported first, hence b before a when b is given; with three, only that pair is tested.
    const asked cases[] = {
        {RKN_SYMMETRIC, {"m"}, {mirrored}},
        {RKN_SYMMETRIC, {"a"}, {}},
        {RKN_SYMMETRIC, {"m", "b"}, {as_reported(RKN_SYMMETRIC, "b", "a", "m")}},
        {RKN_SYMMETRIC, {"m", "c"}, {}},
        {RKN_SYMMETRIC, {"mid", "a"}, {}},
        {RKN_SYMMETRIC, {"m", "a", "b"}, {mirrored}},
        {RKN_SYMMETRIC, {"m", "a", "c"}, {}},
        {RKN_MIDPOINT, {"mid"}, {halved}},
        {RKN_MIDPOINT, {"m"}, {}},
        {RKN_MIDPOINT, {"mid", "b"}, {as_reported(RKN_MIDPOINT, "b", "a", "mid")}},
        {RKN_MIDPOINT, {"mid", "a", "b"}, {halved}},
        {RKN_MIDPOINT, {"mid", "a", "d"}, {}},
        {RKN_MIDPOINT, {"c", "a", "b"}, {}},
    };
    for (const asked& ask : cases) {
        SCOPED_TRACE(testing::Message() << ask.type << " " << ask.given.size() << " " << ask.given[0]);
        reported.clear();
        std::vector<g_node*> g;
        for (const char* name : ask.given) g.push_back(h.g(name));
        const int count = g.size() == 1 ? h.solver().deduce_constraints(1e-6, 1e-9, ask.type, g[0])
                          : g.size() == 2
                              ? h.solver().deduce_constraints(1e-6, 1e-9, ask.type, g[0], g[1])
                              : h.solver().deduce_constraints(1e-6, 1e-9, ask.type, g[0], g[1], g[2]);
        EXPECT_EQ(count, static_cast<int>(ask.expected.size()));
        // With one geometry given, the pair is named in the order of the partition's list.
        std::vector<std::vector<void*>> expected = ask.expected;
        // Sorts only positions 1 and 2, the pair; the type before them and the reference after
        // them stay in place. Both lists are sorted alike, so the comparison ignores the order of
        // the ends here but not when more geometry is given.
        if (g.size() == 1)
            for (auto* found : {&reported, &expected})
                for (std::vector<void*>& report : *found) std::sort(report.begin() + 1, report.begin() + 3);
        EXPECT_EQ(reported, expected);
    }
}

} // namespace
} // namespace rkn::test
