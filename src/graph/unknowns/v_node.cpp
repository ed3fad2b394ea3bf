// A variable, its tie to a dimension, and the flow of its value.
#include "graph/unknowns/v_node.h"

#include "foundation/box.h"
#include "geometry/relations/jig.h"
#include "graph/component_walk.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/kinds/profile_constraint.h"
#include "graph/erased_notices.h"
#include "graph/node_predicates.h"
#include "graph/records/iteration_limit.h"
#include "graph/unknowns/e_node.h"
#include "host/routed_calls.h"
#include "kinds/splines/conditions/interpolation_condition.h"
#include "numeric/member_record.h"
#include "partition/counts.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rkn {
namespace {

// A term may also belong to a dimension, which is not an equation and so gives false.
bool is_inequality_term(const half_edge& term) {
    const e_node* equation = term.holder().as_e_node();
    return equation && equation->is_inequality();
}

// What the first term that has a unit says about the unit of a linear equation.
std::optional<bool> is_about_lengths(const e_node& equation) {
    // A geometry term settles it as a length. Variables without a dimension are passed over: if
    // the first is untied and the second is tied to an angle, the answer is false.
    for (const equation_term* term : equation.terms) {
        const v_node* variable = node_cast<v_node>(term->node());
        if (!variable) return true;
        if (variable->link) return variable->is_distance_like();
    }
    return std::nullopt;
}

// Whether the relation can give way when an inequality moves the variable.
bool can_follow(d_node_base& relation, const v_node& variable) {
    if (const d_node* edge = relation.as_d_node())
        return !is_curve_node(edge->first()) && !is_curve_node(edge->second());
    const e_node* equation = relation.as_e_node();
    return !equation ||
           std::all_of(equation->terms.begin(), equation->terms.end(), [&](const equation_term* term) {
               // The variable itself is exempt, but another one that is bounded too, or a
               // geometry, keeps the equation from giving way.
               const v_node* other = node_cast<v_node>(term->node());
               return other && (other == &variable || !other->in_inequality());
           });
}

} // namespace

v_node::v_node(node_list& list, std::unique_ptr<vnode_record> own_record, bool with_value)
    : g_node(list, std::move(own_record)) {
    ++live_count_;
    add_class(class_tag);
    freedom_count = 1;
    record().application_valued = true;
    if (with_value) v_node::load();
    number_in_partition();
}

v_node::v_node(node_list& list, std::unique_ptr<vnode_record> own_record, d_node_base& tied)
    : v_node(list, std::move(own_record), false) {
    // The tie must exist before the load, which measures the dimension only through `link`.
    // `has_orientation` reads the link as well.
    tie_to(tied);
    v_node::load();
    record().angular = v_node::has_orientation();
}

// Cuts what refers to the variable from outside before the node goes. The dimension is kept in a
// local, because `dimension()` cannot be asked once the link is dropped; its holder, ensured by
// `tie_to`, is then released.
void v_node::unlink() {
    if (owner_object) std::exchange(owner_object, nullptr)->value_variable = nullptr;
    if (condition) condition->release_host_variable(*this);
    if (d_node_base* tied = dimension()) {
        drop_link();
        tied->data()->release_holder();
    }
    g_node::unlink();
}

void v_node::notify_erased() { notify_v_erased(*this); }

// ---- Its dimension

void v_node::tie_to(d_node_base& tied) {
    // The variable owns the term and the dimension keeps a bare pointer to it, so a tie must be
    // undone through `drop_link`.
    record().application_valued = false;
    tied.data()->ensure_holder();
    link = std::make_unique<equation_term>(tied, *this);
    tied.variable_link = link.get();
    ++constraint_plainness_epoch;
}

// The dimension forgets its pointer while the term still exists; only then is the term destroyed.
void v_node::drop_link() {
    link->holder().release_variable_link(*link);
    link.reset();
    record().application_valued = true;
}

// May erase the variable, so a caller must not use it afterwards. It outlives the tie only if it
// is not internal and its dimension has a condition object. That is read first, since it needs the
// link.
void v_node::release_link() {
    const d_node* edge = dimension()->as_d_node();
    const bool outlives = edge && edge->condition_object() && !is_internal();
    drop_link();
    if (!outlives) unlink();
}

// A variable tied to a radius gives false here, as only dimensions with two ends are considered.
bool v_node::is_distance_like() const {
    const d_node* edge = link ? dimension()->as_d_node() : nullptr;
    return edge && !edge->is_angular() && !edge->is(d_type::curve_parameter) &&
           !edge->is(d_type::curve_length);
}

bool v_node::has_orientation() const {
    return (link && is_angular_d_node(*dimension())) ||
           (condition && condition->type == condition_type::tangent_direction);
}

// ---- Value

double v_node::as_dimension_reads(double x) const { return record().negative && is_distance_like() ? -x : x; }

// The flip is its own inverse, so the same function serves in both directions. With the negative
// flag set on a distance, 5 reads as -5 and -5 as 5.
double v_node::signed_value() const { return as_dimension_reads(value()); }

// `track` concerns only the record and `final` only the dimension, which receives the value with
// its own sign.
void v_node::set_value(double x, bool track, bool final) {
    record().set_value(x, track);
    if (link) dimension()->set_value(as_dimension_reads(x), final);
}

void v_node::load() {
    vnode_record& own = record();
    if (!link) return own.load(std::nullopt);

    // The measurement is taken at the original positions, and the mode is put back before the host
    // is asked for a sign.
    position_mode_scope original(position_mode::original);
    const std::optional<double> measured = dimension()->measure();
    original.restore();
    bool kept_negative = false;
    if (measured && is_distance_like() && own.is_application_item()) {
        const RKN_var_dist_sign sign = frustum_variable_dist_start_sign(own.application_pointer());
        // When the host says to keep the sign, the base value decides; otherwise only an explicit
        // negative sets the flag.
        own.negative = sign == RKN_VDIST_KEEP ? own.base_value < 0 : sign == RKN_VDIST_NEGATIVE;
        kept_negative = sign == RKN_VDIST_KEEP && own.negative;
    }
    // A negative value kept stays negative. A distance measured across a line has the sign of its side,
    // which a value solved onto the far side carries already: negated again, the value would turn over.
    const double across = measured.value_or(0.0);
    // With a kept negative and a measured -8, the absolute 8 is flipped to -8. Without `abs`, -8
    // would become 8. The dimension below receives the measured number unflipped, or zero if there
    // was none.
    own.load(as_dimension_reads(kept_negative ? std::abs(across) : across));
    dimension()->data()->set_value(measured.value_or(0.0));
}

void v_node::initial_value() {
    if (const std::optional<double> measured = link ? dimension()->measure() : std::nullopt)
        set_value(as_dimension_reads(*measured));
}

// The base value is what `mode_transform_negligible` compares with, so committing makes the
// present value the new reference.
void v_node::commit_value() {
    if (!is_internal()) record().base_value = value();
}

void v_node::propagate_geometry(bool with_offsets) {
    g_node::propagate_geometry(with_offsets);
    record().ask_angle_value();
}

bool v_node::mode_transform_negligible() const {
    const double tolerance = link && !is_angular_d_node(*dimension()) ? length_tolerance() : res_zero;
    return std::abs(value() - record().base_value) <= tolerance;
}

void v_node::report_positions() {
    if (is_internal()) return;
    // The comparison must come before the commit, which makes the difference zero. A second call
    // without a change therefore reports nothing.
    if (!mode_transform_negligible()) frustum_variable_new_value(value(), application_pointer());
    commit_value();
}

void v_node::reset_mode_word_and_geometry(bool keep_first) {
    reset_mode_word();
    record().settle_offsets(keep_first);
    store_again();
}

void v_node::refresh_mode_transform(bool keep) {
    record().reset_offset(keep);
    store_again();
}

void v_node::reset_geometry_transforms() {
    record().clear_offsets();
    store_again();
}

// Only the x part of the jig motion is used. Advancing the counter gives the next attempt another
// ratio.
bool v_node::jig(iteration_limit& counter, double size) {
    set_value(value() + make_jig_transform({}, counter.ratio(), size, true, true).motion.tx, false, true);
    counter.next();
    return true;
}

// Both signs are added, so a value of 3 or of -3 gives a box from -3 to 3 on each axis.
void v_node::add_to_box(box& bounds, bool) const {
    bounds.add({value(), value()});
    bounds.add({-value(), -value()});
}

// The solver works in scaled units, which are divided out here. With an angle scale of 2 and a
// parameter scale of 3, an increment of 6 on an angle adds 1. The rotation scale applies to a
// direction that comes from a condition instead of an angle dimension.
void v_node::add_step(std::span<const double> increments) {
    double step = increments[0];
    if (link && is_angular_d_node(*dimension()))
        step /= current_settings().angle_scale;
    else if (has_orientation() && member)
        step /= member->derivatives.rotation_scale;
    set_value(value() + step / (member ? member->derivatives.parameter_scale : 1.0));
}

// There is no zero result: equal values and nodes of other kinds give 1.
int v_node::order_against(const g_node& other) const {
    const v_node* variable = node_cast<v_node>(other);
    return variable && value() > variable->value() ? -1 : 1;
}

// ---- Between evaluations

void v_node::count_statistics() {
    if (partition_counts* counts = partition_scope::counts_or_null()) ++counts->variables;
}

// Attaches the tie that resolution may have detached, and clears the offset before the value is
// loaded. The load is virtual, so a variable of an interpolation condition asks its condition.
void v_node::reset_solving_state() {
    if (link) {
        link->attach();
        is_length = is_distance_like();
    }
    record().reset_offset(false);
    load();
    g_node::reset_solving_state();
    count_statistics();
}

void v_node::report_status(g_node_status from, g_node_status to) const {
    if (from != to && !is_internal()) routed_v_status(from, to, item_ref::of(application_pointer()));
}

void v_node::notify_status_change(bool against_previous) {
    report_status(against_previous ? public_status.previous : public_status.saved, public_status.current);
}

// The old status is reported before it is overwritten. The change then goes on to the equations,
// including those with detached terms, but not to a tied dimension.
void v_node::set_change_state(change_longevity state) {
    longevity = state;
    report_status(public_status.current, G_UNKNOWN);
    public_status.current = G_UNKNOWN;
    reset_geometry_transforms();
    for (half_edge& term : terms.all())
        if (term.holder().is_e_node()) term.holder().set_change_state(state);
}

// ---- Its equations

void v_node::update_length_flag() {
    // A tied variable gets its flag from its dimension in `reset_solving_state`. An untied one has
    // terms only in equations, which the loop relies on.
    if (link) return;
    is_length = false;
    bool in_non_linear = false;
    for (half_edge& term : terms.attached()) {
        const e_node& equation = *term.holder().as_e_node();
        in_non_linear |= equation.is_non_linear();
        // A later linear equation that knows its unit overrides an earlier one, while one that
        // does not leaves the flag alone. Any non-linear equation makes it a length in the end.
        if (equation.is_linear()) is_length = is_about_lengths(equation).value_or(is_length);
    }
    is_length |= in_non_linear;
}

bool v_node::in_inequality() const {
    return std::any_of(terms.attached().begin(), terms.attached().end(), is_inequality_term);
}

// Needs exactly two attached terms, one of them an inequality, and then asks whether the other
// relation can give way.
bool v_node::has_inequality_and_one_relation() const {
    if (terms.attached_count() != 2) return false;
    const half_edge &first = *terms.first(), &second = *static_cast<half_edge*>(first.next_member());
    if (is_inequality_term(first)) return can_follow(second.holder(), *this);
    return is_inequality_term(second) && can_follow(first.holder(), *this);
}

void v_node::flood_from_inequality() {
    node_stack waiting;
    for (waiting.push(this); !waiting.empty();)
        for (half_edge& term : waiting.pop()->terms.attached()) {
            d_node_base& relation = term.holder();
            // The mark also serves as the visited test, so the flood ends even where equations
            // share variables in a loop. Dimensions are marked but not crossed.
            if (std::exchange(relation.bounded_by_inequality, true) || !relation.is_e_node()) continue;
            for (equation_term* other : relation.as_e_node()->terms)
                if (other->node().is_variable()) waiting.push(&other->node());
        }
}

void v_node::plan_walk(walk_plan& plan) {
    for (half_edge& term : terms.all()) plan.term(term);
    for (half_edge& end : all_edges()) plan.cross_plain(end);
}

// ---- The variable of an interpolation condition

v_node_linked::v_node_linked(node_list& list, std::unique_ptr<vnode_record> own_record,
                             interpolation_condition& of)
    : v_node(list, std::move(own_record)), source(of) {
    add_class(class_tag);
}

// The value comes from the condition, so the measuring and sign handling of a tied variable do not
// apply.
void v_node_linked::load() { record().load(source.variable_value(*this)); }

// The scale follows the type of the condition, and types other than direction and curvature take
// the increment as it is. The scales of the member record are not used here.
void v_node_linked::add_step(std::span<const double> increments) {
    double scale = 1.0;
    if (source.type == condition_type::tangent_direction) scale = current_settings().angle_scale;
    if (source.type == condition_type::curvature) scale = current_settings().curvature_scale;
    set_value(value() + increments[0] / scale);
}

} // namespace rkn
