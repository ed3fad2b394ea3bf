#include "host/statistics.h"
#include "support/engine_of.h"
#include "support/host.h"
#include "support/near.h"

#include <gtest/gtest.h>

#include <string>

namespace rkn::test {
namespace {

std::string joint(std::size_t i) { return "p" + std::to_string(i); }

// A zigzag of links, fixed at its first point.
class rope : public host {
public:
    explicit rope(std::vector<double> lengths) : lengths_(std::move(lengths)) {
        solver().set_option(RKN_OP_CHAIN_SOLVING_ON);
        vec2 end{};
        run("point p0 0 0 \n fix p0");
        for (std::size_t i = 1; i <= lengths_.size(); ++i) {
            end += lengths_[i - 1] * vec2{0.6, i % 2 == 1 ? 0.8 : -0.8};
            run("point " + joint(i) + " " + std::to_string(end.x) + " " + std::to_string(end.y));
            run("distance d" + std::to_string(i) + " " + joint(i - 1) + " " + joint(i) + " " +
                std::to_string(lengths_[i - 1]));
        }
    }

    void expect_links_hold() {
        for (std::size_t i = 0; i < lengths_.size(); ++i)
            EXPECT_NEAR(distance(at(joint(i)), at(joint(i + 1))), lengths_[i], 1e-8) << "link " << i;
    }

    void change_link(std::size_t i, double length) {
        lengths_[i - 1] = length;
        run("change d" + std::to_string(i) + " " + std::to_string(length));
    }

private:
    std::vector<double> lengths_;
};

// A dragged end holds its place while the rest is placed from it, and a fixed first end leaves the chain
// nothing to follow with. So the links give way only where the drag may search numerically for what a
// node's own construction cannot reach; without that search the drag stops, and says so.
TEST(Chain, FollowsADraggedEndWithinItsReach) {
    for (const bool searching : {true, false}) {
        SCOPED_TRACE(searching ? "searching" : "not searching");
        rope h({3, 4, 5, 3, 4});
        if (searching) h.solver().set_option(RKN_OP_DRAG_RESOLVE_NOT_CONSISTENT_ON);
        h.run("evaluate");
        const vec2 start = h.at("p5");
        h.run("drag p5 3 6 12");
        h.expect_links_hold();
        EXPECT_EQ(lies_at(h.at("p5"), start + vec2{3, 6}, 1e-7), searching);
        EXPECT_EQ(h.unsolved().empty(), searching);
    }
}

// Each step puts the end where it is dragged; the first step beyond the reach fails, and so do the rest.
TEST(Chain, StopsAtItsLastReachableStepWhenDraggedBeyondItsReach) {
    rope h({3, 4, 5});
    h.solver().set_option(RKN_OP_DRAG_RESOLVE_NOT_CONSISTENT_ON);
    h.run("evaluate");
    const vec2 start = h.at("p3");
    h.run("drag p3 30 0 10");
    h.expect_links_hold();
    EXPECT_TRUE(lies_at(h.at("p3"), start + vec2{3, 0}, 1e-7));
    EXPECT_NE(h.unsolved(), std::vector<std::string>{});
}

TEST(Chain, CannotFoldShorterThanItsLongestLinkAllows) {
    rope h({1, 1, 10});
    h.run("evaluate \n drag p3 -6 -7 10");
    h.expect_links_hold();
    EXPECT_GE(length(h.at("p3")), 8 - 1e-8);
}

TEST(Chain, MendsAChangedLinkBetweenFixedEnds) {
    rope h({3, 4, 5, 3, 4});
    h.run("fix p5 \n evaluate");
    h.change_link(4, 4.5);
    h.run("evaluate");
    h.expect_links_hold();
    EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
    EXPECT_EQ(h.status("p2"), "G_UNDER_DEFINED");
}

// The first end slides on a fixed line, so the chain takes it along when the last end is dragged.
TEST(Chain, PullsAFreeEndAlongItsLine) {
    host h;
    h.solver().set_option(RKN_OP_CHAIN_SOLVING_ON);
    h.run("line X 0 0 1 0 \n fix X \n point p0 0 0 \n coincident slide p0 X \n point p1 1.8 2.4 \n"
          "point p2 4.2 -0.8 \n point p3 7.2 3.2 \n distance d1 p0 p1 3 \n distance d2 p1 p2 4 \n"
          "distance d3 p2 p3 5 \n evaluate \n drag p3 20 0 10");
    EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
    EXPECT_TRUE(lies_at(h.at("p3"), {27.2, 3.2}, 1e-7));
    EXPECT_NEAR(h.at("p0").y, 0, 1e-9);
    EXPECT_NEAR(distance(h.at("p0"), h.at("p1")), 3, 1e-8);
    EXPECT_NEAR(distance(h.at("p1"), h.at("p2")), 4, 1e-8);
    EXPECT_NEAR(distance(h.at("p2"), h.at("p3")), 5, 1e-8);
}

// A chain runs between points that end it: a fixed point, a point with one link or with three or more, or one
// that holds what cannot be placed after it. A point that hangs on an inner point by a single link leaves
// the run whole, and a run that comes back to where it began is cut in two.
TEST(Chain, RunsBetweenThePointsThatEndIt) {
    const struct {
        const char* what;
        std::size_t links;
        const char* more;
        int chains;
    } cases[] = {
        {"a rope", 6, "", 1},
        {"a rope with a loose end on p3", 6, "point q 9 9 \n distance dq p3 q 2", 1},
        {"a rope with a branch of two links on p3", 6,
         "point q 9 9 \n point r 9 12 \n distance dq p3 q 2 \n distance dr q r 3", 2},
        {"a rope with a line of its own through p3, placed after it", 6,
         "line l 0 0 1 1 \n coincident on p3 l", 1},
        {"a rope closed on its fixed end", 5, "distance back p5 p0 7", 2},
        {"a triangle on its fixed end", 2, "distance back p2 p0 6", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rope h(std::vector<double>(c.links, 4));
        h.run(c.more);
        h.run("evaluate");
        EXPECT_EQ(core_of(h, "p0").context.statistics.get(counter::number_of_chains), c.chains);
        h.expect_links_hold();
        EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
    }
}

} // namespace
} // namespace rkn::test
