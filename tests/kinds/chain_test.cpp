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

TEST(Chain, FollowsADraggedEndWithinItsReach) {
    rope h({3, 4, 5, 3, 4});
    h.run("evaluate");
    const vec2 start = h.at("p5");
    h.run("drag p5 3 6 12");
    h.expect_links_hold();
    EXPECT_TRUE(lies_at(h.at("p5"), start + vec2{3, 6}, 1e-7));
}

TEST(Chain, GoesTautWhenDraggedBeyondItsReach) {
    rope h({3, 4, 5});
    h.run("evaluate \n drag p3 30 0 10");
    h.expect_links_hold();
    EXPECT_NEAR(length(h.at("p3")), 12, 1e-6);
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

} // namespace
} // namespace rkn::test
