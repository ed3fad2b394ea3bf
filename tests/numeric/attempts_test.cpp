// A numeric solve makes a fixed sequence of attempts, each from where the sketch was drawn, until one holds.
// Each sketch here is solved by one of the attempts that the plain one cannot stand in for.
#include "graph/constraints/measure.h"
#include "host/statistics.h"
#include "numeric/whole_sketch.h"
#include "support/host_curves.h"
#include "support/near.h"

#include <gmock/gmock.h>

namespace rkn::test {
namespace {

using testing::IsEmpty;

// The solved sketch as one numeric problem, put back where it was drawn: how many attempts the solve makes
// from there shows which of them succeeded.
class drawn_again {
public:
    drawn_again(host& h, const std::string& any) : h_(h), sub_(*h.g(any)) {}

    void point(const std::string& name, vec2 at) {
        h_[name].point = {at.x, at.y};
        redraw(name);
    }
    void line(const std::string& name, vec2 through, vec2 direction) {
        h_[name].direction = {direction.x, direction.y};
        point(name, through);
    }
    void circle(const std::string& name, vec2 centre, double radius) {
        h_[name].radius = radius;
        point(name, centre);
    }
    void help_parameter(const std::string& constraint, double t) {
        h_.more(constraint).help_parameters.at(&h_["c"]) = t;
        position_record& help = *help_position_for_end(h_.d(constraint)->second_edge());
        help.set_parameter(t);
        help.reset_increments();
    }

    // The number of attempts, after each of which the geometry goes back to where it started.
    int attempts_to_solve() {
        current_statistics().reset();
        const solve_result result = subdiagram_solve(sub_, {});
        EXPECT_TRUE(is_solved(result));
        return current_statistics().get(counter::subdiagram_num_calls);
    }

private:
    void redraw(const std::string& name) {
        internal_geometry& g = h_.g(name)->geometry();
        g.refresh_from_host();
        g.reset_transforms();
    }

    host& h_;
    whole_sketch sub_;
};

void expect_solved(host& h) {
    h.evaluate();
    EXPECT_THAT(h.unsolved(), IsEmpty());
}

struct bar {
    const char *from, *to;
    double length;
};

void expect_lengths(host& h, std::initializer_list<bar> bars) {
    for (const bar& each : bars)
        EXPECT_NEAR(distance(h.at(each.from), h.at(each.to)), each.length, 1e-8) << each.from << each.to;
}

// How far a point is from a line, and from an ellipse (which it lies inside, in the cases here).
double gap(host& h, vec2 point, const std::string& line) {
    return std::abs(cross(point - h.at(line), unit(h.direction(line))));
}
double gap_inside(host& h, vec2 point, const std::string& ellipse) {
    const item& e = h[ellipse];
    const vec2 centre{e.point.x, e.point.y}, u = unit(vec2{e.direction.x, e.direction.y}), v = perp(u);
    const auto at = [&](double t) {
        return distance(point, centre + e.radius * std::cos(t) * u + e.minor_radius * std::sin(t) * v);
    };
    double best = 0;
    for (double t = 0; t < two_pi; t += 0.001)
        if (at(t) < at(best)) best = t;
    double low = best - 0.001, high = best + 0.001;
    while (high - low > 1e-12) {
        const double third = (high - low) / 3;
        if (at(low + third) < at(high - third))
            high -= third;
        else
            low += third;
    }
    return at(low);
}

// A free ellipse touches a line and, beyond its end, a parabola. Its contact is held at that end, and what
// the two tangencies leave free of it is held too: of all the attempts only the first does both, so the
// ellipse keeps its turn as drawn and touches the parabola at its very end.
TEST(SolveAttempts, AnEllipseHeldAtTheEndOfACurveKeepsItsTurn) {
    host h;
    h.add_curve("c", parabola_shape());
    h.run("fix c \n line l 6.636 17.757 -0.829 0.023 \n fix l \n ellipse k 9.369 16.418 1 0.3 2 1 \n"
          "tangent kl k l");
    h.constrain("touch", RKN_TANGENT, {"k", "c"}, 0, {.help_parameters = {{&h["c"], 7.673}}});
    expect_solved(h);
    EXPECT_EQ(h.status("k"), "G_UNDER_DEFINED");
    EXPECT_EQ(h.more("touch").help_parameters.at(&h["c"]), 8);
    EXPECT_TRUE(lies_at(h.direction("k"), unit(vec2{1, 0.3}), 1e-12));

    const item& e = h["k"];
    const vec2 u = unit(h.direction("k")), v = perp(u), end = vec2{8, 16} - h.at("k");
    const double x = dot(end, u) / e.radius, y = dot(end, v) / e.minor_radius;
    EXPECT_NEAR(x * x + y * y, 1, 1e-9);
    EXPECT_NEAR(cross(unit(-y * e.radius * u + x * e.minor_radius * v), unit(vec2{1, 4})), 0, 1e-9);
    const vec2 normal = perp(unit(h.direction("l")));
    EXPECT_NEAR(std::abs(dot(h.at("k") - h.at("l"), normal)),
                std::hypot(e.radius * dot(normal, u), e.minor_radius * dot(normal, v)), 1e-8);
}

// A point of a hung triangle lies on a curve with a corner, and is drawn before the corner. It can only
// hang past the corner, which catches it in the first attempt. Nothing here touches a curve or is a circle,
// so the second attempt is the one after a corner, which lets it go.
TEST(SolveAttempts, APointCaughtAtACornerIsLetGoByTheNextAttempt) {
    host h;
    h.add_curve("c", elbow_shape());
    h.run("fix c \n point G 9.09584 7.02679 \n point H 5.79083 3.27015 \n fix G H \n point a 9.777 0 \n"
          "point b 7.483 10.389 \n point k 6.555 7.933 \n distance gb G b 5 \n distance hk H k 5 \n"
          "distance ab a b 4 \n distance bk b k 3 \n distance ak a k 5");
    h.constrain("on", RKN_COINCIDENT, {"a", "c"}, 0, {.help_parameters = {{&h["c"], 9.777}}});
    expect_solved(h);
    for (const char* corner : {"a", "b", "k"}) EXPECT_EQ(h.status(corner), "G_WELL_DEFINED") << corner;
    EXPECT_NEAR(h.at("a").x, 10, 1e-9);
    EXPECT_GT(h.at("a").y, 9);
    EXPECT_NEAR(h.more("on").help_parameters.at(&h["c"]), 10 + h.at("a").y, 1e-7);
    expect_lengths(h, {{"G", "b", 5}, {"H", "k", 5}, {"a", "b", 4}, {"b", "k", 3}, {"a", "k", 5}});

    drawn_again sketch(h, "a");
    sketch.point("a", {9.777, 0});
    sketch.point("b", {7.483, 10.389});
    sketch.point("k", {6.555, 7.933});
    sketch.help_parameter("on", 9.777);
    EXPECT_EQ(sketch.attempts_to_solve(), 2);
}

// Inside an ellipse, a circle touches two lines and the ellipse. From where it is drawn the contact with
// the ellipse leads nowhere. Nothing here has a corner or a parametric curve, so the second attempt is the
// one on the other branch of the contact, and that one holds.
TEST(SolveAttempts, ACircleInsideAnEllipseTriesTheOtherContact) {
    host h("ellipse e 0 0 1 0 6 3 \n line p 3.6 3 1 0.3 \n line q 0.2 -4.5 0.2 1 \n fix e p q \n"
           "circle k 2.3 -0.1 5 \n tangent kp p k \n tangent kq q k \n tangent ke k e");
    expect_solved(h);
    EXPECT_EQ(h.status("k"), "G_WELL_DEFINED");
    EXPECT_TRUE(lies_at(h.at("k"), {2.62949226, 1.43731176}, 1e-7));
    for (const char* line : {"p", "q"}) EXPECT_NEAR(gap(h, h.at("k"), line), h.radius("k"), 1e-8) << line;
    EXPECT_NEAR(gap_inside(h, h.at("k"), "e"), h.radius("k"), 1e-8);

    drawn_again sketch(h, "k");
    sketch.circle("k", {2.3, -0.1}, 5);
    EXPECT_EQ(sketch.attempts_to_solve(), 2);
    EXPECT_FALSE(current_settings().reduced_starts);
}

// A side of a hung triangle lies on a line that touches a parabola. Drawn touching it far from the tangency,
// the first attempt fails. The curve has no corner and nothing is a circle, so the second attempt is the one
// that starts the contact where the line as drawn is parallel to the curve.
TEST(SolveAttempts, ATangencyDrawnFarOffStartsWhereTheLineIsParallel) {
    host h;
    h.add_curve("c", parabola_shape());
    h.run("fix c \n point G 11.57771 3.78886 \n point H 5.23607 11.47214 \n fix G H \n point a 4 1 \n"
          "point b 8 2 \n point k 6 6 \n distance gb G b 5 \n distance hk H k 5 \n distance ab a b 4 \n"
          "distance bk b k 3 \n distance ak a k 5 \n line l 3 2 1 1.8 \n coincident al a l \n coincident kl "
          "k l");
    h.constrain("touch", RKN_TANGENT, {"l", "c"}, 0, {.help_parameters = {{&h["c"], -1}}});
    expect_solved(h);
    for (const char* node : {"a", "b", "k", "l"}) EXPECT_EQ(h.status(node), "G_WELL_DEFINED") << node;
    const double t = h.more("touch").help_parameters.at(&h["c"]);
    const curve_point contact = h.on_curve("c", t);
    EXPECT_NEAR(gap(h, contact.point, "l"), 0, 1e-8);
    EXPECT_NEAR(cross(unit(contact.first), unit(h.direction("l"))), 0, 1e-8);
    for (const char* corner : {"a", "k"}) EXPECT_NEAR(gap(h, h.at(corner), "l"), 0, 1e-8) << corner;
    expect_lengths(h, {{"G", "b", 5}, {"H", "k", 5}, {"a", "b", 4}, {"b", "k", 3}, {"a", "k", 5}});
    EXPECT_TRUE(lies_at(h.at("a"), {3, 2}, 1e-4));

    drawn_again sketch(h, "a");
    sketch.point("a", {4, 1});
    sketch.point("b", {8, 2});
    sketch.point("k", {6, 6});
    sketch.line("l", {3, 2}, {1, 1.8});
    sketch.help_parameter("touch", -1);
    EXPECT_EQ(sketch.attempts_to_solve(), 2);
}

} // namespace
} // namespace rkn::test

namespace rkn::test {
namespace {

std::vector<double> numbers_of(const transform& t) {
    return {t.offset0, t.offset1, t.scale, t.cos, t.sin, t.tx, t.ty};
}

// The attempts move the geometry, and a solve that fails and is to go back to its start puts every record
// back as it was, to the bit: it keeps the records themselves, not a motion that would undo the moves.
TEST(SolveAttempts, AFailedSolveLeavesTheGeometryExactlyWhereItStarted) {
    host h("point F 0 0 \n point G 4 0 \n fix F G \n point p 2.3 3.1 \n circle c 7.1 1.3 2.2 \n"
           "distance fp F p 5 \n distance gp G p 5 \n distance pc p c 1 \n distance gc G c 3 \n evaluate");
    ASSERT_EQ(h.unsolved(), std::vector<std::string>{});
    whole_sketch sub(*h.g("p"));
    // No place for p is 5 from both once G is 40 away from F.
    h.g("G")->geometry().translate_mode_transform({36, 0});
    std::map<std::string, std::vector<std::vector<double>>> before;
    for (const char* name : {"p", "c"})
        for (const record_slot slot : {record_slot::solved, record_slot::previous, record_slot::trial})
            before[name].push_back(numbers_of(std::as_const(h.g(name)->geometry()).record(slot)));

    current_statistics().reset();
    EXPECT_FALSE(is_solved(subdiagram_solve(sub, {.restore_first = true})));
    EXPECT_GT(current_statistics().get(counter::subdiagram_num_tot_loops), 0); // the attempts took steps
    for (const char* name : {"p", "c"}) {
        std::vector<std::vector<double>> after;
        for (const record_slot slot : {record_slot::solved, record_slot::previous, record_slot::trial})
            after.push_back(numbers_of(std::as_const(h.g(name)->geometry()).record(slot)));
        EXPECT_EQ(after, before[name]) << name;
    }
}

} // namespace
} // namespace rkn::test
