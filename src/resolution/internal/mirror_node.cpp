/*
 * Places the two members of a symmetry as one step of the plan. The constructor sorts the placing
 * constraints, and their order picks one of two routes: a dimension joining the members is solved
 * for both at once, otherwise the first member is placed from all edges and the second reflected
 * from it. On that second route the image callbacks make an edge at the second member read as if
 * it stood at the first. install finds the orientation and enters the members in the plan;
 * apply_solution later repeats the placement through recompose with that stored orientation, then
 * puts the constraints back.
 */
#include "resolution/internal/mirror_node.h"

#include "curves/placement/analyse.h"
#include "curves/placement/replace.h"
#include "geometry/relations/carry.h"
#include "geometry/relations/identity_tests.h"
#include "geometry/relations/kinds.h"
#include "graph/analysis/rigid_motion.h"
#include "graph/node_predicates.h"
#include "graph/unknowns/r_node.h"
#include "partition/chirality.h"
#include "resolution/edge_tests.h"
#include "resolution/internal/cluster_motion.h"
#include "resolution/internal/structure_node.h"
#include "resolution/order/conditioning.h"
#include "resolution/recompose.h"
#include "resolution/resolve.h"

#include <algorithm>
#include <cmath>

namespace rkn {
namespace {

// The members run against each other's mirror image.
constexpr unsigned opposed = 2;

// Empty while the constraint has no target value, which replace_dimensioned_pair reports as
// not_placed. Planning needs no value and calls seen_from_near_end directly.
std::optional<pair_problem> with_target_value(const half_edge& edge) {
    const std::optional<double> value = edge.constraint().target_value();
    if (!value) return std::nullopt;
    pair_problem pair = seen_from_near_end(edge);
    pair.value = *value;
    return pair;
}

} // namespace

mirror_node::mirror_node(const edge_stack& placing, structure_node& symmetry, node_list& resolved)
    : internal_node(resolved, class_tag, internal_node_kind::mirror), symmetry_(symmetry) {
    // An equal radius between the members says nothing about where they lie, so it is kept out of
    // edges_. One that leads to a third circle stays in, because it can help to place the pair.
    for (half_edge* edge : placing.oldest_first()) {
        if (edge->constraint().is(d_type::equal_radius) && joins_members(*edge))
            equal_radius_ = &edge->constraint();
        else
            edges_.push_back(edge);
    }

    // The first angular edge is picked as the spare, but one that joins the members replaces it.
    // With an outside angle, a distance and a joining angle, the joining angle becomes the spare.
    // It is swapped to the back because usable_edges drops the tail.
    spare_angle_ = edges_.size() == 3 && symmetry.first().is_line();
    half_edge** spare = nullptr;
    for (half_edge*& edge : edges_)
        if (spare_angle_ && edge->constraint().is_angular() && (!spare || joins_members(*edge)))
            spare = &edge;
    if (spare) std::swap(*spare, edges_.back());

    // The flag counts as 0 or 1 here, so the spare is left out of the search and the swap below
    // cannot move it from the back. The joining edge must end up in front: the dimensioned route
    // reads it as edges_[0].
    const auto last = edges_.end() - spare_angle_;
    const auto direct =
        std::find_if(edges_.begin(), last, [&](half_edge* edge) { return joins_members(*edge); });
    dimensioned_ = direct != last;
    if (dimensioned_) std::swap(*direct, edges_.front());
}

bool mirror_node::joins_members(const half_edge& edge) const {
    return symmetry_.other_end(edge.node()) == &edge.far_node();
}

// The placements without a direct constraint take such an edge in themselves.
half_edge* mirror_node::outside_radius_edge() const {
    // An equal radius still found in edges_ leads outside the pair, since the constructor has
    // taken out those that join the members.
    for (half_edge* edge : edges_)
        if (edge->constraint().is(d_type::equal_radius)) return edge;
    return nullptr;
}

// With three edges and a spare, only indices 0 and 1 are visited; the sum on the left also keeps
// an empty list from wrapping below zero. On the dimensioned route the outside radius is dropped
// as well, because its steps take distances and angles while the radius is copied over beforehand.
small_vector<half_edge*, 3> mirror_node::usable_edges() const {
    small_vector<half_edge*, 3> usable;
    for (std::size_t i = 0; i + spare_angle_ < edges_.size(); ++i)
        if (!dimensioned_ || edges_[i] != outside_radius_edge()) usable.push_back(edges_[i]);
    return usable;
}

const g_node* mirror_node::radius_holder() const {
    for (const g_node* member : {&symmetry_.first(), &symmetry_.second()})
        if (member->is_circle() && radius_given_by_a_set(*member)) return member;
    return nullptr;
}

bool mirror_node::has_free_radius() const {
    // place and replace_first_member both pass this answer on, so the edges are solved for the
    // same unknowns when planning and when repeating the placement.
    return symmetry_.first().is_circle() && !radius_holder() &&
           symmetry_.first().removed_freedoms() + symmetry_.second().removed_freedoms() == 0;
}

// The other member takes the radius, unless its own set or dimension holds one already, which must agree. A
// dimension holds the value it asks for, not the radius the circle was drawn with.
mode_result mirror_node::take_radius_from(const g_node& holder) {
    // The cases run from the firmest hold to the loosest. A set radius is only compared. A
    // dimension is judged by the value it wants: one asking for 5 agrees with a holder of radius 5
    // even if its circle is still drawn at 3. Any other removed freedom means that the present
    // radius must agree already.
    g_node& other = &holder == &symmetry_.first() ? symmetry_.second() : symmetry_.first();
    if (radius_given_by_a_set(other))
        return same_radii(holder.geometry(), other.geometry()) ? mode_result::full : mode_result::failed;
    if (d_node_base* dimension = own_radius_dimension(other)) {
        const std::optional<double> wanted = dimension->target_value();
        if (!wanted || !is_beyond_resolution(other.geometry(), *wanted) ||
            std::abs(*wanted - holder.geometry().circle_radius()) >= res_linear())
            return mode_result::failed;
    } else if (other.removed_freedoms() > 0 && !same_radii(holder.geometry(), other.geometry())) {
        return mode_result::failed;
    }
    // Written only after the checks have passed, so a refusal leaves the circle as it was.
    match_radius(other.geometry(), holder.geometry());
    return mode_result::full;
}

// Read from the symmetry at each use instead of being stored, so a later change of its sign is
// followed.
unsigned mirror_node::alignment() const {
    return symmetry_.decomposed_constraint().data()->current_sign().value;
}

// The geometry of `image` is the one rewritten. recompose uses this in both directions, so neither
// argument is tied to the first member.
void mirror_node::reflect_onto(g_node& image, g_node& moved) {
    match_mirror_image(image.geometry(), moved.geometry(), symmetry_.reference().geometry(), alignment());
}

// The geometries follow the ends of the joining edge, not the order of the symmetry: the near one
// may be the symmetry's second member. The last entry tells whether that near end is also the
// constraint's first end.
dimensioned_mirror mirror_node::dimensioned_pair_at(double value) const {
    const half_edge& direct = *edges_[0];
    return {direct.node().geometry(),
            direct.far_node().geometry(),
            symmetry_.reference().geometry(),
            alignment(),
            value,
            &direct.constraint().sign_record(),
            is_first_end(direct)};
}

std::optional<dimensioned_mirror> mirror_node::dimensioned_pair() const {
    const std::optional<double> value = edges_[0]->constraint().target_value();
    if (!value) return std::nullopt;
    return dimensioned_pair_at(*value);
}

int mirror_node::place_dimensioned_pair() {
    const half_edge& direct = *edges_[0];
    // Only an orientation is wanted here, so the pair is passed with 0 in place of the dimension's
    // value. A dimension that has no target yet can therefore still be planned.
    const dimensioned_mirror pair = dimensioned_pair_at(0);
    const small_vector<half_edge*, 3> usable = usable_edges();
    const bool angle = direct.constraint().is_angular();
    // A lone distance leaves no orientation to choose: the capture is called for its effect, and 0
    // is returned as the orientation.
    if (usable.size() == 1)
        return angle ? symmetric_angle_alignment(pair) : (symmetric_axis_side_capture(pair), 0);
    if (usable.size() != 2) return no_orientation;

    // Two combinations are refused: a joining angle with a further angle, and a joining distance
    // between lines with a further distance. The refusal makes install return false.
    const pair_problem further = seen_from_near_end(*usable[1]);
    if (usable[1]->constraint().is_angular())
        return angle ? no_orientation : symmetric_bisector_side(pair, further);
    if (angle) return symmetric_angle_alignment_checked(pair, further);
    return direct.node().is_line() ? no_orientation : symmetric_side_compare(pair, further);
}

readiness mirror_node::replace_dimensioned_pair() {
    // This comes before the steps because usable_edges leaves the radius edge out, and nothing
    // later on this route would copy the radius from it.
    if (const half_edge* radius = outside_radius_edge()) image_of_radius(radius->far_node());
    const std::optional<dimensioned_mirror> pair = dimensioned_pair();
    if (!pair) return readiness::not_placed;
    const small_vector<half_edge*, 3> usable = usable_edges();
    // The first usable edge is the joining one, which the constructor moved to the front. The
    // branches match those of place_dimensioned_pair, so the stored orientation is read by the
    // counterpart of the function that chose it.
    const bool angle = usable[0]->constraint().is_angular();
    if (usable.size() == 1)
        return angle ? symmetric_angle_step(*pair, orientation) : symmetric_point_line_step(*pair);

    const std::optional<pair_problem> further = with_target_value(*usable[1]);
    if (!further) return readiness::not_placed;
    if (angle) return symmetric_angle_distance_step(*pair, *further, orientation);
    return usable[1]->constraint().is_angular() ? symmetric_distance_angle_step(*pair, *further, orientation)
                                                : symmetric_two_distance_step(*pair, *further, orientation);
}

int mirror_node::place(bool* exact) {
    if (dimensioned_) return place_dimensioned_pair();
    const small_vector<half_edge*, 3> e = usable_edges();
    g_node& member = symmetry_.first();
    configuration_result found;
    if (e.size() == 1)
        found = configuration_entry_one_stepped(*this, *e[0]);
    else if (e.size() == 2)
        found = configuration_entry_two_stepped(*this, member, *e[0], *e[1], has_free_radius());
    else if (e.size() == 3)
        found = configuration_entry_three_stepped(*this, member, *e[0], *e[1], *e[2]);
    // The flag is only ever cleared, so the caller must start it at true, as install does. The
    // dimensioned route leaves it untouched.
    if (exact && !found.algebraic) *exact = false;
    return found.code;
}

readiness mirror_node::replace_first_member() {
    const small_vector<half_edge*, 3> e = usable_edges();
    g_node& member = symmetry_.first();
    transform motion;
    // The number of edges must lead to the same kind of entry as in place, because the orientation
    // has a meaning only for the entry that found it.
    const readiness result =
        e.size() == 1 ? replace_entry_one_stepped(*this, *e[0], motion)
        : e.size() == 2
            ? replace_entry_two_stepped(*this, member, *e[0], *e[1], orientation, has_free_radius(), motion)
            : replace_entry_three_stepped(*this, member, *e[0], *e[1], *e[2], orientation, motion);
    // A motion that is not finite is refused before it is composed, so that it cannot spoil the
    // member's transform. The reflection follows the motion, since the second member has to mirror
    // the new position.
    if (!is_placed(result) || !motion.is_finite()) return readiness::not_placed;
    member.compose_transform(motion, true);
    reflect_onto(symmetry_.second(), member);
    return result;
}

mode_result mirror_node::recompose(bool) {
    g_node &first = symmetry_.first(), &second = symmetry_.second();
    // When exactly one member carries a transform, the other is made its image, so the placement
    // starts from a symmetric pair. If both or neither have moved, they are left as they stand.
    const bool first_moved = !first.geometry().mode_transform().is_identity(precision::rounding);
    if (first_moved != !second.geometry().mode_transform().is_identity(precision::rounding))
        first_moved ? reflect_onto(second, first) : reflect_onto(first, second);

    // Sizes are settled before positions. A radius held by a set comes first, then a free radius,
    // where the first member's is copied to the second, and last a dimension on either circle.
    if (const g_node* holder = radius_holder()) {
        if (take_radius_from(*holder) == mode_result::failed) return mode_result::failed;
        // The set keeps the radius, and an equal radius to a third circle can only agree with it.
        const half_edge* equal = outside_radius_edge();
        if (equal && !same_radii(holder->geometry(), equal->far_node().geometry()))
            return mode_result::failed;
    } else if (has_free_radius()) {
        match_radius(second.geometry(), first.geometry());
    } else if (first.is_circle() && apply_own_dimension() == mode_result::failed) {
        return mode_result::failed;
    }
    const readiness result = dimensioned_ ? replace_dimensioned_pair() : replace_first_member();
    // The lower of the two results is reported, so a good placement cannot hide a poorer state at
    // the far ends.
    return std::min(as_mode_result(result), far_end_quality(edges_));
}

d_node_base* mirror_node::own_radius_dimension(const g_node& member) {
    return member.radius_edges.attached_count() == 1 ? &member.radius_edges.first()->holder() : nullptr;
}

mode_result mirror_node::apply_own_dimension() {
    g_node &first = symmetry_.first(), &second = symmetry_.second();
    // The first member's dimension is preferred, and the second's is used only when the first
    // yields none. Its value is checked against both circles before either is changed, so a
    // failure leaves both radii alone.
    d_node_base* dimension = own_radius_dimension(first);
    if (!dimension) dimension = own_radius_dimension(second);
    if (!dimension) return mode_result::full;
    const std::optional<double> radius = dimension->target_value();
    if (!radius || !is_beyond_resolution(first.geometry(), *radius) ||
        !is_beyond_resolution(second.geometry(), *radius))
        return mode_result::failed;
    first.geometry().set_circle_radius(*radius, true);
    second.geometry().set_circle_radius(*radius, true);
    return mode_result::full;
}

bool mirror_node::apply_solution(const solve_request& request) {
    if (!is_resolved()) return true;
    const mode_result result = recompose(request.move);
    bool moved = false;
    // Movement is read before the demotion below, which runs after a failure too, so the
    // constraints return to the graph in either case.
    for (g_node* member : {&symmetry_.first(), &symmetry_.second()}) {
        member->set_mode_value(result);
        moved = moved || member->is_moved() || !member->mode_transform_negligible();
    }
    demote_resolved();
    if (result == mode_result::failed) return false;
    if (request.mark_changed && moved) mark_changed();
    return true;
}

bool mirror_node::install(node_list& revisit) {
    bool exact = true;
    // The orientation is sought before any member enters the plan or any constraint is detached,
    // so a refusal needs no undoing of those steps.
    if ((orientation = place(&exact)) == no_orientation) return false;
    if (equal_radius_) equal_radius_->set_status_and_detach(node_status::resolved);

    // The orientation belongs to this node, so the members keep none and point here through
    // resolving_node. Their geometry is refreshed only when the entry was not algebraic.
    for (g_node* member : {&symmetry_.first(), &symmetry_.second()}) {
        member->set_status(node_status::resolved);
        member->orientation = no_orientation;
        member->resolving_node = this;
        enter_into_plan(*member, *list());
        resolve_own_dimensions(*member);
        if (!exact) member->refresh_geometry(false, false, true);
    }
    symmetry_.resolve_into(*list());
    detach_constraints();

    take_over_constraints(edges_);
    // The spare angle is still in edges_ here and is treated like the others; its halves are
    // detached only after this loop. Far nodes, and below them the reference, are queued because
    // this step may have made them solvable.
    for (half_edge* edge : edges_) {
        if (!exact) edge->constraint().set_position_state(false);
        edge->constraint().pass_to_unknown(revisit);
        edge->far_node_or_set().queue_for_resolution(revisit);
    }
    for (const g_node* member : {&symmetry_.first(), &symmetry_.second()})
        for (const half_edge& edge : member->radius_edges.attached())
            edge.constraint<r_node>().pass_on_unless_resolved(revisit);
    symmetry_.reference().containing_set_or_self().queue_for_resolution(revisit);
    if (spare_angle_) edges_.back()->constraint().detach_halves();
    set_status(node_status::resolved);
    return true;
}

// Constraints at the first member are used as they stand. For one at the second, the far geometry
// is mirrored, so that the first member can be placed from it.
void mirror_node::image_of_far_geometry(const half_edge& edge, internal_geometry& copy) {
    if (&edge.node() != &symmetry_.first()) reflect_in_axis(copy, symmetry_.reference().geometry());
}

void mirror_node::image_of_far_geometry_and_value(const half_edge& edge, internal_geometry& copy,
                                                  double& value) {
    if (&edge.node() == &symmetry_.first()) return;
    image_of_far_geometry(edge, copy);
    d_node& constraint = edge.constraint();
    // Mirroring reverses the sense of an angle, and an opposed member adds a half turn. A value of
    // pi/6 becomes -pi/6, or 5pi/6 when the members are opposed.
    if (constraint.measure_kind() == d_type::angle) {
        value = alignment() == opposed ? pi - value : -value;
    } else if (edge.node().is_line() && edge.far_node().is_line()) {
        if (!is_first_end(edge) || alignment() != opposed) constraint.data()->exchange_code = true;
    } else if (edge.far_node().is_line() || (edge.node().is_line() && alignment() != opposed)) {
        constraint.data()->exchange_code = true;
    }
    update_dimension_chirality(constraint);
}

// The first member is the one being moved, so near geometry at the second is laid onto it before
// it is used.
void mirror_node::image_of_near_geometry(const half_edge& edge, internal_geometry& copy) {
    if (&edge.node() != &symmetry_.first()) move_g_onto_g(copy, symmetry_.first().geometry(), true);
}

// Both members are written, not just the first, so that they stay equal while the partner's radius
// is taken on.
void mirror_node::image_of_radius(g_node& partner) {
    if (radius_holder()) return; // the set's radius, which the partner's was read to agree with
    match_radius(symmetry_.first().geometry(), partner.geometry());
    match_radius(symmetry_.second().geometry(), partner.geometry());
}

void mirror_node::demote_resolved() {
    // Four nodes were marked resolved together and go back together. The constraints are attached
    // again even if the node never reached that state.
    if (is_resolved())
        for (g_node* node :
             std::initializer_list<g_node*>{this, &symmetry_.first(), &symmetry_.second(), &symmetry_})
            node->set_status(node_status::under_defined);
    attach_constraints();
    for (const half_edge* edge : edges_) edge->constraint().attach_unknown();
}

void mirror_node::spread_status(node_status code) {
    propagate_over_cycle(*this, as_stack(edges_), code);
    symmetry_.first().classify_not_consistent(code);
    symmetry_.second().classify_not_consistent(code);
    symmetry_.set_status(code);
}

// The node passed in is ignored: the walk starts at the first member with the second as its
// companion.
void mirror_node::walk_parameters(bool move_back, g_node*, bool strict, traversal_mark* mark) {
    symmetry_.lower_status(node_status::not_changed);
    symmetry_.first().walk_parameters(move_back, &symmetry_.second(), strict, mark);
}

void mirror_node::refresh_marked_component(traversal_mark& mark) {
    symmetry_.first().refresh_marked_component(mark);
}

// This and its counterpart below act on the symmetry's own edges; the placing edges are handled
// apart from them.
void mirror_node::detach_constraints() { symmetry_.detach_all_edges(); }

void mirror_node::attach_constraints() { symmetry_.attach_all_edges(); }

} // namespace rkn
