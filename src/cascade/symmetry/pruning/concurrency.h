// Whether three lines are known to pass through one point: by a point on all three, or because lines that are
// mirror images meet on their axis.
#pragma once

#include "cascade/match/links.h"
#include "foundation/deep_call.h"

#include <array>
#include <map>

namespace rkn {

// It remembers its answers, so it serves only while the graph stays as it is.
class concurrency_search {
public:
    enum class double_mirrors : bool { ignored, count };

    // Whether two symmetries that give x the same image, about y and about z, count as evidence.
    bool known(g_node& x, g_node& y, g_node& z, double_mirrors use = double_mirrors::count);

    // For a caller that has a reason of its own: takes out the incidence, or the position part, by which it
    // is known.
    bool remove_evidence(g_node& x, g_node& y, g_node& z);

private:
    using triple = std::array<g_node*, 3>;
    enum class finding { in_progress, unknown, concurrent };

    struct question {
        triple lines;
        bool removing = false;
        double_mirrors use = double_mirrors::count;
        bool concurrent = false;

        bool accept(constraint_ref symmetry_edge);
    };

    deep_call ask(question& asked);
    deep_call ask_of_images(question& asked);
    bool in_progress(const triple& lines) const;

    std::map<triple, finding> memo_;
};

} // namespace rkn
