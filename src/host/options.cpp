/*
 * Keeps the host's settings through one table that ties on/off members to their two option values.
 * Setting an option looks its value up there, the replay list comes from walking the same table
 * against a default-built one, and statuses are turned into those that the chosen status version
 * has. A new on/off option therefore needs a member and a row, and the place of the row decides
 * where the journal replays it.
 */
#include "host/options.h"

namespace rkn {
namespace {

enum class effect { when_next_read, resets_partitions };

struct option_switch {
    bool option_table::*setting;
    RKN_option off;
    RKN_option on;
    effect change = effect::when_next_read;
    // False keeps a family out of the replay even when its setting differs from the default.
    bool replayed = true;
};

constexpr effect resets = effect::resets_partitions;

// In the order in which a journal replays them; the status version comes after the zero radius.
constexpr option_switch switches[] = {
    {&option_table::cache_frustum, RKN_OP_CACHE_FRUSTUM_OFF, RKN_OP_CACHE_FRUSTUM_ON},
    {&option_table::analyse_unsolved, RKN_OP_ANALYSE_UNSOLVED_OFF, RKN_OP_ANALYSE_UNSOLVED_ON, resets},
    {&option_table::analyse_overdefined, RKN_OP_ANALYSE_OVERDEFINED_OFF, RKN_OP_ANALYSE_OVERDEFINED_ON,
     resets},
    {&option_table::solve_non_algebraic, RKN_OP_SOLVE_NON_ALGEBRAIC_OFF, RKN_OP_SOLVE_NON_ALGEBRAIC_ON,
     resets},
    {&option_table::abort, RKN_OP_ABORT_OFF, RKN_OP_ABORT_ON},
    {&option_table::allow_zero_radius, RKN_OP_ALLOW_ZERO_RADIUS_OFF, RKN_OP_ALLOW_ZERO_RADIUS_ON, resets},
    {&option_table::eval_resolve_not_consistent, RKN_OP_EVAL_RESOLVE_NOT_CONSISTENT_OFF,
     RKN_OP_EVAL_RESOLVE_NOT_CONSISTENT_ON, resets},
    {&option_table::drag_resolve_not_consistent, RKN_OP_DRAG_RESOLVE_NOT_CONSISTENT_OFF,
     RKN_OP_DRAG_RESOLVE_NOT_CONSISTENT_ON, resets},
    {&option_table::chain_solving, RKN_OP_CHAIN_SOLVING_OFF, RKN_OP_CHAIN_SOLVING_ON, resets},
    {&option_table::autocon_help_points, RKN_OP_AUTOCON_HELP_POINTS_OFF, RKN_OP_AUTOCON_HELP_POINTS_ON},
    {&option_table::autocon_max_constraints, RKN_OP_AUTOCON_MIN_CONSTRAINTS, RKN_OP_AUTOCON_MAX_CONSTRAINTS},
    {.setting = &option_table::autocon_v49,
     .off = RKN_OP_AUTOCON_V49_OFF,
     .on = RKN_OP_AUTOCON_V49_ON,
     .replayed = false},
    {&option_table::minimize_help_parameter_change, RKN_OP_MINIMIZE_HELP_PARAMETER_CHANGE_OFF,
     RKN_OP_MINIMIZE_HELP_PARAMETER_CHANGE_ON},
    {.setting = &option_table::incremental_help_point_update,
     .off = RKN_OP_INCREMENTAL_HELP_POINT_UPDATE_OFF,
     .on = RKN_OP_INCREMENTAL_HELP_POINT_UPDATE_ON,
     .replayed = false},
    {&option_table::allow_circle_inversion, RKN_OP_ALLOW_CIRCLE_INVERSION_OFF,
     RKN_OP_ALLOW_CIRCLE_INVERSION_ON, resets},
    {&option_table::chirality_strict, RKN_OP_CHIRALITY_STRICT_OFF, RKN_OP_CHIRALITY_STRICT_ON},
    {.setting = &option_table::drag_consistent_behaviour,
     .off = RKN_OP_DRAG_CONSISTENT_BEHAVIOUR_OFF,
     .on = RKN_OP_DRAG_CONSISTENT_BEHAVIOUR_ON,
     .replayed = false},
    {&option_table::solve_all_over_rigid, RKN_OP_SOLVE_ALL_OVER_RIGID_OFF, RKN_OP_SOLVE_ALL_OVER_RIGID_ON},
    {&option_table::manage_changing_soft_references, RKN_OP_MANAGE_CHANGING_SOFT_REFERENCES_OFF,
     RKN_OP_MANAGE_CHANGING_SOFT_REFERENCES_ON},
};

} // namespace

bool option_table::set(RKN_option value) {
    // The status version is no on/off family, so it is stored here. CURRENT is turned into 420
    // because the later tests compare with that value.
    if (value >= RKN_OP_STATUS_400 && value <= RKN_OP_STATUS_CURRENT)
        status_version = value == RKN_OP_STATUS_CURRENT ? RKN_OP_STATUS_420 : value;
    for (const option_switch& family : switches) {
        if (value != family.off && value != family.on) continue;
        this->*family.setting = value == family.on;
        // The answer depends on the family alone: setting a value that is already in force still
        // reports a reset.
        return family.change == effect::resets_partitions;
    }
    return false;
}

std::vector<RKN_option> option_table::changes_to_replay() const {
    const option_table defaults;
    std::vector<RKN_option> changes;
    // Table order, not call order: a host that turned chain solving on and then abort gets abort
    // first in the list.
    for (const option_switch& family : switches) {
        const bool on = this->*family.setting;
        if (family.replayed && on != defaults.*family.setting) changes.push_back(on ? family.on : family.off);
        // Added right after the zero radius row, whether or not that setting itself has changed.
        if (family.setting == &option_table::allow_zero_radius && status_version != defaults.status_version)
            changes.push_back(status_version);
    }
    return changes;
}

g_node_status option_table::for_host(g_node_status status) const {
    // Tested as a range, so the detailed statuses must stay side by side in the enum.
    const bool detailed = status >= G_NOT_CONSISTENT_DIMENSIONS && status <= G_NOT_CONSISTENT_UNKNOWN;
    return detailed && status_version == RKN_OP_STATUS_400 ? G_NOT_CONSISTENT : status;
}

d_node_status option_table::for_host(d_node_status status) const {
    const bool detailed = status >= D_NOT_CONSISTENT_DIMENSIONS && status <= D_NOT_CONSISTENT_UNKNOWN;
    if (detailed && status_version == RKN_OP_STATUS_400) return D_NOT_CONSISTENT;
    const bool untouched =
        status == D_BETWEEN_FIXED || status == D_BETWEEN_SET_MEMBERS || status == D_NOT_SOLVED;
    // These three pass unchanged under version 420 only; under 400, D_NOT_SOLVED becomes
    // D_NOT_CHANGED.
    return untouched && status_version != RKN_OP_STATUS_420 ? D_NOT_CHANGED : status;
}

} // namespace rkn
