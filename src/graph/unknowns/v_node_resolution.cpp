// How a variable takes part in planning and solving, and which status it ends with.
#include "graph/component_walk.h"
#include "graph/constraints/d_predicates.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/v_node.h"
#include "graph/walks/status_visitors.h"
#include "partition/partition.h"
#include "resolution/internal/condition_replay_node.h"

#include <algorithm>
#include <cmath>

namespace rkn {
namespace {

// The angle that differs from `angle` by whole turns and lies within half a turn of `reference`.
double nearest_turn(double angle, double reference) {
    // The number of whole turns is found by rounding. With angle 7.0 and reference 0.5 the
    // difference is 6.5, which rounds to one turn, and the result is about 0.717.
    const double difference = angle - reference;
    return std::abs(difference) > pi
               ? angle - std::copysign(std::floor(std::abs(difference) / two_pi + 0.5), difference) * two_pi
               : angle;
}

// The equation is spent on one variable; the others must be found elsewhere.
void release_other_terms(e_node& equation, const v_node& solved_for, node_list& unknown) {
    for (equation_term* term : equation.terms) {
        g_node& other = term->node();
        if (&other == &solved_for) continue;
        // Each detached term leaves its variable with one relation fewer, which may make it
        // solvable, so its set is queued again.
        term->detach();
        other.containing_set_or_self().queue_for_resolution(unknown);
        const v_node* variable = node_cast<v_node>(other);
        if (variable && variable->link && !variable->dimension()->is_resolved())
            variable->dimension()->notify_ends(unknown);
    }
    equation.set_status(node_status::resolved);
}

} // namespace

// Attached incident edges decide first, and then only a condition replay will do. Otherwise the
// value can follow from one relation at most, so two attached terms give none. No term at all
// still counts as closed form, as the value can stay as it is.
solve_code v_node::solvability(g_node** representative, edge_stack* edges, bool) {
    edge_stack scratch;
    if (incident.attached_count() > 0)
        return condition_replay_candidate(*this, representative, edges ? *edges : scratch)
                   ? solve_code::condition_replay
                   : solve_code::none;
    if (terms.attached_count() > 1) return solve_code::none;
    if (representative) *representative = this;
    return solve_code::closed_form;
}

resolution_level v_node::update_solvability(g_node** representative, bool, bool) {
    if (solvability(representative) == solve_code::none || terms.attached_count() > 1)
        return resolution_level::unresolvable;
    code = solve_code::closed_form;
    // Without a term there is nothing to compute the value from, so the variable waits. A
    // dimension or a linear equation is preferred over a non-linear one, which is ranked by key.
    if (terms.attached_count() == 0) return resolution_level::waiting;
    const e_node* equation = terms.first()->holder().as_e_node();
    if (!equation) return resolution_level::preferred;
    if (equation->bounded_by_inequality) return resolution_level::unresolvable;
    return equation->is_linear() ? resolution_level::preferred : resolution_level::by_key;
}

bool v_node::resolve(node_list& resolved, node_list& unknown, constraint_ring&) {
    if (incident.attached_count() == 1) {
        edge_stack edges;
        if (!condition_replay_candidate(*this, nullptr, edges)) return false;
        auto* replay = new condition_replay_node(*this, edges, resolved);
        // Success returns before the status and number below are set, as the replay stands in for
        // solving the variable itself.
        if (replay->install(unknown)) return true;
        replay->unlink();
        return false;
    }
    set_status(node_status::resolved);
    move_to(resolved);
    serial = owner_partition()->next_resolution_number();

    d_node_base* source = terms.attached_count() > 0 ? &terms.first()->holder() : nullptr;
    if (e_node* equation = source ? source->as_e_node() : nullptr) {
        // With the state flag down, `reset_offset` can send the variable back to its base value in
        // an incremental mode, not just to the end of the previous step. The same holds below for
        // angular dimensions and curve parameters.
        if (equation->is_non_linear()) record().set_state_flag(false);
        release_other_terms(*equation, *this, unknown);
    } else if (source) {
        source->retire_resolved();
        source->notify_ends(unknown);
        if (is_angular_d_node(*source) || source->is(d_type::curve_parameter)) record().set_state_flag(false);
    }
    requeue_neighbours(unknown);
    return true;
}

bool v_node::apply_solution(const solve_request& request) {
    // `mark_resolved` leaves no orientation, so a variable resolved that way keeps its value here.
    if (!is_resolved() || orientation == no_orientation) return true;
    if (terms.attached_count() > 1) return false;
    const bool has_term = terms.attached_count() == 1;
    // Without an attached term the variable still tries to follow the dimension it is tied to.
    // Failing there is no error and keeps the present value, while a failing attached term ends
    // the call before the value is set.
    half_edge* source = has_term ? terms.first() : link.get();

    const double before = value();
    const std::optional<double> solved = source ? source->holder().solve_one_unknown(*source) : std::nullopt;
    if (!solved && has_term) return false;
    double x = solved.value_or(before);
    // The turn is chosen before the change is measured, or an angle that only lost a whole turn
    // would count as changed.
    if (source && is_angular_d_node(source->holder())) x = nearest_turn(x, before);

    if (request.mark_changed) {
        const e_node* equation = source ? source->holder().as_e_node() : nullptr;
        if (std::abs(x - before) > (is_length ? res_linear() : res_angular()))
            mark_changed();
        else if (equation && equation->is_non_linear())
            owner_partition()->value_state = changed_values::all_affected;
    }
    set_value(x);
    demote_resolved();
    return true;
}

void v_node::demote_resolved() {
    attach_constraints();
    if (is_resolved()) set_status(node_status::under_defined);
}

// The distance whose value nothing but this variable uses.
d_node* v_node::sole_distance() const {
    // `attach_constraints` repeats this test, so it puts back what `detach_constraints` took off
    // only while the variable's own term is still the sole attached one.
    const bool alone = terms.attached_count() == 1 && terms.first() == link.get();
    return alone && is_distance_like() ? &dimension()->as_d_node()->chain_tail() : nullptr;
}

void v_node::detach_constraints() {
    if (d_node* distance = sole_distance()) {
        distance->detach_halves();
        distance->detach_if_unknown_owner();
    }
}

void v_node::attach_constraints() {
    if (d_node* distance = sole_distance()) {
        distance->attach_halves();
        distance->attach_if_unknown_owner();
    }
}

// ---- Status

void v_node::mark_resolved(subproblem&, node_list&) {
    set_status(node_status::resolved);
    orientation = no_orientation;
}

void v_node::set_not_changed(bool move_back) {
    lower_status(node_status::not_changed);
    if (link) dimension()->lower_status(node_status::not_changed);
    if (move_back) refresh_mode_transform(true);
}

node_status v_node::classify_not_consistent(node_status status) {
    // The unknown status is replaced first, so the variable, its dimension and the caller all get
    // the same one.
    if (status == node_status::unknown) status = node_status::not_consistent_dimensions;
    lower_status(status);
    if (link && link->is_attached()) dimension()->lower_status(status);
    return status;
}

void v_node::spread_status(node_status status) {
    status_propagate_visitor spreading(status);
    visit_component(*this, spreading);
}

void v_node::classify_definedness(bool) {
    const bool incremental = in_incremental_mode();
    // A value that comes out differently in the solved and the trial record is not pinned down by
    // the constraints.
    const double solved = record().value_in(incremental ? position_mode::incremental : position_mode::solved);
    const double trial =
        record().value_in(incremental ? position_mode::incremental_trial : position_mode::trial);

    double angular = std::min(1000 * res_zero, res_angular()),
           linear = std::max(angular, 10 * length_tolerance());
    if (std::min(mode_word(record_slot::solved), mode_word(record_slot::trial)) == mode_result::partial) {
        linear = res_linear();
        angular = res_angular();
    }
    const bool moves = std::abs(solved - trial) > (is_length ? linear : angular);
    set_status(moves ? node_status::under_defined : node_status::well_defined);
}

} // namespace rkn
