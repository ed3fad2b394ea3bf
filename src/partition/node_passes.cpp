#include "partition/node_passes.h"

#include "curves/measure/dependence.h"
#include "geometry/curved/spline_geometry.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/constraints/sides.h"
#include "graph/g_node_update.h"
#include "graph/graph_revision.h"
#include "graph/node_predicates.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "graph/unknowns/v_node.h"
#include "host/context.h"
#include "kinds/splines/spline_node.h"
#include "kinds/splines/spline_refresh.h"
#include "numeric/circle_inversion.h"
#include "partition/chirality.h"
#include "partition/list_sort.h"
#include "partition/resolution_loop.h"
#include "resolution/profile/profile_node.h"

#include <cstdint>
#include <utility>

namespace rkn {
namespace {

template <class Visit>
void for_each_inversion(partition& p, Visit visit) {
    for_each_node(p, [&](g_node& node) { visit(node.geometry().inversion); });
}

// Proxies share the curve of their original, and are left out.
template <class Visit>
void for_each_spline(partition& p, bool force, Visit visit) {
    if (!force && p.counts.splines == 0) return;
    for_each_node(p, [&](g_node& node) {
        if (auto* spline = node_cast<spline_g_node>(node); spline && !node.stands_in()) visit(*spline);
    });
}

template <class Visit>
void for_each_reported_constraint(partition& p, Visit visit) {
    for_each_in<walk_reads::data_only>(p, visit, p.constraint_list, p.radius_list, p.equation_list,
                                       p.extension_constraint_list);
}

template <class Visit>
void for_each_profile(partition& p, Visit visit) {
    if (p.counts.profiles == 0) return;
    for (node_list* list : {&p.unknown_list, &p.level_1_list, &p.resolved_list, &p.unresolved_list})
        for (g_node& node : *list)
            if (auto* profile = node_cast<profile_node>(node)) visit(*profile);
}

pending_change with_change(pending_change so_far, change_longevity longevity) {
    if (longevity == change_longevity::unchanged) return so_far;
    const pending_change own = longevity == change_longevity::until_evaluate
                                   ? pending_change::until_evaluate
                                   : pending_change::until_re_evaluate;
    return so_far == pending_change::none || so_far == own ? own : pending_change::both;
}

// Whether the walk that resets the nodes may take their extent too. It may where each node's box reads its
// own geometry alone, asks the host nothing, and is left as it is by the rest of the reset: so while the
// host's values are not asked for, and no curve, set, pattern or variable lives in any model.
bool extent_taken_in_reset() {
    if (current_context->ask_host_values || sets_or_patterns_live()) return false;
    for (const geometry_kind kind :
         {geometry_kind::ellipse, geometry_kind::parametric, geometry_kind::spline,
          geometry_kind::curve_offset, geometry_kind::ellipse_offset, geometry_kind::scalar_unknown})
        if (live_nodes_of_kind(kind) > 0) return false;
    return true;
}

// Whether the reset of the nodes begins by resetting their geometry's transforms.
enum class transforms { to_reset, reset_already };

void reset_nodes(partition& p, bool keep_data, transforms state) {
    p.counts.reset();
    if (state == transforms::to_reset)
        for (g_node& node : p.unknown_list.deep()) node.reset_geometry_transforms();
    const bool extent_now = extent_taken_in_reset();
    box extent;
    extent.add({});
    // The sort puts the fixed geometry first: the walk notes how far it and the sets reach, so that the first
    // ordering of the list reads no further.
    fixed_front front{&p.unknown_list, p.unknown_list.standing_revision(), 0, 0};
    int place = 0;
    for_each_deep_fetching_geometry(p.unknown_list, [&](g_node& node) {
        node.reset_solving_state();
        if (extent_now) node.add_to_box(extent, true);
        // The deep walk reaches the members of sets too, which have no place of their own in the list.
        if (!p.unknown_list.holds(node)) return;
        ++place;
        if (node.is_fixed_geometry() || node.is_set()) front.count = place;
    });
    const std::uint64_t kinds_after_walk = geometry_kind_epoch;
    for_each_in(
        p, [&](d_node_base& constraint) { constraint.reset(keep_data); }, p.constraint_list,
        p.autodim_constraint_list);
    for_each_in(
        p, [](d_node_base& constraint) { constraint.reset(); }, p.radius_list, p.autodim_radius_list,
        p.equation_list, p.extension_constraint_list);

    // While no parameter node lives, every node's ring of them is empty.
    if (p_node::live_count() != 0)
        for (g_node& node : p.unknown_list.deep()) node.attach_p_nodes();
    // Only sets and patterns count their fixed members, and only variables, which have the kind of scalar
    // unknowns, flag their terms: while none of those lives, the walks that ask every node are spared.
    if (sets_or_patterns_live())
        for (g_node& node : p.unknown_list.deep()) node.recount_fixed_members();
    if (live_nodes_of_kind(geometry_kind::scalar_unknown) > 0)
        for_each_member(p.unknown_list, [](g_node& node) {
            if (auto* variable = node_cast<v_node>(node)) variable->update_length_flag();
        });
    for (e_node& equation : p.equation_list) equation.prepare();

    // The rest of the reset fixes and frees no node and should change no kind, though each constraint's reset
    // moves the graph's revision on: the front holds for the graph as the reset leaves it, while the list
    // stands. That no kind changed and the list stands is checked all the same, and the front dropped if not.
    front.graph_revision = graph_revision;
    const bool still =
        front.list_revision == p.unknown_list.standing_revision() && geometry_kind_epoch == kinds_after_walk;
    p.unknown_fixed_front = still ? front : fixed_front{};

    p.level_queue.clear();
    p.resolution_counter = 1;
    p.bias_refreshed = false;
    if (extent_now)
        p.take_extent(extent);
    else
        p.update_extent();
}

} // namespace

void partition_reset_nodes(partition& p, bool keep_data) { reset_nodes(p, keep_data, transforms::to_reset); }

void partition_sort_and_reset_nodes(partition& p, bool keep_data) {
    // The sort's walk clears the inversions of the unknown nodes, since no key reads one; the others' go
    // first.
    for (node_list* list : {&p.resolved_list, &p.unresolved_list})
        for (g_node& node : list->deep()) node.geometry().inversion = {};
    const rings_with_detached_edges detached(p.unknown_list);
    partition_sort_lists(p, true);
    // A variable's reset of its transforms also stores its value, which may reach a dimension: where
    // variables live, the reset of the nodes resets the transforms again, so that the stores are those of
    // the two calls one after the other.
    const bool repeats_stores = live_nodes_of_kind(geometry_kind::scalar_unknown) > 0;
    reset_nodes(p, keep_data, repeats_stores ? transforms::to_reset : transforms::reset_already);
    detached.sort_again();
}

void partition_reset_transforms(partition& p) {
    for_each_node(p, [](g_node& node) { node.reset_geometry_transforms(); });
    // Only help positions keep increments in the constraints' data.
    if (!p.counts.may_keep_help_positions()) return;
    for_each_in<walk_reads::data_only>(
        p, [](d_node& constraint) { constraint.reset_help_increments(); }, p.constraint_list,
        p.internal_constraint_list);
}

void partition_free_geometry_buffers(partition& p) {
    for_each_node(p, [](g_node& node) { node.free_geometry_side_buffers(); });
}

void partition_mark_all_nodes(partition& p) {
    // Each mark is written alike whatever the order, so each list is walked the way that waits least on
    // memory: the constraints by their walk record, which reads no link from one to the next, and the nodes
    // by the deep walks, which fetch nodes ahead. While no parameter node lives, the line that holds a node's
    // parameters is not read.
    const bool any_parameters = p_node::live_count() != 0;
    const auto mark = [&](g_node& node) {
        node.flags.marked = true;
        if (any_parameters)
            for (p_node& parameter : node.p_nodes()) parameter.changed = true;
    };
    walk_constraints_by_record<walk_reads::nothing_else>(
        p.constraint_list, *walk_record_of(p, p.constraint_list),
        [](d_node& constraint) { constraint.marked = true; });
    for (node_list* list : {&p.unresolved_list, &p.resolved_list, &p.unknown_list})
        for (g_node& node : list->deep()) mark(node);
    for (r_node& radius : p.radius_list) radius.marked = true;
    for (e_node& equation : p.equation_list) equation.scratch |= 1;
}

void partition_notify_resolved(partition& p) {
    // Only internal nodes count themselves, and the kinds of the list's members are kept apart from them.
    constexpr kind_mask counted = mask_of(geometry_kind::internal);
    p.resolved_list.visit_members_of_kinds(counted, [](g_node& node) { node.record_statistics(); });
}

void partition_refresh_change_kind(partition& p) {
    if (p.change_kind != pending_change::unknown) return;
    pending_change found = pending_change::none;
    for_each_in<walk_reads::data_only>(
        p, [&](d_node_base& constraint) { found = with_change(found, constraint.change_state); },
        p.constraint_list, p.radius_list, p.equation_list);
    for_each_node(p, [&](g_node& node) { found = with_change(found, node.longevity); });
    p.change_kind = found;
}

void partition_reset_dimension_flags(partition& p) {
    for_each_constraint(p, [](d_node& constraint) {
        clear_help_flags(constraint);
        update_dimension_chirality(constraint);
    });
}

bool partition_prepare_profile_nodes(partition& p) {
    bool prepared = true;
    for_each_profile(p, [&](profile_node& profile) { prepared &= profile.prepare(); });
    return prepared;
}

void partition_reset_profile_nodes(partition& p) {
    for_each_profile(p, [](profile_node& profile) { profile.reset_state(); });
}

void partition_save_previous_statuses(partition& p) {
    for_each_node(p, [](g_node& node) { node.copy_status(); });
    for_each_reported_constraint(p, [](d_node_base& constraint) { constraint.save_previous_status(); });
}

void partition_keep_previous_state(partition& p) {
    for_each_node(p, [](g_node& node) {
        set_curve_cache(node, false);
        keep_previous_state(node);
    });
    for_each_reported_constraint(p, [](d_node_base& constraint) { constraint.save_previous_status(); });
}

void keep_previous_state(g_node& node) {
    node.copy_status();
    keep_inversion_as_previous(node);
}

void keep_previous_state_of_radii_equations_and_extension_constraints(partition& p) {
    for_each_in([](d_node_base& constraint) { constraint.save_previous_status(); }, p.radius_list,
                p.equation_list, p.extension_constraint_list);
}

void keep_previous_state_of_nodes_and_constraints(partition& p) {
    for_each_node(p, keep_previous_state);
    for_each_in<walk_reads::data_only>(
        p, [](d_node_base& constraint) { constraint.save_previous_status(); }, p.constraint_list);
}

void partition_swap_previous_statuses(partition& p) {
    for_each_node(p, [](g_node& node) { node.swap_first_status(); });
    for_each_reported_constraint(p, [](d_node_base& constraint) { constraint.swap_previous_status(); });
}

void partition_swap_saved_statuses(partition& p) {
    for_each_node(p, [](g_node& node) { node.swap_second_status(); });
    for_each_reported_constraint(p, [](d_node_base& constraint) { constraint.swap_saved_status(); });
}

void partition_clear_public_statuses(partition& p) {
    for_each_node(p, [](g_node& node) { node.public_status.current = G_UNKNOWN; });
    for_each_in<walk_reads::data_only>(
        p, [](d_node_base& constraint) { constraint.public_status = d_status::unknown; }, p.constraint_list,
        p.internal_constraint_list, p.radius_list, p.autodim_radius_list, p.internal_radius_list,
        p.equation_list, p.internal_equation_list);
}

void clear_inversions(partition& p) {
    for_each_inversion(p, [](inversion_state& state) { state = {}; });
}

void restore_previous_inversion(g_node& node) {
    inversion_state& state = node.geometry().inversion;
    state.now = state.settled;
}

void keep_inversion_as_previous(g_node& node) {
    inversion_state& state = node.geometry().inversion;
    state.settled = state.now;
}

void keep_inversions_as_previous(partition& p) { for_each_node(p, keep_inversion_as_previous); }

void swap_previous_inversions(partition& p) {
    for_each_inversion(p,
                       [](inversion_state& state) { state.now = std::exchange(state.settled, state.now); });
}

void swap_initial_inversions(partition& p) {
    for_each_inversion(p, [](inversion_state& state) { state.now = std::exchange(state.saved, state.now); });
}

// Only parametric curves keep a cache.
void partition_enable_curve_caches(partition& p) {
    if (live_nodes_of_kind(geometry_kind::parametric) == 0) return;
    for_each_node(p, [](g_node& node) { set_curve_cache(node, true); });
}

void partition_disable_curve_caches(partition& p) {
    if (live_nodes_of_kind(geometry_kind::parametric) == 0) return;
    for_each_node(p, [](g_node& node) { set_curve_cache(node, false); });
}

void partition_refresh_parametric(partition& p) {
    if (p.counts.parametric_curves == 0) return;
    for (node_list* list : {&p.unknown_list, &p.resolved_list, &p.unresolved_list})
        refresh_parametric_nodes(*list, refresh_group::all);
}

bool partition_refresh_splines(partition& p, bool skip_refit, bool report) {
    const scoped_value suspended(current_context->regeneration_suspended, true);
    bool refreshed = true;
    for_each_spline(p, false, [&](spline_g_node& spline) {
        spline_pull_control_points(spline);
        if (depends_on_curve(spline)) refreshed &= spline_refresh_dependent(spline, skip_refit, report);
    });
    return refreshed;
}

void refresh_spline_data(partition& p) {
    for_each_spline(p, false, [](spline_g_node& spline) { spline_request_host_update(spline); });
}

void refresh_dependent_splines(partition& p) {
    for_each_spline(p, false, [](spline_g_node& spline) {
        if (depends_on_curve(spline)) spline_write_control_points(spline, true);
    });
}

void capture_previous_spline_records(partition& p, bool force) {
    for_each_spline(p, force,
                    [](spline_g_node& spline) { spline.curve().refresh_state(spline_slot::saved_a); });
}

void capture_initial_spline_records(partition& p, bool force) {
    for_each_spline(p, force,
                    [](spline_g_node& spline) { spline.curve().refresh_state(spline_slot::saved_b); });
}

void swap_spline_mode_records(partition& p) {
    for_each_spline(p, false, [](spline_g_node& spline) {
        spline.curve().swap_states(spline_slot::saved_a, spline_slot::saved_b);
    });
}

void reset_spline_mode_records(partition& p) {
    for_each_spline(p, false,
                    [](spline_g_node& spline) { spline.curve().refresh_state(current_spline_slot()); });
}

void partition_swap_spline_records(partition& p) {
    for_each_spline(p, false,
                    [](spline_g_node& spline) { spline.curve().exchange_state(spline_slot::saved_b); });
}

} // namespace rkn
