// An edit reads the host's values again by a record of the host's constraints and their data, taken as the
// evaluation before it told the host of the values. The record stands only while the list and the data are
// as recorded, and every value that the host holds is the one solved for, whatever changed in between.

#include "graph/constraints/d_node.h"
#include "partition/value_refresh.h"
#include "support/figure.h"
#include "support/host.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace rkn::test {
namespace {

// Long enough that the list of constraints is recorded.
constexpr int strip_points = 40;

struct distance_item {
    std::string name, first, second;
};

vec2 drawn_at(int i) { return {0.5 * i, 0.8 * (i % 2)}; }

std::string point_name(int i) { return "a" + std::to_string(i); }

// A strip of triangles from two fixed points, each further point held by distances to the two before it,
// all drawn where the distances hold.
std::string triangle_strip(std::vector<distance_item>& distances) {
    std::string script;
    for (int i = 0; i < strip_points; ++i)
        script += "point " + point_name(i) + " " + std::to_string(drawn_at(i).x) + " " +
                  std::to_string(drawn_at(i).y) + " \n";
    script += "fix a0 a1 \n";
    for (int i = 2; i < strip_points; ++i)
        for (int back : {1, 2}) {
            const distance_item one{(back == 1 ? "s" : "t") + std::to_string(i), point_name(i - back),
                                    point_name(i)};
            script += "distance " + one.name + " " + one.first + " " + one.second + " " +
                      std::to_string(distance(drawn_at(i - back), drawn_at(i))) + " \n";
            distances.push_back(one);
        }
    return script;
}

void expect_distances_hold(host& h, const std::vector<distance_item>& distances) {
    for (const distance_item& one : distances) {
        if (h[one.name].erased) continue;
        EXPECT_NEAR(distance(h.at(one.first), h.at(one.second)), h[one.name].value, 1e-7) << one.name;
        EXPECT_EQ(h.status(one.name), "D_SOLVED") << one.name;
    }
}

// Whether the next edit reads the values of the constraint's partition by the record.
bool reads_by_record(host& h, const std::string& name) {
    partition& p = *h.d(name)->owner_partition();
    return p.value_refresh.is_current(p.constraint_list);
}

struct edit_step {
    const char* what;
    const char* script;
    std::vector<distance_item> made;
};

TEST(ValueRefresh, EachEditSolvesForTheValuesThatTheHostHoldsThen) {
    std::vector<distance_item> distances;
    host h(triangle_strip(distances));
    h.run("evaluate");
    expect_distances_hold(h, distances);
    EXPECT_TRUE(reads_by_record(h, "s5"));
    const edit_step steps[] = {
        {"a value changes", "change s5 0.95", {}},
        {"another changes, the list as it stood", "change t20 1.02", {}},
        {"a distance is erased and another made, and a value changes",
         "erase t30 \n distance u30 a28 a30 1 \n change s10 0.96",
         {{"u30", "a28", "a30"}}},
        {"the distance made changes", "change u30 0.98", {}},
        {"a value changes after the list changed", "change s31 0.9", {}},
        {"the value changes back", "change s31 0.94", {}},
    };
    for (const edit_step& step : steps) {
        SCOPED_TRACE(step.what);
        h.run(step.script);
        distances.insert(distances.end(), step.made.begin(), step.made.end());
        h.run("re_evaluate");
        expect_distances_hold(h, distances);
        EXPECT_TRUE(reads_by_record(h, "s5"));
    }
}

constexpr int line_points = 200;

std::string points_on_a_line() {
    std::string names;
    for (int i = 0; i < line_points; ++i) names += " p" + std::to_string(i);
    return "lines l; points" + names + "; on l" + names;
}

d_node& nth(constraint_ring& list, int n) {
    for (d_node& constraint : list)
        if (n-- == 0) return constraint;
    return *list.first();
}

void record(value_refresh_record& record, constraint_ring& list) {
    if (!record.wants_record_of(list)) return;
    record.start(list);
    for (d_node& constraint : list) record.note(constraint);
    record.end(list);
}

struct change {
    const char* name;
    std::function<void(partition&)> apply;
};

// Each change leaves the record stale, and a record taken afresh stands.
TEST(ValueRefresh, RecordGoesStaleWithTheListOrTheData) {
    figure f(points_on_a_line());
    partition& p = f.part();
    constraint_ring& list = p.constraint_list;
    const change changes[] = {
        {"reordered", [](partition& q) { nth(q.constraint_list, 40).move_first(); }},
        {"moved to the last place", [](partition& q) { nth(q.constraint_list, 3).move_last(); }},
        {"erased", [](partition& q) { nth(q.constraint_list, 30).unlink(); }},
        {"moved to the engine's list",
         [](partition& q) { nth(q.constraint_list, 10).move_to(q.internal_constraint_list); }},
        {"back to the host's list",
         [](partition& q) { q.internal_constraint_list.first()->move_to(q.constraint_list); }},
        {"given other data",
         [](partition& q) {
             d_node& constraint = nth(q.constraint_list, 7);
             constraint.set_dimension_data(
                 create_dimension_data(constraint.type(), constraint.first(), constraint.second(), {}));
         }},
    };
    value_refresh_record taken;
    EXPECT_FALSE(taken.is_current(list));
    record(taken, list);
    EXPECT_TRUE(taken.is_current(list));
    for (const change& c : changes) {
        c.apply(p);
        EXPECT_FALSE(taken.is_current(list)) << c.name;
        record(taken, list);
        EXPECT_TRUE(taken.is_current(list)) << c.name;
    }
}

} // namespace
} // namespace rkn::test
