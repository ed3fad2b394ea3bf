// What a constraint deduction has worked out about the partition's classes of like geometry, and where it
// parks the nodes that it need not pair. Between deductions both lists are empty.
#pragma once

#include "graph/node_list.h"

namespace rkn {

class partition;

class identical_tracker {
public:
    explicit identical_tracker(partition& owner) : identical_list(&owner), dont_need_list(&owner) {}

    // Classes worked out with other tolerances are out of date.
    void set_tolerances(double linear, double angular);

    struct known_classes {
        bool identical = false;
        bool parallel = false; // and perpendicular
        bool concentric = false;
        bool equal_radius = false;
    };
    known_classes known;
    int node_count = 0; // geometry left in the partition's list by the last sort
    int set_count = 0;  // sets taken apart by the last sort
    double linear_tolerance = 0;
    double angular_tolerance = 0;
    node_list identical_list; // geometry for which another node of its identical class stands
    node_list dont_need_list; // variables and sets
    bool dirty = true;        // the known classes and the class ids are out of date
};

} // namespace rkn
