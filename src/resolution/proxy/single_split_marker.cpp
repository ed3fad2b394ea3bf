// A split at one copy: the piece is carried so that the copy lands on the node it stands for.
#include "resolution/proxy/split_marker.h"

#include "geometry/geometry_copy.h"
#include "geometry/relations/carry.h"
#include "geometry/relations/jig.h"
#include "graph/analysis/rigid_motion.h"
#include "graph/constraints/kinds/relation.h"
#include "resolution/proxy/member_proxy.h"
#include "resolution/proxy/piece_carry.h"

#include <algorithm>

namespace rkn {
namespace {

// A line that carries only a direction has no place to be carried to, so it turns where it started: in a
// trial that neither writes nor composes after the previous record, where it started jigged.
void turn_in_place(const internal_geometry& line, transform& motion) {
    geometry_copy start(line);
    start.refresh_mode_transform();
    if (is_trial_without_previous(current_position_mode())) jig_geometry(start, 1.0, 1.0);
    motion.tx = motion.ty = 0;
    motion.translate(start.line_point() - motion.apply_point(line.line_point()));
}

// Geometry that the host moves, or a set that it moves by a member.
bool moved_by_the_host(const g_node& node) {
    if (node.is_moved()) return true;
    const node_list* members = node.member_list();
    return members && std::any_of(members->begin(), members->end(),
                                  [](const g_node& member) { return member.original_node().is_moved(); });
}

// A copy that a sub-problem solved only in part has kept in its piece, standing for geometry that the host
// moves: the piece was left where the action found it, and the action has moved it, so it follows as one
// body.
bool follows_a_move_of_the_host(const g_node& copy, const g_node& source) {
    return left_where_a_failure_put_it(copy) &&
           copy.resolving_kind() == internal_node_kind::kept_subproblem && moved_by_the_host(source);
}

} // namespace

single_split_marker::single_split_marker(g_node& copy, node_list& list, bool keep_direction,
                                         relation_d_node* between_copies)
    : split_marker(list, keep_direction, between_copies), copy_(copy) {
    bind(copy_);
}

transform single_split_marker::motion_onto_source() const {
    const g_node& source = *copy_.proxied_node();
    transform motion;
    transform_between_g(motion, copy_.geometry(), source.geometry(), nullptr, nullptr, !keeps_direction);
    if (copy_.is_line() && source.original_node().is_line() && either_carries_direction_alone(copy_, source))
        turn_in_place(copy_.geometry(), motion);
    return motion;
}

bool single_split_marker::left_behind() { return !motion_onto_source().is_identity(precision::rounding); }

bool single_split_marker::bound_transform(const solve_request& request, transform* out) {
    g_node& source = *copy_.proxied_node();
    const transform motion = motion_onto_source();
    if (out) *out = motion;
    carried_sets carried;
    if (!motion.is_identity(precision::rounding) || apart_from_its_copy(copy_, source)) {
        carried = carry_piece(piece_carried_by(motion, request), {&copy_});
        if (!carried.held_back && request.mark_changed) mark_changed();
    }
    if (request.mark_changed && source.flags.changed) mark_changed(); // as for a pair
    const bool landed = copy_has_landed(carried);
    demote_resolved();
    return landed;
}

// The walk brings the copy onto the geometry it stands for, which is solved already: through the set it may
// reach that geometry by a constraint to another member, and carry it on by the same motion.
piece_motion single_split_marker::piece_carried_by(const transform& motion,
                                                   const solve_request& request) const {
    const g_node& source = *copy_.proxied_node();
    return {motion,
            keeps_direction,
            nullptr,
            !request.move,
            std::min(copy_.current_mode_word(), source.current_mode_word()),
            {&source, nullptr},
            follows_a_move_of_the_host(copy_, source)};
}

bool single_split_marker::copy_has_landed(const carried_sets& carried) {
    g_node& source = *copy_.proxied_node();
    // Held back, the copy stays where its geometry is; carried, the members that left with it lie on theirs.
    return check_split_copies(*this, {{&copy_, &source}}, carried) &&
           (carried.held_back ? stays_on_its_source(copy_, source) : placed_members_on_their_copies(copy_)) &&
           meets_geometry_left_unplaced(copy_, source) && !left_turned_from(copy_, source, keeps_direction) &&
           !ties_a_set_left_off_fixed_geometry(copy_);
}

node_stack single_split_marker::held_apart() const {
    node_stack copies;
    copies.push(&copy_);
    if (g_node& root = copy_.offset_root_node(); &root != &copy_) copies.push(&root);
    return copies;
}

bool single_split_marker::keeps_split(node_list* revisit) {
    if (!copies_stay_apart(copy_, *copy_.proxied_node())) return false;
    if (!revisit) return true;
    const node_stack copied = held_apart();
    for (g_node* copy : copied.oldest_first()) {
        move_component_to_list(*copy, *revisit);
        move_component_to_list(*copy->proxied_node(), *revisit);
    }
    return true;
}

void single_split_marker::merge_split() {
    release(copy_);
    const node_stack copied = held_apart();
    for (g_node* copy : copied.oldest_first()) copy->merge_into(*copy->proxied_node());
    if (relation) {
        relation->next_relation->unlink();
        relation->unlink();
    }
    unlink();
}

void single_split_marker::demote_resolved() {
    copy_.set_proxy_flag(true);
    demote_if_resolved();
}

void single_split_marker::walk_parameters(bool move_back, g_node* second, bool strict, traversal_mark* mark) {
    copy_.walk_parameters(move_back, second, strict, mark);
}

void single_split_marker::refresh_marked_component(traversal_mark& mark) {
    copy_.refresh_marked_component(mark);
    copy_.proxied_node()->refresh_marked_component(mark);
}

void single_split_marker::spread_status(node_status verdict) {
    copy_.spread_status(verdict);
    copy_.proxied_node()->spread_status(verdict);
}

} // namespace rkn
