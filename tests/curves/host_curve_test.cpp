// Sketches with curves that the host evaluates, solved through the facade and measured on the host's side.
#include "core/engine_core.h"
#include "partition/partition.h"
#include "support/engine_of.h"
#include "support/host.h"
#include "support/host_curves.h"
#include "support/idle_extension.h"
#include "support/near.h"

#include <gmock/gmock.h>

namespace rkn::test {
namespace {

using testing::IsEmpty;

// An ellipse about the origin with radii 6 and 3, given with no end parameters and a period of a
// full turn. Its start at t = 0 is (6, 0), the seam a dragged point has to cross.
curve_shape oval() {
    const auto at = [](double t, auto) {
        const vec2 point{6 * std::cos(t), 3 * std::sin(t)};
        // The point, then its first and second derivatives by t. The second is just the negated
        // point because the oval is centred on the origin; an offset centre would break that.
        return curve_point{point, {-6 * std::sin(t), 3 * std::cos(t)}, -point};
    };
    return {at, std::nullopt, two_pi};
}

// Each test adds one curve under the name "c", which the helpers take for granted, so the curve
// has to exist before relate, parameter or contact is used.
class HostCurve : public testing::Test {
protected:
    void fixed_curve(curve_shape shape) {
        h.add_curve("c", std::move(shape));
        h.run("fix c");
    }
    // The parameter t is the starting guess for where the curve is met, keyed by the curve itself.
    // It need not be exact: a test may start at 3 and end at 4.
    void relate(const std::string& name, RKN_d_type type, const std::string& other, double t,
                double value = 0) {
        h.constrain(name, type, {other, "c"}, value, {.help_parameters = {{&h["c"], t}}});
    }
    // Reads the solved parameter back from the relation, so the name must be one given to relate.
    double parameter(const std::string& name) { return h.more(name).help_parameters.at(&h["c"]); }
    curve_point contact(const std::string& name) { return h.on_curve("c", parameter(name)); }
    void solve(std::string_view action = "evaluate") {
        h.run(action);
        EXPECT_THAT(h.unsolved(), IsEmpty()) << action;
    }

    host h;
};

// Says whether it holds a parametric curve where it is.
class curve_holder : public idle_extension {
public:
    bool holds = true;
    std::vector<void*> asked;
    // The comma records the question first and then answers with the current value of holds.
    bool is_fixed_curve(void* curve) override { return asked.push_back(curve), holds; }
};

TEST_F(HostCurve, IsHeldWhereItIsWhenTheExtensionSaysSo) {
    h.add_curve("c", parabola_shape());
    h.run("point p 1 1");
    const g_node &curve = *h.g("c"), &point = *h.g("p");
    engine_context& context = core_of(curve).context;
    const context_scope scope(context);
    EXPECT_FALSE(curve.is_extension_fixed_curve());

    curve_holder holder;
    context.extension = &holder;
    EXPECT_TRUE(curve.is_extension_fixed_curve());
    EXPECT_EQ(holder.asked, std::vector<void*>{curve.geometry().extension_item()});
    EXPECT_FALSE(point.is_extension_fixed_curve()); // only curves are asked about
    EXPECT_EQ(holder.asked.size(), 1u);
    holder.holds = false;
    EXPECT_FALSE(curve.is_extension_fixed_curve());
    // The holder is a local that dies before the fixture's host, so the context must let go of it
    // here.
    context.extension = nullptr;
}

// The parabola is y = x * x / 4 with its focus at (0, 1), so the distance from focus to point is y
// + 1: 5 gives (4, 4) and 10 gives (6, 9). A distance of 30 needs x near 10.8, while the curve
// ends at 8.
TEST_F(HostCurve, APointSlidesAlongItToMeetADimension) {
    fixed_curve(parabola_shape());
    h.run("point focus 0 1 \n fix focus \n point p 3 2.5 \n distance d focus p 5");
    relate("on", RKN_COINCIDENT, "p", 3);
    solve();
    EXPECT_TRUE(lies_at(h.at("p"), {4, 4}, 1e-7));
    EXPECT_NEAR(parameter("on"), 4, 1e-7);
    EXPECT_EQ(h.status("p"), "G_WELL_DEFINED");

    solve("change d 10 \n re_evaluate");
    EXPECT_TRUE(lies_at(h.at("p"), {6, 9}, 1e-7));
    h.run("change d 30 \n evaluate"); // beyond the end of the curve
    EXPECT_FALSE(h.unsolved().empty());
}

// The slope x / 2 is 1 at (2, 1), where the 45 degree line must touch. A circle of radius 4
// centred on the y axis touches both arms at y = 3 when its centre is (0, 5).
TEST_F(HostCurve, ALineTouchesItAndACircleNestsInIt) {
    fixed_curve(parabola_shape());
    h.run("line x 0 0 1 0 \n line y 0 0 0 1 \n fix x y \n line l 2 0 1 0.8 \n angle a x l 45");
    h.run("circle k 0.2 6 4.5 \n radius r k 4 \n point m 0.2 6 \n concentric cm m k \n coincident axis m y");
    relate("touch", RKN_TANGENT, "l", 1.5);
    relate("nest", RKN_TANGENT, "k", 4);
    solve();
    EXPECT_NEAR(cross(h.at("l") - vec2{2, 1}, h.direction("l")), 0, 1e-7);
    EXPECT_TRUE(lies_at(h.at("k"), {0, 5}, 1e-7));
}

// The curve is left free and the points are fixed, so only the curve can move. Each starting
// parameter is 0.2 short of the true one.
TEST_F(HostCurve, ItMovesAsARigidBodyOntoFixedPoints) {
    h.add_curve("c", oval());
    // Where the oval's points at 0.3, 1.9 and 3.6 go when it turns by 0.2 and shifts by (1, 0.5).
    h.run("point p 6.4416 2.5077 \n point q -1.4651 2.8969 \n point r -4.0096 -1.87 \n fix p q r");
    relate("on_p", RKN_COINCIDENT, "p", 0.1);
    relate("on_q", RKN_COINCIDENT, "q", 1.7);
    relate("on_r", RKN_COINCIDENT, "r", 3.4);
    solve();
    for (const std::string point : {"p", "q", "r"})
        EXPECT_TRUE(lies_at(contact("on_" + point).point, h.at(point), 1e-7));
}

// The triangle can only hang where the point is at the very end of the curve, which it reaches from beyond.
TEST_F(HostCurve, ATriangleHangsFromItsEnd) {
    fixed_curve(parabola_shape());
    // G to b to k to H measures 5 + 3 + 5 = 13, exactly the gap from G to H, so the chain is taut
    // with b at (12, 16) and k at (12, 19).
    h.run("point G 12 11 \n point H 12 24 \n fix G H \n point a 8.5 16.2 \n point b 12.1 16.1 \n"
          "point k 11.9 19.1 \n distance gb G b 5 \n distance hk H k 5 \n distance ab a b 4 \n"
          "distance bk b k 3 \n distance ak a k 5");
    relate("on", RKN_COINCIDENT, "a", 8);
    solve();
    EXPECT_TRUE(lies_at(h.at("a"), {8, 16}, 1e-6));
    EXPECT_TRUE(lies_at(h.at("k"), {12, 19}, 1e-6));
    EXPECT_NEAR(parameter("on"), 8, 1e-6);
}

TEST_F(HostCurve, APointPassesItsCorner) {
    fixed_curve(elbow_shape());
    h.run("point o 0 0 \n fix o \n point p 8 0.2 \n distance d o p 9");
    relate("on", RKN_COINCIDENT, "p", 8);
    solve();
    EXPECT_TRUE(lies_at(h.at("p"), {9, 0}, 1e-7));
    // The elbow runs along y = 0 to (10, 0) and then straight up. At distance 12.5 the point is
    // 7.5 up the second leg, as 10 and 7.5 make 12.5, and the parameter is 10 + 7.5.
    solve("change d 12.5 \n evaluate");
    EXPECT_TRUE(lies_at(h.at("p"), {10, 7.5}, 1e-7));
    EXPECT_NEAR(parameter("on"), 17.5, 1e-7);
}

// At the corner the direction jumps from 0 to 90 degrees, so a 45 degree line can touch there. On
// the rail 4 below, distance 5 from the corner means 3 sideways, and p starts nearer 13 than 7.
TEST_F(HostCurve, ItsCornerIsWhereALineTouchesAndADistanceIsMeasured) {
    fixed_curve(elbow_shape());
    h.run("line x 0 0 1 0 \n fix x \n line l 11 0 1 1 \n angle a x l 45");
    h.run("line rail 0 -4 1 0 \n fix rail \n point p 12 -4 \n coincident on p rail");
    relate("touch", RKN_TANGENT, "l", 10);
    relate("gap", RKN_DISTANCE, "p", 10, 5);
    solve();
    EXPECT_NEAR(cross(h.at("l") - vec2{10, 0}, h.direction("l")), 0, 1e-7);
    EXPECT_TRUE(lies_at(h.at("p"), {13, -4}, 1e-7));
}

TEST_F(HostCurve, ADraggedPointFollowsItRoundTheCorner) {
    fixed_curve(elbow_shape());
    h.run("point p 7 0");
    relate("on", RKN_COINCIDENT, "p", 7);
    solve();
    solve("drag p 6 0 12");
    solve("drag p 0 4 8");
    EXPECT_TRUE(lies_at(h.at("p"), contact("on").point, 1e-7));
    // The corner is at parameter 10, so this shows the point is well up the second leg.
    EXPECT_GT(parameter("on"), 12);
}

TEST_F(HostCurve, ADraggedPointCrossesTheSeamOfAClosedOne) {
    fixed_curve(oval());
    h.run("point p 5.8 0.8");
    relate("on", RKN_COINCIDENT, "p", 0.27);
    solve();
    solve("drag p 0 -3 15");
    EXPECT_TRUE(lies_at(h.at("p"), contact("on").point, 1e-7));
    // The point started above y = 0, so a negative y shows it went past the seam.
    EXPECT_LT(h.at("p").y, -0.5);
}

TEST_F(HostCurve, ItCarriesWhatTouchesItWhenDragged) {
    h.add_curve("c", parabola_shape());
    h.run("line l 2 1 1 1 \n point p -2 1");
    relate("touch", RKN_TANGENT, "l", 2);
    relate("on", RKN_COINCIDENT, "p", -2);
    solve();
    solve("drag c 3 -2 10");
    EXPECT_TRUE(lies_at(h.on_curve("c", 0).point, {3, -2}, 1e-6));
    EXPECT_TRUE(lies_at(h.at("p"), contact("on").point, 1e-7));
    // Tangency takes two checks: the contact point lies on the line, and the curve's first
    // derivative there is parallel to it.
    EXPECT_NEAR(cross(contact("touch").point - h.at("l"), h.direction("l")), 0, 1e-7);
    EXPECT_NEAR(cross(contact("touch").first, h.direction("l")), 0, 1e-7);
}

} // namespace
} // namespace rkn::test
