// Far from the origin, the numbers that place a scalable set's members hold each length of the set only to
// their rounding, a few units in their last place, whatever the set's scale. A solve that shrinks such a set
// and grows it again grows that rounding with it: from a set shrunk tenfold, a length comes back good only to
// ten times what the host's numbers hold, and from a set shrunk until one of its lengths was below a unit in
// the last place, that length does not come back at all. Either way the set has lost its shape, unless all
// it lost is finer than the resolution.
#pragma once

#include <vector>

namespace rkn {

class subproblem;
class scalable_set_g_node;

class shrink_watch {
public:
    // Takes the lengths of each scalable set whose scale the solve moves, where the solve starts.
    explicit shrink_watch(const subproblem& sub);

    // Notes how far each set has shrunk; after every step.
    void note();
    // Whether a set has grown again from a scale at which its numbers rounded its shape more coarsely than
    // they hold it now, and by more than the resolution.
    bool lost_its_shape() const;

private:
    struct watched_set {
        const scalable_set_g_node* set = nullptr;
        double start_scale = 1;
        double least_scale = 1;
        double unit = 0; // a unit in the last place of the set's farthest numbers
    };
    std::vector<watched_set> sets_;
};

} // namespace rkn
