#include "support/host.h"

#include "partition/partition.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

struct heard {
    RKN_d_type type;
    int count;
    std::vector<void*> items{};
};

std::vector<heard> classes, constraints;

// A host that hears every proposal and adopts none.
void listen(host& h) {
    classes.clear();
    constraints.clear();
    h.replace_callbacks([](RKN_frustum_functions& table) {
        table.automatic_class = [](RKN_d_type type, int count, void**, void** items) {
            classes.push_back({type, count, {items, items + count}});
        };
        table.automatic_constraint = [](RKN_d_type type, void*, void*, void*, void*, const double*,
                                        const double*, double, double) {
            constraints.push_back({type, 2});
        };
        table.automatic_constraint3 = [](RKN_d_type type, void*, void*, void*, void*, void*, void*) {
            constraints.push_back({type, 3});
        };
    });
}

void autoconstrain(host& h, int classes_wanted, double linear, double angular, g_node** axes = nullptr,
                   int axis_count = 0) {
    h.solver().autoconstrain(linear, angular, classes_wanted, nullptr, 0, nullptr, 0, nullptr, 0, axes,
                             axis_count, nullptr, 0, nullptr, 0);
}

constexpr int parallel_class = 16, symmetric_class = 2, coincident_class = 4;

TEST(Autoconstrain, NearlyParallelLinesMakeOneClass) {
    host h("line a 0 0 1 0 \n line b 0 1 1 0.00001 \n line c 0 2 1 -0.00001 \n line d 0 3 1 1 \n evaluate");
    listen(h);
    autoconstrain(h, parallel_class, 1e-6, 1e-4);
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].type, RKN_PARALLEL);
    EXPECT_EQ(classes[0].count, 3);
    EXPECT_TRUE(constraints.empty());
}

// The centre point of a circle does not stand for their location.
TEST(Autoconstrain, ACircleStandsForTheLocationOfItsCentrePoint) {
    host h("point p 0 0 \n circle c1 0 0 1 \n concentric k p c1 \n circle c2 0.0000001 0 2 \n evaluate");
    listen(h);
    autoconstrain(h, 8, 1e-6, 1e-6);
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].type, RKN_CONCENTRIC);
    ASSERT_EQ(classes[0].count, 2);
    for (void* item : classes[0].items) EXPECT_NE(item, &h["p"]);
}

TEST(Autoconstrain, AHostThatAdoptsNothingKeepsItsModel) {
    host h("point p 0 0.0000005 \n line l 0 0 1 0 \n point q 3 0.00000001 \n evaluate");
    listen(h);
    autoconstrain(h, coincident_class, 1e-6, 1e-6);
    EXPECT_EQ(constraints.size(), 2u);
    EXPECT_EQ(h.g("p")->owner_partition()->autodim_constraint_list.size(), 0);
    EXPECT_EQ(h.g("p")->owner_partition()->constraint_list.size(), 0);
    EXPECT_EQ(h.at("p"), (vec2{0, 0.0000005}));
    h.evaluate();
    EXPECT_EQ(h.status("p"), "G_UNDER_DEFINED");
}

TEST(Autoconstrain, SymmetryNeedsAnAxis) {
    host h("point a -2 1 \n point b 2.0000001 1 \n line y 0 0 0 1 \n evaluate");
    listen(h);
    autoconstrain(h, symmetric_class, 1e-6, 1e-6);
    EXPECT_TRUE(constraints.empty());
    g_node* axes[] = {h.g("y")};
    autoconstrain(h, symmetric_class, 1e-6, 1e-6, axes, 1);
    ASSERT_EQ(constraints.size(), 1u);
    EXPECT_EQ(constraints[0].type, RKN_SYMMETRIC);
    EXPECT_EQ(constraints[0].count, 3);
}

TEST(Autoconstrain, EqualDistancesMakeAClassOfPairs) {
    host h("point a 0 0 \n point b 3 0 \n point c 0 5 \n point d 3.0000001 5 \n point e 9 9 \n point f 9 10 "
           "\n evaluate");
    listen(h);
    g_node* pairs[] = {h.g("a"), h.g("b"), h.g("c"), h.g("d"), h.g("e"), h.g("f")};
    h.solver().autoconstrain(1e-6, 1e-6, 512, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                             pairs, 6);
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].type, RKN_EQUAL_DISTANCE);
    EXPECT_EQ(classes[0].count, 4);
    EXPECT_TRUE(constraints.empty());
}

TEST(Autoconstrain, ARefusedContactMayStandBetweenOtherMembersOfItsCluster) {
    host h("point p 0 0.0000005 \n point q 0 0.0000005 \n coincident pq p q \n line l 0 0 1 0 \n evaluate");
    static void* refused;
    refused = &h["p"];
    listen(h);
    h.replace_callbacks([](RKN_frustum_functions& table) {
        table.autocon_weight = [](RKN_d_type, void*, void*, void* g1, void* g2, const double*, const double*,
                                  double, double) { return g1 == refused || g2 == refused ? -1.0 : 1.0; };
    });
    autoconstrain(h, coincident_class, 1e-6, 1e-6);
    EXPECT_EQ(constraints.size(), 1u);
    h.replace_callbacks([](RKN_frustum_functions& table) {
        table.autocon_weight = [](RKN_d_type, void*, void*, void*, void*, const double*, const double*,
                                  double, double) { return -1.0; };
    });
    constraints.clear();
    autoconstrain(h, coincident_class, 1e-6, 1e-6);
    EXPECT_TRUE(constraints.empty());
}

TEST(Autoconstrain, ProposesNothingBeyondTheTolerances) {
    host h("point p 0 0.001 \n line l 0 0 1 0 \n line m 0 1 1 0.001 \n evaluate");
    listen(h);
    autoconstrain(h, 1023, 1e-4, 1e-4);
    EXPECT_TRUE(constraints.empty());
    EXPECT_TRUE(classes.empty());
}

} // namespace
} // namespace rkn::test
