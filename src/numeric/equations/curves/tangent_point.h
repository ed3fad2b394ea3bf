// A point on two geometries that touch. Its two incidences have parallel gradients there, so one of them is
// replaced by a row that says that the point is at the tangency.
#pragma once

#include "graph/half_edge.h"
#include "numeric/equations/equation.h"

namespace rkn {

struct tangency_group {
    // The same with the two geometries exchanged.
    tangency_group swapped() const {
        return {point, second, first, on_second, on_first, &touching->partner()};
    }

    g_node* point;
    g_node* first;
    g_node* second;
    half_edge* on_first; // the point's ends of its two incidences
    half_edge* on_second;
    half_edge* touching; // the tangency, at the first geometry
};

// It takes the place of the equation of `replaced`. A curve, if there is one, must be the first geometry.
// With `both_incidences` it replaces the other incidence too, which needs two curves.
constraint_equation* add_tangent_point(const equation_site& site, const tangency_group& group,
                                       d_node& replaced, bool both_incidences);

} // namespace rkn
