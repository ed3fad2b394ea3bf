#include "partition/notify.h"

#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "kinds/splines/spline_node.h"
#include "kinds/splines/spline_refresh.h"
#include "numeric/circle_inversion.h"
#include "partition/node_passes.h"

#include <utility>

namespace rkn {
namespace {

bool against_previous(const partition& p) { return p.publication == publication_mode::against_previous; }

} // namespace

void notify_dimension_values(partition& p) {
    // A constraint's flag guards only its own data, which no other constraint shares, so it is lowered as
    // soon as the constraint has reported, in the same walk.
    for_each_in<walk_reads::data_only>(
        p,
        [](d_node& constraint) {
            constraint.report_help_positions();
            constraint.clear_positions_reported();
        },
        p.constraint_list, p.internal_constraint_list);
}

void notify_geometry_transforms(partition& p) {
    // An offset is reported with the curve that it is built on.
    for_each_node(p, [](g_node& node) {
        if (!node.is_offset_node()) node.report_positions();
    });
    for_each_node(p, [](g_node& node) { node.fetch_geometry(); });
    p.settings().saved_mode = std::exchange(p.settings().mode, position_mode::original);
}

void notify_geometry_statuses(partition& p) {
    for_each_node(p, [&](g_node& node) { node.notify_status_change(against_previous(p)); });
}

void notify_constraint_statuses(partition& p) {
    for_each_in<walk_reads::data_only>(
        p, [&](d_node_base& constraint) { constraint.notify_status(against_previous(p)); }, p.constraint_list,
        p.radius_list, p.equation_list);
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
    for (g_node& node : p.resolved_list.deep()) circle_report_or_refresh(node);
}

void partition_refresh_circle_inversions(partition& p) {
    for (g_node& node : p.resolved_list.deep()) circle_report_if_solved(node);
}

} // namespace rkn
