// Far from the origin, the numbers that place a scalable set's members hold each length of the set only to
// their rounding. A solve that shrinks such a set until one of its lengths is below a unit in the last place
// of those numbers has made its two ends one point there: the set may grow again, but that length comes back
// only as the rounding, grown with the set, and the set has lost its shape.
#pragma once

#include <vector>

namespace rkn {

struct subproblem;
class scalable_set_g_node;

class shrink_watch {
public:
    // Takes the lengths of each scalable set whose scale the solve moves, where the solve starts.
    explicit shrink_watch(const subproblem& sub);

    // Notes how far each set has shrunk; after every step.
    void note();
    // Whether a set has come back from a scale at which one of its lengths was rounded away, grown until
    // that length would be told from nothing again.
    bool lost_a_length() const;

private:
    struct watched_set {
        const scalable_set_g_node* set = nullptr;
        double start_scale = 1;
        double least_scale = 1;
        double unit = 0; // a unit in the last place of the set's farthest numbers
        std::vector<double> lengths;
    };
    std::vector<watched_set> sets_;
};

} // namespace rkn
