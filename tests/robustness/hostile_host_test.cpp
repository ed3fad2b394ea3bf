// A host that answers nonsense, stops evaluations, or uses several models.
#include "support/call_sequence.h"
#include "support/host.h"

#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>

namespace rkn::test {
namespace {

using testing::IsEmpty;

// A corner with a fillet and a hole, and beside it three joints that only the numeric solve can place.
constexpr const char* medium_sketch = R"(
    line x 0 0 1 0
    line y 0 0 0 1
    point a 20 0
    point b 40 0
    point c 30 25
    fix x y a b c
    line top 0 6.2 1 0.02
    line side 7.7 0 0.01 1
    distance height x top 6
    distance width y side 8
    circle fillet 6.1 4.2 1.8
    tangent on_top fillet top
    tangent on_side fillet side
    radius round fillet 2
    point hole 6 4
    concentric centred hole fillet
    point p 26 6
    point q 35 4
    point r 31 13
    distance pq p q 9.3
    distance qr q r 9.9
    distance rp r p 8.5
    distance ap a p 8.4
    distance bq b q 6.5
    distance cr c r 12.1
)";

// Puts down five numbers for each item, in the order of the host's list, so two results can be
// compared element by element only where both hosts hold the same items in the same order. Items
// that were erased are not filtered out.
std::vector<double> numbers_of(const host& h) {
    std::vector<double> all;
    for (const item& one : h.items())
        all.insert(all.end(), {one.point.x, one.point.y, one.direction.x, one.direction.y, one.radius});
    return all;
}

// A parabola about (0, 100) whose answers `spoil` may replace.
void add_curve_with_point_on_it(host& h, std::function<curve_point(curve_point)> spoil) {
    h.add_curve("k", {[spoil](double t, auto) {
                          // `spoil` is captured by copy because the callback runs long after this
                          // function has returned. It is handed a correct point of the curve: x
                          // equals t, so t = 2 gives (2, 101) with first derivative (1, 1) and
                          // second (0, 0.5).
                          return spoil({{t, 100 + t * t / 4}, {1, t / 2}, {0, 0.5}});
                      },
                      parameter_range{-8, 8}});
    h.run("fix k \n point w 2 102 \n distance from_k w k 1");
    h.constrain("on_k", RKN_COINCIDENT, {"w", "k"}, 0, {.help_parameters = {{&h["k"], 2}}});
}

// Every callback that answers a number, with each kind of nonsense it might answer, and a constraint that
// must then not be reported solved.
TEST(HostileHost, BadNumbersAreNotSolvedAndSpareTheRest) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN(),
                     inf = std::numeric_limits<double>::infinity();
    struct spoiling {
        const char* what;
        std::function<void(host&)> spoil;
        const char* constraint;
    };
    // Puts off adding the curve until a case runs, since each case has a host of its own.
    const auto curve = [](std::function<curve_point(curve_point)> spoil) {
        return [spoil](host& h) { add_curve_with_point_on_it(h, spoil); };
    };
    // The constraint named last depends on what was spoiled: with `a` at NaN it is `ap`, which
    // measures from `a` to `p`. A null name drops that check and leaves the time limit and the
    // check of `apart`.
    const spoiling cases[] = {
        {"a distance of NaN", [](host& h) { h["pq"].value = nan; }, "pq"},
        {"an infinite distance", [](host& h) { h["height"].value = inf; }, "height"},
        {"a radius of NaN", [](host& h) { h["round"].value = nan; }, "round"},
        {"an infinite radius", [](host& h) { h["round"].value = inf; }, "round"},
        {"an angle of NaN", [](host& h) { h["slope"].value = nan; }, "slope"},
        {"an infinite angle", [](host& h) { h["slope"].value = -inf; }, "slope"},
        // Whole turns and a remainder: it may be solved, as long as it ends at once.
        {"a huge angle", [](host& h) { h["slope"].value = 1e300; }, nullptr},
        {"a point at NaN", [](host& h) { h["a"].point.x = nan; }, "ap"},
        {"a free point at NaN", [](host& h) { h["q"].point.y = nan; }, "bq"},
        {"a point at infinity", [](host& h) { h["b"].point.y = inf; }, "bq"},
        {"a line through NaN", [](host& h) { h["top"].point.y = nan; }, "height"},
        {"no direction",
         [](host& h) {
             h["top"].direction = {0, 0};
         },
         "height"},
        {"a direction of NaN", [](host& h) { h["top"].direction.x = nan; }, "height"},
        {"an infinite direction",
         [](host& h) {
             h["top"].direction = {inf, 1};
         },
         "height"},
        {"an ellipse without a direction",
         [](host& h) {
             // The medium sketch has no ellipse, so this case adds one with a point on it, and
             // only then spoils the direction.
             h.run("ellipse e 30 0 1 0 3 1 \n point w 33 1 \n coincident on_e w e");
             h["e"].direction = {0, 0};
         },
         "on_e"},
        {"an ellipse with a direction of NaN",
         [](host& h) {
             h.run("ellipse e 30 0 1 0 3 1 \n point w 33 1 \n coincident on_e w e");
             h["e"].direction.y = nan;
         },
         "on_e"},
        {"a circle of NaN", [](host& h) { h["fillet"].radius = h["fillet"].point.x = nan; }, "on_top"},
        {"a radius of NaN on the circle", [](host& h) { h["fillet"].radius = nan; }, "on_top"},
        {"an infinite radius on the circle", [](host& h) { h["fillet"].radius = inf; }, "on_top"},
        {"a curve at NaN", curve([](curve_point at) { return at.point.x = nan, at; }), "on_k"},
        {"a curve at infinity", curve([](curve_point at) { return at.point.y = inf, at; }), "on_k"},
        {"a curve without a tangent", curve([](curve_point at) {
             return at.first = {0, 0}, at;
         }),
         "on_k"},
        {"a curve with a tangent of NaN", curve([](curve_point at) { return at.first.y = nan, at; }), "on_k"},
        {"a curve with an infinite bend", curve([](curve_point at) { return at.second.x = inf, at; }),
         "on_k"},
    };
    for (const spoiling& bad : cases) {
        SCOPED_TRACE(bad.what);
        host h(medium_sketch);
        h.run("line ramp 0 9 1 1 \n angle slope x ramp 40");
        // This pair shares no constraint with the rest. As `v` starts 3 away from `u` and must end
        // 5 away, an evaluation that gives up before reaching the pair fails the checks below.
        h.run("point u 0 50 \n point v 3 50 \n fix u \n distance apart u v 5");
        bad.spoil(h);
        const auto start = std::chrono::steady_clock::now();
        h.evaluate();
        // The clock is read only once the evaluation has returned, so this catches a slow end; an
        // endless loop would never get here.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        if (bad.constraint) {
            EXPECT_NE(h.status(bad.constraint), "D_SOLVED");
        }
        EXPECT_EQ(h.status("apart"), "D_SOLVED");
        // Measured from the positions themselves, so a status of solved is not enough.
        EXPECT_NEAR(distance(h.at("u"), h.at("v")), 5, 1e-8);
    }
}

TEST(HostileHost, AnAbortAtAnyPollLeavesAModelThatSolvesAsUsual) {
    host undisturbed(medium_sketch);
    undisturbed.evaluate();
    ASSERT_THAT(undisturbed.unsolved(), IsEmpty());

    // Static, because the callback below captures nothing and can still name a static local.
    static int polls_left;
    int aborts = 0;
    // Pass n lets n polls go by and aborts at the next one. The loop ends with the first pass
    // whose evaluation finishes before its abort comes due, so every poll of the evaluation has
    // had its turn.
    for (bool aborted = true; aborted; ++aborts) {
        SCOPED_TRACE(aborts);
        host h(medium_sketch);
        h.replace_callbacks(
            [](RKN_frustum_functions& table) { table.abort = [] { return int{polls_left-- == 0}; }; });
        h.solver().set_option(RKN_OP_ABORT_ON);
        // Set after the host is ready, so that the count starts with the evaluation. With 3, the
        // polls see 3, 2, 1 and 0, and the fourth answers 1 and leaves -1.
        polls_left = aborts;
        const RKN_evaluation_type result = h.evaluate();
        // Below zero means that the aborting poll took place; an evaluation with exactly `aborts`
        // polls leaves 0 and counts as complete. This has to be read before the counter is
        // overwritten below.
        aborted = polls_left < 0;
        EXPECT_EQ(result, aborted ? RKN_EVAL_ABORTED : RKN_FULL_EVAL);

        // Counting down from -1 does not meet 0, so the second evaluation runs undisturbed on what
        // the abort left behind.
        polls_left = -1;
        h.evaluate();
        EXPECT_THAT(h.unsolved(), IsEmpty());
        EXPECT_THAT(numbers_of(h), testing::Pointwise(testing::DoubleNear(1e-8), numbers_of(undisturbed)));
    }
    // The last pass, which was not aborted, is counted too: more than 5 means that at least five
    // polls were each tried as the place to stop.
    EXPECT_GT(aborts, 5);
}

TEST(HostileHost, ModelsUsedInTurnGiveTheSameBitsAsOneAlone) {
    const char* steps[] = {"evaluate", "change pq 9.5 \n re_evaluate", "erase width \n evaluate",
                           "drag side 1 0 3", "undo"};
    host alone(medium_sketch);
    for (const char* step : steps) alone.run(step);

    // `other` gets a different height and loses a constraint, so that it solves something else
    // between its two neighbours.
    host first(medium_sketch), other(medium_sketch), second(medium_sketch);
    other.run("change height 9 \n erase cr");
    // All three models take a step before any takes the next, so `second` always runs right after
    // `other`, and state leaking from one model to another would show in its numbers.
    for (const char* step : steps)
        for (host* h : {&first, &other, &second}) h->run(step);
    // Compared without a tolerance, unlike the numbers after an abort: the order of the arithmetic
    // must be the same too.
    EXPECT_EQ(numbers_of(first), numbers_of(alone));
    EXPECT_EQ(numbers_of(second), numbers_of(alone));
}

TEST(HostileHost, NodesOfAnotherModelAreRefusedAndChangeNeither) {
    host one(medium_sketch), other("point far 3 4 \n line wall 0 0 0 1 \n evaluate");
    one.evaluate();
    const std::vector<double> before = numbers_of(one), other_before = numbers_of(other);
    g_node *stranger = other.g("far"), *wall = other.g("wall");
    EXPECT_EQ(one.solver().add_d(nullptr, one.g("p"), stranger), nullptr);
    // Both nodes belong to the same model here, only not to the one that is asked; agreeing with
    // each other must not be enough.
    EXPECT_EQ(one.solver().add_d(nullptr, stranger, wall), nullptr);
    EXPECT_EQ(one.solver().add_d(nullptr, one.g("p"), one.g("q"), stranger), nullptr);
    EXPECT_EQ(one.solver().add_r(nullptr, stranger), nullptr);
    // These two calls give no answer that is checked. Their effect would show in the numbers after
    // the evaluations below, or in the node that `other` finds under the name `far`.
    one.solver().fix(stranger);
    one.solver().erase(stranger);
    EXPECT_FALSE(one.solver().move_to_set(stranger, nullptr));
    // Both models are evaluated again, so that a change that was only noted in the graph gets its
    // chance to move something.
    one.evaluate();
    other.evaluate();
    EXPECT_EQ(numbers_of(one), before);
    EXPECT_EQ(numbers_of(other), other_before);
    EXPECT_TRUE(one.unsolved().empty());
    EXPECT_EQ(other.g("far"), stranger);
}

// A fault shows as a crash, a hang, or a report of a sanitizer.
TEST(CallSequences, RandomOnesEnd) {
    // The fixed seed makes every execution play the same 300 sequences, so a failure can be
    // repeated. The generator is not seeded again between runs, so each run draws its own 200
    // bytes.
    std::mt19937 random(1);
    for (int run = 0; run < 300; ++run) {
        std::vector<std::uint8_t> bytes(200);
        for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
        play_calls(bytes);
    }
}

// Each call sequence that the fuzzer found ends, and the judge of the fuzz target finds no fault in it: fixed
// geometry stays, what is reported solved holds, sets keep their shape, and every number is finite.
TEST(CallSequences, ThoseThatTheFuzzerFoundEndRight) {
    // A finding becomes a test by being put in this directory. The order of the files is
    // unspecified, so the trace names the one at fault.
    for (const auto& finding : std::filesystem::directory_iterator(RKN_FUZZ_FINDINGS)) {
        SCOPED_TRACE(finding.path().filename().string());
        std::ifstream file(finding.path(), std::ios::binary);
        // Stream buffer iterators take every byte as it is, where formatted input would skip those
        // that look like white space.
        play_calls(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {}), false, true);
    }
}

} // namespace
} // namespace rkn::test
