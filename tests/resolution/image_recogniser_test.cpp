// A chain of mirror images is resolved from one of its ends, whichever member the question is asked of.

#include "core/engine_core.h"
#include "graph/class_numbering.h"
#include "graph/walks/relation_regions.h"
#include "partition/node_passes.h"
#include "partition/partition.h"
#include "resolution/solvability/image_recogniser.h"
#include "support/engine_of.h"
#include "support/host.h"

#include <string>

namespace rkn::test {
namespace {

// Points p0 to p`last`, one apart from the next by four, each the mirror image of the one before in a fixed
// axis between them. A distance to a fixed point holds each end, and `extra` may add more.
std::string mirrored_chain(int last, const std::string& extra = "") {
    std::string script = "point f0 -2 -3 \n";
    for (int i = 0; i <= last; ++i) {
        const std::string at = std::to_string(4 * i - 2) + " 1 \n";
        script += "point p" + std::to_string(i) + " " + at;
        if (i == 0) continue;
        const std::string axis = "a" + std::to_string(i), previous = "p" + std::to_string(i - 1);
        script += "line " + axis + " " + std::to_string(4 * i - 4) + " 0 0 1 \n fix " + axis + "\n";
        script +=
            "symmetric s" + std::to_string(i) + " " + previous + " p" + std::to_string(i) + " " + axis + "\n";
    }
    const std::string end = "p" + std::to_string(last);
    script += "point fe " + std::to_string(4 * last - 2) +
              " -3 \n fix f0 fe \n distance d0 p0 f0 4 \n distance de " + end + " fe 4 \n";
    return script + extra;
}

struct chain_answer {
    solve_code code;
    std::string representative; // the point's name
    std::string first_step_to;  // the point that the step read first out of the asked point's link leads to
};

std::string name_of(host& h, const g_node* node) {
    for (int i = 0; h.g("p" + std::to_string(i)); ++i)
        if (node == h.g("p" + std::to_string(i))) return "p" + std::to_string(i);
    return node ? "another node" : "none";
}

// Asked as an evaluation asks it, with the symmetries standing as structures.
chain_answer ask(host& h, const std::string& asked) {
    g_node& node = *h.g(asked);
    const call_scope scope(core_of(node));
    return within_owner_of(node, [&](partition& part) {
        part.invalidate();
        part.kind = evaluation_kind::full;
        partition_sort_and_reset_nodes(part);
        number_list_classes(*node.list(), false);
        chain_answer answer{};
        edge_stack boundary;
        collect_region_boundary(node, relation_class::location, boundary);
        for (const half_edge* edge : boundary)
            if (is_step_edge(*edge)) {
                answer.first_step_to = name_of(h, structure_partner_of_end(*edge));
                break;
            }
        g_node* representative = nullptr;
        answer.code = mirror_or_chain_candidate(node, &representative);
        answer.representative = name_of(h, representative);
        return answer;
    });
}

// From inside, both ends are reached. The search follows the step that the link reads first to the end of
// its branch before it tries another, however much nearer the other end is.
TEST(ImageRecogniser, FollowsTheStepReadFirstToTheEndOfTheChain) {
    struct case_ {
        int last;
        const char* end_from_p1;
    };
    for (const case_& c : {case_{2, "p2"}, case_{3, "p3"}}) {
        host h(mirrored_chain(c.last));
        const chain_answer inside = ask(h, "p1");
        ASSERT_EQ(inside.first_step_to, "p2") << c.last;
        EXPECT_EQ(inside.code, solve_code::step_chain) << c.last;
        EXPECT_EQ(inside.representative, c.end_from_p1) << c.last;
        for (const std::string& end : {std::string("p0"), "p" + std::to_string(c.last)}) {
            const chain_answer at_end = ask(h, end);
            EXPECT_EQ(at_end.code, solve_code::step_chain) << c.last << end;
            EXPECT_EQ(at_end.representative, end) << c.last << end;
        }
    }
}

// A third constraint leaving the chain, wherever it is, leaves the chain to a general solve.
TEST(ImageRecogniser, GivesUpAChainWithThreeConstraintsLeavingIt) {
    for (const char* third : {"distance d1 p1 f0 5 \n", "distance d3 p0 fe 9 \n"}) {
        host h(mirrored_chain(2, third));
        for (const char* asked : {"p0", "p1", "p2"})
            EXPECT_EQ(ask(h, asked).code, solve_code::none) << third << asked;
    }
}

} // namespace
} // namespace rkn::test
