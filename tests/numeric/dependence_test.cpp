// The columns of a node that drives a curve, found by moving the node and having the curve rebuilt.
#include "geometry/curved/extension.h"
#include "geometry/curved/spline_geometry.h"
#include "numeric/drawn_subproblem.h"
#include "numeric/equations/curves/parameter_unknown.h"
#include "numeric/whole_sketch.h"
#include "support/driven_curve.h"
#include "support/host_curves.h"
#include "support/near.h"
#include "support/splines.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

// The parabola y = x² / 4 of the host, drawn from its vertex p and ending at q, which lies on it. How its
// range narrows as p moves is the test's to say.
class driven_contact {
public:
    explicit driven_contact(std::function<double(vec2)> narrowed_by = {}) : h("point p 0 0\npoint q 2 1") {
        curve_shape shape = parabola_shape();
        shape.limits = parameter_range{-8, 2};
        curve = add_driven_curve(h, "u", "p", shape, "by");
        h.constrain("k", RKN_COINCIDENT, {"q", "u"}, 0, {.help_parameters = {{&h["u"], 2}}});
        h.evaluate();
        EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
        // So steep that the smallest move of p takes the end of the curve off q.
        curve->narrowing = 1e4;
        if (narrowed_by) curve->narrowed_by = std::move(narrowed_by);
        sub.emplace(*h.d("k"));
        links.emplace(*sub);
        EXPECT_TRUE(sub->assemble());
        sub->residual();
        contact = h.d("k")->solver_record()->equation;
    }

    // The columns of p in the two rows of q on the curve; the host's rebuilds are counted from here.
    std::array<vec2, 2> columns_of_driver() {
        curve->rebuilt_at.clear();
        const linearisation jacobian = subproblem_fill_jacobian(*sub);
        const member_record& p = *h.g("p")->member;
        std::array<vec2, 2> columns;
        for (int freedom : {0, 1})
            columns[freedom] = {jacobian.at(contact->first_row, p.column(freedom)),
                                jacobian.at(contact->first_row + 1, p.column(freedom))};
        return columns;
    }

    parameter_unknown& place() const { return *contact->unknown_of_node(*h.g("u")); }

    host h;
    std::shared_ptr<driven_curve> curve;
    std::optional<whole_sketch> sub;
    std::optional<solve_links> links;
    constraint_equation* contact = nullptr;
};

// Where the point moved to, at each rebuild: along x, along y, or not at all.
std::string moves_seen(const driven_curve& curve) {
    std::string seen;
    for (const vec2 at : curve.rebuilt_at) {
        const vec2 move = at - curve.drawn_at;
        seen += move.x > 0 ? "+x " : move.x < 0 ? "-x " : move.y > 0 ? "+y " : move.y < 0 ? "-y " : "0 ";
    }
    return seen;
}

// The curve moves with p, so the rows of q on it change by minus what p does, whichever way p is moved to
// measure that.
TEST(DrivenCurve, ColumnIsMeasuredBackwardsWhereTheCurveCannotBeRebuiltForwards) {
    driven_contact free_end;
    const std::array<vec2, 2> either_way = free_end.columns_of_driver();
    EXPECT_EQ(moves_seen(*free_end.curve), "+x +y 0 ");

    driven_contact narrowing([](vec2 moved) { return moved.x; });
    const std::array<vec2, 2> backwards = narrowing.columns_of_driver();
    EXPECT_EQ(moves_seen(*narrowing.curve), "+x -x +y 0 ");
    for (int freedom : {0, 1}) {
        EXPECT_NEAR(backwards[freedom].x, either_way[freedom].x, 1e-6) << freedom;
        EXPECT_NEAR(backwards[freedom].y, either_way[freedom].y, 1e-6) << freedom;
    }
    EXPECT_NEAR(length(either_way[0] + either_way[1]), std::sqrt(2.0), 1e-6);
}

// A column that can be measured neither way is left out. Where none can, nothing is added, and the curve is
// still rebuilt where p stands at the end.
TEST(DrivenCurve, ColumnThatCannotBeMeasuredEitherWayIsLeftOut) {
    driven_contact along_x([](vec2 moved) { return std::abs(moved.x); });
    const std::array<vec2, 2> columns = along_x.columns_of_driver();
    EXPECT_EQ(moves_seen(*along_x.curve), "+x -x +y 0 ");
    EXPECT_EQ(columns[0], vec2{});
    EXPECT_GT(length(columns[1]), 0.5);

    driven_contact anyway([](vec2 moved) { return std::abs(moved.x) + std::abs(moved.y); });
    const std::array<vec2, 2> none = anyway.columns_of_driver();
    EXPECT_EQ(moves_seen(*anyway.curve), "+x -x +y -y 0 ");
    EXPECT_EQ(none[0], vec2{});
    EXPECT_EQ(none[1], vec2{});
    EXPECT_EQ(anyway.curve->driver_at, anyway.curve->drawn_at);
    EXPECT_EQ(anyway.h.more("u").curve.limits->upper, 2);
}

// q lies at the end of o, an offset of u, and any move of p pulls u's end in. An extension of o beyond that
// end keeps q on o, and each column is measured forwards; one of u alone leaves o ending where u does, and
// no column can be measured.
TEST(DrivenCurve, ContactOnAnOffsetKeepsToTheRangeOfTheOffset) {
    for (const bool offset_extended : {true, false}) {
        SCOPED_TRACE(offset_extended);
        host h("point p 0 0\npoint q 2 1");
        curve_shape shape = parabola_shape();
        shape.limits = parameter_range{-8, 2};
        const auto curve = add_driven_curve(h, "u", "p", shape, "by");
        h.add_offset("o", "u", RKN_OFFSET_OUTSIDE, 1);
        h.constrain("k", RKN_COINCIDENT, {"q", "o"}, 0, {.help_parameters = {{&h["o"], 2}}});
        h.evaluate();
        ASSERT_EQ(h.unsolved(), std::vector<std::string>{});
        curve->narrowing = 1e4;
        curve->narrowed_by = [](vec2 moved) { return std::abs(moved.x) + std::abs(moved.y); };
        internal_geometry& extended = h.g(offset_extended ? "o" : "u")->geometry();
        ASSERT_NE(extended.extensions(), nullptr);
        extended.extensions()->upper.reset(new parametric_extension{.curve = &extended,
                                                                    .end = curve_end::upper,
                                                                    .type = extension_type::linear,
                                                                    .start = 2,
                                                                    .limit = 4});

        whole_sketch sub(*h.d("k"));
        const solve_links links(sub);
        ASSERT_TRUE(sub.assemble());
        sub.residual();
        curve->rebuilt_at.clear();
        const linearisation jacobian = subproblem_fill_jacobian(sub);
        EXPECT_EQ(moves_seen(*curve), offset_extended ? "+x +y 0 " : "+x -x +y -y 0 ");
        const constraint_equation& contact = *h.d("k")->solver_record()->equation;
        const member_record& p = *h.g("p")->member;
        for (int freedom : {0, 1}) {
            const vec2 column{jacobian.at(contact.first_row, p.column(freedom)),
                              jacobian.at(contact.first_row + 1, p.column(freedom))};
            EXPECT_EQ(length(column) > 0.5, offset_extended) << freedom;
        }
    }
}

// A curve that follows u but has another driver as well is not drawn again for a move of p, which drives u.
TEST(DrivenCurve, CurveWithTwoDriversIsNotRebuiltForEither) {
    host h("point p 0 0\npoint q 2 1\npoint r 0 5\npoint z 2 6");
    const auto u = add_driven_curve(h, "u", "p", parabola_shape(), "by");
    const auto w = add_driven_curve(h, "w", "r", parabola_shape(), "with");
    // Where u was drawn from, each time that w is drawn.
    auto u_seen = std::make_shared<std::vector<vec2>>();
    std::function<void()>& rebuild_w = h.more("w").curve.regenerate;
    rebuild_w = [own = rebuild_w, u, u_seen] { own(), u_seen->push_back(u->driver_at); };
    h.constrain("after", RKN_DEPENDENCE, {"w", "u"});
    h.constrain("k", RKN_COINCIDENT, {"q", "u"}, 0, {.help_parameters = {{&h["u"], 2}}});
    h.constrain("j", RKN_COINCIDENT, {"z", "w"}, 0, {.help_parameters = {{&h["w"], 2}}});
    h.evaluate();
    ASSERT_EQ(h.unsolved(), std::vector<std::string>{});

    whole_sketch sub(*h.d("k"));
    const solve_links links(sub);
    ASSERT_TRUE(sub.assemble());
    sub.residual();
    u->rebuilt_at.clear();
    w->rebuilt_at.clear();
    u_seen->clear();
    subproblem_fill_jacobian(sub);
    EXPECT_NE(moves_seen(*u).find("+x +y 0"), std::string::npos);
    EXPECT_NE(moves_seen(*w).find("+x +y 0"), std::string::npos);
    for (const vec2 at : *u_seen) EXPECT_EQ(at, u->drawn_at);
}

// A place parked at the end of the curve goes with the end, so the narrowing range cannot lose it.
TEST(DrivenCurve, FrozenPlaceKeepsToTheEndOfTheRebuiltCurve) {
    driven_contact narrowing([](vec2 moved) { return moved.x; });
    parameter_unknown& place = narrowing.place();
    place.frozen = true;
    place.limit = limit_reached::upper;
    narrowing.columns_of_driver();
    EXPECT_EQ(moves_seen(*narrowing.curve), "+x +y 0 ");
    EXPECT_EQ(place.t, 2);
}

int spline_updates = 0;

// A quadratic through the free points a, m and c, which define it at 0, 0.3 and 1; q lies on it between a and
// m, and r at m.
class spline_through_points {
public:
    spline_through_points()
        : h("point a 0 0\npoint m 4 4\npoint c 8 0\npoint q 3.4285714285714284 3.5714285714285716\npoint r 4 "
            "4") {
        h.replace_callbacks([](RKN_frustum_functions& table) {
            table.spline_update = [](void*, unsigned) { ++spline_updates; };
        });
        add_quadratic_through(h, "s", {"a", "m", "c"}, 0.3);
        h.constrain("k", RKN_COINCIDENT, {"q", "s"}, 0, {.help_parameters = {{&h["s"], 0.25}}});
        h.constrain("j", RKN_COINCIDENT, {"r", "s"}, 0, {.help_parameters = {{&h["s"], 0.3}}});
        h.evaluate();
        EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
        sub.emplace(*h.d("k"));
        links.emplace(*sub);
        EXPECT_TRUE(sub->assemble());
        sub->residual();
    }

    std::vector<vec2> control_points() const {
        std::vector<vec2> points;
        const spline_geometry& curve = *h.g("s")->geometry().as_spline();
        for (int i = 0; i < curve.control_point_count(); ++i) points.push_back(curve.control_point(i));
        return points;
    }

    // The first row of the equation of constraint `name`.
    int row_of(const std::string& name) const { return h.d(name)->solver_record()->equation->first_row; }

    host h;
    std::optional<whole_sketch> sub;
    std::optional<solve_links> links;
};

// Moving a point that defines the curve moves the curve by what the factors of its last fit say, without
// fitting it again, and the curve is put back as it was to the bit. The curve keeps to m whatever a does, so
// the rows of r, which lies there, must show no change at all, not the rounding of the fit.
TEST(DrivenSpline, FollowsAMovedPointByItsLastFitAndIsPutBackExactly) {
    spline_through_points at;
    const std::vector<vec2> before = at.control_points();
    spline_updates = 0;
    const linearisation jacobian = subproblem_fill_jacobian(*at.sub);
    EXPECT_EQ(spline_updates, 0);
    EXPECT_EQ(at.control_points(), before);

    const member_record& a = *at.h.g("a")->member;
    const int q = at.row_of("k"), r = at.row_of("j");
    // At t = 1/4 a quadratic through its points at 0, 0.3 and 1 takes 1/8 of the first.
    for (int freedom : {0, 1}) {
        const int column = a.column(freedom);
        EXPECT_NEAR(length(vec2{jacobian.at(q, column), jacobian.at(q + 1, column)}), 0.125, 1e-6) << freedom;
        EXPECT_EQ(jacobian.at(r, column), 0) << freedom;
        EXPECT_EQ(jacobian.at(r + 1, column), 0) << freedom;
    }
}

// A spline with a curve that follows it is fitted again for each move of a point that defines it: the
// factors of its last fit would move the spline alone and leave the curve where it was.
TEST(DrivenSpline, IsFittedAgainWhereACurveFollowsIt) {
    spline_through_points at;
    const auto vertex = [](host& h, g_node* spline) {
        vec2 point;
        h.solver().get_direct_interface()->enquire_derivatives_at(&point.x, nullptr, nullptr, spline, 0.25);
        return point;
    };
    // The sub-problem of the fixture goes before the model changes under it.
    at.links.reset();
    at.sub.reset();
    at.h.run("point z 0 0");
    const auto u = add_driven_curve(at.h, "u", "s", parabola_shape(), "from", vertex);
    at.h.constrain("on", RKN_COINCIDENT, {"z", "u"}, 0, {.help_parameters = {{&at.h["u"], 2}}});
    at.h.evaluate();
    ASSERT_EQ(at.h.unsolved(), std::vector<std::string>{});
    const vec2 z = at.h.at("z");

    at.sub.emplace(*at.h.d("k"));
    at.links.emplace(*at.sub);
    ASSERT_TRUE(at.sub->assemble());
    at.sub->residual();
    const std::vector<vec2> before = at.control_points();
    spline_updates = 0;
    u->rebuilt_at.clear();
    const linearisation jacobian = subproblem_fill_jacobian(*at.sub);
    EXPECT_GT(spline_updates, 0);
    EXPECT_FALSE(u->rebuilt_at.empty());
    const member_record& a = *at.h.g("a")->member;
    const int row = at.row_of("on");
    for (int freedom : {0, 1}) {
        const int column = a.column(freedom);
        EXPECT_NEAR(length(vec2{jacobian.at(row, column), jacobian.at(row + 1, column)}), 0.125, 1e-6)
            << freedom;
    }
    const std::vector<vec2> after = at.control_points();
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(lies_at(after[i], before[i], 1e-12)) << i;
    EXPECT_EQ(at.h.at("z"), z);
}

// The host draws a parabola u from where the quadratic s, through a, m and p, passes at t = 1/4. The point p
// drives u itself as well as s, so s must be fitted to a moved p before u is drawn again.
TEST(DrivenCurve, SplineBetweenTheDriverAndTheCurveIsFittedFirst) {
    host h("point a 0 0\npoint m 4 4\npoint p 8 0\npoint q 4 4");
    add_quadratic_through(h, "s", {"a", "m", "p"});
    const auto vertex = [&h] {
        vec2 at;
        h.solver().get_direct_interface()->enquire_derivatives_at(&at.x, nullptr, nullptr, h.g("s"), 0.25);
        return at;
    };
    const vec2 drawn_at{2, 3};
    auto now = std::make_shared<vec2>(drawn_at);
    curve_shape shape = parabola_shape();
    shape.at = [now, drawn_at](double t, RKN_discontinuity_side side) {
        curve_point at = parabola_shape().at(t, side);
        at.point = at.point + *now - drawn_at;
        return at;
    };
    shape.regenerate = [now, vertex] { *now = vertex(); };
    h.add_curve("u", shape);
    h.constrain("from", RKN_DEPENDENCE, {"u", "s"});
    h.constrain("by", RKN_DEPENDENCE, {"u", "p"});
    h.constrain("k", RKN_COINCIDENT, {"q", "u"}, 0, {.help_parameters = {{&h["u"], 2}}});
    h.evaluate();
    ASSERT_EQ(h.unsolved(), std::vector<std::string>{});

    whole_sketch sub(*h.d("k"));
    const solve_links links(sub);
    ASSERT_TRUE(sub.assemble());
    sub.residual();
    const linearisation jacobian = subproblem_fill_jacobian(sub);
    const int row = h.d("k")->solver_record()->equation->first_row;
    const member_record& p = *h.g("p")->member;
    // At t = 1/4 a quadratic through its points at 0, 1/2 and 1 takes -1/8 of the last.
    for (int freedom : {0, 1})
        EXPECT_NEAR(
            length(vec2{jacobian.at(row, p.column(freedom)), jacobian.at(row + 1, p.column(freedom))}), 0.125,
            1e-6)
            << freedom;
    EXPECT_EQ(*now, drawn_at);
}

// Where an offset starts, as the host reads it through the direct interface.
vec2 start_of_offset(host& at, g_node* offset) {
    vec2 point;
    at.solver().get_direct_interface()->enquire_derivatives_at(&point.x, nullptr, nullptr, offset, 0);
    return point;
}

// The host draws u from where the offset o, one outside the ellipse e of radii 4 and 2, starts: (5, 0). The
// offset has the freedoms of its ellipse and its distance, and each moves that start as it moves the offset.
TEST(DrivenCurve, FollowsAnOffsetThatDrivesIt) {
    host h("ellipse e 0 0 1 0 4 2\npoint q 7 1");
    h.add_offset("o", "e", RKN_OFFSET_OUTSIDE, 1);
    const auto u = add_driven_curve(h, "u", "o", parabola_shape(), "by", start_of_offset);
    h.constrain("k", RKN_COINCIDENT, {"q", "u"}, 0, {.help_parameters = {{&h["u"], 2}}});
    h.evaluate();
    ASSERT_EQ(h.unsolved(), std::vector<std::string>{});
    ASSERT_EQ(u->drawn_at, (vec2{5, 0}));

    whole_sketch sub(*h.d("k"));
    const solve_links links(sub);
    ASSERT_TRUE(sub.assemble());
    sub.residual();
    u->rebuilt_at.clear();
    const linearisation jacobian = subproblem_fill_jacobian(sub);
    const int row = h.d("k")->solver_record()->equation->first_row;
    const member_record& o = *h.g("o")->member;
    ASSERT_EQ(o.freedom_count, 6);
    std::array<vec2, 6> columns;
    for (int freedom = 0; freedom < 6; ++freedom) {
        ASSERT_TRUE(o.has_unknown(freedom)) << freedom;
        columns[freedom] = {jacobian.at(row, o.column(freedom)), jacobian.at(row + 1, o.column(freedom))};
    }
    // The rows of q on u turn what u does into two orthogonal units: x and y are a frame for the rest.
    const vec2 along_x = columns[0], along_y = columns[1];
    EXPECT_NEAR(length(along_x), 1, 1e-6);
    EXPECT_NEAR(length(along_y), 1, 1e-6);
    EXPECT_NEAR(dot(along_x, along_y), 0, 1e-6);
    const auto as_motion = [&](vec2 column) { return vec2{dot(column, along_x), dot(column, along_y)}; };
    // A turn of the ellipse about its centre, the unknown being the arc at 4 / pi, carries (5, 0) clockwise;
    // the major radius and the distance push it along x, and the minor radius does nothing there.
    const vec2 expected[] = {{1, 0}, {0, 1}, {0, -5 * pi / 4}, {1, 0}, {0, 0}, {1, 0}};
    for (int freedom = 0; freedom < 6; ++freedom) {
        EXPECT_NEAR(as_motion(columns[freedom]).x, expected[freedom].x, 1e-5) << freedom;
        EXPECT_NEAR(as_motion(columns[freedom]).y, expected[freedom].y, 1e-5) << freedom;
    }
    // The curve is drawn last where the offset started.
    ASSERT_FALSE(u->rebuilt_at.empty());
    EXPECT_EQ(u->rebuilt_at.back(), u->drawn_at);
}

// The host draws u from where the offset o of the fixed ellipse e starts, (4 + d, 0) for a distance d, and
// the fixed point q must lie on u: u(t) = (t + d - 1, t² / 4) = (7, 1.5) at t = √6, so d = 8 - √6. Only a
// numeric solve finds it, and the place on u that it finds must be kept when u is drawn for the last time.
TEST(DrivenCurve, MovesWithAnOffsetThatASolveMoves) {
    host h("ellipse e 0 0 1 0 4 2\nfix e\npoint q 7 1.5\nfix q");
    h.add_offset("o", "e", RKN_OFFSET_OUTSIDE, 1);
    const auto u = add_driven_curve(h, "u", "o", parabola_shape(), "by", start_of_offset);
    h.constrain("k", RKN_COINCIDENT, {"q", "u"}, 0, {.help_parameters = {{&h["u"], 2}}});
    h.evaluate();
    EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
    const double d = 8 - std::sqrt(6.0);
    EXPECT_NEAR(h["o"].value, d, 1e-7);
    EXPECT_TRUE(lies_at(u->driver_at, {4 + d, 0}, 1e-7));
    EXPECT_NEAR(h.more("k").help_parameters[&h["u"]], std::sqrt(6.0), 1e-7);
}

// The same for a point that drives the curve from a fixed ellipse x² / 25 + y² / 4 = 1: q lies on u where u
// was drawn from (0, 2), at t = 2.5, and the solve finds another place of the point on the ellipse from which
// u passes through q.
TEST(DrivenCurve, KeepsThePlaceOnItThatASolveFinds) {
    host h("point p 1 1.9595917942265424\npoint q -2.5 3.5625\nfix q\nellipse l 0 0 1 0 5 2\nfix l\n"
           "coincident pl p l");
    const auto u = add_driven_curve(h, "u", "p", parabola_shape(), "by");
    h.constrain("k", RKN_COINCIDENT, {"q", "u"}, 0, {.help_parameters = {{&h["u"], 2}}});
    h.evaluate();
    EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
    const vec2 p = h.at("p");
    EXPECT_NEAR(p.x * p.x / 25 + p.y * p.y / 4, 1, 1e-9);
    EXPECT_EQ(u->driver_at, p);
    const double t = h.more("k").help_parameters[&h["u"]];
    EXPECT_TRUE(lies_at(vec2{t, t * t / 4} + p - u->drawn_at, h.at("q"), 1e-7));
}

// The segment x from a to b, which drive it, and the segment y that the host draws one to its left and that
// follows x; q is held at the start of y, and r at `r_at` along it.
class segment_beside_segment {
public:
    explicit segment_beside_segment(double r_at)
        : h("point a 0 0\npoint b 10 0\npoint q 0 1\npoint r " + std::to_string(r_at) + " 1\nfix q r") {
        curve_shape x{[this](double t, auto) { return along(from_, to_, t); }, parameter_range{0, 10}};
        x.regenerate = [this] {
            h.solver().get_direct_interface()->enquire_point_point(&from_.x, h.g("a"));
            h.solver().get_direct_interface()->enquire_point_point(&to_.x, h.g("b"));
        };
        const curve_shape y{[this](double t, auto) { return along(from_ + left(), to_ + left(), t); },
                            parameter_range{0, 10}};
        h.add_curve("x", x);
        h.add_curve("y", y);
        h.constrain("xa", RKN_DEPENDENCE, {"x", "a"});
        h.constrain("xb", RKN_DEPENDENCE, {"x", "b"});
        h.constrain("yx", RKN_DEPENDENCE, {"y", "x"});
        h.constrain("k", RKN_COINCIDENT, {"q", "y"}, 0, {.help_parameters = {{&h["y"], 0}}});
        h.constrain("j", RKN_COINCIDENT, {"r", "y"}, 0, {.help_parameters = {{&h["y"], r_at}}});
    }

    host h;

private:
    static curve_point along(vec2 start, vec2 end, double t) {
        return {start + t / 10 * (end - start), (end - start) / 10, {}};
    }
    vec2 left() const { return -1.0 * perp(unit(to_ - from_)); }

    vec2 from_{0, 0}, to_{10, 0};
};

// A curve that runs beside the curve it follows and is held only at its two ends can follow whatever the
// points that drive the other do: the path takes it as solved without a look at its rows. Held short of an
// end, it is judged by its rows, which are of full rank.
TEST(DrivenCurve, BesideItsDriverAndHeldAtItsEndsIsSolvedAtOnce) {
    for (const double r_at : {10.0, 9.0}) {
        segment_beside_segment pair(r_at);
        drawn_subproblem sub(pair.h, {"a", "b", "x", "y", "q", "r"}, {"xa", "xb", "yx", "k", "j"});
        double conditioning = -1;
        EXPECT_EQ(subproblem_solve_partition(sub, &conditioning, {}), path_result::solved) << r_at;
        const bool at_once = r_at == 10;
        EXPECT_EQ(sub.pre_solved, at_once) << r_at;
        if (at_once)
            EXPECT_EQ(conditioning, 0);
        else
            EXPECT_GT(conditioning, 0);
    }
}

// A line through the two points that drive a segment touches the segment whatever the points do, so the
// analysis retires the tangency; a line through one driver and a point of its own is held by the tangency,
// which turns it onto the segment. Either way the line ends along the segment.
TEST(DrivenCurve, TangentLineThroughBothDriversOfASegmentAddsNothing) {
    for (const bool through_both : {true, false}) {
        SCOPED_TRACE(through_both);
        host h("point a 0 0 \n point b 10 0 \n point c 5 1 \n fix a \n distance ab a b 10 \n"
               "line l 0 0 0.98 0.2 \n coincident la a l");
        vec2 from{0, 0}, to{10, 0};
        curve_shape x{[&](double t, auto) {
                          return curve_point{from + t / 10 * (to - from), (to - from) / 10, {}};
                      },
                      parameter_range{0, 10}};
        x.regenerate = [&] {
            h.solver().get_direct_interface()->enquire_point_point(&from.x, h.g("a"));
            h.solver().get_direct_interface()->enquire_point_point(&to.x, h.g("b"));
        };
        h.add_curve("x", x);
        h.constrain("xa", RKN_DEPENDENCE, {"x", "a"});
        h.constrain("xb", RKN_DEPENDENCE, {"x", "b"});
        h.constrain("lb", RKN_COINCIDENT, {through_both ? "b" : "c", "l"});
        h.constrain("t", RKN_TANGENT, {"l", "x"});
        h.evaluate();
        EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
        EXPECT_EQ(h.status("b"), "G_UNDER_DEFINED");
        EXPECT_EQ(h.status("l"), "G_UNDER_DEFINED");
        EXPECT_EQ(bool(h.d("t")->retired), through_both);
        EXPECT_NEAR(std::abs(cross(h.direction("l"), unit(h.at("b") - h.at("a")))), 0, 1e-9);
    }
}

} // namespace
} // namespace rkn::test
