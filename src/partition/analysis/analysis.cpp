/*
 * Takes a filled partition through the steps that come before its resolution. `analyse_partition`
 * sets the order: proxy models, biases, the rewriting of constraints in `prepare_partition`, the
 * cascade, then levels and point chains. The steps share the partition itself: its counts tell
 * which passes have work. The identity clusters numbered during preparation go by pointer to the
 * cascade, which may take them over instead of numbering again. An abort ends the analysis with
 * false, leaving what was already done to the partition in place.
 */
#include "partition/analysis/analysis.h"

#include "automation/drag/anchors.h"
#include "automation/drag/dynamic_evaluate.h"
#include "cascade/implied/parameter_chains.h"
#include "graph/class_numbering.h"
#include "graph/constraints/derivatives/equal_derivative.h"
#include "graph/constraints/kinds/curve_length.h"
#include "graph/constraints/kinds/directed_distance.h"
#include "graph/constraints/kinds/equal_distance.h"
#include "graph/constraints/kinds/profile_constraint.h"
#include "graph/constraints/midpoint/midpoint.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/g_node_update.h"
#include "graph/implied_constraints.h"
#include "graph/unknowns/r_node.h"
#include "host/context.h"
#include "host/routed_calls.h"
#include "kinds/splines/spline_preparation.h"
#include "partition/analysis/cascade.h"
#include "partition/analysis/fixed_constraints.h"
#include "partition/analysis/levels.h"
#include "partition/analysis/point_chains.h"
#include "partition/node_passes.h"
#include "resolution/proxy/internal_unknown.h"
#include "resolution/proxy/proxy_model.h"

namespace rkn {
namespace {

void refresh_biases(partition& p) {
    // An automatic evaluation asks the host only the first time the partition comes here; other
    // kinds ask at every call. The count below is taken afresh either way, from the codes the
    // nodes then hold.
    const bool ask_host = !is_automatic(p.kind) || !p.bias_refreshed;
    p.bias_refreshed = true;
    p.counts.biased_geometry = 0;
    for_each_deep_fetching_geometry(p.unknown_list, [&](g_node& node) {
        if (ask_host) refresh_transform_bias(node);
        p.counts.biased_geometry += node.bias().code != bias_code::none;
    });
}

void flag_rigid_dimensions(partition& p) {
    const auto flag = [&](auto& dimension) {
        const dimension_data& data = *dimension.data();
        // The host is asked last, and only for a dimension that has a host item and no variable
        // link; without these the flag is cleared.
        dimension.rigid = !dimension.variable_link && data.host_item &&
                          routed_dimension_rigid(item_ref::of(data.host_item, data.extension_owned));
        p.counts.rigid_dimensions += dimension.rigid;
    };
    for_each_in<walk_reads::data_only>(
        p,
        [&](d_node& constraint) {
            if (constraint.is(d_type::distance) || constraint.is(d_type::angle)) flag(constraint);
        },
        p.constraint_list);
    for (r_node& radius : p.radius_list) flag(radius);
}

// Only a parameter node can say on which side of a corner a constraint meets its curve.
void choose_corner_sides(partition& p) {
    if (p.counts.parametric_curves + p.counts.splines + p.counts.offsets == 0) return;
    for_each_in(
        [](d_node& constraint) {
            if (!constraint.data()) return;
            // Sides left by an earlier choice are cleared first, so a help position that no
            // parameter node speaks for below ends with none.
            for (help_position* help : constraint.data()->helps()) help->side = eval_side::none;
        },
        p.constraint_list, p.internal_constraint_list);
    for (g_node& node : p.unknown_list.deep()) set_curve_p_node_sides(node);
}

// What depends on an offset depends on whatever gives the offset's root its shape.
void propagate_dependence_through_offsets(partition& p) {
    for (const d_node& constraint : p.constraint_list) {
        if (!constraint.is(d_type::dependence)) continue;
        // Either end may be the offset. When both are, the first counts as the offset and the
        // second as the dependant.
        const g_node& offset = constraint.first().is_offset_node() ? constraint.first() : constraint.second();
        if (!offset.is_offset_node()) continue;
        g_node &dependant = *constraint.other_end(offset), &root = offset.offset_root_node();

        // An ellipse root is itself the driver; for another root, the far ends of its dependences
        // are. If C depends on an offset of R, and R has a dependence with A, then C gets one with
        // A. The dependant is left out, or it would depend on itself. Drivers are gathered before
        // any constraint is added, so the walk over the root's edges is over by then.
        node_stack drivers;
        if (root.is_ellipse()) drivers.push(&root);
        for (const half_edge& edge : root.attached_edges())
            if (!root.is_ellipse() && edge.constraint().is(d_type::dependence) &&
                &edge.far_node() != &dependant)
                drivers.push(&edge.far_node());
        for (g_node* driver : drivers.oldest_first())
            add_internal_d_node(dependant, d_type::dependence, *driver, p.internal_constraint_list);
    }
}

} // namespace

void attach_proxy_models(partition& p) {
    // Stands before the early return, since simple dependences are replaced even where no curve or
    // profile can take a model.
    if (p.counts.simple_dependences > 0) replace_simple_dependences(p);
    // Only profiles and dependent curves, which are parametric curves or splines, take a model.
    if (p.counts.profiles + p.counts.parametric_curves + p.counts.splines == 0) return;
    for (g_node& node : p.unknown_list.deep()) attach_proxy_model(node);
}

numbered_clusters prepare_partition(partition& p) {
    flag_rigid_dimensions(p);
    classify_fixed_constraints(p.constraint_list, &p.internal_constraint_list,
                               walk_record_of(p, p.constraint_list));
    // Follows the call for the given constraints, which is handed this list too.
    classify_fixed_constraints(p.internal_constraint_list, nullptr);
    classify_fixed_radii(p.radius_list);
    classify_fixed_radii(p.internal_radius_list);
    prepare_directed_distances(p);

    // Each of these walks all the constraints for those of one kind, which the counts tell of beforehand.
    p.internal_variable_counter = 1;
    if (p.counts.equal_distances > 0) decompose_equal_distances_all(p);
    equal_parameter_preparation(p);
    choose_corner_sides(p);
    decompose_equal_derivatives(p);
    if (p.counts.midpoint_constraints > 0) decompose_midpoints(p);
    if (p.counts.curve_lengths > 0) prepare_curve_lengths(p);
    create_profile_nodes(p);

    // Numbered once the compound constraints are decomposed, though the steps below may still
    // change the graph. The result is therefore an offer: the cascade checks that it still holds
    // and otherwise numbers again.
    numbered_clusters clusters = number_and_keep_list_clusters(p.unknown_list);
    p.identity_cluster_count = clusters.next_id;
    spline_prepare_partition(p);
    if (internal_unknown::live_count() > 0) prepare_internal_unknowns(p);
    if (p.counts.offsets > 0) propagate_dependence_through_offsets(p);
    return clusters;
}

bool analyse_partition(partition& p, node_span listed, resolve_options options) {
    // The analysis numbers the classes afresh, so the classes of the last deduction are gone.
    p.identical.dirty = true;
    attach_proxy_models(p);
    refresh_biases(p);
    if (is_drag(p.kind)) mark_listed_nodes(p);
    numbered_clusters clusters = prepare_partition(p);
    if (options.jig_listed) jig_listed_nodes(p, false);
    // The cascade may move the order out of `clusters`, so nothing should read them after this
    // call.
    if (!solve_cascade(p, options.number_all_members, &clusters)) return false;

    assign_levels(p, listed);
    if (abort_requested()) return false;
    if (is_drag(p.kind))
        prepare_listed_changes(p);
    else
        count_constraint_balance(p);
    if (abort_requested()) return false;

    if (current_options().chain_solving && p.order_mode != solving_mode::relaxation) build_point_chains(p);
    // Polls once more, so that an abort during the building of chains is reported too.
    return !abort_requested();
}

} // namespace rkn
