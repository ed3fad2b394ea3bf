#include "cascade/implied/rules.h"
#include "cascade/match/match.h"
#include "support/figure.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

void common_tangents(partition& p) { rule_common_tangents(p.unknown_list, p.internal_constraint_list); }
void radial_tangency(partition& p) { rule_radial_tangency(p.unknown_list, &p.internal_constraint_list); }
void radial_tangency_pruned(partition& p) { rule_radial_tangency(p.unknown_list, nullptr); }
void zero_radius(partition& p) { rule_zero_radius_circle(p.unknown_list, p.internal_constraint_list); }
void tangent_pairs(partition& p) { rule_tangent_line_pairs(p.unknown_list, p.internal_constraint_list); }
void common_contacts(partition& p) { rule_common_contact_tangencies(p.unknown_list); }
void shared_tangents(partition& p) { rule_shared_tangent_lines(p.unknown_list); }
void axis_aligned(partition& p) { rule_axis_aligned_lines(p.unknown_list, p.internal_constraint_list); }

// Two equal circles on the x axis, their centres joined by m, with the common tangent l above them.
const std::string two_equal_circles =
    "circle c 0 0 2; circle d 10 0 2; point o 0 0; point q 10 0; concentric o c;"
    "concentric q d; line m 0 0 1 0; on m o q; line l 0 2 1 0; parallel l m;"
    "touch l c d;";

// A circle a centred where t touches b, the normal n there, and a point p of a on n.
const std::string radial_figure = "circle b 0 0 5; circle e 0 0 7; circle a 0 5 2; point o 0 5; point p 0 7;"
                                  "line t 0 5 1 0; line n 0 5 0 1; touch t b; on o b t n; perpendicular n t;"
                                  "concentric o a; concentric e b; on p a n;";

const std::string tangent_through_point = "circle c 0 0 2; point p 5 0; line l 5 0 -0.9165151 0.4;";
const std::string both_through_point = "; touch c l m; on p l m";

TEST(TangentRules, FindWhatCirclesAndTheirTangentsImply) {
    check_rule_cases({
        {"the second outer common tangent", common_tangents,
         two_equal_circles + "*line k 0 -2 1 0 ~ line k 5 0 0.9165151 0.4; touch k c d", "add parallel k l"},
        {"a circle centred on a contact touches the concentric circle", radial_tangency,
         radial_figure + "*on p e", "add touch a e"},
        {"then the point on it follows", radial_tangency_pruned, radial_figure + "on p e; *touch a e",
         "prune on a p"},
        {"points on a circle shrunk to its centre", zero_radius,
         "circles c; points o p; concentric o c; on p c; *on o c", "add same o p"},
        {"a fixed circle of some radius has no such points", zero_radius,
         "*circle c 0 0 0 ~ circle c 0 0 0.1; fix c; point o 0 0; point p 0 0; concentric o c; on o c; on p "
         "c",
         "add same o p"},
        {"two tangents on one side through a point", tangent_pairs,
         tangent_through_point + "line m 5 0 -0.9165151 0.4; *distance p c 3" + both_through_point,
         "add parallel l m; add same l m"},
        {"not two tangents on either side", tangent_pairs,
         tangent_through_point + "distance p c 3; *line m 5 0 -0.9165151 0.4 ~ line m 5 0 -0.9165151 -0.4" +
             both_through_point,
         "add parallel l m; add same l m"},
        {"touching circles through two points apart", tangent_pairs,
         "circles c d; points p q; touch c d; on p c d; on q c d; *distance p q 2", "add same c d"},
        {"three circles touching at one point", common_contacts,
         "circle c 0 0 1; circle a 2 0 1; circle b 0.5 0 0.5; point p 1 0; touch c a; touch a b; touch b c;"
         "*on p c a b ~ on p c a",
         "prune touch . ."},
        {"two tangents at one point of an ellipse", shared_tangents,
         "ellipse e 0 0 1 0 3 2; circle c 4 0 1; point p 3 0; line l 3 0 0 1; line m 3 0 0 1; touch e l m;"
         "touch c l m; *on p e l m c ~ on p e c",
         "prune touch . [lm]"},
        {"a line through fixed points one above the other", axis_aligned,
         "*line v 0 0 0 1 ~ line v 0 0 0.6 0.8; point a 3 1; point b 3 5; fix v a b; line l 3 0 0 1; on l a "
         "b",
         "add parallel l v"},
        {"a line through fixed points side by side", axis_aligned,
         "line v 0 0 0 1; point a 1 3; point c 1 3; *point b 5 3 ~ point b 5 4; fix v a b c; line l 0 3 1 0;"
         "on l a c b",
         "add perpendicular l v"},
    });
}

TEST(HardConfigurations, FlagACircleOnALadderOfDistances) {
    const auto flagged_after_rule = [](const std::string& third) {
        figure sketch("circle c 0 0 5; radius c 5; point o 0 0; concentric o c; line a 0 0 0 1; on o a;"
                      "line b 2 0 0 1; line d 5 0 0 1; line f 11 0 0 1; distance a b 2; distance b d 3;"
                      "point q 5 0; on q c f;" +
                      third);
        EXPECT_FALSE(sketch["c"].flags.hard_configuration);
        const bool found = rule_angle_coincident(sketch.part().unknown_list);
        EXPECT_EQ(found, sketch["c"].flags.hard_configuration);
        for (const char* name : {"o", "q", "a", "b", "d", "f"})
            EXPECT_EQ(sketch[name].flags.hard_configuration, found) << name;
        // Once flagged, the figure is not found again.
        EXPECT_FALSE(rule_angle_coincident(sketch.part().unknown_list));
        return found;
    };
    EXPECT_TRUE(flagged_after_rule("distance d f 6"));
    EXPECT_FALSE(flagged_after_rule("distance d f 6.01"));
}

} // namespace
} // namespace rkn::test
