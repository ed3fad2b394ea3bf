// Splines given by the host's record, solved through the facade and measured with a B-spline evaluation of
// the test's own.
#include "support/host.h"
#include "support/near.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace rkn::test {
namespace {

// The point of a non-rational B-spline, by de Boor's recursion.
vec2 de_boor(int degree, const std::vector<double>& knots, const std::vector<vec2>& points, double t) {
    // The search starts at the first interval of the domain and never passes the last control
    // point, so the end parameter falls in the last interval. With knots 0 0 0 0 2 4 4 4 4, degree
    // 3 and five points, t = 1 gives 3, t = 2 gives 4, and t = 4 still gives 4.
    int span = degree;
    while (span + 1 < static_cast<int>(points.size()) && knots[span + 1] <= t) ++span;
    // Only the degree + 1 control points that act on this interval are copied, and the rounds
    // below overwrite them in place.
    std::vector<vec2> d(points.begin() + span - degree, points.begin() + span + 1);
    // Within a round j runs downwards because d[j] needs d[j - 1] as the round before left it;
    // running upwards would blend values already replaced.
    for (int r = 1; r <= degree; ++r)
        for (int j = degree; j >= r; --j) {
            const int i = span - degree + j;
            // The two knots lie on either side of the interval found above, so the divisor is not
            // zero while that interval has a length. With the knots 0 0 0 0 2 4 4 4 4 and t = 1,
            // the first blend has i = 3 and alpha = (1 - 0) / (4 - 0) = 0.25.
            const double alpha = (t - knots[i]) / (knots[i + degree + 1 - r] - knots[i]);
            d[j] = (1 - alpha) * d[j - 1] + alpha * d[j];
        }
    return d[degree];
}

// What the library says of a spline's control points and knots.
struct spline_shape {
    int degree = 0;
    std::vector<double> knots;
    std::vector<vec2> points;
    std::vector<double> weights;
};

// It asks twice: first for the degree and the number of control points, then for the arrays, which
// must have their full size before their addresses are handed over. Five points of degree 3 need 5
// + 3 + 1 = 9 knots.
spline_shape enquire(host& h, const std::string& name) {
    RKN_bs_data data{};
    data.mask = RKN_BS_DEGREE | RKN_BS_CP_N;
    // EXPECT rather than ASSERT, since an ASSERT can only leave a function that returns void.
    EXPECT_EQ(h.solver().enquire_spline(h.g(name), &data), RKN_BS_STATUS_OK);
    spline_shape shape;
    shape.degree = data.degree;
    const auto n = static_cast<std::size_t>(data.cp_n);
    shape.knots.resize(n + static_cast<std::size_t>(data.degree) + 1);
    // Positions come as x, y pairs in one flat array, so point i is at 2i and 2i + 1.
    std::vector<double> xy(2 * n);
    shape.weights.resize(n);
    data.mask = RKN_BS_KNOT_VECTOR | RKN_BS_CP_VECTORS | RKN_BS_CP_WEIGHTS;
    data.knot_vector = shape.knots.data();
    data.cp_vectors = xy.data();
    data.cp_weights = shape.weights.data();
    EXPECT_EQ(h.solver().enquire_spline(h.g(name), &data), RKN_BS_STATUS_OK);
    for (std::size_t i = 0; i < n; ++i) shape.points.push_back({xy[2 * i], xy[2 * i + 1]});
    return shape;
}

// A record of conditions: a point node to pass through at each parameter.
struct condition_record {
    // The record's data points into these vectors. They must outlive each call that reads it, and
    // a copy of the record would still point into the vectors of its source.
    std::vector<g_node*> nodes;
    std::vector<double> parameters;
    std::vector<RKN_bs_itype> types;
    std::vector<double> vectors;
    RKN_bs_data data{};

    // The number of conditions is taken from the points, not from the parameters, so a caller may
    // give one parameter more, as the periodic test does.
    condition_record(host& h, const std::vector<std::string>& points, std::vector<double> at, int degree)
        : parameters(std::move(at)), types(points.size(), RKN_BS_ITYPE_G_COI),
          vectors(2 * points.size(), 0.0) {
        for (const std::string& point : points) nodes.push_back(h.g(point));
        data.mask = RKN_BS_RIGIDITY | RKN_BS_PERIODICITY | RKN_BS_DEGREE | RKN_BS_INTERP_N |
                    RKN_BS_INTERP_G_NODES | RKN_BS_INTERP_PARAMETERS | RKN_BS_INTERP_TYPES |
                    RKN_BS_INTERP_VECTORS;
        data.rigidity = RKN_BS_RIGIDITY_FLEXIBLE;
        data.periodicity = RKN_BS_PERIODICITY_NON_PER;
        data.degree = degree;
        data.interp_n = static_cast<int>(points.size());
        data.interp_g_nodes = nodes.data();
        data.interp_parameters = parameters.data();
        data.interp_types = types.data();
        data.interp_vectors = vectors.data();
    }
};

const char* const five_points =
    "point q0 0 0 \n point q1 2 3 \n point q2 5 4 \n point q3 8 1 \n point q4 10 2 \n"
    "fix q0 q1 q2 q3 q4";

// Five conditions give five control points and so nine knots. The clamped ends take four each,
// which leaves one inner knot, at the middle parameter 2.
TEST(Spline, InterpolatesItsConditionsWithKnotsAtTheirParameters) {
    host h(five_points);
    condition_record record(h, {"q0", "q1", "q2", "q3", "q4"}, {0, 1, 2, 3, 4}, 3);
    // The status starts as a failure, so that finding it OK shows that the call has written it.
    RKN_bs_status status = RKN_STATUS_BS_BAD_DATA;
    h.add_spline("s", record.data, &status);
    ASSERT_EQ(status, RKN_BS_STATUS_OK);
    h.run("evaluate");

    const spline_shape shape = enquire(h, "s");
    EXPECT_EQ(shape.points.size(), 5u);
    EXPECT_EQ(shape.knots, (std::vector<double>{0, 0, 0, 0, 2, 4, 4, 4, 4}));
    // Each point is checked twice, by the test's own evaluation of the enquired control points and
    // knots and by on_curve, so an error in either one shows.
    for (int i = 0; i < 5; ++i) {
        const std::string point = "q" + std::to_string(i);
        EXPECT_TRUE(lies_at(de_boor(3, shape.knots, shape.points, i), h.at(point), 1e-7)) << point;
        EXPECT_TRUE(lies_at(h.on_curve("s", i).point, h.at(point), 1e-7)) << point;
    }
}

// Each case spoils one thing in a record that is otherwise good. The mask of faulty fields is
// compared whole, so blaming a further field fails the case just as missing the right one does.
TEST(Spline, RefusesBadDataWithTheFieldsAtFault) {
    const struct {
        const char* what;
        std::function<void(condition_record&)> spoil;
        unsigned fields;
    } cases[] = {
        {"only the kind and degree",
         [](condition_record& r) { r.data.mask = RKN_BS_RIGIDITY | RKN_BS_PERIODICITY | RKN_BS_DEGREE; },
         RKN_BS_CP_N | RKN_BS_INTERP_N},
        {"degree 0", [](condition_record& r) { r.data.degree = 0; }, RKN_BS_DEGREE},
        {"a curvature", [](condition_record& r) { r.types[2] = RKN_BS_ITYPE_CURVATURE; },
         RKN_BS_INTERP_TYPES},
        {"a missing point without types",
         [](condition_record& r) {
             // The mask says which fields are given; the pointer to the types stays set.
             r.data.mask &= ~RKN_BS_INTERP_TYPES;
             r.nodes[1] = nullptr;
         },
         RKN_BS_INTERP_G_NODES},
        {"a direction and length pair among too few points",
         [](condition_record& r) {
             // The direction and the length at parameter 1 make up one derivative vector between
             // them. With the two points that is three conditions, one short of the four control
             // points that a cubic needs.
             r.data.interp_n = 4;
             r.types = {RKN_BS_ITYPE_G_COI, RKN_BS_ITYPE_DERIV1_DIR, RKN_BS_ITYPE_DERIV1_LEN,
                        RKN_BS_ITYPE_G_COI};
             // The repeated 1 is no fault in itself: the fields expected do not include the
             // parameters, whereas the case of decreasing ones does.
             r.parameters = {0, 1, 1, 2};
         },
         RKN_BS_INTERP_N},
        {"a type beyond the last", [](condition_record& r) { r.types[0] = static_cast<RKN_bs_itype>(7); },
         RKN_BS_INTERP_TYPES},
        {"a negative number of conditions", [](condition_record& r) { r.data.interp_n = -1; },
         RKN_BS_INTERP_N},
        {"decreasing parameters", [](condition_record& r) { r.parameters[3] = 1.5; },
         RKN_BS_INTERP_PARAMETERS},
        {"a parameter that is not a number", [](condition_record& r) { r.parameters[2] = std::nan(""); },
         RKN_BS_INTERP_PARAMETERS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host h(five_points);
        condition_record record(h, {"q0", "q1", "q2", "q3", "q4"}, {0, 1, 2, 3, 4}, 3);
        c.spoil(record);
        // Here the status starts as OK, so that the refusal must be written by the call.
        RKN_bs_status status = RKN_BS_STATUS_OK;
        EXPECT_EQ(h.solver().add_spline_g(nullptr, &record.data, &status), nullptr);
        EXPECT_EQ(status, RKN_STATUS_BS_BAD_DATA);
        EXPECT_EQ(record.data.error_mask, c.fields);
    }
}

// Knots given once stay until the host gives others, so they must still fit what an update asks for.
TEST(Spline, RefusesAnUpdateThatItsKnotsNoLongerFitAndStaysAsItWas) {
    // The spline has degree 3 and five points, so nine knots. Degree 2 would need eight and six
    // points would need ten, and both the kept knots and the changed field are blamed. The last
    // case brings its own knots, which leaves only the count at fault: three points where a cubic
    // needs four.
    const struct {
        const char* what;
        unsigned mask;
        int degree, count;
        unsigned fields;
    } cases[] = {
        {"another degree", RKN_BS_DEGREE, 2, 5, RKN_BS_KNOT_VECTOR | RKN_BS_DEGREE},
        {"another count", RKN_BS_CP_N | RKN_BS_CP_VECTORS, 3, 6, RKN_BS_KNOT_VECTOR | RKN_BS_CP_N},
        {"too few points for the degree", RKN_BS_CP_N | RKN_BS_CP_VECTORS | RKN_BS_KNOT_VECTOR, 3, 3,
         RKN_BS_CP_N},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host h("point c0 0 0 \n point c1 2 3 \n point c2 5 4 \n point c3 8 1 \n point c4 10 2 \n"
               "spline s 3 c0 c1 c2 c3 c4 \n fix c0 \n evaluate");
        const spline_shape before = enquire(h, "s");

        // None of the drawn control points is at (1, 1), so an update applied in part before the
        // refusal would show in the comparison below.
        std::vector<double> xy(2 * static_cast<std::size_t>(c.count), 1.0);
        std::vector<double> knots(static_cast<std::size_t>(c.count + c.degree + 1), 0.0);
        RKN_bs_data update{};
        // All the fields below are filled in for every case, and the mask alone decides which of
        // them the update asks for.
        update.mask = c.mask;
        update.degree = c.degree;
        update.cp_n = c.count;
        update.cp_vectors = xy.data();
        update.knot_vector = knots.data();
        EXPECT_EQ(h.solver().update_spline(h.g("s"), &update), RKN_STATUS_BS_BAD_DATA);
        EXPECT_EQ(update.error_mask, c.fields);

        // Knots and positions must be the same to the last bit, hence the tolerance of 0; the
        // evaluation that follows shows that the spline can still be solved.
        const spline_shape after = enquire(h, "s");
        EXPECT_EQ(after.degree, before.degree);
        EXPECT_EQ(after.knots, before.knots);
        ASSERT_EQ(after.points.size(), before.points.size());
        for (std::size_t i = 0; i < before.points.size(); ++i)
            EXPECT_TRUE(lies_at(after.points[i], before.points[i], 0)) << i;
        h.run("evaluate");
        EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
    }
}

// A record of control points at plain positions, with clamped uniform knots on [0, 1].
struct control_record {
    std::vector<double> xy, knots, weights;
    RKN_bs_data data{};

    control_record(std::vector<vec2> points, int degree, RKN_bs_rigidity rigidity, std::vector<double> w = {})
        : weights(std::move(w)) {
        for (const vec2 point : points) xy.insert(xy.end(), {point.x, point.y});
        const int n = static_cast<int>(points.size());
        knots.assign(static_cast<std::size_t>(degree + 1), 0.0);
        // The inner knots divide [0, 1] evenly. Six points of degree 3 give 1/3 and 2/3, ten knots
        // with the ends; four points of degree 3 give none, which is a single Bezier piece.
        for (int i = 1; i < n - degree; ++i) knots.push_back(double(i) / (n - degree));
        knots.insert(knots.end(), static_cast<std::size_t>(degree + 1), 1.0);
        data.mask = RKN_BS_RIGIDITY | RKN_BS_PERIODICITY | RKN_BS_RATIONALITY | RKN_BS_DEGREE |
                    RKN_BS_KNOT_VECTOR | RKN_BS_CP_N | RKN_BS_CP_VECTORS;
        data.rigidity = rigidity;
        data.periodicity = RKN_BS_PERIODICITY_NON_PER;
        data.rationality = weights.empty() ? RKN_BS_RATIONALITY_NON_RAT : RKN_BS_RATIONALITY_RAT;
        // Weights are announced only when there are some; without them the spline is declared
        // non-rational and the pointer is null.
        if (!weights.empty()) data.mask |= RKN_BS_CP_WEIGHTS;
        data.degree = degree;
        data.knot_vector = knots.data();
        data.cp_n = n;
        data.cp_vectors = xy.data();
        data.cp_weights = weights.empty() ? nullptr : weights.data();
    }
};

// The ends are pinned to fixed points as far apart as the drawn ends, or twice as far, and turned.
void pin_ends_and_measure(RKN_bs_rigidity rigidity, double scale) {
    // The drawn ends are 8 apart along x, while a and b are 8 * scale apart along y.
    const std::vector<vec2> drawn{{0, 0}, {2, 3}, {6, 3}, {8, 0}};
    host h("point a 1 1 \n point b 1 " + std::to_string(1 + 8 * scale) + " \n fix a b"); // a quarter turn
    control_record record(drawn, 3, rigidity);
    RKN_bs_status status = RKN_STATUS_BS_BAD_DATA;
    h.add_spline("s", record.data, &status);
    ASSERT_EQ(status, RKN_BS_STATUS_OK);
    for (const auto& [name, point, t] : {std::tuple{"start", "a", 0.0}, {"end", "b", 1.0}}) {
        item& contact = h.constrain(name, RKN_COINCIDENT, {point, "s"}, 0, at_parameter(h, "s", t));
        // Fixing the parameter keeps each contact at its end of the curve. Left free, it could
        // slide, and the fixed points would no longer settle where the ends lie.
        h.solver().fix(h.solver().parameter_node(nullptr, h.g("s"), contact.as<d_node>()));
    }
    h.run("evaluate");
    EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
    EXPECT_EQ(h.status("start"), "D_SOLVED");
    // Two fixed points settle position, turn and, for a scalable spline, size, so nothing is left
    // free. For a rigid one the distance between them must already fit, hence its scale of 1.
    EXPECT_EQ(h.status("s"), "G_WELL_DEFINED");

    const spline_shape shape = enquire(h, "s");
    ASSERT_EQ(shape.points.size(), drawn.size());
    EXPECT_TRUE(lies_at(h.on_curve("s", 0).point, h.at("a"), 1e-7));
    EXPECT_TRUE(lies_at(h.on_curve("s", 1).point, h.at("b"), 1e-7));
    // Comparing all pairs of control points checks the whole shape wherever it lies. With scale 2,
    // the first two points, drawn sqrt(13) apart, must end 2 * sqrt(13) apart.
    for (std::size_t i = 1; i < drawn.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NEAR(distance(shape.points[i], shape.points[j]), scale * distance(drawn[i], drawn[j]),
                        1e-7);
}

TEST(Spline, ScalableOneKeepsItsShapeWhileItsEndsMeetFixedPoints) {
    pin_ends_and_measure(RKN_BS_RIGIDITY_SCALABLE, 2);
}

// The host moves the curve when it is told of the motion; the library must not move it too.
TEST(Spline, RigidOneMovesOntoFixedPoints) { pin_ends_and_measure(RKN_BS_RIGIDITY_RIGID, 1); }

// Control points without a node or a position are filled in; with fewer than two known ones there is no
// polygon to follow, so they are laid along a line.
TEST(Spline, FillsControlPointsThatItIsNotGiven) {
    for (const int known : {0, 1}) {
        SCOPED_TRACE(known);
        host h("point c 2 3 \n fix c");
        std::vector<g_node*> nodes(4, nullptr);
        // The known point is an inner one, so the points on both sides of it have to be made up.
        if (known == 1) nodes[1] = h.g("c");
        std::vector<double> knots{0, 0, 0, 0, 1, 1, 1, 1};
        RKN_bs_data data{};
        data.mask = RKN_BS_RIGIDITY | RKN_BS_PERIODICITY | RKN_BS_RATIONALITY | RKN_BS_DEGREE |
                    RKN_BS_KNOT_VECTOR | RKN_BS_CP_N | RKN_BS_CP_G_NODES;
        data.rigidity = RKN_BS_RIGIDITY_FLEXIBLE;
        data.degree = 3;
        data.knot_vector = knots.data();
        data.cp_n = 4;
        data.cp_g_nodes = nodes.data();
        RKN_bs_status status = RKN_STATUS_BS_BAD_DATA;
        h.add_spline("s", data, &status);
        ASSERT_EQ(status, RKN_BS_STATUS_OK);
        // The shape is read before any evaluation, so it shows what adding the spline filled in,
        // not what a solve made of it.
        const spline_shape shape = enquire(h, "s");
        ASSERT_EQ(shape.points.size(), 4u);
        for (const vec2 point : shape.points) EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y));
        for (std::size_t i = 1; i + 1 < shape.points.size(); ++i)
            EXPECT_NEAR(cross(shape.points[i] - shape.points[0], shape.points.back() - shape.points[0]), 0,
                        1e-9);
        // Points that all coincide would pass the test for a common line too, so the ends must
        // also be apart.
        EXPECT_GT(distance(shape.points.front(), shape.points.back()), 0);
        if (known == 1) {
            EXPECT_TRUE(lies_at(shape.points[1], h.at("c"), 1e-12));
        }
        h.run("evaluate");
        EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
    }
}

// Weights pull the curve towards their control points as a rational curve does.
TEST(Spline, RationalOneKeepsItsWeights) {
    host h("point a 0 0 \n fix a");
    control_record record({{0, 0}, {4, 4}, {8, 0}}, 2, RKN_BS_RIGIDITY_FLEXIBLE, {1, 3, 1});
    RKN_bs_status status = RKN_STATUS_BS_BAD_DATA;
    h.add_spline("s", record.data, &status);
    ASSERT_EQ(status, RKN_BS_STATUS_OK);
    // The start already lies on a as drawn, so this contact asks for no motion.
    h.constrain("start", RKN_COINCIDENT, {"a", "s"}, 0, at_parameter(h, "s", 0));
    h.run("evaluate");
    EXPECT_EQ(h.unsolved(), std::vector<std::string>{});

    const spline_shape shape = enquire(h, "s");
    EXPECT_EQ(shape.weights, (std::vector<double>{1, 3, 1}));
    // A quadratic Bezier arc at its middle: (w0 P0 + 2 w1 P1 + w2 P2) / (w0 + 2 w1 + w2).
    const vec2 middle = (shape.points[0] + 6.0 * shape.points[1] + shape.points[2]) / 8.0;
    // For the points as drawn the middle is (4, 3); with equal weights it would be (4, 2), so
    // ignored weights would be noticed.
    EXPECT_TRUE(lies_at(h.on_curve("s", 0.5).point, middle, 1e-7));
}

TEST(Spline, PeriodicOneClosesThroughItsPoints) {
    host h("point q0 4 0 \n point q1 0 3 \n point q2 -4 0 \n point q3 0 -3 \n fix q0 q1 q2 q3");
    // Four points but five parameters: the last, 4, is where the curve comes back to the first
    // point.
    condition_record record(h, {"q0", "q1", "q2", "q3"}, {0, 1, 2, 3, 4}, 3);
    record.data.periodicity = RKN_BS_PERIODICITY_PER;
    RKN_bs_status status = RKN_STATUS_BS_BAD_DATA;
    h.add_spline("s", record.data, &status);
    ASSERT_EQ(status, RKN_BS_STATUS_OK);
    h.run("evaluate");
    EXPECT_EQ(h.unsolved(), std::vector<std::string>{});

    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(lies_at(h.on_curve("s", i).point, h.at("q" + std::to_string(i)), 1e-7)) << i;
    // The end is taken just below 4, since a periodic curve may read 4 itself as 0, and the start
    // would then be compared with itself. The first derivatives must agree as well, so a curve
    // that closes with a corner fails.
    const curve_point start = h.on_curve("s", 0), end = h.on_curve("s", 4 - 1e-12);
    EXPECT_TRUE(lies_at(start.point, end.point, 1e-7));
    EXPECT_TRUE(lies_at(start.first, end.first, 1e-6));
}

} // namespace
} // namespace rkn::test
