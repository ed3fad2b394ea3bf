/*
 * Evaluates, checks and solves equations over a stack of terms, and bounds on a single variable. A
 * linear equation is summed here from its constant and products, while any other is put to the
 * host with proxies on the partition's node stack. Solving detaches terms and reset() attaches
 * them again, so a reset has to come before the equation is used anew. Links to curve parameters
 * are kept on both sides and must be added and removed together. An inequality reuses this
 * machinery but replaces the value, the check and the rule for which nodes it takes.
 */
#include "graph/unknowns/e_node.h"

#include "curves/solve/problem.h"
#include "graph/component_walk.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/erased_notices.h"
#include "graph/unknowns/v_node.h"
#include "host/context.h"
#include "host/routed_calls.h"
#include "host/warnings.h"
#include "partition/partition.h"
#include "partition/partitioned_model.h"

#include <algorithm>
#include <cmath>

namespace rkn {
namespace {

constexpr double non_linear_scale = 10.0;

// While the host evaluates an equation, proxies answer its enquiries in place of their originals.
class proxies_answer {
public:
    explicit proxies_answer(const e_node& equation) : part_(equation.owner_partition()) {
        if (!part_) return;
        size_before_ = part_->node_stack.size();
        for (const equation_term* term : equation.terms) {
            g_node& node = term->node();
            if (node.stands_in() && !part_->node_stack.contains(&node)) part_->node_stack.push(&node);
        }
    }
    ~proxies_answer() {
        if (part_) part_->node_stack.truncate(size_before_);
    }

private:
    partition* part_;
    int size_before_ = 0;
};

// An equation as a function of one of its variables, which keeps the last value tried.
class one_unknown_problem final : public curve_problem_1d {
public:
    one_unknown_problem(equation_term& term, v_node& variable)
        : curve_problem_1d(nullptr), term_(term), variable_(variable) {}

    // Leaves the variable at `x`, since both the equation and the slope read it from there. The
    // slope is not asked for when the value fails, and either failure makes the point unusable.
    std::optional<value_and_slope> evaluate(double x) override {
        variable_.set_value(x);
        const std::optional<double> value = term_.equation()->value();
        const std::optional<double> slope = value ? term_.derivative() : std::nullopt;
        return slope ? std::optional(value_and_slope{*value, *slope}) : std::nullopt;
    }
    parameter_interval* interval() override { return nullptr; }
    bool value_small(double f) const override {
        return std::abs(f) < (variable_.is_distance_like() ? length_tolerance() : res_zero);
    }
    bool value_acceptable(double f) const override {
        return std::abs(f) < (variable_.is_distance_like() ? res_linear() : res_angular());
    }
    // A linked angular variable moves at most a quarter turn in one step; others have no limit.
    std::optional<double> maximum_step() const override {
        return variable_.link && is_angular_d_node(*variable_.dimension()) ? std::optional(half_pi)
                                                                           : std::nullopt;
    }

private:
    equation_term& term_;
    v_node& variable_;
};

double product_of(const equation_term* term) { return term->coefficient() * term->value(); }

} // namespace

e_node::e_node(equation_ring& owner, equation_source source)
    : d_node_base(element_family::equation, owner, d_type::unused), source_(source) {
    register_snapshot();
    // With a constant supplied the kind stays linear and the host is not asked.
    if (!source_.constant) kind_ = static_cast<equation_kind>(routed_equation_type(item()));
}

item_ref e_node::item() const { return item_ref::of(source_.host_item, source_.extension_owned); }

// The equation must have been created with new, and nothing may touch it after this call. The
// parameter loop ends because remove_parameter() takes the top entry off `parameters`.
// is_internal() looks the equation up in the partition's list, so it has to be asked before the
// erasing begins.
void e_node::unlink() {
    while (!terms.empty()) delete terms.pop();
    while (!parameters.empty()) remove_parameter(*parameters.top());
    if (!is_internal()) {
        owner_partition()->core.begin_erasing(*this);
        notify_erased();
    }
    delete this;
}

void e_node::notify_erased() { notify_e_erased(*this); }

bool e_node::is_internal() const { return !owner_partition() || !is_in(owner_partition()->equation_list); }

double e_node::constant() const {
    // A stored constant wins over the host's unless the context says to ask for host values.
    // `constant_offset` is added in either case, so it must not be folded into the stored constant
    // as well.
    const bool from_host = source_.host_item && (!source_.constant || current_context->ask_host_values);
    return (from_host ? frustum_equation_constant_value(source_.host_item) : source_.constant.value_or(0.0)) +
           constant_offset;
}

// ---- Terms

// A linear equation adds up lengths, or angles, but not both.
bool e_node::accepts(g_node& node) const {
    // The first term sets no condition here. Later ones must be variables, and a variable without
    // a link fits with anything.
    if (!is_linear() || terms.empty()) return true;
    const v_node* variable = node_cast<v_node>(node);
    if (!variable || !variable->link) return variable != nullptr;
    return std::all_of(terms.begin(), terms.end(), [&](const equation_term* term) {
        const v_node* other = node_cast<v_node>(term->node());
        return !other || !other->link ||
               is_angular_d_node(*other->dimension()) == is_angular_d_node(*variable->dimension());
    });
}

bool e_node::add_term(v_node& variable, double coefficient) {
    if (!is_linear() || !accepts(variable)) return false;
    terms.push(new equation_term(*this, variable, {.value = coefficient}));
    return true;
}

bool e_node::add_terms(g_node& node, void* coefficient_item) {
    // Geometry is taken up to the spline kind, and gets one term per degree of freedom: a count of
    // 3 gives components 2, 1 and 0. A variable gets a single term.
    if ((!node.is_variable() && node.kind() > geometry_kind::spline) || !accepts(node)) return false;
    if (node.is_variable()) {
        terms.push(new equation_term(*this, node, {.host_item = coefficient_item}));
        return true;
    }
    for (int component = node.freedom_count - 1; component >= 0; --component)
        terms.push(new component_term(*this, node, component, coefficient_item));
    return true;
}

void e_node::add_parameter(p_node& parameter, void* coefficient_item) {
    // A second call for the same parameter changes nothing, so the first coefficient item stays.
    // Otherwise both sides are written: the parameter's list of uses and this equation's stack.
    if (parameters.contains(&parameter)) return;
    parameter.equations.push_back({this, coefficient_item});
    parameters.push(&parameter);
}

bool e_node::remove_terms_of(const g_node& node) {
    bool removed = false;
    for (half_edge& term : node.terms.all()) removed |= &term.holder() == this && release_variable_link(term);
    return removed;
}

bool e_node::remove_parameter(p_node& parameter) {
    std::erase_if(parameter.equations, [&](const parameter_use& use) { return use.equation == this; });
    return parameters.remove(&parameter);
}

// Ownership is settled by the search in `terms`: a half-edge that is not there is left alone and
// reported as false, while one that is there is deleted, so the caller's reference dies with it.
bool e_node::release_variable_link(half_edge& link) {
    auto* term = static_cast<equation_term*>(&link);
    if (!terms.remove(term)) return false;
    delete term;
    return true;
}

void e_node::plan_walk(walk_plan& plan) {
    for (equation_term* term : terms) plan.enter(term->node());
}

// ---- Size

bool e_node::has_angular_unknown() const {
    return is_linear() && std::any_of(terms.begin(), terms.end(),
                                      [](const equation_term* t) { return t->node().has_orientation(); });
}

bool e_node::is_angle_only() const {
    return is_linear() && !terms.empty() &&
           std::all_of(terms.begin(), terms.end(), [](const equation_term* term) {
               const v_node* variable = node_cast<v_node>(term->node());
               return variable && !variable->is_length;
           });
}

double e_node::magnitude() const {
    double largest = std::abs(constant());
    for (const equation_term* term : terms) largest = std::max(largest, std::abs(product_of(term)));
    return largest;
}

// The square root of a sum in which the constant and each non-zero product count for at least 1. A
// constant of 4 with products -4, 0.5 and 0 gives 4 + 4 + 1 = 9, so the scale is 3. The result is
// never below 1, so dividing by it is always possible.
double e_node::scale() const {
    if (!is_linear()) return non_linear_scale;
    double sum = std::max(1.0, std::abs(constant()));
    for (const equation_term* term : terms)
        if (const double product = product_of(term); product != 0) sum += std::max(1.0, std::abs(product));
    return std::sqrt(sum);
}

// ---- Evaluation

void e_node::reset(bool keep_help_positions) {
    // Undoes the detaching done by set_status_and_detach() and detach_outside().
    scratch = 0;
    for (equation_term* term : terms) term->attach();
    reset_status_words(keep_help_positions);
}

void e_node::report_status(d_status from, d_status to) const {
    if (from != to && source_.host_item) routed_e_status(for_host(from), for_host(to), item());
}

// Without a recheck the earlier public status is trusted as it stands; with one, the present
// values must satisfy the equation too.
bool e_node::status_still_valid(bool recheck) {
    return public_status == d_status::solved && (!recheck || check_satisfied());
}

bool e_node::is_detached() const { return terms.empty() || terms.top()->is_detached(); }

std::optional<double> e_node::value() {
    if (!is_linear()) {
        // Has to live until the host has answered, because its destructor takes the proxies off
        // the stack again.
        const proxies_answer meanwhile(*this);
        return routed_equation_residual(item());
    }
    double sum = constant();
    for (const equation_term* term : terms) sum += product_of(term);
    return sum;
}

// A non-linear equation is solved by iteration from the present value, and its term must belong to
// a variable. A linear one is rearranged: for 2x + 3y - 12 = 0 with y at 2, `rest` is 12 - 6 = 6
// and x comes out as 3. A coefficient below the angular resolution gives no answer instead of a
// huge one. The result is returned, not stored, though the iteration leaves the variable at the
// last value tried.
std::optional<double> e_node::solve_one_unknown(half_edge& link) {
    auto& unknown = static_cast<equation_term&>(link);
    if (!is_linear()) {
        one_unknown_problem problem(unknown, static_cast<v_node&>(unknown.node()));
        const solve_result_1d result = solve_parameter(problem, unknown.value());
        return result ? std::optional(result.t) : std::nullopt;
    }
    const double coefficient = unknown.coefficient();
    if (std::abs(coefficient) < res_angular()) return std::nullopt;
    double rest = -constant();
    for (const equation_term* term : terms)
        if (term != &unknown) rest -= product_of(term);
    return rest / coefficient;
}

bool e_node::check_satisfied(check_options how) {
    // A sum of lengths is held to the linear resolution whatever pass is asked for. With an
    // angular unknown the allowance grows with the largest quantity in the sum, so a magnitude of
    // 1000 allows 10000 times res_zero, and only the rounding pass does without the angular
    // resolution as a floor.
    double tolerance = res_linear();
    if (has_angular_unknown()) {
        const double rounding = magnitude() * 10 * res_zero;
        tolerance = how.pass == check_pass::rounding_only ? rounding : std::max(rounding, res_angular());
    }
    const bool holds = std::abs(residual()) < tolerance;
    if (!holds && how.warn) write_warning("*** WARNING - Internal e_node not satisfied ***");
    return holds;
}

bool e_node::is_not_plain_length() {
    return is_linear() &&
           (has_angular_unknown() || (source_.constant && std::abs(constant()) <= res_linear()));
}

// The status passed in is ignored: an equation ends up resolved whichever one the caller gives.
bool e_node::set_status_and_detach(node_status) {
    for (equation_term* term : terms) term->detach();
    set_status(node_status::resolved);
    return true;
}

void e_node::detach_outside(subproblem&) {
    // Terms on resolved nodes are left as they are; notify_outside() makes the same choice of
    // nodes when it queues them.
    for (equation_term* term : terms)
        if (!term->node().is_resolved()) term->detach();
}

void e_node::notify_outside(subproblem&, node_list& revisit) {
    for (equation_term* term : terms)
        if (!term->node().is_resolved()) term->node_or_set().queue_for_resolution(revisit);
}

// ---- Inequality

inequality_node::inequality_node(equation_ring& owner, void* host_item)
    : e_node(owner, {.constant = std::nullopt, .host_item = host_item}), tolerance(res_zero) {
    // Needed here as well as in reset(), since the two flags decide whether a bound takes part in
    // excess() and violation_sign().
    ask_which_bounds();
}

void inequality_node::ask_which_bounds() {
    has_minimum = frustum_inequality_minimum(application_pointer()).has_value();
    has_maximum = frustum_inequality_maximum(application_pointer()).has_value();
}

void inequality_node::reset(bool keep_help_positions) {
    // Asked again on each reset, so a bound that the host has since added or dropped is noticed.
    ask_which_bounds();
    e_node::reset(keep_help_positions);
}

double inequality_node::minimum() const {
    return frustum_inequality_minimum(application_pointer()).value_or(-HUGE_VAL);
}

double inequality_node::maximum() const {
    return frustum_inequality_maximum(application_pointer()).value_or(HUGE_VAL);
}

double inequality_node::constrained_value() const { return terms.empty() ? 0.0 : terms.top()->value(); }

double inequality_node::violation_sign(double x) const {
    if (has_maximum && x > maximum()) return 1.0;
    return has_minimum && x < minimum() ? -1.0 : 0.0;
}

// Negative between the bounds.
double inequality_node::excess() const {
    // Each bound gives the distance by which it is passed, and the larger counts. Between 2 and 5,
    // a value of 4 gives max(-1, -2) = -1 and a value of 7 gives max(2, -5) = 2. With no bound at
    // all the result is minus infinity, so the inequality is satisfied and inactive.
    const double x = constrained_value();
    return std::max(has_maximum ? x - maximum() : -HUGE_VAL, has_minimum ? minimum() - x : -HUGE_VAL);
}

// Zero anywhere between the bounds, so a solver sees a residual only once a bound is passed.
std::optional<double> inequality_node::value() { return std::max(excess(), 0.0); }

bool inequality_node::check_satisfied(check_options) { return excess() <= tolerance; }

// Overlaps with check_satisfied(): within the tolerance on either side of a bound the inequality
// is both satisfied and active.
bool inequality_node::is_active() { return excess() > -tolerance; }

// One variable and no more. The other methods read the top term alone, and prepare() casts its
// node to a variable on the strength of this.
bool inequality_node::accepts(g_node& node) const { return node.is_variable() && terms.empty(); }

bool inequality_node::has_angular_unknown() const {
    return !terms.empty() && terms.top()->node().has_orientation();
}

void inequality_node::prepare() {
    if (terms.empty()) return;
    auto& variable = static_cast<v_node&>(terms.top()->node());
    // Replaces the constructor's res_zero once the variable is known, so a length is judged by the
    // length tolerance.
    tolerance = variable.is_length ? length_tolerance() : res_zero;
    bounded_by_inequality = true;
    variable.flood_from_inequality();
    ++constraint_plainness_epoch;
}

} // namespace rkn
