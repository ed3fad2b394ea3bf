#pragma once

// One operation applied to every node of a partition. Members of sets are visited too.

#include "foundation/prefetch.h"
#include "graph/constraints/d_node.h"
#include "partition/partition.h"

#include <type_traits>

namespace rkn {

// The start of a full evaluation: counts the nodes afresh, resets them and takes each constraint's side from
// the present geometry.
void partition_reset_nodes(partition& p, bool keep_data = false);
// The start of a full evaluation: `clear_inversions`, `partition_sort_lists` (list_sort.h) and the reset, in
// that order. The sort leaves the transforms reset, and the reset of the nodes need not reset them again.
void partition_sort_and_reset_nodes(partition& p, bool keep_data = false);
void partition_reset_transforms(partition& p);
void partition_free_geometry_buffers(partition& p);
void partition_mark_all_nodes(partition& p);
// Lets every resolved node count itself into the statistics.
void partition_notify_resolved(partition& p);
// Works `change_kind` out again when it is unknown.
void partition_refresh_change_kind(partition& p);
// Forgets the flips that the host asked for.
void partition_reset_dimension_flags(partition& p);

// Before and after the profile nodes are solved. False when one of them could not be set up.
bool partition_prepare_profile_nodes(partition& p);
void partition_reset_profile_nodes(partition& p);

// Each node keeps its present status, that of the previous step, and that saved before the first.
void partition_save_previous_statuses(partition& p);
void partition_swap_previous_statuses(partition& p);
void partition_swap_saved_statuses(partition& p);
void partition_clear_public_statuses(partition& p);
// The start of an incremental evaluation in one walk over the nodes, each touching only its own state: the
// curve caches go off, and the statuses and inversions of the last evaluation become the previous ones.
void partition_keep_previous_state(partition& p);
// The same for one node, but for its curve cache.
void keep_previous_state(g_node& node);
// The same in two parts, but for the curve caches: the radii, equations and extension constraints; then the
// nodes and the host's constraints.
void keep_previous_state_of_radii_equations_and_extension_constraints(partition& p);
void keep_previous_state_of_nodes_and_constraints(partition& p);

// Likewise, each circle keeps whether it is inside out now, at the previous step and at the start.
void clear_inversions(partition& p);
void restore_previous_inversion(g_node& node);  // now = previous
void keep_inversions_as_previous(partition& p); // previous = now
void keep_inversion_as_previous(g_node& node);
void swap_previous_inversions(partition& p);
void swap_initial_inversions(partition& p);

// Parametric curves.
void partition_enable_curve_caches(partition& p);
void partition_disable_curve_caches(partition& p);
void partition_refresh_parametric(partition& p);

// Splines. False when a dependent spline could not be brought up to date.
bool partition_refresh_splines(partition& p, bool skip_refit, bool report);
void refresh_spline_data(partition& p);
void refresh_dependent_splines(partition& p);
void capture_previous_spline_records(partition& p, bool force = false);
void capture_initial_spline_records(partition& p, bool force = false);
void swap_spline_mode_records(partition& p);
void reset_spline_mode_records(partition& p);
void partition_swap_spline_records(partition& p);

// Calls `visit` for each node of the three lists that hold the geometry between evaluations.
template <class Visit>
void for_each_node(partition& p, Visit visit) {
    for (node_list* list : {&p.unknown_list, &p.resolved_list, &p.unresolved_list})
        for (g_node& node : list->deep()) visit(node);
}

// Calls `visit` for each node of a deep walk over the list, for a visit that reads each node's geometry: the
// deep walk fetches the nodes ahead but not their geometry, which lies apart, so the first lines of the
// geometry of the member some places on are fetched before each visit. That member is found by the list's
// links, so `visit` must erase no node.
template <class Visit>
void for_each_deep_fetching_geometry(node_list& list, Visit visit) {
    constexpr int geometry_ahead = 10, geometry_lines = 2;
    const g_node* ahead = list.size() < fetch_ahead_from ? nullptr : list.first();
    for (int step = 0; ahead && step < geometry_ahead; ++step) ahead = list.after(*ahead);
    for (g_node& node : list.deep()) {
        if (ahead) {
            if (!ahead->is_parameter_like()) fetch_lines(&ahead->geometry(), geometry_lines * cache_line);
            ahead = list.after(*ahead);
        }
        visit(node);
    }
}

// `for_each_member`, walked so.
template <class Visit>
void for_each_member_fetching_geometry(node_list& list, Visit visit) {
    for_each_deep_fetching_geometry(list, [&](g_node& node) {
        if (list.holds(node)) visit(node);
    });
}

// A host keeps the numbers of its item near its start, but not always on the first line.
inline constexpr std::size_t host_item_lines = 2;

// `for_each_node`, each list walked as `for_each_deep_fetching_geometry` walks it, for a visit that reads the
// whole of each node's geometry, not only its first lines, and then the host's item, which lies apart from
// both: the report of each node's motion, and the reading of its place from the host. So the geometry is
// fetched whole some steps ahead, and, once its first line is in, the host's item a few steps later. What is
// fetched is found by the lists' links, so `visit` must erase no node.
template <class Visit>
void for_each_node_fetching_host_items(partition& p, Visit visit) {
    constexpr int geometry_ahead = 10, item_ahead = 5;
    const auto step_on = [](const node_list& list, const g_node*& ahead) {
        if (ahead) ahead = list.after(*ahead);
    };
    for (node_list* list : {&p.unknown_list, &p.resolved_list, &p.unresolved_list}) {
        const g_node* geometry_next = list->size() < fetch_ahead_from ? nullptr : list->first();
        const g_node* item_next = geometry_next;
        for (int step = 0; step < geometry_ahead; ++step) step_on(*list, geometry_next);
        for (int step = 0; step < item_ahead; ++step) step_on(*list, item_next);
        for (g_node& node : list->deep()) {
            if (geometry_next && !geometry_next->is_parameter_like())
                fetch_lines(&geometry_next->geometry(), sizeof(internal_geometry));
            if (item_next && !item_next->is_parameter_like())
                if (const void* item = item_next->geometry().application_pointer())
                    fetch_lines(item, host_item_lines * cache_line);
            step_on(*list, geometry_next);
            step_on(*list, item_next);
            visit(node);
        }
    }
}

// Calls `visit` for each member of the list, not those of sets, in ring order, each fetched from memory ahead
// of its visit by the record of the list's deep walk. The deep walk has read its next step before the visit,
// so `visit` must not add, move or erase nodes of any list; a pass that does walks the ring itself.
template <class Visit>
void for_each_member(node_list& list, Visit visit) {
    for (g_node& node : list.deep())
        if (list.holds(node)) visit(node);
}

// Calls `visit` for each member of lists of constraints, radii and equations, in the order given.
template <class Visit, class... Lists>
void for_each_in(Visit visit, Lists&... lists) {
    const auto visit_all = [&](auto& list) {
        for (auto& member : list) visit(member);
    };
    (visit_all(lists), ...);
}

// The walk record that the partition keeps for one of the lists that `for_each_constraint` walks, else null.
inline constraint_walk_record::list_record* walk_record_of(partition& p, const constraint_ring& list) {
    std::size_t index = 0;
    for (const constraint_ring* walked :
         {&p.constraint_list, &p.internal_constraint_list, &p.autodim_constraint_list}) {
        if (walked == &list) return &p.constraint_walk.lists[index];
        ++index;
    }
    return nullptr;
}

// The same visits, with the members of a list that keeps a walk record fetched ahead (constraint_walk.h).
// A visit that reads no more than the constraint and its data says so with `walk_reads::data_only`, and the
// walk then leaves the ends and their geometry where they are.
template <walk_reads reads = walk_reads::ends_and_geometry, class Visit, class... Lists>
void for_each_in(partition& p, Visit visit, Lists&... lists) {
    const auto visit_all = [&](auto& list) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(list)>, constraint_ring>) {
            if (constraint_walk_record::list_record* record = walk_record_of(p, list))
                return walk_constraint_list<reads>(list, *record, visit);
        }
        for (auto& member : list) visit(member);
    };
    (visit_all(lists), ...);
}

// The host's constraints, the engine's own, and those of automatic dimensioning, each fetched from memory
// ahead of its visit (constraint_walk.h).
template <class Visit>
void for_each_constraint(partition& p, Visit visit) {
    for_each_in(p, visit, p.constraint_list, p.internal_constraint_list, p.autodim_constraint_list);
}

// The same visits, in the same order, for a visit that adds, moves and erases no constraint: the members come
// from the walk records (constraint_walk.h) while those are current, and `reads` says what is fetched ahead.
template <walk_reads reads, class Visit>
void for_each_constraint_by_record(partition& p, Visit visit) {
    for (constraint_ring* list :
         {&p.constraint_list, &p.internal_constraint_list, &p.autodim_constraint_list})
        walk_constraints_by_record<reads>(*list, *walk_record_of(p, *list), visit);
}

} // namespace rkn
