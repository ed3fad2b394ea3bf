#include "support/host.h"

#include "automation/dimensioning/autodimension.h"
#include "automation/dimensioning/dimension_candidates.h"
#include "automation/dimensioning/dimension_masks.h"
#include "core/engine_core.h"
#include "graph/dimensions/value_holder.h"
#include "partition/partition.h"
#include "support/engine_of.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace rkn::test {
namespace {

const char* loose_triangle = R"(
point a 0 0
point b 10 0
point c 3 7
line ab 0 0 1 0
line bc 10 0 -7 7
line ca 3 7 -3 -7
fix a ab
coincident k1 a ab
coincident k2 b ab
coincident k3 b bc
coincident k4 c bc
coincident k5 c ca
coincident k6 a ca
evaluate
)";

// Free points, lines and circles, two of the points mirrored in l.
const char* mirrored_pair = R"(
point a 2 1
point b -2 1
point p 0 5
line l 0 0 0 1
line m 0 -1 1 0
circle c 3 4 1
circle d -3 4 2
symmetric s a b l
evaluate
)";

struct offer {
    RKN_d_type type;
    void* first;
    void* second;
};

// What the host is offered, and what it says of each candidate.
struct listener {
    std::vector<offer> offers;
    std::function<double(RKN_d_type, void*, void*)> weight = [](RKN_d_type, void*, void*) { return 0.0; };
    std::function<bool()> abort = [] { return false; };
};
listener* current = nullptr;

// A host that weighs and hears the proposals, and accepts none.
void listen(host& h, listener& l) {
    current = &l;
    h.replace_callbacks([](RKN_frustum_functions& table) {
        table.autodim_weight = [](RKN_d_type type, double, void* g1, void* g2, const double*, const double*,
                                  double, double) { return current->weight(type, g1, g2); };
        table.automatic_dimension = [](RKN_d_type type, double, void*, void*, void* g1, void* g2,
                                       const double*, const double*, double, double) {
            current->offers.push_back({type, g1, g2});
        };
        table.abort = [] { return int(current->abort()); };
    });
}

TEST(Autodimension, AHostThatAcceptsNothingKeepsItsModel) {
    host h(loose_triangle);
    listener l;
    listen(h, l);
    EXPECT_EQ(h.solver().autodimension(), RKN_AUTODIM_COMPLETED);
    EXPECT_GE(l.offers.size(), 3u);
    EXPECT_EQ(h.g("b")->owner_partition()->autodim_constraint_list.size(), 0);
    EXPECT_EQ(h.status("c"), "G_UNDER_DEFINED");
    h.evaluate();
    EXPECT_EQ(h.status("c"), "G_UNDER_DEFINED");
}

TEST(Autodimension, HonoursTheHostsWeights) {
    host h(loose_triangle);
    listener l;
    // Angles are refused, and distances from c come first.
    l.weight = [&](RKN_d_type type, void* g1, void* g2) {
        if (type == RKN_ANGLE) return -1.0;
        return g1 == &h["c"] || g2 == &h["c"] ? 2.0 : 1.0;
    };
    listen(h, l);
    EXPECT_EQ(h.solver().autodimension(), RKN_AUTODIM_COMPLETED);
    ASSERT_FALSE(l.offers.empty());
    for (const offer& o : l.offers) EXPECT_NE(o.type, RKN_ANGLE);
    EXPECT_TRUE(l.offers.front().first == &h["c"] || l.offers.front().second == &h["c"]);
}

TEST(Autodimension, AnAbortBetweenCandidatesLeavesTheModelAsItWas) {
    host h(loose_triangle);
    h.solver().set_option(RKN_OP_ABORT_ON);
    listener l;
    l.abort = [&] { return !l.offers.empty(); };
    listen(h, l);
    EXPECT_EQ(h.solver().autodimension(), RKN_AUTODIM_ABORTED);
    EXPECT_EQ(l.offers.size(), 1u);
    EXPECT_EQ(h.g("b")->owner_partition()->autodim_constraint_list.size(), 0);
    l.abort = [] { return false; };
    h.evaluate();
    EXPECT_EQ(h.status("c"), "G_UNDER_DEFINED");
    EXPECT_TRUE(h.unsolved().empty());
}

// The weighted re-evaluation, with no evaluation before it, meets q at the rim of c beyond X, with v at 5 and
// c grown to 7 about (5, -2); the solves of the automatic dimensioning move c and v again with each dimension
// on trial. The host is told of none of it: v and c stay where the re-evaluation left them.
TEST(Autodimension, LeavesEveryVariableAtTheHostsValue) {
    host h(R"(
point O 0 0
line X 0 0 1 0
fix O X
point p 0 5
circle c 5 0 1
distance q c X 5
variable v of q
equation x -5 1 v
re_evaluate weighted
)");
    ASSERT_DOUBLE_EQ(h.value("v"), 5);
    ASSERT_EQ(h.at("c"), (vec2{5, -2}));
    h.run("autodimension");
    EXPECT_DOUBLE_EQ(h.value("v"), 5);
    EXPECT_EQ(h.at("c"), (vec2{5, -2}));
}

// A candidate is kept for a trial unless the trial check finds its value fixed already, or, for a radius, the
// analysis left the circle below well defined; the host's checks ask the rules of classes and statuses first,
// the candidates only the trial.
TEST(Autodimension, KeepsTheCandidatesWhoseValueTheTrialFindsFree) {
    host h("point o 0 0 \n point p 3 4 \n circle c 0 0 2 \n circle e 5 0 1 \n fix o e \n evaluate");
    partition& part = *h.g("c")->owner_partition();
    const context_scope context(core_of(part).context);
    const partition_scope scope(part);
    part.kind = evaluation_kind::autodimension;
    ASSERT_TRUE(autodim_solve(part));
    ASSERT_EQ(h.g("c")->status(), node_status::under_defined);
    ASSERT_EQ(h.g("e")->status(), node_status::well_defined);

    struct row {
        d_type type;
        const char* first;
        const char* second;
        std::optional<node_status> status_of_first;
        bool impossible;
    };
    const row rows[] = {
        {d_type::radius, "c", nullptr, {}, false},
        {d_type::radius, "c", nullptr, node_status::resolved, true},
        {d_type::radius, "e", nullptr, {}, true},
        {d_type::distance, "p", "o", {}, false},
        {d_type::distance, "c", "o", {}, false},
        {d_type::distance, "e", "o", {}, true},
        {d_type::distance, "e", "o", node_status::under_defined, true},
    };
    for (const row& r : rows) {
        g_node& first = *h.g(r.first);
        g_node* second = r.second ? h.g(r.second) : nullptr;
        const node_status analysed = first.status();
        if (r.status_of_first) first.set_status(*r.status_of_first);
        value_holder holder(r.type, 1.0);
        EXPECT_EQ(candidate_is_impossible(part, holder, first, second), r.impossible)
            << int(r.type) << " " << r.first << " " << (r.second ? r.second : "") << " "
            << (r.status_of_first ? int(*r.status_of_first) : -1);
        first.set_status(analysed);
    }
    part.kind = evaluation_kind::full;
}

TEST(Autodimension, MasksChooseTheKindsOfDimension) {
    host h(loose_triangle);
    listener l;
    listen(h, l);
    h.solver().add_autodimension_mask(RKN_ADG_POINT, RKN_ADG_POINT, RKN_ADD_DISTANCE, RKN_ADM_ALL, 0, nullptr,
                                      nullptr, nullptr, nullptr);
    EXPECT_EQ(h.solver().autodimension(), RKN_AUTODIM_COMPLETED);
    ASSERT_FALSE(l.offers.empty());
    for (const offer& o : l.offers) {
        EXPECT_EQ(o.type, RKN_DISTANCE);
        for (void* end : {o.first, o.second}) EXPECT_EQ(static_cast<item*>(end)->g_type, RKN_POINT);
    }
    // The masks served one run.
    l.offers.clear();
    EXPECT_EQ(h.solver().autodimension(), RKN_AUTODIM_COMPLETED);
    EXPECT_TRUE(
        std::any_of(l.offers.begin(), l.offers.end(), [](const offer& o) { return o.type == RKN_ANGLE; }));
}

// A mask with a direction has the length across it proposed, weighed and offered as directed; without the
// mask nothing directed is offered.
TEST(Autodimension, ADirectedMaskProposesTheLengthAcrossItsDirection) {
    struct directed_offer {
        RKN_directed_type type;
        double value;
        vec2 direction;
        bool operator==(const directed_offer&) const = default;
    };
    static std::vector<directed_offer> weighed, offered;
    for (const bool masked : {true, false}) {
        SCOPED_TRACE(masked);
        host h("point a 0 0 \n point b 3 4 \n fix a \n evaluate");
        weighed.clear(), offered.clear();
        h.replace_callbacks([](RKN_frustum_functions& table) {
            table.autodim_dir_weight = [](RKN_directed_type type, double value, void*, void*,
                                          const double direction[2], void*, const double*, const double*,
                                          double, double) {
                weighed.push_back({type, value, {direction[0], direction[1]}});
                return 0.0;
            };
            table.automatic_dir_dimension = [](RKN_directed_type type, double value, void*, void*, void*,
                                               void*, const double direction[2], void*, void*, const double*,
                                               const double*, double, double) {
                offered.push_back({type, value, {direction[0], direction[1]}});
            };
        });
        double along_x[2] = {1, 0};
        if (masked)
            h.solver().add_autodimension_mask(RKN_ADG_POINT, RKN_ADG_POINT, RKN_ADD_DIRECTED_PARALLEL,
                                              RKN_ADM_ALL, 0, nullptr, nullptr, along_x, nullptr);
        EXPECT_EQ(h.solver().autodimension(), RKN_AUTODIM_COMPLETED);
        const std::vector<directed_offer> across{{RKN_FIXED_DIRECTION, 4, {0, -1}}};
        EXPECT_EQ(weighed, masked ? across : std::vector<directed_offer>{});
        EXPECT_EQ(offered, masked ? across : std::vector<directed_offer>{});
    }
}

TEST(Autodimension, MaskTablesFollowTheirArguments) {
    host h("point a 0 0 \n line l 0 0 1 0 \n circle c 0 0 1");
    autodim_mask_tables masks;
    constraint_ring& none = h.g("a")->owner_partition()->constraint_list;
    const auto add = [&](RKN_autodim_g_type t1, RKN_autodim_g_type t2, RKN_autodim_d_type type,
                         RKN_autodim_mask_option option, const double* values = nullptr,
                         g_node* line = nullptr) {
        masks.add({t1, t2, type, option, {}, {}, values, line}, none);
    };
    add(RKN_ADG_ALL, RKN_ADG_ALL, RKN_ADD_RADII, RKN_ADM_ALL);
    for (int ring = 0; ring < 3; ++ring) EXPECT_EQ(masks.single_count(ring), 1);
    EXPECT_FALSE(masks.has_pair_table());

    add(RKN_ADG_ALL, RKN_ADG_ALL, RKN_ADD_ALL, RKN_ADM_ALL);
    for (int a = 0; a < 6; ++a)
        for (int b = a; b < 6; ++b) {
            EXPECT_EQ(masks.pair_count(a, b, 0), 1);
            const bool angled = (a == 1 || a >= 3) && (b == 1 || b >= 3);
            EXPECT_EQ(masks.pair_count(a, b, 1), angled ? 1 : 0);
        }

    const double along_x[2] = {1, 0};
    add(RKN_ADG_POINT, RKN_ADG_POINT, RKN_ADD_DIRECTED_PERPENDICULAR, RKN_ADM_ALL, along_x);
    add(RKN_ADG_POINT, RKN_ADG_POINT, RKN_ADD_DIRECTED_PARALLEL, RKN_ADM_ALL, along_x);
    ASSERT_EQ(masks.pair_count(0, 0, 0), 3);
    EXPECT_EQ(masks.pair_mask(0, 0, 0, 1)->directed.direction, (vec2{1, 0}));
    EXPECT_EQ(masks.pair_mask(0, 0, 0, 2)->directed.direction, (vec2{0, -1}));

    // Neither values nor a line, both, or a line among the kinds: no mask.
    add(RKN_ADG_POINT, RKN_ADG_POINT, RKN_ADD_DIRECTED_PARALLEL, RKN_ADM_ALL);
    add(RKN_ADG_POINT, RKN_ADG_POINT, RKN_ADD_DIRECTED_PARALLEL, RKN_ADM_ALL, along_x, h.g("l"));
    add(RKN_ADG_POINT, RKN_ADG_LINE, RKN_ADD_DIRECTED_PARALLEL, RKN_ADM_ALL, along_x);
    EXPECT_EQ(masks.pair_count(0, 0, 0), 3);
    EXPECT_EQ(masks.pair_count(0, 1, 0), 1);

    // A geometry type outside the table makes no mask.
    add(static_cast<RKN_autodim_g_type>(7), RKN_ADG_POINT, RKN_ADD_DISTANCE, RKN_ADM_ALL);
    add(static_cast<RKN_autodim_g_type>(-1), RKN_ADG_POINT, RKN_ADD_DISTANCE, RKN_ADM_ALL);
    EXPECT_EQ(masks.pair_count(0, 0, 0), 3);
}

// Each option of a mask draws its pairs from somewhere else: every geometry of the kinds, the ends of the
// symmetric constraints, the listed geometry with the rest or among itself, a symmetry's axis with its ends,
// or the listed pairs. All is free here, so every candidate is offered: the lower kind first, and a distance
// to a circle at its nearest and at its farthest.
TEST(Autodimension, EachMaskOptionOffersThePairsItNames) {
    struct row {
        const char* what;
        RKN_autodim_g_type first_type, second_type;
        RKN_autodim_d_type type;
        RKN_autodim_mask_option option;
        std::vector<const char*> first, second;
        std::multiset<std::string> offered; // the type, then the two ends in the order offered
    };
    const row rows[] = {
        {"radii of all circles",
         RKN_ADG_CIRCLE,
         RKN_ADG_ALL,
         RKN_ADD_RADIUS,
         RKN_ADM_ALL,
         {},
         {},
         {"radius c", "radius d"}},
        {"radius of the listed circle",
         RKN_ADG_CIRCLE,
         RKN_ADG_ALL,
         RKN_ADD_RADIUS,
         RKN_ADM_INTER_G,
         {"d", "a"},
         {},
         {"radius d"}},
        {"no radius from pairs of symmetry",
         RKN_ADG_CIRCLE,
         RKN_ADG_ALL,
         RKN_ADD_RADIUS,
         RKN_ADM_SYMMETRIC_PAIRS,
         {},
         {},
         {}},
        {"symmetric points, met from both",
         RKN_ADG_POINT,
         RKN_ADG_POINT,
         RKN_ADD_DISTANCE,
         RKN_ADM_SYMMETRIC_PAIRS,
         {},
         {},
         {"distance a b", "distance a b"}},
        {"symmetric pairs of one kind only",
         RKN_ADG_POINT,
         RKN_ADG_LINE,
         RKN_ADD_DISTANCE,
         RKN_ADM_SYMMETRIC_PAIRS,
         {},
         {},
         {}},
        {"the listed point with each point",
         RKN_ADG_POINT,
         RKN_ADG_POINT,
         RKN_ADD_DISTANCE,
         RKN_ADM_FROM_G,
         {"p", "m"},
         {},
         {"distance a p", "distance b p"}},
        {"the listed line with each point and line",
         RKN_ADG_POINT,
         RKN_ADG_LINE,
         RKN_ADD_DISTANCE,
         RKN_ADM_FROM_G,
         {"m"},
         {},
         {"distance a m", "distance b m", "distance p m"}},
        {"among the listed only",
         RKN_ADG_ALL,
         RKN_ADG_ALL,
         RKN_ADD_DISTANCE,
         RKN_ADM_INTER_G,
         {"a", "p", "c"},
         {},
         {"distance a p", "distance a c", "distance a c", "distance p c", "distance p c"}},
        {"the axis with the ends of its symmetry",
         RKN_ADG_POINT,
         RKN_ADG_LINE,
         RKN_ADD_DISTANCE,
         RKN_ADM_FROM_SYMMETRY_AXES,
         {},
         {},
         {"distance a l", "distance b l"}},
        {"an axis that is not listed",
         RKN_ADG_POINT,
         RKN_ADG_LINE,
         RKN_ADD_DISTANCE,
         RKN_ADM_FROM_SYMMETRY_AXES,
         {"m"},
         {},
         {}},
        {"no axis without a line among the kinds",
         RKN_ADG_POINT,
         RKN_ADG_POINT,
         RKN_ADD_DISTANCE,
         RKN_ADM_FROM_SYMMETRY_AXES,
         {},
         {},
         {}},
        {"the pairs given, of the kinds",
         RKN_ADG_ALL,
         RKN_ADG_ALL,
         RKN_ADD_DISTANCE,
         RKN_ADM_BETWEEN_PAIRS,
         {"p", "c", "a"},
         {"d", "m", "a"},
         {"distance p d", "distance p d", "distance m c", "distance m c"}},
        {"angles between the pairs given",
         RKN_ADG_LINE,
         RKN_ADG_LINE,
         RKN_ADD_ANGLE,
         RKN_ADM_BETWEEN_PAIRS,
         {"l", "p"},
         {"m", "c"},
         {"angle l m"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        host h(mirrored_pair);
        listener l;
        listen(h, l);
        std::vector<g_node*> first, second;
        for (const char* name : r.first) first.push_back(h.g(name));
        for (const char* name : r.second) second.push_back(h.g(name));
        h.solver().add_autodimension_mask(r.first_type, r.second_type, r.type, r.option,
                                          static_cast<int>(first.size()), first.data(),
                                          second.empty() ? nullptr : second.data(), nullptr, nullptr);
        EXPECT_EQ(h.solver().autodimension(), RKN_AUTODIM_COMPLETED);
        std::multiset<std::string> offered;
        for (const offer& o : l.offers) {
            std::string text = o.type == RKN_ANGLE ? "angle" : o.type == RKN_RADIUS ? "radius" : "distance";
            for (void* end : {o.first, o.second})
                if (end) text += " " + static_cast<item*>(end)->name;
            offered.insert(text);
        }
        EXPECT_EQ(offered, r.offered);
    }
}

TEST(Autodimension, AnErasedGeometryLeavesTheMasks) {
    host h(loose_triangle);
    listener l;
    listen(h, l);
    g_node* listed[] = {h.g("b"), h.g("c")};
    h.solver().add_autodimension_mask(RKN_ADG_POINT, RKN_ADG_POINT, RKN_ADD_DISTANCE, RKN_ADM_INTER_G, 2,
                                      listed, nullptr, nullptr, nullptr);
    h.run("erase c \n evaluate");
    EXPECT_EQ(h.solver().autodimension(), RKN_AUTODIM_COMPLETED);
    EXPECT_TRUE(l.offers.empty());
}

// A mask keeps the geometry it lists until the run; what is erased before then drops out of it, and a mask
// whose axes are all gone asks for none (q and r are mirrored in m, which it did not list).
TEST(Autodimension, AMaskForgetsTheGeometryErasedBeforeItsRun) {
    for (const RKN_autodim_mask_option option :
         {RKN_ADM_FROM_G, RKN_ADM_INTER_G, RKN_ADM_FROM_SYMMETRY_AXES, RKN_ADM_BETWEEN_PAIRS}) {
        SCOPED_TRACE(option);
        host h(std::string(mirrored_pair) + "point q 1 0 \n point r 1 -2 \n symmetric t q r m \n evaluate");
        listener l;
        listen(h, l);
        g_node* first[] = {h.g("l"), h.g("p")};
        g_node* second[] = {h.g("a"), h.g("a")};
        h.solver().add_autodimension_mask(RKN_ADG_ALL, RKN_ADG_ALL, RKN_ADD_DISTANCE, option, 2, first,
                                          second, nullptr, nullptr);
        h.run("erase l \n evaluate");
        EXPECT_EQ(h.solver().autodimension(), RKN_AUTODIM_COMPLETED);
        for (const offer& o : l.offers)
            for (void* end : {o.first, o.second}) EXPECT_NE(static_cast<item*>(end)->name, "l");
        // The pair of p and a, or p with each other point, is all that is left.
        const bool pairs_with_p = option == RKN_ADM_FROM_G || option == RKN_ADM_BETWEEN_PAIRS;
        EXPECT_EQ(l.offers.empty(), !pairs_with_p);
    }
}

} // namespace
} // namespace rkn::test
