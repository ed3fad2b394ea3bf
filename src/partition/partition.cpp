/*
 * Holds the life of one partition's evaluation and the ways of taking it back. The variants of
 * forgetting mostly end in `invalidate`, which tears the analysis down through `clear_status_data`
 * and `drop_internal_nodes` and lowers the flags that describe the evaluation. What differs
 * between them is which edit records survive: a variant moves the records out first, lets the
 * teardown clear the members, and then puts them back. The tear-down gathers the nodes into
 * `unknown_list` and undoes substitutions there. The rest keeps the extent and the length
 * tolerance in step, and creates and deletes partitions.
 */
#include "partition/partition.h"

#include "automation/dimensioning/dimension_masks.h"
#include "automation/drag/changes.h"
#include "geometry/internal_geometry.h"
#include "graph/records/component_transforms.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "host/context.h"
#include "kinds/offsets/offset_node.h"
#include "kinds/offsets/offset_tree.h"
#include "partition/chirality.h"
#include "partition/node_passes.h"
#include "partition/partitioned_model.h"
#include "partition/stepping.h"

#include <algorithm>
#include <unordered_set>

namespace rkn {
namespace {

// The host's offsets that were moved onto a proxy go back to the geometry that the proxy stands for.
void return_offsets_to_original(g_node& node) {
    // Only a proxy with offsets of its own has anything to give back. A node that is itself an
    // offset is passed over here.
    if (node.offsets().empty() || node.is_offset_node() || !node.stands_in()) return;
    // The whole tree is collected before the first `rebase`, so the walk that gathers it doesn't
    // run over links being changed.
    node_stack family;
    collect_offset_tree(node, family, true);
    for (g_node* member : family)
        if (auto* offset = node_cast<offset_g_node>(member); offset && !offset->not_application_owned())
            offset->rebase(node.original_node());
}

// While every proxy still knows what it stands for.
void return_links_to_original(g_node& node) {
    if (node.proxied_node()) node.terms.move_edges_to(node.original_node().terms);
    node.use_original_control_points();
    return_offsets_to_original(node);
}

template <class List>
void forget_statuses(List& list) {
    for (graph_element& element : list) {
        element.set_status(node_status::unknown);
        element.marks = 0;
    }
}

} // namespace

// The mode is compared first, so a request that differs in both mode and nodes answers
// `other_mode`. The order of the nodes doesn't matter: a request for A, B matches one for B, A.
evaluation_request::match evaluation_request::compare(solving_mode other_mode,
                                                      std::span<g_node* const> other_nodes) const {
    if (other_mode != mode) return match::other_mode;
    if (other_nodes.size() != nodes.size()) return match::other_nodes;
    const std::unordered_set<const g_node*> recorded(nodes.begin(), nodes.end());
    for (const g_node* node : other_nodes)
        if (!recorded.contains(node)) return match::other_nodes;
    return match::same;
}

partition::partition(partitioned_model& core) : core(core) {
    // A starting tolerance that needs no geometry; `derive_length_tolerance` replaces it once an
    // extent larger than `res_linear()` is known.
    settings().length_tolerance = res_epsilon * res_linear() * 0.2 / res_angular();
}

partition::~partition() {
    const partition_scope scope(*this);
    chirality_requests.delete_members();
    forget_evaluation();
    move_records.delete_members();
    // Erasures already pending before this point belong to others and must stay. Whatever
    // unlinking the lists adds after them is cut off again: with 3 pending now and 5 afterwards,
    // the last 2 go.
    const int erasures_in_progress = core.pending_nodes.size();
    // The internal lists needn't appear here, since `holds_analysis` looks at them and
    // `forget_evaluation` has emptied them if they held anything.
    for (element_ring* list : std::initializer_list<element_ring*>{
             &constraint_list, &extension_constraint_list, &autodim_constraint_list, &radius_list,
             &autodim_radius_list, &equation_list, &unknown_list})
        list->unlink_members();
    core.pending_nodes.truncate(erasures_in_progress);
    partition_scope::forget(counts);
}

bool partition::is_empty() const {
    return unknown_list.empty() && !holds_analysis() && constraint_list.empty() && radius_list.empty() &&
           equation_list.empty() && chirality_requests.empty() && extension_constraint_list.empty();
}

bool partition::holds_analysis() const {
    return !level_1_list.empty() || !resolved_list.empty() || !unresolved_list.empty() ||
           !internal_constraint_list.empty() || !internal_radius_list.empty() ||
           !internal_equation_list.empty();
}

void partition::forget_evaluation() {
    invalidate();
    forget_changes_and_request();
}

void partition::forget_evaluation_for_edit(bool lasting) {
    // Has to be asked before the evaluation is forgotten, which lowers the flags and empties the
    // lists of additions.
    const bool could_step_back = step_back_stands();
    std::vector<const d_node_base*> added = std::move(added_since_edit);
    std::vector<const d_node_base*> added_before = std::move(added_before_step);
    forget_evaluation();
    forgotten_for_edit = true;
    // A lasting edit gives up the step back even where one stood until now.
    step_back_kept = could_step_back && !lasting;
    added_since_edit = std::move(added);
    added_before_step = std::move(added_before);
}

// The additions since the edit become those before the step, and the older ones from before the
// step are dropped.
void partition::begin_step_afresh() {
    std::vector<const d_node_base*> added = std::move(added_since_edit);
    invalidate();
    added_before_step = std::move(added);
}

void partition::forget_evaluation_for_reset() {
    std::vector<const d_node_base*> added = std::move(added_since_edit);
    forget_evaluation();
    added_since_edit = std::move(added);
}

void partition::forget_evaluation_for_drag() {
    // The additions are carried over first; calling `forget_evaluation` instead would clear them.
    begin_step_afresh();
    forget_changes_and_request();
}

bool partition::takes_back_addition(const d_node_base& constraint) {
    // Erasing from the first list ends the search, so the second is looked at only when the
    // constraint isn't in the first.
    return std::erase(added_since_edit, &constraint) != 0 || std::erase(added_before_step, &constraint) != 0;
}

void partition::keep_step_back_of_merged(std::vector<const d_node_base*> added,
                                         std::vector<const d_node_base*> added_before) {
    forgotten_for_edit = true;
    step_back_kept = true;
    added_since_edit = std::move(added);
    added_before_step = std::move(added_before);
}

void partition::forget_evaluation_and_requests() {
    drop_chirality_requests();
    forget_evaluation();
}

void partition::forget_evaluation_and_analysis() {
    // Called outright because `invalidate` does it only when a stage was reached or analysis is
    // held.
    clear_status_data();
    forget_evaluation();
}

void partition::invalidate() {
    if (stage != solve_stage::none || holds_analysis()) clear_status_data();
    // The steppers point at constraints, which may be erased before the next evaluation.
    length_stepper.reset();
    angle_stepper.reset();
    balance_accounting = false;
    change_kind = pending_change::unknown;
    status_done = false;
    // Lowered here as well, since `clear_status_data` may have been skipped above.
    forgotten_for_edit = false;
    step_back_kept = false;
    added_since_edit.clear();
    added_before_step.clear();
}

void partition::forget_changes_and_request() {
    partition_clear_changes(*this, false);
    kind = evaluation_kind::none;
    request.nodes.clear();
}

void partition::drop_chirality_requests() {
    if (!current_context->keep_chirality_requests) chirality_requests.delete_members();
}

void partition::clear_status_data() {
    drop_internal_nodes();
    stage = solve_stage::none;
    balance_accounting = false;
    forgotten_for_edit = false;
    step_back_kept = false;
    added_since_edit.clear();
    added_before_step.clear();
}

// The full clearing, with the four edit records carried across it, so that a tear-down doesn't
// lose what is known of the edits.
void partition::clear_status_data_keeping_edits() {
    const bool edited = forgotten_for_edit, kept = step_back_kept;
    std::vector<const d_node_base*> added = std::move(added_since_edit);
    std::vector<const d_node_base*> added_before = std::move(added_before_step);
    clear_status_data();
    forgotten_for_edit = edited;
    step_back_kept = kept;
    added_since_edit = std::move(added);
    added_before_step = std::move(added_before);
}

void partition::drop_internal_nodes() {
    level_queue.clear();
    node_stack.clear();
    internal_constraint_list.unlink_members();
    internal_radius_list.unlink_members();
    internal_equation_list.unlink_members();
    move_records.delete_members();

    for (constraint_ring* list : {&constraint_list, &autodim_constraint_list, &extension_constraint_list})
        for (d_node& constraint : *list) constraint.restore_ends();
    for (radius_ring* list : {&radius_list, &autodim_radius_list})
        for (r_node& radius : *list) radius.restore_ends();

    // From here on `unknown_list` holds the nodes of all these lists, so the loops below need to
    // work through that one list only.
    for (node_list* list : {&unresolved_list, &resolved_list, &unresolvable_list, &level_1_list, &chain_list})
        list->move_members_to(&unknown_list);

    // Each of these steps may move or erase other nodes of the list.
    node_list waiting(this);
    // Takes the first node afresh each time rather than keeping an iterator. The node leaves the
    // list before it is restored, so the loop advances, and nodes that the step puts into
    // `unknown_list` get their turn too.
    while (g_node* node = unknown_list.first()) {
        node->move_to(waiting);
        node->restore_originals();
    }
    // Runs between the two loops: originals are restored by now, but `reset_internal_geometry` has
    // not yet touched any node.
    for (g_node& node : waiting.deep()) return_links_to_original(node);
    while (g_node* node = waiting.first()) {
        node->move_to(unknown_list);
        node->reset_internal_geometry();
    }

    for (g_node& node : unknown_list.deep()) node.refresh_geometry(true, false, true);
    for (d_node& constraint : constraint_list) constraint.set_position_state(true);
}

void partition::reset_evaluation() {
    drop_chirality_requests();
    forget_evaluation_and_analysis();
    forget_statuses(unknown_list);
    forget_statuses(constraint_list);
    forget_statuses(radius_list);
    forget_statuses(equation_list);
    listed.clear();
    partition_disable_curve_caches(*this);
    // Whatever was computed so far is not to be shown.
    settings().mode = settings().saved_mode = position_mode::original;
}

void partition::show_host_positions() {
    // A second call changes nothing. Without this test it would overwrite the saved mode with
    // `original`, and the mode to go back to would be lost.
    if (settings().mode != position_mode::original)
        settings().saved_mode = std::exchange(settings().mode, position_mode::original);
}

void partition::update_extent() {
    box& extent = settings().extent = {};
    extent.add({});
    for (g_node& node : unknown_list.deep()) node.add_to_box(extent, true);
    derive_length_tolerance();
}

void partition::take_extent(const box& extent) {
    settings().extent = extent;
    derive_length_tolerance();
}

void partition::derive_length_tolerance() {
    const double size = settings().extent.size();
    // Scales with the model: a size of 1000 gives 5000 times `res_epsilon`. At or below
    // `res_linear()` the tolerance stays as it was, so an extent of no size can't bring it to
    // zero.
    if (size > res_linear()) settings().length_tolerance = 5 * res_epsilon * size;
}

void partitioned_model::create_first_partition() {
    first_partition = new partition(*this);
    partition_ring.push_front(*first_partition);
}

void partitioned_model::delete_partition(partition& deleted) {
    // Must come before the delete, or the list would keep a dangling pointer. The flag spares the
    // search for a partition that was not touched.
    if (deleted.touched) std::erase(touched_partitions, &deleted);
    delete &deleted;
}

} // namespace rkn
