#include "cascade/equality/steps.h"
#include "support/figure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace rkn::test {
namespace {

void pruning(partition& p) { prune_by_equal_distances(p.unknown_list, p.internal_constraint_list); }
void implying(partition& p) { imply_from_equal_distances(p.unknown_list, p.internal_constraint_list); }

// Two equal distances that share a pair state one length three times; the first phase of the cascade has
// made them one class by the time the pruning pass runs.
void one_class(partition& p) { merge_duplicate_spans(p.unknown_list); }

// As `check_rule_cases`, on figures whose classes are first joined.
void check_joined_cases(const std::vector<rule_case>& cases) {
    for (const rule_case& one : cases) {
        SCOPED_TRACE(one.name);
        for (drawn variant : {drawn::complete, drawn::near_miss}) {
            figure sketch(one.statements, variant);
            one_class(sketch.part());
            std::vector<std::string> changes = sketch.changes_by(one.rule);
            std::string made;
            for (const std::string& change : changes) made += change + "; ";
            if (variant == drawn::near_miss) {
                EXPECT_EQ(made, "") << "on the near miss";
                continue;
            }
            std::string expected = one.expected;
            bool all_found = true;
            for (std::size_t start = 0; start <= expected.size();) {
                std::size_t end = expected.find(';', start);
                if (end == std::string::npos) end = expected.size();
                std::string pattern = expected.substr(start, end - start);
                pattern.erase(0, pattern.find_first_not_of(' '));
                start = end + 1;
                const auto found =
                    std::find_if(changes.begin(), changes.end(), [&](const std::string& change) {
                        return std::regex_match(change, std::regex(pattern));
                    });
                all_found &= found != changes.end();
                if (found != changes.end()) changes.erase(found);
            }
            EXPECT_TRUE(all_found && changes.empty()) << "expected: " << one.expected << "\nmade: " << made;
        }
    }
}

TEST(EqualDistanceFigures, ConcentricCircles) {
    check_rule_cases({
        {"common tangents of two concentric pairs", pruning,
         "circles c d e f; lines l m; points p q r s; concentric c d; concentric e f; touch l c e; touch m d "
         "f;"
         "on p c l; on q e l; on r d m; on s f m; equal_distance p q r s; *parallel l m",
         "prune span p q; prune span r s"},
        {"the gaps of two concentric pairs of equal radii", pruning,
         "circles c d e f; concentric c d; concentric e f; equal_radius c e; equal_distance c d e f;"
         "*equal_radius d f",
         "prune span c d; prune span e f"},
        {"the gaps of two fixed annuli", pruning,
         "circle a 0 0 5; circle b 0 0 3; *circle x 20 0 5 ~ circle x 20 0 6; circle y 20 0 3; fix a; fix x;"
         "concentric a b; concentric x y; equal_radius b y; equal_distance a b x y",
         "prune span a b; prune span x y"},
        {"a gap measured through the centre", pruning,
         "circles c d; points o p q w z; lines m n; concentric o c; concentric c d; on p c m; on o m n;"
         "on q d; on w c n; on z d n; equal_distance p q w z; *on q m",
         "prune on n o"},
        {"a diameter between two tangents", pruning,
         "circles c d; points x y; lines j k; on x c j; on y c k; touch c j k; concentric x d;"
         "equal_distance j k d x; *on y d",
         "prune span d x; prune span j k"},
        {"a foot on a concentric circle", pruning,
         "circles c d; points o f z; lines t m x; on z c; concentric o c; concentric c d; touch c t; on o m;"
         "on f m d; on x f; equal_distance c d t x; *perpendicular m t",
         "prune on f x"},
        {"points of two circles level with their centres", pruning,
         "circles c d; points o a p q; lines l m; concentric o c; concentric a d; on p c l; on q d l;"
         "on m o a; equal_radius c d; equal_distance o a p q; *parallel l m",
         "prune on d q"},
        {"points of two circles level with their centres, adding", implying,
         "circles c d; points o a p q; lines l m; concentric o c; concentric a d; on p c l; on q d l;"
         "on m o a; equal_distance o p q a; *parallel l m",
         "add equal_radius c d"},
    });
    check_joined_cases({
        {"a parallel of a tangent at the gap's width", pruning,
         "circles c d e f; lines l m; points p q r s; concentric c d; concentric e f; touch l c e; on p c l;"
         "on q e l; on r d m; on s m; equal_distance c d l m; equal_distance e f c d;"
         "equal_distance p q r s; *on s f",
         "prune span p q; prune span r s"},
    });
}

TEST(EqualDistanceFigures, TangentsAndRadii) {
    check_rule_cases({
        {"a tangent at the radius from the centre", pruning,
         "circles c; points o z; lines t; on z c; concentric o c; equal_distance o c o t; *touch c t",
         "prune span c o; prune span o t"},
        {"tangents through fixed points placed alike", pruning,
         "circle c 0 0 1; line j -1 0 0 1; line k 0 -1 1 0; point p -1 0; point q 0 -1; point f -1 -3;"
         "*point g -3 -1 ~ point g -4 -1; line u -5 0 0 1; line v 0 -5 1 0; fix u; fix v; fix f; fix g;"
         "parallel j u; parallel k v; on p c j; on q c k; on f j; on g k;"
         "touch c j k; equal_distance p f q g",
         "prune span f p; prune span g q"},
        {"feet of perpendicular tangents", pruning,
         "circles c; points p q; lines j k; touch c j k; on p c j; on q c k; equal_distance k p j q;"
         "*perpendicular j k",
         "prune span j q; prune span k p"},
        {"a touching circle at the radius from one through the centre", pruning,
         "circles c x y; points o z; on z c; concentric o c; touch c x; equal_distance o c x y; *on o y",
         "prune span c o; prune span x y"},
        {"a tangent segment carried to a concentric circle", pruning,
         "circles c d; points p q r s; lines l m n; on p c l; on q l m; touch c l; perpendicular l m;"
         "on r m n; on s n d; parallel n l; concentric c d; equal_distance p q r s; *touch d n",
         "prune span p q; prune span r s"},
        {"equal circles on one side of a tangent", pruning,
         "circle c 0 1 1; *circle d 5 1 1 ~ circle d 5 -1 1; line l 0 0 1 0; point a 0 1; *point b 5 1 ~ "
         "point b 5 -1; point p 0 0; point q 5 0; concentric a c; concentric b d; on p c l; on q d l;"
         "touch l c d; equal_radius c d; equal_distance a b p q",
         "prune span a b; prune span p q"},
        {"equal circles on one side of a tangent, adding", implying,
         "circle c 0 1 1; *circle d 5 1 1 ~ circle d 5 -1 1; line l 0 0 1 0; point a 0 1; *point b 5 1 ~ "
         "point b 5 -1; point p 0 0; point q 5 0; points x y; concentric a c; concentric b d; on p c l;"
         "on q d l; touch l c d; equal_radius c d; equal_distance a b x y",
         "add span p q"},
    });
}

} // namespace
} // namespace rkn::test
