// The settings that a host changes with `set_option`.
#pragma once

#include <rkn/enums.h>

#include <vector>

namespace rkn {

struct option_table {
    bool cache_frustum = true;
    bool analyse_unsolved = true;
    bool analyse_overdefined = true;
    bool solve_non_algebraic = true;
    bool abort = false;
    bool allow_zero_radius = true;
    bool allow_circle_inversion = false;
    RKN_option status_version = RKN_OP_STATUS_420;
    bool eval_resolve_not_consistent = true;
    bool drag_resolve_not_consistent = false;
    bool chain_solving = false;
    bool autocon_help_points = true;
    bool autocon_max_constraints = false;
    bool autocon_v49 = false;
    bool minimize_help_parameter_change = false;
    bool incremental_help_point_update = true;
    bool chirality_strict = true;
    bool drag_consistent_behaviour = true;
    bool solve_all_over_rigid = true;
    bool manage_changing_soft_references = false;

    // Stores one value, and answers whether its family changes what an analysis builds. Ignores an unknown
    // value.
    bool set(RKN_option value);
    // The `set_option` calls that a journal replays to get from the defaults to this table.
    std::vector<RKN_option> changes_to_replay() const;

    // A status as a host of the chosen status version knows it.
    g_node_status for_host(g_node_status status) const;
    d_node_status for_host(d_node_status status) const;
};

} // namespace rkn
