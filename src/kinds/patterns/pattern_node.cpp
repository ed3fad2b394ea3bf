/*
 * Keeps a pattern's reference, step and members consistent while the pattern is solved as a node
 * of the graph. The shared base class handles resetting, merging and applying a solution, and
 * calls follow_reference and tie, which the linear and circular kinds define. Solvability counts
 * what the attached edges would fix and refuses a pattern that is given too much. A circular
 * pattern also carries a step divisor, after which its steps repeat; following the reference
 * clears it. The functions at the end create patterns and the edges between their members.
 */
#include "kinds/patterns/pattern_node.h"

#include "curves/placement/pattern_geometry.h"
#include "geometry/pattern_geometry.h"
#include "geometry/relations/jig.h"
#include "graph/class_ids.h"
#include "graph/constraints/kinds/symmetric.h"
#include "graph/constraints/sides.h"
#include "graph/dimensions/dimension_data.h"
#include "graph/enquiries.h"
#include "graph/implied_constraints.h"
#include "graph/queries/relation_queries.h"
#include "graph/records/iteration_limit.h"
#include "graph/walks/marking_walks.h"
#include "kinds/patterns/member_edges.h"
#include "partition/partition.h"
#include "resolution/internal/structure_node.h"

#include <cmath>
#include <numeric>

namespace rkn {
namespace {

// Writes the representative only on success, so a pattern refused by its solvability leaves the
// caller's pointer untouched.
solve_code placeable(g_node& node, g_node** representative) {
    if (representative) *representative = &node;
    return solve_code::closed_form;
}

bool joins_two_lines(const d_node& constraint) {
    // The structure is tested first, as the two members are read only from a constraint that has
    // one.
    return constraint.structure() && constraint.structure_member_1()->is_line() &&
           constraint.structure_member_2()->is_line();
}

vec2 centre_line_direction(d_node& pair) {
    return pattern_centre_line(pair.governing_data().current_sign().value,
                               pair.structure_member_1()->geometry(), pair.structure_member_2()->geometry())
        .direction;
}

} // namespace

pattern_node::pattern_node(node_list& list, std::unique_ptr<internal_geometry> geometry, g_node& reference)
    : g_node(list, std::move(geometry)), reference_(&reference) {
    add_class(class_tag);
}

pattern_geometry& pattern_node::pattern() const { return *geometry().as_pattern(); }

double pattern_node::step_value() const { return geometry().pattern_value(); }

bool pattern_step_known(const g_node* named) {
    if (!named) return false;
    const auto* pattern = node_cast<pattern_node>(named);
    // A node that is not a pattern may still stand for one, so its original node is tried before
    // the answer is false.
    if (!pattern) pattern = node_cast<pattern_node>(&named->original_node());
    return pattern && pattern->step_known();
}

void pattern_node::merge_pattern_into(pattern_node& other, int sign) {
    constraint_ring& internal = owner_partition()->internal_constraint_list;
    // The pairs are copied into a vector first, so detaching each one inside the loop does not
    // disturb the iteration. The steps are read before the old pair is pruned: a pair 2 steps
    // apart merged with sign -1 becomes -2 steps under the other pattern.
    for (d_node* pair : member_pairs(*this)) {
        g_node &member = *pair->structure_member_1(), &image = *pair->structure_member_2();
        add_internal_d_with_value(member, image, other, sign * pair->pattern_multiplier(member, image),
                                  internal);
        pair->set_status_and_detach(node_status::pruned);
    }
    // From here on the step is taken from the other pattern, which is why a linear pattern that
    // follows another counts its step as known.
    pattern().follow(&other.pattern());
    // The other pattern takes over the tie to this reference, unless their direction ids already
    // relate them.
    if (reference_ && !related_by_direction_ids(other, *reference_, tie()))
        add_internal_d_node(other, tie(), *reference_, internal);
}

void pattern_node::mark_members(traversal_mark& mark) {
    for (const d_node* pair : member_pairs(*this))
        for (g_node* member : {pair->structure_member_1(), pair->structure_member_2()})
            if (!mark.is_set(*member)) mark_component(*member, mark);
}

void pattern_node::commit_member_signs() {
    for (d_node* pair : member_pairs(*this)) refresh_sign_code(*pair);
}

void pattern_node::unlink() {
    // The reference is told to let go of this pattern before the node itself is unlinked.
    if (reference_) reference_->release_node(*this);
    g_node::unlink();
}

void pattern_node::release_attachment(g_node& erased) {
    g_node::release_attachment(erased);
    // The reference can therefore be null later on, and whatever uses it has to test for that.
    if (&erased == reference_) reference_ = nullptr;
}

void pattern_node::replace_reference(g_node& old_node, g_node& new_node) {
    if (reference_ == &old_node) reference_ = &new_node;
}

void pattern_node::collect_related_geometry(related_nodes& found) {
    if (reference_) found.add(*reference_);
    add_related_dependants(*this, found);
}

void pattern_node::tie_to_reference() {
    // Looking for an existing tie keeps repeated calls from adding a second one. The reference
    // must not be null here; both follow_reference methods return before this call when it is.
    if (!find_incident_edge(*this, tie(), *reference_, false))
        make_internal_d_node(*this, *reference_, tie(), owner_partition()->internal_constraint_list);
}

void pattern_node::reset_solving_state() {
    g_node::reset_solving_state();
    step_given = false;
    pattern().follow(nullptr);
    pattern().store_pattern_value(0.0);
    pattern().count = 0;
    // Comes last, so that the direction or centre is taken from the reference after the old state
    // has been cleared.
    follow_reference();
}

void pattern_node::count_statistics() {
    follow_reference();
    pattern().follow(nullptr);
    g_node::count_statistics();
}

bool pattern_node::jig(iteration_limit& counter, double size) {
    // The step is saved before the geometry is disturbed and put back afterwards if it is known,
    // so a given value survives the jig.
    const double step = step_value();
    jig_geometry(geometry(), counter.ratio(), size);
    counter.next();
    if (step_known()) pattern().set_pattern_value(step);
    return true;
}

resolution_level pattern_node::update_solvability(g_node** representative, bool, bool) {
    // The configuration is examined only once solvability has passed, and by then there are at
    // most two edges to look at. The code is stored on success alone.
    if (solvability(representative) != solve_code::closed_form || !configuration_sound())
        return resolution_level::unresolvable;
    code = solve_code::closed_form;
    return resolution_level::waiting;
}

bool pattern_node::apply_solution(const solve_request& request) {
    notify_constraints();
    // Having nothing to apply is a success. Only a failed recompose returns false, and it leaves
    // before the node is demoted or marked as changed.
    if (!is_resolved() || fixity != fixed_state::free || orientation == no_orientation) return true;
    if (recompose(request.move) == mode_result::failed) return false;
    demote_resolved();
    if (request.mark_changed && !geometry().mode_transform().is_negligible()) mark_changed();
    return true;
}

linear_pattern_node::linear_pattern_node(node_list& list, void* application_pointer, g_node& reference)
    : pattern_node(list,
                   std::make_unique<linear_pattern_geometry>(application_pointer,
                                                             reference.geometry().generic_direction()),
                   reference) {
    add_class(class_tag);
}

bool linear_pattern_node::step_known() const { return step_given || pattern().followed(); }

d_type linear_pattern_node::tie() const { return d_type::parallel; }

void linear_pattern_node::follow_reference() {
    if (!reference()) return;
    static_cast<linear_pattern_geometry&>(pattern()).set_pattern_direction(
        reference()->geometry().generic_direction());
    tie_to_reference();
}

solve_code linear_pattern_node::solvability(g_node** representative, edge_stack*, bool) {
    if (attached_edges().size() > 2) return solve_code::none;
    int directions = 0, freedoms_taken = 0;
    for (const half_edge& edge : attached_edges()) {
        const d_node& constraint = edge.constraint();
        const bool member = constraint.is(d_type::pattern_member);
        // Each angular constraint adds one to both counts, since a true condition counts as 1. A
        // pair that removes 2 freedoms together with a parallel tie makes 3 and is refused, and so
        // are two edges that both fix the direction.
        directions += member ? constraint.relates_directions() : constraint.is_angular();
        freedoms_taken += member ? static_cast<int>(constraint.freedoms_removed) : constraint.is_angular();
    }
    return directions > 1 || freedoms_taken > 2 ? solve_code::none : placeable(*this, representative);
}

circular_pattern_node::circular_pattern_node(node_list& list, void* application_pointer, g_node& reference)
    : pattern_node(list,
                   std::make_unique<circular_pattern_geometry>(application_pointer,
                                                               reference.geometry().generic_point()),
                   reference) {
    add_class(class_tag);
}

void circular_pattern_node::set_step_divisor(int divisor) {
    // The geometry's count and the node's divisor are written together so that they agree, and the
    // step is computed after both.
    pattern().count = step_divisor_ = divisor;
    compute_pattern_step();
}

void circular_pattern_node::merge_step_divisor(int count) {
    // Steps must repeat after both counts, so their greatest common divisor is kept: 12 and 8 give
    // 4. While no divisor is known it is 0, and gcd(0, 8) is simply 8.
    set_step_divisor(std::gcd(step_divisor_, count));
}

int circular_pattern_node::step_difference(int a, int b) const {
    // The remainder may be negative in C++, hence the added divisor. With divisor 6, going from 4
    // to 1 gives -3, then 3, so results lie from 0 to 5. Without a divisor the plain signed
    // difference is returned.
    return step_divisor_ == 0 ? a - b : ((a - b) % step_divisor_ + step_divisor_) % step_divisor_;
}

void circular_pattern_node::reset_solving_state() {
    // The base class runs first and, through follow_reference, clears the count and the divisor;
    // the fields below belong to circular patterns alone.
    pattern_node::reset_solving_state();
    pattern().orientation = 1;
    pattern().orientation_known = false;
    pattern().turn_divisor = 0;
    centre_node = nullptr;
}

d_type circular_pattern_node::tie() const { return d_type::concentric; }

void circular_pattern_node::follow_reference() {
    // Cleared even when there is no reference. A divisor has to be set after this call, or it is
    // lost.
    pattern().count = step_divisor_ = 0;
    if (!reference()) return;
    static_cast<circular_pattern_geometry&>(pattern()).set_pattern_centre(
        reference()->geometry().generic_point());
    tie_to_reference();
}

solve_code circular_pattern_node::solvability(g_node** representative, edge_stack*, bool) {
    if (attached_edges().size() > 2) return solve_code::none;
    int positions = 0, angles = 0;
    for (const half_edge& edge : attached_edges()) {
        const d_node& constraint = edge.constraint();
        if (!constraint.is(d_type::concentric) && !constraint.is(d_type::pattern_member))
            return solve_code::none;
        const g_node* member = constraint.structure_member_1();
        if (!member || is_point_or_circle(member->kind())) {
            // A point or circle, or an edge without a member, fixes the centre completely and
            // counts as 2. A pair of lines that relates positions fixes it only along one
            // direction and counts as 1, so a point pair beside such a line pair makes 3 and is
            // refused.
            positions += 2;
        } else if (is_oriented(member->kind())) {
            angles += constraint.relates_directions();
            if (constraint.relates_positions()) positions += member->is_line() ? 1 : 2;
        }
    }
    // A known divisor already settles the step, so no edge may then supply an angle; without one,
    // a single angle is allowed.
    return positions > 2 || angles > (step_divisor_ == 0 ? 1 : 0) ? solve_code::none
                                                                  : placeable(*this, representative);
}

// Two pairs of lines give the centre as the crossing of two lines, so these must cross.
bool circular_pattern_node::configuration_sound() const {
    // With fewer than two edges there are no two centre lines to compare.
    if (attached_edges().size() != 2) return true;
    d_node &a = attached_edges().front().constraint(), &b = std::next(attached_edges().begin())->constraint();
    return !joins_two_lines(a) || !joins_two_lines(b) ||
           std::abs(cross(centre_line_direction(a), centre_line_direction(b))) >= res_angular();
}

// The reference's kind chooses the pattern: a point or circle turns it, a line, parametric curve
// or spline gives it a direction. Any other kind yields null, which the caller must expect.
pattern_node* pattern_node_new(void* application_pointer, g_node& reference, node_list& list) {
    if (is_point_or_circle(reference.kind()))
        return new circular_pattern_node(list, application_pointer, reference);
    if (reference.is_line() || reference.is_parametric_or_spline())
        return new linear_pattern_node(list, application_pointer, reference);
    return nullptr;
}

d_node& add_internal_d_with_value(g_node& first, g_node& second, g_node& pattern, int steps,
                                  constraint_ring& owner) {
    auto holder = std::make_unique<value_holder>(d_type::patterned);
    // The steps are written before the holder is moved into the constraint, because the pointer is
    // empty afterwards.
    holder->pattern_multiplier = steps;
    auto* constraint = new patterned_d_node(first, second, pattern, owner, {std::move(holder)});
    constraint->refresh();
    constraint->reset();
    // Callers receive the reference edge of the decomposition, not the constraint that was just
    // built.
    return constraint->decomposition()->reference_edge();
}

} // namespace rkn
