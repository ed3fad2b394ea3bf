/*
 * Solves for two places on one curve that lie a given length apart. The constraint has the curve
 * at both ends, so a companion node, made by reset, takes its turn in the resolution loop: resolve
 * picks the place to keep, detaches the length and queues the curve, and apply_solution later
 * moves the places. The help positions carry the state between these steps: a held one is input to
 * help_points, a free one is computed. The parameter nodes at the ends decide whether there is
 * anything left to compute.
 */
#include "graph/constraints/kinds/curve_length.h"

#include "curves/measure/curve_parameters.h"
#include "geometry/relations/curve_length.h"
#include "graph/component_walk.h"
#include "graph/constraints/measure.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/node_predicates.h"
#include "host/routed_calls.h"
#include "partition/partition.h"

namespace rkn {
namespace {

help_position& help_of(const d_node& length, which_end end) { return *length.data()->help_of_end(end); }

bool both_ends_fixed(const d_node& length) {
    const auto [start, end] = p_nodes_of(length);
    return start && end && start->is_fixed() && end->is_fixed();
}

// Something else still decides the parameter.
bool is_given(const p_node& parameter) { return parameter.is_fixed() || p_node_for(parameter, false); }

// A missing parameter node counts as not pinned. Unlike is_given, this also accepts a parameter
// that has a variable.
bool is_pinned(const p_node* parameter) {
    return parameter && (parameter->is_fixed() || parameter->variable || p_node_for(*parameter, true));
}

// Stands for the two places in the resolution loop. Its orientation says which of them stays when both are
// free: 1 for the second, which is then the lower.
class companion_node final : public g_node {
public:
    companion_node(curve_length_d_node& length, node_list& list)
        : g_node(list, geometry_kind::internal), length_(length) {
        add_class(node_class::curve_length);
    }

    void unlink() override {
        // The length drops its pointer first, so a later reset makes a new companion instead of
        // using this one.
        length_.forget_companion();
        g_node::unlink();
    }

    // Closed form needs a place that the length may still move. An end without a parameter node is
    // such a place; a parameter with a variable rules the closed form out, and so do two given
    // parameters. With the start fixed and nothing deciding the end, for example, the answer is
    // closed_form. The representative is filled in before these tests, so a caller gets it even
    // with none. Inside a set, the set answers instead.
    solve_code solvability(g_node** representative, edge_stack* edges, bool may_split_centre) override {
        if (g_node* set = parent_set()) return set->solvability(representative, edges, may_split_centre);
        if (representative) *representative = this;
        const auto [start, end] = p_nodes_of(length_);
        if (!start || !end) return solve_code::closed_form;
        if (start->variable || end->variable) return solve_code::none;
        return is_given(*start) && is_given(*end) ? solve_code::none : solve_code::closed_form;
    }

    resolution_level update_solvability(g_node** representative, bool, bool) override {
        const bool solvable = solvability(representative, nullptr, true) != solve_code::none;
        return solvable ? resolution_level::by_key : resolution_level::unresolvable;
    }

    bool resolve(node_list& resolved, node_list& unknown, constraint_ring&) override {
        if (solvability(nullptr, nullptr, true) != solve_code::closed_form) return false;
        // Chosen from the parameters as they stand before the solve. With the places at 0.8 and
        // 0.3 it becomes 1 and the second is kept; at 0.3 and 0.8 it becomes 0 and the first is
        // kept. Equal parameters give 0.
        orientation = parameter_at(which_end::first) > parameter_at(which_end::second) ? 1 : 0;
        set_status(node_status::resolved);
        move_to(resolved);
        serial = owner_partition()->next_resolution_number();
        length_.set_status_and_detach(node_status::resolved);
        // With the length detached, the node of its variable and the curve have one constraint
        // less, so both are queued to be looked at again.
        if (half_edge* link = length_.variable_link) {
            link->detach();
            link->node().queue_for_resolution(unknown);
        }
        length_.first().queue_for_resolution(unknown);
        return true;
    }

    bool apply_solution(const solve_request& request) override {
        // notify_ends leaves the companion resolved but without an orientation. The places then
        // stay where they are, and that counts as success.
        if (!is_resolved() || orientation == no_orientation) return true;
        const help_parameters found = find_free_ends();
        if (!found.found) return false;
        // Both values can be read here, because help_points reports found only when it has the two
        // of them.
        hold(help_of(length_, which_end::first), *found.first);
        hold(help_of(length_, which_end::second), *found.second);
        if (request.mark_changed) mark_changed();
        return true;
    }

private:
    double parameter_at(which_end end) const { return help_of(length_, end).record().parameter(); }

    static void hold(help_position& help, double parameter) {
        help.move_to(parameter);
        help.record().held = true;
    }

    // With both ends free, one is kept where it is if that can be done.
    help_parameters find_free_ends() {
        const bool both_free = !help_of(length_, which_end::first).record().is_held() &&
                               !help_of(length_, which_end::second).record().is_held();
        if (!both_free) return length_.help_points();
        const which_end kept = orientation == 1 ? which_end::second : which_end::first;
        // Holding the kept place at its own parameter turns it into input, so that help_points has
        // just the other one to find.
        hold(help_of(length_, kept), parameter_at(kept));
        const help_parameters found = length_.help_points();
        if (found.found) return found;
        // The length may not fit from the kept place, for instance when the curve ends too soon.
        // The hold is taken back, and both places are then solved for together.
        help_of(length_, kept).record().held = false;
        return length_.help_points();
    }

    curve_length_d_node& length_;
};

} // namespace

curve_length_d_node::curve_length_d_node(g_node& curve, constraint_ring& owner, void* host_item)
    : d_node(d_type::curve_length, curve, curve, owner, {nullptr, host_item}) {}

void curve_length_d_node::unlink() {
    // The companion goes first, as its unlink calls back into this object through
    // forget_companion.
    if (companion_) companion_->unlink();
    d_node::unlink();
}

void curve_length_d_node::reset(bool keep_help_positions) {
    // Made on the first reset and reused after that. It enters the unknown list, where the
    // resolution loop can find it.
    if (!companion_) companion_ = new companion_node(*this, first().owner_partition()->unknown_list);
    companion_->reset_solving_state();
    d_node::reset(keep_help_positions);
}

// A length removes no freedom from the curve; with an end pinned it gives back the one that the pin took.
void curve_length_d_node::prepare() {
    const auto [start, end] = p_nodes_of(*this);
    // One pin or two, the result is -1: the length can restore no more than a single freedom.
    freedoms_removed = is_pinned(start) || is_pinned(end) ? -1 : 0;
}

void curve_length_d_node::plan_walk(walk_plan& plan) {
    // The companion hangs on no end of the constraint, so a walk reaches it only through this
    // step.
    if (companion_) plan.enter(*companion_);
    d_node::plan_walk(plan);
}

bool curve_length_d_node::set_status_and_detach(node_status status) {
    // A parameter that nothing but its own constraint decides has no use once the length is gone,
    // so that constraint is pruned along with it.
    if (has_p_node_edge)
        for (const p_node* parameter : p_nodes_of(*this))
            if (parameter && parameter->own_edge && !p_node_for(*parameter, false)) {
                parameter->own_constraint()->detach_halves();
                parameter->own_constraint()->set_status(node_status::pruned);
            }
    if (p_node_edge_at_end)
        for (d_node* shared : shared_parameter_edges(*this)) {
            // Edges at a fixed parameter stay. The others give up their unknown and are detached
            // before the count below, which therefore sees what remains. When exactly one attached
            // edge is left on the value, it is passed on to the unknown list.
            if (shared->valued_p_node()->is_fixed()) continue;
            shared->release_unknown();
            shared->detach_halves();
            shared->set_status(node_status::pruned);
            if (shared->value_link()->end_ring().attached_count() == 1)
                shared->pass_to_unknown(owner_partition()->unknown_list);
        }
    detach_halves();
    set_status(status);
    return true;
}

void curve_length_d_node::notify_ends(node_list& revisit) {
    // In a chain of equivalent constraints the tail does the work, and this one changes nothing of
    // its own.
    if (equivalent()) return chain_tail().notify_ends(revisit);
    // Marks the companion as done without a solve. It must exist by now, so reset has to come
    // before this call.
    companion_->orientation = no_orientation;
    companion_->set_status(node_status::resolved);
    companion_->move_to(owner_partition()->resolved_list);
    first().queue_for_resolution(revisit);
}

std::optional<double> curve_length_d_node::measure() {
    return curve_length_between(first().geometry(), *data()->help_parameter_of_end(which_end::first),
                                *data()->help_parameter_of_end(which_end::second));
}

help_parameters curve_length_d_node::help_points() {
    const auto given = [&](which_end end) {
        help_position& help = help_of(*this, end);
        // A place counts as given when it is held and its help position has changed; otherwise it
        // is treated as one to compute.
        return help.record().is_held() && help.changed ? data()->help_parameter_of_end(end) : std::nullopt;
    };
    help_parameters ends{given(which_end::first), given(which_end::second), true};
    const internal_geometry& curve = first().geometry();
    if (!ends.first && !ends.second) {
        const auto both = solve_one_curve_dimension_pair(curve, *data());
        return both.found ? help_parameters{both.first, both.second, true} : help_parameters{};
    }
    if (ends.first && ends.second) return ends;
    // The flag tells which place is wanted: true for the first. With the first given at 0.2 and
    // the second missing, it is false, and the result goes into the second while 0.2 stays.
    const auto other = solve_one_curve_dimension(curve, *data(), !ends.first);
    if (other.found) (ends.first ? ends.second : ends.first) = other.t;
    ends.found = other.found;
    return ends;
}

void curve_length_d_node::update_help_points() {
    // For another status the help points keep their last position.
    if (public_status != d_status::solved) return;
    const help_parameters found = help_points();
    // A failed solve can still return the place that was given, so the two are tested one by one
    // instead of by found.
    if (found.first) move_help_to(help_of(*this, which_end::first), *found.first);
    if (found.second) move_help_to(help_of(*this, which_end::second), *found.second);
}

bool curve_length_d_node::ends_in_same_group() {
    return first().containing_set_or_self().is_set() && both_ends_fixed(*this);
}

fixity curve_length_d_node::ends_fixed_relation() {
    return first().is_fixed_geometry() && both_ends_fixed(*this) ? fixity::fixed : fixity::free;
}

void prepare_curve_lengths(partition& part) {
    // Detached lengths are skipped and keep the freedoms_removed they had.
    for (d_node& edge : part.constraint_list)
        if (edge.is(d_type::curve_length) && edge.is_attached()) edge.prepare();
}

} // namespace rkn
