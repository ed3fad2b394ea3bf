#pragma once

// Finds one connected component of the pool: everything that has to be evaluated together with a given node.

#include "foundation/traversal_mark.h"
#include "graph/g_node.h"

namespace rkn {

// The geometries that a constraint names, each of which lists it among its dependants: its ends, its middle,
// third and fourth ends, axis, pattern and directing line, of which a constraint seldom names more than six.
using named_geometry_list = small_vector<g_node*, 6>;
named_geometry_list named_geometries(d_node& constraint);

class split_walk {
public:
    // What a walk reaches gets the mark and is not reached again.
    split_walk(partition& pool, traversal_mark& reached) : pool_(pool), reached_(reached) {}

    // Geometry that carries `boundary` is reached but leads no further.
    void run(graph_element& start, const traversal_mark* boundary = nullptr);

    node_stack geometry;
    stack<d_node_base*> constraints; // radius nodes and equations too

    // A constraint of `constraints` and a geometry that carries the boundary and that it names.
    struct boundary_end {
        d_node* constraint;
        g_node* geometry;
    };
    // Newest constraint first, as in `constraints`, and each constraint's ends in the order of
    // `named_geometries`.
    stack<boundary_end> boundary_ends;

private:
    void reach(graph_element* element);
    void expand(g_node& node);
    void expand(d_node_base& constraint);
    void expand(p_node& parameter);

    partition& pool_;
    traversal_mark& reached_;
    const traversal_mark* boundary_ = nullptr;
    stack<graph_element*> waiting_;
};

} // namespace rkn
