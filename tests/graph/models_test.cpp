// What the engine keeps between calls (the memory of its nodes, the indexes of large rigid groups and of
// hubs, the count of changes to the graph) must give a model the answers that a model made afresh would get,
// whatever was edited before and whatever other models live or have gone beside it.

#include "support/host.h"

#include <cmath>
#include <memory>

namespace rkn::test {
namespace {

constexpr int rungs = 40;
constexpr int equal_circles = 20;

// A ladder of lines that distances hold rigidly, with points hung from it, and a circle that many others
// are equal to, all drawn where the constraints hold.
std::string rigid_ladder_and_hub() {
    std::string script = "line l0 0 0 1 0 \n fix l0 \n point o 0 -10 \n fix o \n circle h 0 -10 1 \n"
                         "concentric oh o h \n radius rh h 1 \n";
    for (int i = 1; i < rungs; ++i) {
        const std::string n = std::to_string(i), y = std::to_string(i);
        script += "line l" + n + " 0 " + y + " 1 0 \n distance j" + n + " l" + std::to_string(i - 1) + " l" +
                  n + " 1 \n";
    }
    for (int i = 1; i <= equal_circles; ++i) {
        const std::string n = std::to_string(i), x = std::to_string(3 * i);
        script += "point p" + n + " " + x + " " + std::to_string(i) + " \n coincident on" + n + " p" + n +
                  " l" + n + " \n distance dx" + n + " p" + n + " o " +
                  std::to_string(std::hypot(3 * i, i + 10)) + " \n circle c" + n + " " + x + " " +
                  std::to_string(i) + " 1 \n concentric k" + n + " p" + n + " c" + n + " \n equal_radius e" +
                  n + " c" + n + " h \n";
    }
    return script;
}

// Two large rigid groups that non-merging distances link twice: a ladder of lines, and a stack of coincident
// points held by a fixed one. P and S hang from the ends of the ladder and are measured from the stack.
std::string linked_groups() {
    std::string script = "point Z 50 -5 \n fix Z \n point Q0 50 -5 \n coincident qz Q0 Z \n";
    for (int i = 1; i < 30; ++i)
        script += "point Q" + std::to_string(i) + " 50 -5 \n coincident q" + std::to_string(i) + " Q" +
                  std::to_string(i) + " Q" + std::to_string(i - 1) + " \n";
    script += "point P 0 -5 \n point S 0 59 \n";
    for (int i = 0; i < 60; ++i) {
        script += "line l" + std::to_string(i) + " 0 " + std::to_string(i) + " 1 0 \n";
        if (i > 0)
            script += "distance j" + std::to_string(i) + " l" + std::to_string(i - 1) + " l" +
                      std::to_string(i) + " 1 \n";
    }
    return script + "coincident onP P l0 \n distance pq P Q3 50 \n coincident onS S l59 \n" +
           "distance sq S Q7 " + std::to_string(std::hypot(50, 64)) + " \n" +
           "distance near Q5 l5 10 \n distance far Q20 l20 25 \n";
}

// Each item's status and numbers, in the order of the script.
struct model_state {
    std::vector<std::string> names, statuses;
    std::vector<double> numbers;
};

model_state state_of(host& h) {
    model_state state;
    for (const item& one : h.items()) {
        if (one.erased || one.name.empty()) continue;
        state.names.push_back(one.name);
        state.statuses.push_back(h.status(one.name));
        for (double number : {one.point.x, one.point.y, one.direction.x, one.direction.y, one.radius})
            state.numbers.push_back(number);
    }
    return state;
}

void expect_same(const model_state& got, const model_state& wanted) {
    ASSERT_EQ(got.names, wanted.names);
    for (std::size_t i = 0; i < got.names.size(); ++i)
        EXPECT_EQ(got.statuses[i], wanted.statuses[i]) << got.names[i];
    ASSERT_EQ(got.numbers.size(), wanted.numbers.size());
    for (std::size_t i = 0; i < got.numbers.size(); ++i)
        EXPECT_NEAR(got.numbers[i], wanted.numbers[i], 1e-9) << got.names[i / 5];
}

// An edit after an evaluation, and the model that a host would make in the state it leaves.
struct edit_case {
    const char* what;
    std::string (*model)();
    const char* edit;
};

const edit_case edits[] = {
    {"a rung's distance changes", rigid_ladder_and_hub, "change j12 2"},
    {"a rung of the ladder is fixed", rigid_ladder_and_hub, "fix l30"},
    {"the ladder is cut and tied again elsewhere", rigid_ladder_and_hub,
     "erase j20 \n distance tie l0 l20 20"},
    {"a hub's equal radius goes", rigid_ladder_and_hub, "erase e7"},
    {"the hub's radius changes", rigid_ladder_and_hub, "change rh 1.5"},
    {"a rung is held twice", rigid_ladder_and_hub, "distance twice l0 l10 10"},
    {"a circle is erased with its constraints", rigid_ladder_and_hub, "erase c4"},
    {"a circle is made where an erased one was", rigid_ladder_and_hub,
     "erase c4 \n circle n4 12 4 1 \n concentric nk4 p4 n4 \n equal_radius ne4 n4 h"},
    {"one of two links between groups goes", linked_groups, "erase far"},
    {"a measure from the held group changes", linked_groups, "change pq 40"},
    {"the linked ladder is fixed in the middle", linked_groups, "fix l30"},
    {"the linked ladder is cut", linked_groups, "erase j40 \n distance tie l0 l40 40"},
};

TEST(Models, EditedModelAnswersAsOneMadeInItsFinalState) {
    for (const edit_case& one : edits) {
        SCOPED_TRACE(one.what);
        host edited(one.model());
        edited.run("evaluate");
        edited.run(one.edit);
        edited.run("re_evaluate");
        edited.run("evaluate");
        host fresh(one.model());
        fresh.run(one.edit);
        fresh.run("evaluate");
        expect_same(state_of(edited), state_of(fresh));
    }
}

// Two models follow the same edits, one step each in turn, and are destroyed in either order; each answers as
// a model alone would.
TEST(Models, ModelsSideBySideAnswerAsModelsAlone) {
    const char* steps[] = {"evaluate",
                           "change j12 2 \n re_evaluate",
                           "erase j20 \n distance tie l0 l20 20 \n evaluate",
                           "drag p5 0.5 0.2 3",
                           "undo",
                           "fix l30 \n re_evaluate"};
    std::vector<model_state> alone;
    {
        host lone(rigid_ladder_and_hub());
        for (const char* step : steps) {
            lone.run(step);
            alone.push_back(state_of(lone));
        }
    }
    for (const bool first_goes_first : {true, false}) {
        SCOPED_TRACE(first_goes_first);
        auto first = std::make_unique<host>(rigid_ladder_and_hub());
        auto second = std::make_unique<host>(rigid_ladder_and_hub());
        for (std::size_t i = 0; i < std::size(steps); ++i) {
            for (auto* model : {&first, &second}) {
                if (!*model) continue;
                (*model)->run(steps[i]);
                expect_same(state_of(**model), alone[i]);
            }
            if (i == 2) (first_goes_first ? first : second).reset();
        }
    }
}

// A floating triangle with chains of points hung from two of its corners, drawn where the constraints do not
// hold, so that the nodes that the host lists decide what stays in place.
constexpr std::string_view floating_pieces = R"(
    point a 1 1
    point b 4.3 0.8
    point c 3.9 5.2
    point d 2.2 0.1
    point e 2.5 1.3
    point p 7 7
    point q 7.5 8
    distance ab a b 3
    distance bc b c 4
    distance ca c a 5
    distance ad a d 2
    distance de d e 1
    distance cp c p 2
    distance pq p q 2
)";

std::vector<g_node*> nodes_named(host& h, const std::vector<std::string>& names) {
    std::vector<g_node*> nodes;
    for (const std::string& name : names) nodes.push_back(h.g(name));
    return nodes;
}

// An edit, solved again moving the listed nodes by preference.
void edit_and_list(host& h, const char* edit, const std::vector<std::string>& listed) {
    std::vector<g_node*> nodes = nodes_named(h, listed);
    h.run(edit);
    h.solver().re_evaluate(static_cast<int>(nodes.size()), nodes.data(), 1, RKN_STANDARD_SOLVE);
}

void evaluate_and_list(host& h, const std::vector<std::string>& listed) {
    std::vector<g_node*> nodes = nodes_named(h, listed);
    h.solver().evaluate(static_cast<int>(nodes.size()), nodes.data(), RKN_STANDARD_SOLVE);
    edit_and_list(h, "change ca 5.5", listed);
}

// The host lists nodes, then erases or resets some, or another model lists its own, and then lists nodes
// again, on an edit that may keep the plan.
struct relisting_case {
    const char* what;
    std::vector<std::string> first_list;
    const char* edit;
    bool resets_e;
    std::vector<std::string> neighbour_list, last_list;
};

const relisting_case relistings[] = {
    {"the list shrinks to its start", {"a", "e"}, "", false, {}, {"a"}},
    {"unlisted nodes are erased", {"a", "b", "e"}, "erase p \n erase q \n erase d", false, {}, {"c"}},
    {"a listed node is erased", {"a", "b", "e", "q"}, "erase b", false, {}, {"c", "p"}},
    {"a listed node is reset", {"a", "e"}, "", true, {}, {"a"}},
    {"a neighbour lists its own", {"a", "e"}, "", false, {"c", "b", "a", "d", "p"}, {"a"}},
    {"a neighbour lists after an erase", {"c", "b", "d"}, "erase d", false, {"a", "b", "p"}, {"c", "b"}},
    {"a neighbour lists as many as the last list", {"a", "e"}, "", false, {"a"}, {"a"}},
};

model_state relisted(const relisting_case& one) {
    host h(floating_pieces);
    evaluate_and_list(h, one.first_list);
    h.run(one.edit);
    if (one.resets_e) h.solver().reset(h.g("e"));
    std::unique_ptr<host> neighbour;
    if (!one.neighbour_list.empty()) {
        neighbour = std::make_unique<host>(floating_pieces);
        evaluate_and_list(*neighbour, one.neighbour_list);
    }
    edit_and_list(h, "change ca 5.2", one.last_list);
    return state_of(h);
}

// The engine skips a walk over every node while the numbers that the listed nodes hold are all the numbers
// given, in every model. A bystander model that keeps a longer list of its own makes it walk every time, and
// the answers must be the same; a neighbour that lists its own must change nothing either.
TEST(Models, NodesListedAgainAnswerAsWhenEveryNodeIsChecked) {
    for (const relisting_case& one : relistings) {
        SCOPED_TRACE(one.what);
        model_state checked;
        {
            host bystander(floating_pieces);
            evaluate_and_list(bystander, {"a", "b", "c", "d", "e", "p", "q"});
            checked = relisted(one);
        }
        expect_same(relisted(one), checked);
        relisting_case without_neighbour = one;
        without_neighbour.neighbour_list.clear();
        expect_same(relisted(without_neighbour), checked);
    }
}

} // namespace
} // namespace rkn::test
