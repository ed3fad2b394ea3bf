// Equations at the places where their measurements degenerate: they answer finite numbers, and end.
#include "numeric/equations/jet.h"
#include "numeric/solve/linearisation.h"
#include "numeric/whole_sketch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rkn::test {
namespace {

void expect_all_finite(const std::vector<double>& values, const char* what) {
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_TRUE(std::isfinite(values[i])) << what << ' ' << i;
}

// Doubles near 1e300 lie much further apart than a turn, so taking off one turn at a time would
// leave the angle unchanged and never end. The reduction has to come from a remainder. At 1e17
// neighbouring doubles are 16 apart, so the added 0.5 is already rounded away.
TEST(DegenerateEquations, HugeAnglesAreReducedAtOnce) {
    for (const double angle : {1e300, -1e300, 1e17 + 0.5, -std::numeric_limits<double>::max()}) {
        for (const double reduced : {reduce_angle(angle), wrap_angle_pi(angle)}) {
            EXPECT_LE(std::abs(reduced), pi) << angle;
        }
        // The range is half open: 0 belongs to it and a full turn does not. Adding a turn to a
        // tiny negative remainder can round to exactly two_pi, which the strict upper bound
        // rejects.
        const double positive = wrap_angle_2pi(angle);
        EXPECT_GE(positive, 0) << angle;
        EXPECT_LT(positive, two_pi) << angle;
    }
    // An infinite angle has no remainder, so the expected answer is NaN and not some angle in
    // range.
    EXPECT_TRUE(std::isnan(reduce_angle(std::numeric_limits<double>::infinity())));
}

// A triangle hung from fixed points, whose side ab keeps an angle to a fixed line.
constexpr const char* hung_by_an_angle = R"(
    point F 0 0
    point G 10 0
    point H 7 12
    line X 0 0 1 0
    fix F G H X
    point a 3.1 4.1
    point b 7.1 3.9
    point c 6.9 7.1
    distance fa F a 5
    distance gb G b 5
    distance hc H c 5
    distance bc b c 3
    distance ac a c 5
    line l 3.1 4.1 1 0
    coincident i a l
    coincident j b l
    angle k X l 3.5
)";

// Two lines of a circular pattern, one step apart, at an angle.
constexpr const char* pattern_by_an_angle = R"(
    point o 0 0
    pattern n o
    line a 5 0 0 1
    line b 3 4 -4 3
    patterned j a b n 1
    angle k a b 53.13010235415598
)";

TEST(DegenerateEquations, AHugeAngleEndsWithFiniteNumbers) {
    for (const char* script : {hung_by_an_angle, pattern_by_an_angle}) {
        for (const char* value : {"1e300", "-1e308", "keep"}) {
            host h(script);
            // "keep" leaves the angle as the script gives it. In the pattern that is the angle
            // already drawn: the directions (0, 1) and (-4, 3)/5 have the cosine 3/5, which is
            // 53.13 degrees.
            if (std::string(value) != "keep") h.run(std::string("change k ") + value);
            h.evaluate();
            for (const char* node : {"a", "b"}) {
                EXPECT_TRUE(std::isfinite(h.at(node).x) && std::isfinite(h.at(node).y))
                    << value << ' ' << node;
            }
            // A huge angle need only leave finite places, whatever its status. The ordinary one
            // must also be met, so the sketches are shown to be solvable.
            if (std::string(value) == "keep") {
                EXPECT_EQ(h.status("k"), "D_SOLVED");
            }
        }
    }
}

// Circles tangent to each other, moved onto one centre after the evaluation.
TEST(DegenerateEquations, TangencyOfConcentricCirclesHasFiniteDerivatives) {
    // The first pair touches from outside, 5 = 2 + 3, and the second from inside, 1 = 3 - 2. The
    // third is drawn touching but asks for a distance of 1, so the evaluation has to change it.
    for (const char* script :
         {"circle a 0 0 2\ncircle b 5 0 3\ntangent k a b", "circle a 0 0 2\ncircle b 1 0 3\ntangent k a b",
          "circle a 0 0 2\ncircle b 5 0 3\ndistance k a b 1"}) {
        host h(script);
        h.evaluate();
        ASSERT_EQ(h.unsolved(), std::vector<std::string>{}) << script;
        whole_sketch sub(*h.d("k"));
        ASSERT_TRUE(sub.assemble()) << script;
        // This comes after assembly, so the equations were set up with the centres still apart.
        // With the centres equal, the vector between them is zero, and normalising it by its
        // length would be 0/0.
        h.g("b")->geometry().move_circle_to(h.g("a")->geometry().circle_center(), 3);
        expect_all_finite(sub.residual(), script);
        const linearisation jacobian = subproblem_fill_jacobian(sub);
        for (int row = 0; row < jacobian.rows(); ++row)
            for (int column = 0; column < jacobian.columns(); ++column)
                EXPECT_TRUE(std::isfinite(jacobian.at(row, column))) << script << ' ' << row << ' ' << column;
    }
}

TEST(DegenerateEquations, ARowThatIsNotANumberNeverConverges) {
    host h("point p 3 1\nline l 0 0 1 0\npoint q 0 0\nfix q\ndistance k p l 1\ndistance j p q 4");
    h.evaluate();
    ASSERT_EQ(h.unsolved(), std::vector<std::string>{});
    whole_sketch sub(*h.d("k"));
    ASSERT_TRUE(sub.assemble());
    const constraint_entry* entry = h.d("k")->solver_record();
    ASSERT_TRUE(entry && entry->equation);
    const constraint_equation& equation = *entry->equation;
    // Comparisons with NaN are false, so a check that only looks for a row above its tolerance
    // would let NaN through. Limits this wide leave the bad value as the only reason to refuse.
    const tolerances loose{1e3, 1e3};
    std::vector<double> rows(static_cast<std::size_t>(sub.row_count), 0.0);
    // Zero rows must pass first, or the refusals below would prove nothing.
    EXPECT_TRUE(equation.converged(rows, loose));
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        // The vector covers the whole system, and the equation finds its own part from first_row.
        // The second pass overwrites the NaN with infinity.
        rows[static_cast<std::size_t>(equation.first_row)] = bad;
        EXPECT_FALSE(equation.converged(rows, loose)) << bad;
    }
}

// The point of a line and a circle that touch, moved round the circle: its row is the turn of its radius
// away from the square to the line, as a length.
TEST(PointAtATangency, ItsRowIsTheTurnOfItsRadius) {
    host h("circle a 0 0 2\nline l 0 2 1 0\npoint p 0 2\ntangent k a l\ncoincident i p a\ncoincident j p l");
    h.evaluate();
    ASSERT_EQ(h.unsolved(), std::vector<std::string>{});
    whole_sketch sub(*h.d("k"));
    ASSERT_TRUE(sub.assemble());
    // The equation is found by its form among those the assembly made. The pointer is borrowed
    // from sub and is valid only while sub keeps its equations.
    const constraint_equation* at_tangency = nullptr;
    for (const auto& equation : sub.equations)
        if (equation->form() == equation_form::point_at_tangency) at_tangency = equation.get();
    ASSERT_NE(at_tangency, nullptr);
    for (const double turn : {0.0, 0.1, -0.3}) {
        // The point stays on the circle of radius 2 about the origin and leaves the contact (0, 2)
        // by the turn: 0.1 puts it near (0.1997, 1.9900).
        h.g("p")->geometry().move_point_to({2 * std::sin(turn), 2 * std::cos(turn)});
        // The residual is asked for again after each move. Its sign is left open, and its size
        // follows the sine, not the angle: a turn of -0.3 gives about 0.2955 times angle_scale().
        EXPECT_NEAR(std::abs(sub.residual()[at_tangency->first_row]),
                    angle_scale() * std::abs(std::sin(turn)), 1e-12)
            << turn;
    }
}

} // namespace
} // namespace rkn::test
