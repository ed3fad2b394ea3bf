// The life and status of a parameter node.
#include "graph/constraints/parameters/p_node.h"

#include "curves/measure/curve_parameters.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/derivatives/equal_derivative.h"
#include "graph/constraints/measure.h"
#include "graph/constraints/normal/normal.h"
#include "graph/erased_notices.h"
#include "graph/node_predicates.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/v_node.h"
#include "host/routed_calls.h"
#include "partition/partition.h"
#include "partition/partitioned_model.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rkn {
namespace {

// Ties a parameter to the variable that stands for it in equations.
class p_node_edge final : public d_node {
public:
    p_node_edge(p_node& parameter, constraint_ring& owner)
        : d_node(d_type::curve_parameter, parameter.curve(), parameter.far_geometry(), owner),
          parameter_(parameter) {
        // Being on the list of users makes the edge go when the parameter node is unlinked;
        // `unlink` below takes it off again.
        parameter.users.push_back(this);
    }

    p_node* edge_p_node() const override { return &parameter_; }
    fixity ends_fixed_relation() override { return fixity::free; }

    // The edge must leave `users` here, because `p_node::unlink` keeps unlinking the last user
    // until the list is empty. The node also loses its variable and its help position is unlocked,
    // which reverses what `make_variable` set up.
    void unlink() override {
        std::erase(parameter_.users, this);
        parameter_.variable = nullptr;
        if (help_position* help = parameter_.help()) help->locked = false;
        d_node::unlink();
    }

private:
    p_node& parameter_;
};

// The part of a normal constraint that touches the curve.
d_node* normal_tangency_on(const d_node& normal, const g_node& curve) {
    // Ends are compared by their offset root, so two nodes with the same root count as the same
    // curve. Null comes back for a constraint that is not a normal, which lets `evaluate` use the
    // result as its test.
    const g_node& root = curve.offset_root_node();
    if (d_node* part = normal_entry(normal, normal_part::tangent_to_first))
        if (&normal.first().offset_root_node() == &root) return part;
    d_node* part = normal_entry(normal, normal_part::tangent_to_second);
    return part && &normal.second().offset_root_node() == &root ? part : nullptr;
}

// A degenerate placement is only good to the model's resolution.
bool placed_loosely(const g_node& node) {
    // The lower of the two words must be `partial`; one `partial` slot does not count if the other
    // holds a lower word.
    return std::min(node.mode_word(record_slot::solved), node.mode_word(record_slot::trial)) ==
           mode_result::partial;
}

bool is_known(const g_node& node) { return node.is(node_status::well_defined) || node.is_held_geometry(); }

// Two ends that are merely held do not settle the place: at least one has to be well defined, and
// the other known.
bool ends_determine_place(const d_node& edge) {
    const g_node &a = edge.first(), &b = edge.second();
    return !edge.data()->is_one_sided() && is_known(a) && is_known(b) &&
           (a.is(node_status::well_defined) || b.is(node_status::well_defined));
}

} // namespace

// `referenced` is set before the body runs because `constraint()` and `end()` both read it. The
// constraint's slot is overwritten whatever it holds, so the end must not have a node yet. With
// `on` given, the node can sit on the ring of a curve while its half-edge belongs to one of that
// curve's sub-nodes.
p_node::p_node(half_edge& at, g_node* on)
    : graph_element(element_family::parameter, &(on ? *on : at.node()).rare_for_writing().p_nodes),
      referenced(&at) {
    constraint().has_p_node = true;
    constraint().p_nodes[end() == which_end::first ? 0 : 1] = this;
    register_snapshot();
    ++live_count_;
}

p_node::~p_node() { --live_count_; }

// The node deletes itself, so no caller may touch it afterwards. The position is let go while the
// constraint's slot still refers to the node, and the host hears of the erasure after the
// dependent edges are gone but before the equations drop the parameter.
void p_node::unlink() {
    if (made_by_host) owner_partition()->core.begin_erasing(*this);
    hold_position(false);
    if (d_node* edge = own_constraint(); edge && edge->is(d_type::curve_parameter)) edge->unlink();
    while (!users.empty()) users.back()->unlink();
    if (made_by_host) notify_p_erased(*this);
    while (!equations.empty()) equations.back().equation->remove_parameter(*this);

    // A copy with two originals keeps its `source` if that is the other one. Without these two
    // loops, copies and originals would keep pointers to a deleted node.
    for (p_node* copy : copies_) {
        if (copy->source == this) copy->source = nullptr;
        std::erase(copy->originals_, this);
    }
    for (p_node* original : originals_) {
        if (original->derived == this) original->derived = nullptr;
        std::erase(original->copies_, this);
    }
    constraint().p_nodes[end() == which_end::first ? 0 : 1] = nullptr;
    delete this;
}

// Recorded on both sides so that whichever node is unlinked first can strike itself from the
// other. The original's `derived` is not set here but in `set_up_derived`.
void p_node::copy_of(p_node& original) {
    if (!source) source = &original;
    originals_.push_back(&original);
    original.copies_.push_back(this);
}

d_node& p_node::constraint() const { return referenced->constraint(); }

g_node& p_node::far_geometry() const { return referenced->far_node(); }

which_end p_node::end() const { return end_of(*referenced); }

d_node* p_node::own_constraint() const { return own_edge ? &own_edge->constraint() : nullptr; }

// ---- The parameter

help_position* p_node::help() const { return constraint().data()->help_for(end(), curve().geometry()); }

// Needs a help position at this end, as `position` and `point` do; `side` and
// `set_parameter_increment` allow for its absence.
double p_node::parameter() const { return position().parameter(); }

vec2 p_node::point() const { return position().point(); }

eval_side p_node::side() const { return help() ? help()->side : eval_side::none; }

void p_node::set_parameter_increment(double value) {
    if (help_position* place = help()) place->move_to(value);
}

void p_node::hold_position(bool held) {
    if (help_position* place = help()) place->record().held_by_node = held;
}

// The first test that fits decides, and a derivative link comes before them all. A normal with a
// tangency on this curve is measured between the two ends of that part instead of between the two
// curves. There is no value when the solver reports that nothing was found.
std::optional<double> p_node::evaluate() const {
    d_node& edge = constraint();
    if (equal_derivative_link* link = edge.derivative_link()) return link->parameter_for_value();
    const internal_geometry &on = curve().geometry(), &other = far_geometry().geometry();
    const bool at_first = end() == which_end::first;

    found_parameter found;
    if (edge.is_equal_derivative())
        found = solve_derivative_condition(on, *edge.data(), other, at_first,
                                           static_cast<equal_derivative_d_node&>(edge).curvature_form);
    else if (edge.is(d_type::curve_length))
        found = solve_one_curve_dimension(on, *edge.data(), at_first);
    else if (const d_node* part = normal_tangency_on(edge, curve()))
        found = measure_fallback(part->first().geometry(), part->data(), part->second().geometry());
    else
        found = measure_fallback(on, edge.data(), other);
    return found.found ? std::optional(found.t) : std::nullopt;
}

void p_node::place_on_curve() {
    dimension_data& data = *constraint().data();
    const internal_geometry& on = curve().geometry();
    // Puts an internal node that copies no other back on its curve end: with a bounded range of 0
    // to 5 and `at_end` not lower, the holder gets the position at 5. The holder is written before
    // the help position is reloaded.
    if (p_node_constraint_foreign(*this) && !source && at_end && data.holder())
        if (const curve_range range = on.parameter_range(); range.bounded)
            data.holder()->apply_position(
                position_record(on, at_end == curve_end::lower ? range.lower : range.upper), on);
    data.reload_held_help_position(&on);
    // Comes after the reload so that the parameter of a fixed source has the last word.
    if (source && source->is_fixed()) position().set_mode_parameter(source->parameter());

    // The tangency part of a decomposed normal has a help position of its own on the curve, which
    // is made to agree with this one. The loop stops at the first part whose first geometry is in
    // the curve's cluster.
    for (const normal_part which : {normal_part::tangent_to_first, normal_part::tangent_to_second}) {
        const d_node* part = normal_entry(constraint(), which);
        if (!part || !same_cluster(part->first(), curve())) continue;
        if (position_record* touching = part->data()->help_position_on(on))
            touching->set_mode_parameter(parameter());
        break;
    }
}

// ---- Evaluation

void p_node::attach() {
    d_node& edge = constraint();
    edge.has_p_node = true;
    at_end.reset();
    // A node that is neither fixed nor used in an equation takes no part in the evaluation and
    // gets no edges.
    if (!is_fixed() && equations.empty()) return;
    if (is_fixed()) hold_position(true);
    if (distance_direction(edge)) return;

    if (is_fixed()) {
        d_node& holding = *new d_node(d_type::curve_parameter, curve(), far_geometry(),
                                      owner_partition()->internal_constraint_list);
        // Slot 0 is how `subject_of` gets from this edge back to the node, and `own_edge` is how
        // the node gets to the edge.
        holding.p_nodes[0] = this;
        own_edge = &holding.first_edge();
        holding.reset();
        edge.has_p_node_edge = true;
    }
    variable = nullptr;
    if (!edge.is(d_type::normal) && !equations.empty()) make_variable();
}

// The tie has to exist before the variable, which is constructed with it. The caller must make
// sure that there is a help position, since it is locked here.
void p_node::make_variable() {
    partition& part = *owner_partition();
    d_node& tie = *new p_node_edge(*this, part.internal_constraint_list);
    tie.reset();
    constraint().has_p_node_variable = true;
    help()->locked = true;
    variable = new v_node(part.unknown_list, std::make_unique<vnode_record>(application_pointer), tie);
    variable->reset_solving_state();
    // A dimension must keep reading its value from the host.
    if (!is_fixed() && !constraint().data()->has_value) constraint().data()->ensure_holder();
    for (auto use = equations.rbegin(); use != equations.rend(); ++use)
        use->equation->terms.push(new p_equation_term(*use->equation, *this, use->coefficient_item));
}

// The curve-parameter edge must stop pointing here before `own_edge` is forgotten, because the
// edge is reached through it. If another kind of constraint does the holding, its slots are left
// alone. Neither the edge nor the variable is unlinked.
void p_node::release() {
    if (d_node* edge = own_constraint(); edge && edge->is(d_type::curve_parameter))
        edge->p_nodes[0] = nullptr;
    own_edge = nullptr;
    d_node& edge = constraint();
    edge.has_p_node_edge = edge.p_node_edge_at_end = edge.has_p_node_variable = false;
    hold_position(false);
}

void p_node::reset() {
    changed = false;
    save_status();
}

void p_node::toggle_fixed() {
    const g_node_status before = current_public_status();
    fixed = is_fixed() ? fixed_state::free : fixed_state::fixed;
    if (!made_by_host) return;
    if (!is_fixed()) set_status(node_status::unknown);
    // With all three equal, a later `notify_status` finds no difference and does not repeat the
    // change that is reported here.
    previous_public_status = saved_public_status = public_status = current_public_status();
    if (before != public_status) routed_p_status(before, public_status, application_pointer);
}

// ---- Status

g_node_status p_node::current_public_status() const { return public_g_status(fixed, status()); }

// A free node shows its own status only when its constraint is resolved or defined; otherwise the
// constraint's status is passed on as that of a free node. A fixed node keeps the public status it
// has.
void p_node::update_public_status() {
    if (is_fixed()) return;
    const node_status of_constraint = constraint().status();
    if (status_is_resolved_or_defined(of_constraint))
        public_status = current_public_status();
    else if (of_constraint == node_status::between_fixed || of_constraint == node_status::between_set_members)
        public_status = G_NOT_CHANGED;
    else
        public_status = public_g_status(fixed_state::free, of_constraint);
}

// The result is a length in the variable's case and a parameter step in the other. A length
// becomes a step by dividing by the curve's speed: a rounding of 1e-7 at speed 50 gives 2e-9, used
// if it exceeds the curve's own resolution. Where the speed is almost zero that resolution stands
// alone, which avoids the division.
double p_node::movement_tolerance(bool widen) const {
    const double rounding = 10 * length_tolerance();
    if (variable && variable->terms.first() != variable->link.get())
        return widen || placed_loosely(*variable) ? res_linear() : rounding;

    const internal_geometry& on = curve().geometry();
    double tolerance = on.parameter_resolution();
    const double speed = length(on.derivative_at(on.normalise_parameter(parameter()), side()));
    if (speed > res_zero) tolerance = std::max(tolerance, rounding / speed);
    const bool loose = widen || placed_loosely(constraint().first()) || placed_loosely(constraint().second());
    // Scaling by this ratio exchanges one length for the other, so that `rounding / speed` becomes
    // `res_linear() / speed`.
    return loose ? tolerance * res_linear() / rounding : tolerance;
}

void p_node::classify_definedness(bool widen) {
    d_node& edge = constraint();
    const auto read = [&] {
        return (edge.data()->is_one_sided() ? edge.data()->help_parameter_of_end(end())
                                            : edge.value_at_end(curve()))
            .value_or(0.0);
    };
    // The first reading and the tolerance must be taken before the scope below switches the
    // position mode, because the same `read` then gives the trial value. A missing value reads as
    // 0, so two missing ones count as no movement. A movement equal to the tolerance is already
    // under defined.
    const double tolerance = movement_tolerance(widen), solved = read();
    position_mode_scope trial(in_incremental_mode() ? position_mode::incremental_trial
                                                    : position_mode::trial);
    set_status(std::abs(solved - read()) >= tolerance ? node_status::under_defined
                                                      : node_status::well_defined);
}

// Works through a list, since one node becoming well defined can settle others that share its
// parameter. A node passes on its related nodes only after its own status has changed, and one
// that is no longer under defined is skipped, so the spreading comes to an end.
void p_node::make_well_defined() {
    stack<p_node*> waiting;
    for (waiting.push(this); !waiting.empty();) {
        p_node& node = *waiting.pop();
        if (!node.is(node_status::under_defined)) continue;
        stack<p_node*> related;
        collect_related_p_nodes(node, related, true);
        const auto is_defined = [](const p_node* other) { return other->is(node_status::well_defined); };
        if (!ends_determine_place(node.constraint()) &&
            std::none_of(related.begin(), related.end(), is_defined))
            continue;
        node.set_status(node_status::well_defined);
        node.constraint().first().analyse_definedness();
        node.constraint().second().analyse_definedness();
        for (p_node* other : related.oldest_first()) waiting.push(other);
    }
}

void p_node::notify_status(bool against_previous) {
    const g_node_status before = against_previous ? previous_public_status : saved_public_status;
    if (made_by_host && before != public_status) routed_p_status(before, public_status, application_pointer);
}

bool p_node::public_status_unset() const {
    return public_status == G_UNKNOWN && previous_public_status == G_UNKNOWN &&
           saved_public_status == G_UNKNOWN;
}

void p_node::save_status() {
    previous_public_status = saved_public_status = public_status;
    statuses.save();
}

void p_node::save_previous_status() {
    statuses.previous = statuses.current;
    previous_public_status = public_status;
}

// An exchange, not a copy: the current status goes into the saved slot as the saved one comes out.
// `swap_previous_status` does the same with the previous one.
void p_node::swap_saved_status() {
    set_status(std::exchange(statuses.saved, status()));
    std::swap(public_status, saved_public_status);
}

void p_node::swap_previous_status() {
    set_status(std::exchange(statuses.previous, status()));
    std::swap(public_status, previous_public_status);
}

} // namespace rkn
