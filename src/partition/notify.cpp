#include "partition/notify.h"

#include "graph/constraints/parameters/p_node.h"
#include "graph/g_node_update.h"
#include "graph/node_fetch.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "kinds/splines/spline_node.h"
#include "kinds/splines/spline_refresh.h"
#include "numeric/circle_inversion.h"
#include "partition/node_passes.h"

#include <cstddef>
#include <utility>

namespace rkn {
namespace {

bool against_previous(const partition& p) { return p.publication == publication_mode::against_previous; }

// Whether `notify_status_change` may tell the host anything of the node: a spline tells of its conditions,
// and a node of its parameters, whatever the node's own status.
bool may_notify_status(const g_node& node, bool previous, bool any_parameters) {
    return node.status_changed(previous) || (any_parameters && !node.p_nodes().empty()) ||
           node_cast<spline_g_node>(node);
}

// Circles and, since only sets have members, the sets whose members may be circles.
constexpr kind_mask circle_and_set_kinds = mask_of(geometry_kind::circle, geometry_kind::circle_variant,
                                                   geometry_kind::set, geometry_kind::scalable_set);

// Visits each circle and set of the resolved list, a set's members just after it, in the order of a deep
// walk, so that the host hears of inversions in the same order; the list's index of kinds spares a read of
// every other node.
template <void (*Visit)(g_node&)>
void for_each_resolved_circle(partition& p) {
    p.resolved_list.visit_members_of_kinds(circle_and_set_kinds, [](g_node& node) {
        Visit(node);
        if (const node_list* members = node.member_list())
            for (g_node& member : *members) Visit(member);
    });
}

} // namespace

void notify_dimension_values(partition& p, publication_findings& found) {
    // A constraint's flag guards only its own data, which no other constraint shares, so it is lowered as
    // soon as the constraint has reported, in the same walk. The host's constraints tell of their status
    // only when it changed; none of them is an extension's, whose telling differs.
    const auto report = [](d_node& constraint) {
        constraint.report_help_positions();
        constraint.clear_positions_reported();
    };
    const bool previous = against_previous(p);
    const auto tell = [&](d_node& constraint) {
        report(constraint);
        if (constraint.reported_status(previous) != constraint.public_status)
            found.constraints_to_notify.push(&constraint);
    };
    // The last walk over the host's constraints in an evaluation records them, where the record is stale, for
    // the next reading of their values.
    value_refresh_record& record = p.value_refresh;
    // Each constraint is told at most once.
    found.constraints_to_notify.reserve(p.constraint_list.size());
    if (record.wants_record_of(p.constraint_list)) {
        record.start(p.constraint_list);
        const auto tell_and_note = [&](d_node& constraint) {
            tell(constraint);
            record.note(constraint);
        };
        for_each_in<walk_reads::data_only>(p, tell_and_note, p.constraint_list);
        record.end(p.constraint_list);
    } else {
        for_each_in<walk_reads::data_only>(p, tell, p.constraint_list);
    }
    for_each_in<walk_reads::data_only>(p, report, p.internal_constraint_list);
}

void notify_geometry_transforms(partition& p, publication_findings& found, host_reads& to_read) {
    // An offset is reported with the curve that it is built on.
    const bool previous = against_previous(p), any_parameters = p_node::live_count() != 0;
    to_read.expect_partition(p);
    begin_reporting_positions();
    // Each node is told at most once; the lists hold all but the members of sets.
    found.nodes_to_notify.reserve(p.unknown_list.size() + p.resolved_list.size() + p.unresolved_list.size());
    for_each_node_fetching_host_items(p, [&](g_node& node) {
        if (!node.is_offset_node()) node.report_positions();
        if (node.fetches_geometry()) found.nodes_to_fetch.push(&node);
        if (may_notify_status(node, previous, any_parameters)) found.nodes_to_notify.push(&node);
        to_read.note(node);
    });
    to_read.end_partition(p);
    for (g_node* node : found.nodes_to_fetch.oldest_first()) node->fetch_geometry();
    p.settings().saved_mode = std::exchange(p.settings().mode, position_mode::original);
}

void notify_geometry_statuses(partition& p, const publication_findings& found) {
    // A node's telling reads the node, and then the first line of its geometry to learn whether the host
    // knows it: the node is fetched two stages ahead, its geometry one.
    const auto& nodes = found.nodes_to_notify.oldest_first();
    const std::size_t count = nodes.size(), fetched = count < fetch_ahead_from ? 0 : count;
    constexpr std::size_t stage = node_fetch::stage_distance;
    for (std::size_t step = 0; step < count; ++step) {
        if (step + 2 * stage < fetched) node_fetch::node_itself(nodes[step + 2 * stage]);
        if (step + stage < fetched) fetch_lines(&nodes[step + stage]->geometry());
        nodes[step]->notify_status_change(against_previous(p));
    }
}

void notify_constraint_statuses(partition& p, const publication_findings& found) {
    // A constraint's telling reads the constraint's first lines, and the line of its public statuses, which
    // holds the pointer to its data too; then the data, for the host's item. The constraint is fetched two
    // stages ahead, its data one.
    const auto& constraints = found.constraints_to_notify.oldest_first();
    const std::size_t count = constraints.size(), fetched = count < fetch_ahead_from ? 0 : count;
    constexpr std::size_t stage = node_fetch::stage_distance, constraint_lines = 2;
    for (std::size_t step = 0; step < count; ++step) {
        if (step + 2 * stage < fetched) {
            const d_node* ahead = constraints[step + 2 * stage];
            fetch_lines(ahead, constraint_lines * cache_line);
            fetch_lines(&ahead->public_status);
        }
        if (step + stage < fetched) fetch_lines(constraints[step + stage]->data());
        constraints[step]->notify_status(against_previous(p));
    }
    for_each_in<walk_reads::data_only>(
        p, [&](d_node_base& constraint) { constraint.notify_status(against_previous(p)); }, p.radius_list,
        p.equation_list);
}

void notify_extension_statuses(partition& p) {
    for (d_node& constraint : p.extension_constraint_list) constraint.notify_status(against_previous(p));
}

void notify_spline_statuses(partition& p) {
    for_each_node(p, [](g_node& node) {
        if (auto* spline = node_cast<spline_g_node>(node); spline && !node.is_internal())
            spline_notify_if_changed(*spline);
    });
}

void partition_update_circle_inversions(partition& p) {
    for_each_resolved_circle<circle_report_or_refresh>(p);
}

void partition_refresh_circle_inversions(partition& p) {
    for_each_resolved_circle<circle_report_if_solved>(p);
}

} // namespace rkn
