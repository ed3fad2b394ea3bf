/*
 * Translates internal statuses, and those of geometries and unknowns, into the statuses shown to
 * the host, and picks the worse of two. The two translations give values of one enumeration, so
 * their results can be passed straight to the comparison, which orders them by a private rank.
 */
#include "graph/constraints/d_status.h"

namespace rkn {
namespace {

// Lower is worse.
int rank(d_status status) {
    // The order is not that of the enumeration. An unknown status falls to the default, 8, so it
    // loses to whatever it is compared with.
    switch (status) {
    case d_status::between_fixed:
    case d_status::between_set_members: return 0;
    case d_status::over_defined: return 1;
    case d_status::non_algebraic: return 2;
    case d_status::not_consistent_dimensions:
    case d_status::not_consistent_other:
    case d_status::not_consistent_unknown: return 3;
    case d_status::not_consistent: return 4;
    case d_status::not_solved: return 5;
    case d_status::not_changed: return 6;
    case d_status::solved: return 7;
    default: return 8;
    }
}

} // namespace

d_status public_d_status(node_status status) {
    switch (status) {
    case node_status::non_algebraic: return d_status::non_algebraic;
    case node_status::unresolved:
    case node_status::not_resolvable:
    case node_status::over_defined: return d_status::over_defined;
    case node_status::between_fixed: return d_status::between_fixed;
    case node_status::between_set_members: return d_status::between_set_members;
    case node_status::not_consistent_dimensions: return d_status::not_consistent_dimensions;
    case node_status::not_consistent_other: return d_status::not_consistent_other;
    case node_status::not_consistent_unknown: return d_status::not_consistent_unknown;
    case node_status::not_changed: return d_status::not_solved;
    case node_status::unknown: return d_status::unknown;
    // Statuses not named above count as solved, among them pruned and redundant: such a constraint
    // has been left out because others state it.
    default: return d_status::solved;
    }
}

d_status d_status_of(g_node_status status) {
    switch (status) {
    case G_OVER_DEFINED: return d_status::over_defined;
    case G_NON_ALGEBRAIC: return d_status::non_algebraic;
    case G_NOT_CONSISTENT: return d_status::not_consistent;
    case G_NOT_CONSISTENT_DIMENSIONS: return d_status::not_consistent_dimensions;
    case G_NOT_CONSISTENT_OTHER: return d_status::not_consistent_other;
    case G_NOT_CONSISTENT_UNKNOWN: return d_status::not_consistent_unknown;
    case G_NOT_CHANGED: return d_status::not_solved;
    case G_WELL_DEFINED:
    case G_UNDER_DEFINED: return d_status::solved;
    default: return d_status::unknown;
    }
}

// For between_fixed and between_set_members the test is 0 < 0, so b is returned.
d_status worse_d_status(d_status a, d_status b) { return rank(a) < rank(b) ? a : b; }

} // namespace rkn
