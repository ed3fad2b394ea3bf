/*
 * Judges whether a split has earned its keep and holds what the single and the pair marker share.
 * The constructor writes the marker into both linked relations, and by that link
 * placed_by_a_split_still_to_land gets from a member's edges back to the split that binds it.
 * copies_stay_apart asks its solvability questions while a shared_radius_trial lives, so the
 * drivers decided for the trial are forgotten again on every return after it is made.
 */
#include "resolution/proxy/split_marker.h"

#include "curves/measure/dependence.h"
#include "graph/constraints/kinds/relation.h"
#include "graph/unknowns/r_node.h"
#include "graph/walks/marking_walks.h"
#include "host/context.h"
#include "resolution/resolve.h"

namespace rkn {

shared_radius_trial::shared_radius_trial(g_node& node) {
    for (const g_node* member : marked_component(node))
        for (half_edge& edge : member->radius_edges.attached())
            if (edge.holder().walk_through()) records_.push(&edge.constraint<r_node>());
    for (r_node* record : records_.oldest_first()) record->decide_driver();
}

shared_radius_trial::~shared_radius_trial() {
    for (r_node* record : records_) record->forget_driver();
}

bool copies_stay_apart(g_node& a, g_node& b) {
    if ((is_dependent_curve(a) || is_dependent_curve(b)) && (a.is_fixed_geometry() || b.is_fixed_geometry()))
        return false;
    const shared_radius_trial trial(a);
    if (!is_level_zero_not_centre(a) && !is_level_zero_not_centre(b)) return false;
    if (!a.is_offset_node()) return true;
    // For an offset, if just one root is a dependent curve, the other root must be solvable. With
    // neither dependent nothing more is asked, and with both dependent only b's root is.
    if (is_dependent_curve(a.offset_root_node()))
        return b.offset_root_node().solvability() != solve_code::none;
    return !is_dependent_curve(b.offset_root_node()) ||
           a.offset_root_node().solvability() != solve_code::none;
}

namespace {

// Whether the relation at the edge is that of a split that binds `copy` and has not yet landed its copies in
// this pass.
bool split_still_to_land(const half_edge& edge, const g_node& copy) {
    const relation_d_node* relation = edge.constraint().relation();
    const g_node* split = relation ? relation->split_marker : nullptr;
    // A single marker raises this flag at the end of bound_transform, whether or not its copy
    // landed, so the flag means that the turn is over.
    if (!split || !split->is_a(node_class::split_marker) || split->proxy_flag()) return false;
    const auto& marker = static_cast<const split_marker&>(*split);
    return marker.bound_node_at(0) == &copy || marker.bound_node_at(1) == &copy;
}

} // namespace

bool placed_by_a_split_still_to_land(const g_node& set) {
    if (!set.member_list()) return false;
    for (const g_node& member : *set.member_list())
        for (const half_edge& edge : member.all_edges())
            if (split_still_to_land(edge, member)) return true;
    return false;
}

split_marker::split_marker(node_list& list, bool keep_direction, relation_d_node* between_copies)
    : g_node(list, geometry_kind::internal), keeps_direction(keep_direction), relation(between_copies) {
    add_class(class_tag);
    serial = no_serial;
    // Both relations get the link, so the split can be found from either piece.
    if (relation) relation->split_marker = relation->next_relation->split_marker = this;
}

void split_marker::record_statistics() { current_statistics().add(counter::n_split_marker_g_nodes); }

void split_marker::demote_if_resolved() {
    if (is_resolved()) set_status(node_status::under_defined);
}

} // namespace rkn
