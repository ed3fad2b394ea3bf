// A rigid body of thousands of members is recognised and placed without a deep stack.

#include "support/host.h"
#include "support/near.h"
#include "support/small_stack.h"

namespace rkn::test {
namespace {

// Names run from p0 to p4999, so recursion that took a frame per member would go thousands of
// calls deep.
constexpr int members = 5000;

std::string numbered(const char* prefix, int i) { return prefix + std::to_string(i); }

struct long_body {
    const char* name;
    std::string (*member)(int i);
    std::string (*join)(int i);
    std::string ends;
    double x; // where all the members end up
};

// Each end of a chain carries one dimension, so neither end can be placed alone: for the points, a
// gives x = 3 at p0 and b gives y = 4 at p4999. For the circles, p0 has radius 1 and touches Y,
// hence x = 1. Starts differ by 1e-6, the smallest step that std::to_string keeps in its six
// decimals.
const long_body bodies[] = {
    {"coincident points",
     [](int i) { return "point " + numbered("p", i) + " 3.1 " + std::to_string(3.9 + i * 1e-6) + "\n"; },
     [](int i) {
         return "coincident " + numbered("k", i) + " " + numbered("p", i - 1) + " " + numbered("p", i) + "\n";
     },
     "distance a Y p0 3 \n distance b X p" + std::to_string(members - 1) + " 4\n", 3},
    {"concentric circles",
     [](int i) {
         return "circle " + numbered("p", i) + " 2.2 " + std::to_string(3.1 + i * 1e-6) + " " +
                std::to_string(1 + i) + "\n radius " + numbered("r", i) + " " + numbered("p", i) + " " +
                std::to_string(1 + i) + "\n";
     },
     [](int i) {
         return "concentric " + numbered("k", i) + " " + numbered("p", i - 1) + " " + numbered("p", i) + "\n";
     },
     "tangent a p0 Y \n distance b X p" + std::to_string(members - 1) + " 3\n", 1},
};

TEST(LongBodies, AreSolvedOnASmallStack) {
    for (const long_body& body : bodies) {
        SCOPED_TRACE(body.name);
        std::string script = "point O 0 0 \n line X 0 0 1 0 \n line Y 0 0 0 1 \n fix O X Y \n";
        // A join names members i - 1 and i, so it follows the text of member i, and member 0 has
        // none.
        for (int i = 0; i < members; ++i) script += body.member(i) + (i > 0 ? body.join(i) : "");
        host h(script + body.ends);
        // The host is built outside, so only the evaluation and the reading of its outcome run on
        // the small stack.
        on_small_stack([&] {
            h.evaluate();
            EXPECT_EQ(h.unsolved(), std::vector<std::string>{});
        });
        const vec2 last = h.at(numbered("p", members - 1));
        EXPECT_TRUE(lies_at(h.at("p0"), last, 1e-7));
        EXPECT_NEAR(last.x, body.x, 1e-7);
    }
}

} // namespace
} // namespace rkn::test
