// How a constraint deduction lays out a partition: variables and sets are put aside, the members of sets are
// paired like free geometry, and geometry for which an identical node already stands waits apart, so that
// each identical class has one representative. The layout lasts as long as the scope.
#pragma once

#include "foundation/scoped_value.h"

#include <vector>

namespace rkn {

class g_node;
class partition;

class deduction_layout {
public:
    // With `refresh`, the tracker first forgets its classes when they are out of date, and the geometry is
    // read afresh; with `read_geometry`, the geometry is read afresh in any case.
    deduction_layout(partition& p, bool refresh, bool read_geometry = false);
    ~deduction_layout();
    deduction_layout(const deduction_layout&) = delete;
    deduction_layout& operator=(const deduction_layout&) = delete;

    // After the identical classes are known: their members wait apart.
    void park_identical_members();

private:
    struct taken_set {
        g_node* set;
        std::vector<g_node*> members; // in their order in the set
    };

    void sort();

    partition& p_;
    scoped_value<bool> walking_;
    std::vector<taken_set> sets_;
};

} // namespace rkn
