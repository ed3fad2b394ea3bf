// Every kind of node the host can make, linked to the others and then erased in many orders. Under the
// sanitizers a dangling link or a leak shows as a failure; without them the queries must still agree with
// what is left.

#include "graph/constraints/d_node.h"
#include "graph/constraints/d_node_base.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/g_node.h"
#include "graph/unknowns/v_node.h"
#include "support/host.h"

#include <algorithm>
#include <random>

namespace rkn::test {
namespace {

constexpr std::string_view every_kind = R"(
    point a 0 0
    point b 3 1
    point m 1.5 2
    line l 0 0 1 0
    line k 0 2 1 0.1
    circle c 5 5 2
    circle d 5 5 3
    ellipse e 10 0 1 0 3 1
    point s1 0 5
    point s2 2 6
    point s3 4 5
    spline sp 2 s1 s2 s3
    point g1 8 8
    point g2 9 8
    set grp g1 g2
    scalable_set big d
    pattern pat l
    point pm 20 0
    fix a l
    distance ab a b 4
    distance along a m 2 along 1 0
    angle turn l k 10
    coincident on_l b l
    coincident on_sp m sp at 0.3
    tangent touch c k
    parallel par l k
    perpendicular per l k
    concentric cc c d
    equal_radius er c d
    radius rc c 2
    major_radius maj e 3
    minor_radius min e 1
    symmetric sym a b k
    midpoint mid a b m
    equal_distance eq a b a m
    patterned step pm a pat 1
    variable v of ab
    variable w 3
    equation sum -7 1 v 1 w
)";

// Each node of the model with a way to erase it; r and p nodes live beside the script's items.
struct model_under_test {
    host h{every_kind};
    std::vector<item*> nodes;

    model_under_test() {
        h.add_offset("off", "e", RKN_OFFSET_RIGHT, 0.5);
        h.add_curve("curve", {.at = [](double t, RKN_discontinuity_side) {
                        return curve_point{{t, t * t}, {1, 2 * t}, {0, 2}};
                    }});
        item& radius =
            h.add_item({.name = "radius_node", .d_type = RKN_RADIUS, .value = 2}, sketch::role::variable);
        radius.node = sketch::unless_refused(h.solver().add_r(&radius, h.g("c")));
        item& tied = h.add_item({.name = "radius_variable", .value = 2}, sketch::role::variable);
        tied.node = sketch::unless_refused(h.solver().add_v(&tied, radius.as<r_node>()));
        parameter = h.solver().parameter_node(&h.add_item({.name = "parameter"}), h.g("sp"), h.d("on_sp"));
        h.add_relation("bend", {"w"}, {.residual = [] { return 0.0; }});
        h.solver().add_g_to_e(&h.add_item({.name = "g_term"}), h["bend"].as<e_node>(), h.g("b"));
        h.solver().add_p_to_e(&h.add_item({.name = "p_term"}), h["bend"].as<e_node>(), parameter);
        for (const item& one : h.items())
            if (one.node.index() != 0) nodes.push_back(const_cast<item*>(&one));
    }

    p_node* parameter = nullptr;
};

// Asks every question about every node that is left, so that a stale link is followed.
int ask_everything(host& h) {
    int answers = 0;
    auto& s = h.solver();
    for (const item& one : h.items()) {
        if (g_node* g = one.as<g_node>()) {
            answers += s.get_d_of_g(g, 0, nullptr, nullptr) + s.get_e_of_g(g, 0, nullptr, nullptr) +
                       s.get_g_of_g(g, 0, nullptr, nullptr) + s.get_p_of_g(g, 0, nullptr, nullptr) +
                       s.get_r_of_g(g, 0, nullptr, nullptr) + s.get_s_of_g(g, nullptr, nullptr);
            answers += static_cast<int>(s.status(g));
        } else if (d_node* d = one.as<d_node>()) {
            answers += s.get_g_of_d(d, 0, nullptr, nullptr) + s.get_p_of_d(d, 0, nullptr, nullptr) +
                       s.get_v_of_d(d, nullptr, nullptr) + static_cast<int>(s.status(d));
        } else if (v_node* v = one.as<v_node>()) {
            answers += s.get_d_of_v(v, 0, nullptr, nullptr) + s.get_e_of_v(v, 0, nullptr, nullptr) +
                       s.get_r_of_v(v, nullptr, nullptr);
        } else if (e_node* e = one.as<e_node>()) {
            answers += s.get_g_of_e(e, 0, nullptr, nullptr) + s.get_v_of_e(e, 0, nullptr, nullptr) +
                       s.get_p_of_e(e, 0, nullptr, nullptr);
        } else if (r_node* r = one.as<r_node>()) {
            answers += s.get_g_of_r(r, nullptr, nullptr) + s.get_v_of_r(r, nullptr, nullptr);
        }
    }
    return answers + s.list_g_nodes(0, nullptr, nullptr) + s.list_d_nodes(0, nullptr, nullptr, nullptr) +
           s.list_p_nodes(0, nullptr, nullptr);
}

// What each half-edge keeps of its constraint is what the constraint says.
void expect_edges_answer_for_constraints(const g_node& node) {
    for (const edge_ring* ring : {&node.incident, &node.radius_edges, &node.terms})
        for (const half_edge& edge : ring->all()) {
            const d_node_base& holder = edge.holder();
            EXPECT_EQ(edge.holder_type(), holder.type());
            const d_node* constraint = holder.is_d_node() ? &edge.constraint() : nullptr;
            EXPECT_EQ(edge.is_bundle(), constraint && constraint->bundle);
            for (int k = 0; k < static_cast<int>(relation_class::none); ++k) {
                const auto which = static_cast<relation_class>(k);
                EXPECT_EQ(edge.merges(which), constraint && constraint->merges(which));
            }
        }
}

// The counts that each ring keeps of its attached constraints by type agree with a walk of the ring, and
// each half-edge with its constraint.
void expect_tallies_agree(const host& h) {
    for (const item& one : h.items()) {
        const g_node* g = one.as<g_node>();
        if (!g) continue;
        SCOPED_TRACE(one.name);
        expect_edges_answer_for_constraints(*g);
        attached_tally walked;
        for (const half_edge& edge : g->attached_edges()) walked.add(edge.holder().type(), 1);
        const attached_tally& kept = g->incident.tally();
        EXPECT_EQ(kept.equal_radii, walked.equal_radii) << one.name;
        EXPECT_EQ(kept.curve_lengths, walked.curve_lengths) << one.name;
        EXPECT_EQ(kept.spline_conditions, walked.spline_conditions) << one.name;
        // Where the ring keeps its equal radii aside, the others are those of a walk, in its order.
        if (const edge_stack* besides = g->incident.attached_besides_equal_radii()) {
            std::vector<const half_edge*> others;
            for (const half_edge& edge : g->attached_edges())
                if (!edge.holder().is(d_type::equal_radius)) others.push_back(&edge);
            const auto& kept_aside = besides->oldest_first();
            EXPECT_EQ(std::vector<const half_edge*>(kept_aside.begin(), kept_aside.end()), others)
                << one.name;
        }
    }
}

int live_nodes(const host& h) {
    return static_cast<int>(
        std::ranges::count_if(h.items(), [](const item& one) { return one.node.index(); }));
}

TEST(NodeGraph, EveryKindIsMadeAndLinked) {
    model_under_test m;
    for (const item& one : m.h.items())
        if (!one.name.ends_with("term") && one.name != "parameter") {
            EXPECT_NE(one.node.index(), 0u) << one.name;
        }
    EXPECT_NE(m.parameter, nullptr);
    EXPECT_EQ(m.nodes.size(), 43u);
    auto& s = m.h.solver();
    EXPECT_EQ(s.get_d_of_g(m.h.g("a"), 0, nullptr, nullptr), 6); // ab, along, sym, mid, eq, step
    EXPECT_EQ(s.get_g_of_e(m.h["bend"].as<e_node>(), 0, nullptr, nullptr), 1);
    EXPECT_EQ(s.get_p_of_e(m.h["bend"].as<e_node>(), 0, nullptr, nullptr), 1);
    EXPECT_EQ(s.get_r_of_g(m.h.g("c"), 0, nullptr, nullptr), 2); // the script's radius and ours
    expect_tallies_agree(m.h);
    m.h.evaluate();
    EXPECT_GT(ask_everything(m.h), 0);
    expect_tallies_agree(m.h);
}

// Erasing a node takes what depends on it; whatever is left answers its questions, and the model can still be
// evaluated.
TEST(NodeGraph, NodesAreErasedInAnyOrder) {
    const auto erase_in = [](model_under_test& m, std::vector<item*> order, bool evaluate_between) {
        for (item* one : order) {
            if (one->erased) continue;
            const int before = live_nodes(m.h);
            m.h.erase(*one);
            EXPECT_LT(live_nodes(m.h), before) << one->name;
            ask_everything(m.h);
            expect_tallies_agree(m.h);
            if (evaluate_between) m.h.evaluate();
        }
        EXPECT_EQ(live_nodes(m.h), 0);
        EXPECT_EQ(m.h.solver().list_g_nodes(0, nullptr, nullptr), 0);
        EXPECT_EQ(m.h.solver().list_d_nodes(0, nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(m.h.solver().list_p_nodes(0, nullptr, nullptr), 0);
    };
    {
        model_under_test m;
        erase_in(m, m.nodes, false);
    }
    {
        model_under_test m;
        m.h.evaluate();
        erase_in(m, {m.nodes.rbegin(), m.nodes.rend()}, true);
    }
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        model_under_test m;
        if (seed % 2) m.h.evaluate();
        std::vector<item*> order = m.nodes;
        std::shuffle(order.begin(), order.end(), std::mt19937(seed));
        erase_in(m, order, seed % 3 == 0);
    }
}

// A circle that many others are equal to, each of them about a fixed centre of its own, and a line that the
// circle touches.
std::string hub_model(int circles) {
    std::string script = "point o 0 0 \n circle h 0 0 1 \n line t 0 -1 1 0 \n fix o \n concentric ho o h \n"
                         "radius rh h 1 \n tangent ht h t \n";
    for (int i = 1; i <= circles; ++i) {
        const std::string n = std::to_string(i), x = std::to_string(3 * i);
        script += "point p" + n + " " + x + " 0 \n circle c" + n + " " + x + " 0 1.5 \n fix p" + n +
                  " \n concentric k" + n + " p" + n + " c" + n + " \n equal_radius e" + n + " c" + n +
                  " h \n";
    }
    return script;
}

// The hub's equal radii are counted, not walked, while they are plain. Whatever happens to its ring, the
// others that it keeps aside are those that a walk finds, in the walk's order.
TEST(NodeGraph, EqualRadiiKeptAsideFollowEdits) {
    constexpr int circles = 24;
    const auto besides = [](host& h) { return h.g("h")->incident.attached_besides_equal_radii(); };
    {
        host h(hub_model(circles));
        ASSERT_NE(besides(h), nullptr);
        EXPECT_EQ(besides(h)->size(), 2); // the concentric and the tangent
        const auto edge_of = [&](const std::string& name) -> half_edge& {
            d_node& constraint = *h.d(name);
            return &constraint.first() == h.g("h") ? constraint.first_edge() : constraint.second_edge();
        };
        for (half_edge* edge : {&edge_of("e3"), &edge_of("ht"), &edge_of("e7")}) {
            besides(h);
            edge->detach();
            expect_tallies_agree(h);
        }
        for (half_edge* edge : {&edge_of("ht"), &edge_of("e3")}) {
            besides(h);
            edge->attach();
            expect_tallies_agree(h);
        }
        h.d("e5")->set_status(node_status::not_resolvable);
        EXPECT_EQ(besides(h), nullptr);
        h.d("e5")->set_status(node_status::unknown);
        EXPECT_NE(besides(h), nullptr);
    }
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        host h(hub_model(circles));
        std::vector<std::string> order{"ht"};
        for (int i = 1; i <= circles; i += 4) order.push_back("e" + std::to_string(i));
        for (int i = 2; i <= circles; i += 5) order.push_back("k" + std::to_string(i));
        std::shuffle(order.begin(), order.end(), std::mt19937(seed));
        for (const std::string& name : order) {
            besides(h); // current before the erasure
            h.erase(h[name]);
            expect_tallies_agree(h);
        }
        h.run("evaluate \n change rh 2 \n re_evaluate");
        for (int i = 1; i <= circles; ++i) {
            if (h["e" + std::to_string(i)].erased) continue;
            EXPECT_NEAR(h.radius("c" + std::to_string(i)), 2, 1e-9) << i;
        }
    }
}

// A status that comes back from where it was kept, as when an evaluation is undone, counts as a change too.
TEST(NodeGraph, EqualRadiiKeptAsideFollowARestoredStatus) {
    host h(hub_model(24));
    const auto besides = [&] { return h.g("h")->incident.attached_besides_equal_radii(); };
    d_node& radius = *h.d("e5");
    const auto keep = [&](void (d_node_base::*keep_status)()) {
        radius.set_status(node_status::not_resolvable);
        (radius.*keep_status)();
        radius.set_status(node_status::unknown);
    };
    const std::pair<void (d_node_base::*)(), void (d_node_base::*)()> kept_and_restored[] = {
        {&d_node_base::save_status, &d_node_base::swap_saved_status},
        {&d_node_base::save_previous_status, &d_node_base::swap_previous_status}};
    for (const auto& [keep_status, restore_status] : kept_and_restored) {
        keep(keep_status);
        ASSERT_NE(besides(), nullptr);
        (radius.*restore_status)();
        EXPECT_TRUE(radius.is(node_status::not_resolvable));
        EXPECT_EQ(besides(), nullptr);
        (radius.*restore_status)();
        EXPECT_NE(besides(), nullptr);
    }
}

// The model goes with every node still in it.
// The count that lets a pass skip models without parameter nodes follows their making and erasing.
TEST(NodeGraph, ParameterNodesAreCountedWhileTheyLive) {
    const int before = p_node::live_count();
    {
        model_under_test m;
        const int made = p_node::live_count();
        EXPECT_GT(made, before);
        m.h.erase(m.h["on_sp"]);
        EXPECT_LT(p_node::live_count(), made);
        m.h.evaluate();
    }
    EXPECT_EQ(p_node::live_count(), before);
}

// While no variable lives, the walks take every constraint to be tied to none: the count follows the
// variables' making and erasing, tied or free.
TEST(NodeGraph, VariablesAreCountedWhileTheyLive) {
    const int before = v_node::live_count();
    {
        model_under_test m;
        const int made = v_node::live_count();
        EXPECT_GE(made, before + 2);
        m.h.erase(m.h["v"]);
        m.h.erase(m.h["w"]);
        EXPECT_EQ(v_node::live_count(), made - 2);
        m.h.evaluate();
    }
    EXPECT_EQ(v_node::live_count(), before);
}

// Equal distances are solved through constraints that share one unknown, and a split leaves a relation on
// each side; both are counted while they live.
TEST(NodeGraph, ConstraintsThatFollowTheirUnknownAreCountedWhileTheyLive) {
    const int before = unknown_owned_count::live();
    {
        host h("point p0 0 0 \n point p1 1 0 \n point p2 1 1 \n fix p0 \n"
               "equal_distance k p0 p1 p1 p2 \n evaluate");
        const int made = unknown_owned_count::live();
        EXPECT_GT(made, before);
        h.run("erase k \n evaluate");
        EXPECT_LT(unknown_owned_count::live(), made);
    }
    EXPECT_EQ(unknown_owned_count::live(), before);
}

// A dimension has one variable: a second name for it is the same node, and goes with it whichever name
// is erased, so that no name is left on an erased node.
TEST(NodeGraph, BothNamesOfADimensionsVariableGoWithIt) {
    for (const char* erased : {"v", "w"}) {
        host h("point p 11 -29 \n line Y 0 0 0 1 \n fix Y \n distance d p Y 11 \n"
               "variable v of d \n variable w of d \n evaluate");
        ASSERT_NE(h["v"].as<v_node>(), nullptr);
        EXPECT_EQ(h["v"].as<v_node>(), h["w"].as<v_node>());
        h.run(std::string("erase ") + erased + " \n re_evaluate");
        for (const char* name : {"v", "w"}) {
            EXPECT_TRUE(h[name].erased) << name << " after erasing " << erased;
            EXPECT_EQ(h[name].as<v_node>(), nullptr) << name << " after erasing " << erased;
        }
        EXPECT_EQ(h.status("d"), "D_SOLVED");
    }
}

TEST(NodeGraph, AModelIsDestroyedWithItsNodes) {
    model_under_test m;
    m.h.evaluate();
    m.h.run("change ab 5 \n re_evaluate \n drag b 0.5 0.5 3");
}

} // namespace
} // namespace rkn::test
