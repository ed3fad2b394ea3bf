// A spline that is solved locally, and is constrained only where its own conditions lie, is placed by setting
// those conditions and fitting the curve again, with no numeric solve.
#include "support/engine_of.h"
#include "support/host.h"
#include "support/near.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

struct condition {
    double t;
    RKN_bs_itype type;
    vec2 vector;
    RKN_bs_iduration duration = RKN_BS_IDURATION_ALWAYS;
};

// A cubic through (0, 0), (4, 4) and (8, 0) at 0, 0.5 and 1, with the slopes given at 0.5.
void add_local_spline(host& h, std::vector<condition> slopes) {
    std::vector<condition> conditions{{0, RKN_BS_ITYPE_COI, {0, 0}}, {0.5, RKN_BS_ITYPE_COI, {4, 4}}};
    conditions.insert(conditions.end(), slopes.begin(), slopes.end());
    conditions.push_back({1, RKN_BS_ITYPE_COI, {8, 0}});
    std::vector<double> parameters, vectors;
    std::vector<RKN_bs_itype> types;
    std::vector<RKN_bs_iduration> durations;
    for (const condition& each : conditions) {
        parameters.push_back(each.t);
        vectors.insert(vectors.end(), {each.vector.x, each.vector.y});
        types.push_back(each.type);
        durations.push_back(each.duration);
    }
    RKN_bs_data data{};
    data.mask = RKN_BS_RIGIDITY | RKN_BS_PERIODICITY | RKN_BS_DEPENDENCE | RKN_BS_SOLVING_MODE |
                RKN_BS_DEGREE | RKN_BS_INTERP_N | RKN_BS_INTERP_PARAMETERS | RKN_BS_INTERP_TYPES |
                RKN_BS_INTERP_VECTORS | RKN_BS_INTERP_DURATIONS;
    data.rigidity = RKN_BS_RIGIDITY_FLEXIBLE;
    data.periodicity = RKN_BS_PERIODICITY_NON_PER;
    data.dependence = RKN_BS_DEPENDENCE_INTERP;
    data.solving_mode = RKN_BS_SOLVING_MODE_LOCAL;
    data.degree = 3;
    data.interp_n = static_cast<int>(conditions.size());
    data.interp_parameters = parameters.data();
    data.interp_types = types.data();
    data.interp_vectors = vectors.data();
    data.interp_durations = durations.data();
    RKN_bs_status status = RKN_STATUS_BS_BAD_DATA;
    h.add_spline("s", data, &status);
    ASSERT_EQ(status, RKN_BS_STATUS_OK);
}

void expect_through_its_points(host& h) {
    for (const auto& [t, point] : {std::pair{0.0, vec2{0, 0}}, {0.5, vec2{4, 4}}, {1.0, vec2{8, 0}}})
        EXPECT_TRUE(lies_at(h.on_curve("s", t).point, point, 1e-9)) << t;
}

int numeric_solves(host& h, const std::string& any) {
    return core_of(h, any).context.statistics.get(counter::subdiagram_num_calls);
}

// The slope that the host drew at (4, 4) can be turned: a tangency there turns it onto the tangent of what
// the spline touches, in the sense nearer to the slope as drawn, and keeps its length.
TEST(ConditionReplay, TurnsAFreeSlopeOntoWhatTheSplineTouchesThere) {
    const struct {
        const char* what;
        const char* touched;
        vec2 drawn;
        vec2 along;
    } cases[] = {
        {"a line", "line k 4 4 1 0.2", {8, -8}, {1, 0.2}},
        {"a line, drawn the other way", "line k 4 4 1 0.2", {-8, 8}, {-1, -0.2}},
        {"a circle", "circle k 4 0 4", {8, -8}, {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host h(std::string(c.touched) + " \n fix k");
        add_local_spline(h, {{0.5, RKN_BS_ITYPE_DERIV1, c.drawn, RKN_BS_IDURATION_REFRESH_ONLY}});
        h.constrain("touch", RKN_TANGENT, {"s", "k"}, 0, at_parameter(h, "s", 0.5));
        h.solver().fix(h.solver().parameter_node(nullptr, h.g("s"), h.d("touch")));
        h.evaluate();

        EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
        EXPECT_EQ(numeric_solves(h, "k"), 0);
        expect_through_its_points(h);
        const vec2 slope = h.on_curve("s", 0.5).first;
        EXPECT_TRUE(lies_at(slope, length(c.drawn) * unit(c.along), 1e-9)) << slope.x << " " << slope.y;
    }
}

// A slope that the host holds always is set as it is given.
TEST(ConditionReplay, SetsASlopeThatIsHeldAlways) {
    host h("point o 0 0");
    add_local_spline(h, {{0.5, RKN_BS_ITYPE_DERIV1, {3, 1}}});
    h.evaluate();
    EXPECT_EQ(h.status("s"), "G_WELL_DEFINED");
    EXPECT_EQ(numeric_solves(h, "o"), 0);
    expect_through_its_points(h);
    EXPECT_TRUE(lies_at(h.on_curve("s", 0.5).first, {3, 1}, 1e-9));
}

} // namespace
} // namespace rkn::test
