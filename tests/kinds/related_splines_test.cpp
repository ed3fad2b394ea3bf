// Two splines that the analysis finds related tie their corresponding conditions: the points and help lines
// that stand for them, and the variables that hold their sizes. A tangency that the slopes of two splines at
// a shared point already give is pruned.
#include "cascade/implied/rules.h"
#include "cascade/pattern/pattern_view.h"
#include "cascade/symmetry/implying/rules.h"
#include "cascade/symmetry/symmetry_view.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/v_node.h"
#include "kinds/splines/conditions/related_splines.h"
#include "kinds/splines/spline_node.h"
#include "partition/partition.h"
#include "support/figure.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace rkn::test {
namespace {

void identities(partition& p) { rule_coincident_splines(p.constraint_list, p.internal_constraint_list); }
void mirrors(partition& p) {
    rule_context rule(p.internal_constraint_list);
    for_each_symmetry(p.internal_constraint_list, symmetries::attached,
                      [&](const symmetry& pair) { spline_symmetry_rule(pair, rule); });
}
void patterns(partition& p) { pattern_spline_members(p); }
void tangencies(partition& p) { prune_spline_tangent_constraints(p); }

interpolation_condition& slope_of(g_node& spline) {
    const auto& conditions = node_cast<spline_g_node>(spline)->conditions();
    return **std::find_if(conditions.begin(), conditions.end(), [](const interpolation_condition* c) {
        return c->type == condition_type::first_derivative;
    });
}

// s runs through a, b and c, and climbs at b; x, the axis of the mirror, runs through b.
const std::string two_splines =
    "point a -4 0; point b 0 4; point c -4 8; point d 4 0; point e 8 4; point f 4 8; "
    "conditioned_spline s a b c slope 0.5 0 1; ";

TEST(RelatedSplines, TieTheirCorrespondingPointsAndSlopesByTheirRelation) {
    check_rule_cases({
        {"identical splines", identities,
         two_splines + "conditioned_spline t d e f slope 0.5 0 1; *coincident s t",
         "add same a d; add same b e; add same c f; add parallel new new"},
        // A point that is its own image lies on the axis; the help lines mirror only their directions.
        {"mirrored splines", mirrors,
         two_splines + "line x 0 0 0 1; conditioned_spline t d b f slope 0.5 0 1; *symmetric s t x",
         "add on b x; add symmetric a d; add symmetric c f; add symmetric new new; unplace symmetric new "
         "new"},
        // A translation carries a help line onto a parallel.
        {"splines of a translation", patterns,
         two_splines + "line x 0 0 1 0; fix x; pattern r x; conditioned_spline t d e f slope 0.5 0 1; "
                       "*patterned s t r 1",
         "add patterned a d; add patterned b e; add patterned c f; add parallel new new"},
    });
}

// The lengths of the slopes: equal for identical splines and for those of a pattern, one equation for each
// pair however often the pair is tied; a mirror relates only the lines.
TEST(RelatedSplines, EquateTheSizesOfCorrespondingSlopesOnce) {
    const struct {
        const char* what;
        std::function<void(partition&)> rule;
        std::string statements;
        bool equated;
    } cases[] = {
        {"identical", identities, two_splines + "conditioned_spline t d e f slope 0.5 0 1; coincident s t",
         true},
        {"patterned", patterns,
         two_splines + "line x 0 0 1 0; fix x; pattern r x; conditioned_spline t d e f slope 0.5 0 1; "
                       "patterned s t r 1",
         true},
        {"mirrored", mirrors,
         two_splines + "line x 0 0 0 1; conditioned_spline t d b f slope 0.5 0 1; symmetric s t x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        figure f(c.statements);
        const interpolation_condition &slope_s = slope_of(f["s"]), &slope_t = slope_of(f["t"]);
        ASSERT_TRUE(slope_s.variable_a() && slope_t.variable_a());
        equation_ring& equations = f.part().internal_equation_list;
        const std::size_t before = equations.size();
        f.changes_by(c.rule);
        f.renumber();
        f.changes_by(c.rule);
        ASSERT_EQ(equations.size(), before + (c.equated ? 1 : 0));
        if (!c.equated) continue;

        // v - w = 0, and nothing else.
        const e_node& equation = *equations.last();
        EXPECT_EQ(equation.constant(), 0);
        std::vector<std::pair<const g_node*, double>> terms;
        for (const equation_term* term : equation.terms)
            terms.emplace_back(&term->node(), term->coefficient());
        EXPECT_THAT(terms, testing::UnorderedElementsAre(testing::Pair(slope_s.variable_a(), 1.0),
                                                         testing::Pair(slope_t.variable_a(), -1.0)));
    }
}

// What the host gives as the types of the conditions decides: a point and a slope have nothing to share.
TEST(RelatedSplines, RelateTheVariablesOnlyOfConditionsOfOneType) {
    figure f(two_splines + "conditioned_spline t d e f slope 0.5 0 1");
    interpolation_condition &point = *node_cast<spline_g_node>(f["s"])->condition_at(0),
                            &other_point = *node_cast<spline_g_node>(f["t"])->condition_at(0),
                            &slope = slope_of(f["s"]), &other_slope = slope_of(f["t"]);
    equation_ring& equations = f.part().internal_equation_list;
    const std::size_t before = equations.size();
    EXPECT_FALSE(spline_conditions_relate_if_matching(point, other_slope));
    EXPECT_FALSE(spline_conditions_relate_if_matching(point, other_point));
    EXPECT_EQ(equations.size(), before);
    EXPECT_TRUE(spline_conditions_relate_if_matching(slope, other_slope));
    EXPECT_FALSE(spline_conditions_relate_if_matching(slope, other_slope));
    EXPECT_EQ(equations.size(), before + 1);
}

// s ends at c and t starts there. Their slopes there, in one sense or the other, give them one tangent.
TEST(RelatedSplines, PruneATangencyThatTheirSlopesAtASharedPointGive) {
    const std::string splines = "point a 0 0; point b 4 4; point c 8 0; point e 12 4; point f 16 0; "
                                "conditioned_spline s a b c slope 1 1 0; ";
    check_rule_cases({
        {"slopes in one sense", tangencies,
         splines + "*conditioned_spline t c e f slope 0 1 0 ~ conditioned_spline t c e f slope 0 1 1; "
                   "pin_tangent s t 0 1",
         "prune parameter s t; prune parameter s t; prune touch s t"},
        {"slopes in opposite senses", tangencies,
         splines + "conditioned_spline t c e f slope 0 -1 0; *pin_tangent s t 0 1 ~ pin_tangent s t 0.5 1",
         "prune parameter s t; prune parameter s t; prune touch s t"},
    });
}

} // namespace
} // namespace rkn::test
