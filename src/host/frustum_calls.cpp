/*
 * Wraps each callback of the host's function table in a typed function that the engine can call
 * whether or not the host registered it. A wrapper names its slot with `REQUIRED` or `OPTIONAL`,
 * pairs its arguments with their journal forms, and goes through `call_or`, which either calls
 * straight away or hands over to `journal_call_or` for journaling and warnings. The table and the
 * journal switches are read from `current_context` at each call, so a `context_scope` must be open
 * for the host's functions to be found. Results come back as values or optionals, and empty slots
 * give a default answer.
 */
#include "host/frustum_calls.h"

#include "host/journal/record.h"
#include "host/journal/registry.h"

namespace rkn {
namespace {

// ---- Arguments: what the host is passed, with how the journal shows it ----

template <class Passed, class Form>
struct shown {
    // `passed` goes to the host's function, `form` to the journal. Both are made before the call,
    // so the form of an output holds an address and not yet a value.
    Passed passed;
    Form form;
};
// The guide takes its parameters by value, so an array handed to `shown` would be held as a
// pointer.
template <class Passed, class Form>
shown(Passed, Form) -> shown<Passed, Form>;

// `passed_value` and `journal_form` split an argument for its two uses. A plain argument serves as
// both; for a `shown`, the more specialised overloads below win. They return references into the
// caller's temporaries, which live until the whole call expression has ended.
template <class T>
const T& passed_value(const T& plain) {
    return plain;
}
template <class T>
const T& journal_form(const T& plain) {
    return plain;
}
template <class P, class F>
const P& passed_value(const shown<P, F>& argument) {
    return argument.passed;
}
template <class P, class F>
const F& journal_form(const shown<P, F>& argument) {
    return argument.form;
}

form::point as_point(const vec2* v) { return {coordinates(v)}; }
// For a point that the host reads. The pointer may be null: `propose` passes null for a help point
// that it does not have.
auto point_in(const vec2* v) { return shown{coordinates(v), as_point(v)}; }
// For a point that the host writes. The form gets `v` itself besides the view of its coordinates.
auto point_out(vec2* v) { return shown{coordinates(v), form::output(v, as_point(v))}; }
template <class T>
auto value_out(T& value) {
    return shown{&value, form::output(&value)};
}

// As `point_out`, for a point that the host fills only with some answers. `filled` is given the
// result of the call and tells whether there is anything to show.
template <class Filled>
auto point_out_if(Filled filled, vec2& v) {
    return shown{coordinates(&v), form::output_if(filled, &v, as_point(&v))};
}
template <class Filled, class T>
auto value_out_if(Filled filled, T& value) {
    return shown{&value, form::output_if(filled, &value, form::ref{&value})};
}

// Any nonzero answer is a yes, so 1, 2 and -1 all count.
constexpr auto answered_yes = [](int result) { return result != 0; };
// Everything but `RKN_EQUATION_OK` counts as a failure, including a number that is no enumerator.
constexpr auto computed = [](RKN_equation_status result) { return result == RKN_EQUATION_OK; };

// ---- The frame of every call ----

template <class Function>
struct slot {
    // A pointer to a member, not a function: it is applied to the table of whichever context is
    // current when the call is made.
    Function* RKN_frustum_functions::*function;
    const char* tag;
    // False has the empty slot reported to the host as unregistered. The call still gets an answer
    // either way.
    bool has_default;
    // Extra warning for an empty slot that has a default but whose default may cause trouble; null
    // for the others.
    void (*warn_of_default)() = nullptr;

    // Returns a changed copy, as the macros below make a fresh slot at each use.
    slot warning_with(void (*warn)()) const { return {function, tag, has_default, warn}; }
};
// Covers three arguments, which is what the macros give; the warning then keeps its null
// initialiser.
template <class Function>
slot(Function* RKN_frustum_functions::*, const char*, bool) -> slot<Function>;

// For a callback that the engine cannot properly do without. The tag is made from the member's
// name: `REQUIRED(circle_radius)` is shown as "RKN_circle_radius".
#define REQUIRED(name)                                                                                       \
    slot { &RKN_frustum_functions::name, "RKN_" #name, false }
// For a callback that a host may leave out. Its default is noted in the journal, but no debug
// message is sent.
#define OPTIONAL(name)                                                                                       \
    slot { &RKN_frustum_functions::name, "RKN_" #name, true }

// Both switches must be on: the model is registered with the journal, and its frustum calls have
// not been left out.
bool journals_callbacks() { return current_context->journal_frustum_calls && current_context->journaling; }

// Null when callbacks are not journaled, even if a journal is open for other calls.
std::shared_ptr<journal_writer> callback_journal() {
    return journals_callbacks() ? current_journal() : nullptr;
}

// The frame of a journaled call, and of a call to an empty slot, which journals its default. Kept out of
// line, so that the common call stays small enough to be inlined.
template <class Function, class Otherwise, class... Arguments>
[[gnu::noinline]] auto journal_call_or(slot<Function> target, Otherwise otherwise,
                                       const Arguments&... arguments) {
    using result = decltype(otherwise());
    // The report goes out before the record of this call is begun. It is a frustum call too and
    // passes through this same frame, but as `debug_message` is optional it does not come here a
    // second time.
    if (!target.has_default && !(current_context->frustum_functions.*target.function))
        frustum_debug_message(RKN_DEBUG_MESSAGE_UNREGISTERED_FRUSTUM_FUNCTION,
                              "unregistered frustum function", target.tag);
    // Read again after the report, so if the debug callback changed the table, the new entry is
    // used.
    Function* const function = current_context->frustum_functions.*target.function;
    const auto body = [&] {
        // The conversion gives both branches one type. It turns a host's plain `int` into
        // `yes_or_no`, and it also works when the result is void.
        if (function) return result(function(passed_value(arguments)...));
        if (target.warn_of_default) target.warn_of_default();
        // Only a slot with a default gets the remark; a required one has already been reported
        // above.
        if (const auto journal = callback_journal(); journal && target.has_default)
            journal->comment("No function registered - using default.");
        return otherwise();
    };
    // The forms are passed along with the body, so that outputs can be shown once the host has
    // filled them.
    return journal_record(callback_journal(), nullptr, target.tag).around(body, journal_form(arguments)...);
}

// Calls the host, or `otherwise` when the slot is empty; the result has the type that `otherwise` answers.
// Most calls have nothing to journal or warn of, and only draw their number.
template <class Function, class Otherwise, class... Arguments>
auto call_or(slot<Function> target, Otherwise otherwise, const Arguments&... arguments) {
    // With an empty `abort` slot and no journal, the default counts as nothing to warn of and the
    // answer is given here. An empty `circle_radius` slot has no default, so the call goes to
    // `journal_call_or`, sends the report and then answers 0.
    Function* const function = current_context->frustum_functions.*target.function;
    // A registered function, or a default that is not to be warned of.
    const bool nothing_to_warn_of = function || (target.has_default && !target.warn_of_default);
    if (!nothing_to_warn_of || journals_callbacks()) return journal_call_or(target, otherwise, arguments...);
    // The call is counted even though it writes nothing, so the sequence does not stand still
    // while journaling is off.
    ++journal_sequence;
    return function ? decltype(otherwise())(function(passed_value(arguments)...)) : otherwise();
}

// Makes a constant into the callable that `call_or` expects. The type of `value` becomes the
// result type of the whole call, which is how `ask` gets a `yes_or_no`.
template <class T>
auto answer(T value) {
    return [value] { return value; };
}

// An empty slot answers zero.
template <class Result, class... Parameters, class... Arguments>
Result call(slot<Result(Parameters...)> target, const Arguments&... arguments) {
    // Value-initialised: 0.0 for a radius, the enumeration value of number zero for a type, and
    // nothing at all for a void callback. Where zero would be the wrong default, the wrapper uses
    // `call_or` with `answer` instead.
    return call_or(
        target, [] { return Result(); }, arguments...);
}

// Lets an `int` from the host travel as a logical value, so that the journal shows it as one.
// Built without an argument it means no.
struct yes_or_no : form::logical {
    explicit yes_or_no(int answer = 0) : logical{answer} {}
};

// A question to the host. An empty slot is a no, and so is an answer of zero.
template <class Function, class... Arguments>
bool ask(slot<Function> target, const Arguments&... arguments) {
    return call_or(target, answer(yes_or_no()), arguments...) != 0;
}

// ---- Shapes that several callbacks share ----

template <class Function>
[[gnu::always_inline]] inline vec2 read_vector(slot<Function> target, void* g) {
    vec2 v;
    // The output comes before the item, as in the host's other functions that read a vector.
    call(target, point_out(&v), g);
    return v;
}

// Gives the point only after a yes; what the host may have written beside a no is dropped. The
// output comes first, then the items in the order given.
template <class Function, class... Items>
std::optional<vec2> read_help_point(slot<Function> target, Items... items) {
    vec2 point;
    return ask(target, point_out_if(answered_yes, point), items...) ? std::optional(point) : std::nullopt;
}

// Empty means that the host sets no bound, which is not the same as a bound of 0.
template <class Function>
std::optional<double> read_bound(slot<Function> target, void* e) {
    double bound = 0;
    return ask(target, value_out_if(answered_yes, bound), e) ? std::optional(bound) : std::nullopt;
}

// Here the output comes last, after the items. The default is FAIL and not the zero that `call`
// would give, so an empty slot is never mistaken for a computed 0.
template <class Function, class... Items>
std::optional<double> compute(slot<Function> target, Items... items) {
    double value = 0;
    return computed(call_or(target, answer(RKN_EQUATION_FAIL), items..., value_out_if(computed, value)))
               ? std::optional(value)
               : std::nullopt;
}

// The host is given copies of the help points, so that it cannot change the engine's.
template <class Function, class... Leading>
auto propose(slot<Function> target, proposal_help help, const Leading&... leading) {
    // A missing point still gets a zero copy, but the host is passed null for it and never sees
    // the zeros. The copies last only until this function returns.
    const vec2 first = help.point1 ? *help.point1 : vec2{}, second = help.point2 ? *help.point2 : vec2{};
    return call(target, leading..., point_in(help.point1 ? &first : nullptr),
                point_in(help.point2 ? &second : nullptr), help.parameter1, help.parameter2);
}

// The pointer alone does not tell the length, so the form carries `count` for the journal. The
// host gets the count as an argument of its own.
auto items_in(void** items, int count) { return shown{items, form::array{items, count}}; }

// Clears the outputs that were asked for; a null one was not wanted and is skipped. Called before
// the evaluators, so that an output the host leaves alone reads as zero.
void set_zero(curve_outputs outputs) {
    for (vec2* v : {outputs.point, outputs.first, outputs.second})
        if (v) *v = {};
}

} // namespace

RKN_g_type frustum_g_identify(void* g) { return call(REQUIRED(g_identify), g); }

vec2 frustum_point_point(void* g) { return read_vector(REQUIRED(point_point), g); }

vec2 frustum_line_point(void* g) { return read_vector(REQUIRED(line_point), g); }

vec2 frustum_line_direction(void* g) { return read_vector(REQUIRED(line_direction), g); }

vec2 frustum_circle_center(void* g) { return read_vector(REQUIRED(circle_center), g); }

double frustum_circle_radius(void* g) { return call(REQUIRED(circle_radius), g); }

vec2 frustum_ellipse_center(void* g) { return read_vector(REQUIRED(ellipse_center), g); }

vec2 frustum_ellipse_direction(void* g) { return read_vector(REQUIRED(ellipse_direction), g); }

double frustum_ellipse_major_radius(void* g) { return call(REQUIRED(ellipse_major_radius), g); }

double frustum_ellipse_minor_radius(void* g) { return call(REQUIRED(ellipse_minor_radius), g); }

RKN_allow_zero_radius frustum_circle_allow_zero_radius(void* g) {
    return call_or(OPTIONAL(circle_allow_zero_radius), answer(RKN_ALLOW_ZERO_RADIUS_DEFAULT), g);
}

RKN_allow_circle_inversion frustum_circle_allow_inversion(void* g) {
    return call_or(OPTIONAL(circle_allow_inversion), answer(RKN_ALLOW_CIRCLE_INVERSION_DEFAULT), g);
}

// The answer has two parts: the result is the kind, and the value is written through the pointer.
// With an empty slot the kind is the one of number zero and `value` stays as it was constructed.
bias_answer frustum_g_transform_bias(void* g) {
    bias_answer bias;
    bias.kind = call(OPTIONAL(g_transform_bias), g, value_out(bias.value));
    return bias;
}

RKN_d_type frustum_dimension_type(void* d) { return call(REQUIRED(dimension_type), d); }

double frustum_dimension_value(void* d) { return call(REQUIRED(dimension_value), d); }

// Empty when the host answers no. As the slot is required, a host without it is told so and then
// treated as if it had said no.
std::optional<vec2> frustum_dimension_point(void* d, void* g) {
    return read_help_point(REQUIRED(dimension_point), d, g);
}

// `point` is a parameter held by value, so the address that the host gets is good only during the
// call.
void frustum_dimension_point_update(vec2 point, void* d, void* g) {
    call(REQUIRED(dimension_point_update), point_in(&point), d, g);
}

// Unlike `frustum_dimension_point`, an empty slot is a silent no here.
std::optional<vec2> frustum_equal_distance_dimension_point(void* d, void* g, void* other) {
    return read_help_point(OPTIONAL(equal_distance_dimension_point), d, g, other);
}

void frustum_equal_distance_dimension_point_update(vec2 point, void* d, void* g, void* other) {
    call(OPTIONAL(equal_distance_dimension_point_update), point_in(&point), d, g, other);
}

directed_distance_answer frustum_directed_distance(void* d) {
    // These two conditions steer only what the journal shows. For `RKN_PARALLEL_TO_LINE` the line
    // is shown and the direction is not; for `RKN_NOT_DIRECTED` neither is. The caller gets all
    // three members and must look at `type` before it uses the others.
    const auto by_vector = [](RKN_directed_type type) { return type == RKN_FIXED_DIRECTION; };
    const auto by_line = [](RKN_directed_type type) {
        return type != RKN_NOT_DIRECTED && type != RKN_FIXED_DIRECTION;
    };
    directed_distance_answer given;
    given.type = call(OPTIONAL(directed_distance), d, point_out_if(by_vector, given.direction),
                      value_out_if(by_line, given.line));
    return given;
}

int frustum_pattern_multiplier(void* d, void* first, void* second) {
    return call(REQUIRED(pattern_multiplier), d, first, second);
}

RKN_diamond_type frustum_resolve_zero_diamond(void* g1, void* g2, void* g3, void* g4,
                                              RKN_diamond_type proposal) {
    // The proposal is only shown to the host. An empty slot answers the type of number zero, not
    // the proposal.
    return call(OPTIONAL(resolve_zero_diamond), g1, g2, g3, g4, proposal);
}

RKN_ed_alignment frustum_equal_derivative_alignment(void* d) {
    return call_or(OPTIONAL(equal_derivative_alignment), answer(RKN_ED_ALIGNMENT_CURRENT), d);
}

RKN_tan_alignment frustum_tangent_alignment(void* d) {
    return call_or(OPTIONAL(tangent_alignment), answer(RKN_TAN_ALIGNMENT_FREE), d);
}

RKN_dimension_rigidity frustum_dimension_rigid(void* d) { return call(OPTIONAL(dimension_rigid), d); }

void frustum_transform(const transform& movement, void* g) {
    double matrix[3][3];
    movement.to_matrix(matrix);
    // `&matrix[0]` is a pointer to the first row, the form in which C passes a 3 by 3 array. The
    // matrix is local, so the host must read it during the call.
    call(REQUIRED(transform), &matrix[0], g);
}

void frustum_scale_transform(double scale, void* g) { call(REQUIRED(scale_transform), scale, g); }

void frustum_set_radius(double radius, void* g) { call(REQUIRED(set_radius), radius, g); }

void frustum_set_major_radius(double radius, void* g) { call(REQUIRED(set_major_radius), radius, g); }

void frustum_set_minor_radius(double radius, void* g) { call(REQUIRED(set_minor_radius), radius, g); }

// The old status comes before the new one, as in the other status callbacks. They are all
// optional: without a function the change goes untold.
void frustum_g_status(g_node_status old_status, g_node_status new_status, void* g) {
    call(OPTIONAL(g_status), old_status, new_status, g);
}

void frustum_new_underdefined_status(int old_code, int new_code, void* g) {
    call(OPTIONAL(new_underdefined_status), old_code, new_code, g);
}

void frustum_d_status(d_node_status old_status, d_node_status new_status, void* d) {
    call(OPTIONAL(d_status), old_status, new_status, d);
}

void frustum_circle_inverted(void* g) { call(OPTIONAL(circle_inverted), g); }

std::optional<parameter_range> frustum_parametric_limits(void* g) {
    parameter_range range;
    // One yes covers both limits. Empty means that the curve has no limits.
    const bool limited = ask(REQUIRED(parametric_limits), value_out_if(answered_yes, range.lower),
                             value_out_if(answered_yes, range.upper), g);
    return limited ? std::optional(range) : std::nullopt;
}

double frustum_parametric_period(void* g) { return call(REQUIRED(parametric_period), g); }

vec2 frustum_parametric_direction(void* g) { return read_vector(REQUIRED(parametric_direction), g); }

// The outputs may be null in part, for a caller that wants the point without its derivatives.
void frustum_parametric_evaluator(curve_outputs outputs, void* g, double parameter) {
    // Must come before the call, or it would wipe out what the host has written.
    set_zero(outputs);
    call(REQUIRED(parametric_evaluator), point_out(outputs.point), point_out(outputs.first),
         point_out(outputs.second), g, parameter);
}

// An empty slot answers 0, a curve without discontinuities, and then there is no index to ask
// `frustum_parametric_discon_data` about.
int frustum_parametric_n_discons(void* g) { return call(OPTIONAL(parametric_n_discons), g); }

double frustum_parametric_discon_data(curve_outputs outputs, void* g, int index,
                                      RKN_discontinuity_side side) {
    // Stays 0 if the slot is empty, just as the outputs stay at zero.
    double parameter = 0;
    set_zero(outputs);
    call(REQUIRED(parametric_discon_data), value_out(parameter), point_out(outputs.point),
         point_out(outputs.first), point_out(outputs.second), g, index, side);
    return parameter;
}

RKN_pn frustum_p_node_discon_side(void* p) {
    // A required slot with an answer of its own: an empty one is reported, and the engine goes on
    // with `RKN_PN_DEFAULT`.
    return call_or(REQUIRED(p_node_discon_side), answer(RKN_PN_DEFAULT), p);
}

std::optional<curve_extension_data> frustum_parametric_extension_data(void* g, RKN_para_ext_end which) {
    curve_extension_data data;
    // Makes an output of any of the three types. The lambda takes it by reference because the form
    // needs the address of the member in `data`, which outlives the call.
    const auto out = [](auto& value) {
        const auto after = [&value](journal_writer& journal, RKN_para_ext result) {
            // With the answer NONE the host need not have written the types, so they are cleared
            // before they are printed. The caller does not depend on this, as the function then
            // returns nothing.
            if (result == RKN_PARA_EXT_NONE) value = {};
            write(journal, form::ref{&value});
        };
        return shown{&value, form::changing{&value, after}};
    };
    const RKN_para_ext result = call(OPTIONAL(parametric_extension_data), out(data.type),
                                     out(data.start_type), out(data.end_type), g, which);
    return result != RKN_PARA_EXT_NONE ? std::optional(data) : std::nullopt;
}

parameter_pair frustum_parametric_extension_parameters(void* g, RKN_para_ext_end which) {
    parameter_pair ends;
    call(REQUIRED(parametric_extension_parameters), value_out(ends.first), value_out(ends.second), g, which);
    return ends;
}

void frustum_parametric_extension_evaluator(curve_outputs outputs, void* g, double parameter,
                                            RKN_para_ext_end which) {
    set_zero(outputs);
    call(REQUIRED(parametric_extension_evaluator), point_out(outputs.point), point_out(outputs.first),
         point_out(outputs.second), g, parameter, which);
}

void frustum_parametric_regenerate(void* g) { call(REQUIRED(parametric_regenerate), g); }

bool frustum_parametric_undo_regenerate(void* g) {
    // Has no captures, so that it converts to the plain function pointer that the slot holds. The
    // text is sent in two parts, as message and detail.
    const auto warn = [] {
        frustum_debug_message(RKN_DEBUG_MESSAGE_UNREGISTERED_FRUSTUM_FUNCTION,
                              "Warning! Frustum function parametric_undo_regenerate not registered",
                              "move and evaluate may fail.\n");
    };
    // The slot is optional, so the general report of an unregistered function is not sent; this
    // warning takes its place. It is repeated at each call while the slot is empty, and the answer
    // is then no.
    return call_or(OPTIONAL(parametric_undo_regenerate).warning_with(warn), answer(yes_or_no()), g) != 0;
}

double frustum_dimension_parameter(void* d, void* g) { return call(REQUIRED(dimension_parameter), d, g); }

parameter_pair frustum_dimension_parameters(void* d) {
    // An array, because the host writes two numbers through one pointer. Both are 0 if it writes
    // nothing, and the form tells the journal to show two.
    double pair[2] = {};
    call(OPTIONAL(dimension_parameters), d, shown{&pair[0], form::output(pair, form::array{pair, 2})});
    return {pair[0], pair[1]};
}

void frustum_dimension_parameter_update(double parameter, void* d, void* g) {
    call(REQUIRED(dimension_parameter_update), parameter, d, g);
}

void frustum_dimension_parameters_update(void* d, parameter_pair parameters) {
    // Copied into an array for the same reason: the host reads both numbers from one pointer.
    const double pair[] = {parameters.first, parameters.second};
    call(OPTIONAL(dimension_parameters_update), d, shown{&pair[0], form::array{pair, 2}});
}

std::optional<double> frustum_ellipse_dimension_parameter(void* d, void* g) {
    double parameter = 0;
    // The number counts only when the host says that it gave a parameter. An empty slot answers
    // VECTOR and so returns no number, rather than a 0 that could pass for a real parameter.
    const RKN_ellipse_parameter given =
        call_or(OPTIONAL(ellipse_dimension_parameter), answer(RKN_ELLIPSE_PARAMETER_VECTOR), d, g,
                value_out(parameter));
    return given == RKN_ELLIPSE_PARAMETER_PARAMETER ? std::optional(parameter) : std::nullopt;
}

void frustum_p_status(g_node_status old_status, g_node_status new_status, void* p) {
    call(OPTIONAL(p_status), old_status, new_status, p);
}

void frustum_spline_update(void* g, unsigned fields) {
    // The host gets the plain number, and the journal shows it as the fields that it stands for.
    call(OPTIONAL(spline_update), g, shown{fields, form::spline_fields{fields}});
}

void frustum_spline_changed(void* g) { call(OPTIONAL(spline_changed), g); }

void frustum_spline_status(void* g) { call(OPTIONAL(spline_status), g); }

RKN_offset_side frustum_offset_orientation(void* offset, void* base) {
    return call(REQUIRED(offset_orientation), offset, base);
}

double frustum_offset_distance(void* offset, void* base) {
    return call(REQUIRED(offset_distance), offset, base);
}

void frustum_update_offset_data(void* offset, void* base, RKN_offset_side side, double distance, int flag) {
    call(REQUIRED(update_offset_data), offset, base, side, distance, flag);
}

double frustum_variable_start_value(void* v) { return call(REQUIRED(variable_start_value), v); }

RKN_var_dist_sign frustum_variable_dist_start_sign(void* v) {
    // KEEP is named as the default explicitly, so it does not depend on which sign has the number
    // zero.
    return call_or(OPTIONAL(variable_dist_start_sign), answer(RKN_VDIST_KEEP), v);
}

std::optional<double> frustum_variable_angle_value(void* v) {
    double value = 0;
    // The operand order matters: the call comes first and fills `value`, and only then is it
    // copied into the result.
    return call(OPTIONAL(variable_angle_value), v, value_out(value)) == RKN_VARIABLE_ANGLE_VALUE
               ? std::optional(value)
               : std::nullopt;
}

void frustum_variable_new_value(double value, void* v) { call(REQUIRED(variable_new_value), value, v); }

RKN_e_type frustum_equation_type(void* e) { return call(REQUIRED(equation_type), e); }

double frustum_equation_constant_value(void* e) { return call(REQUIRED(equation_constant_value), e); }

double frustum_equation_coefficient_value(void* e, void* v, void* term) {
    return call(REQUIRED(equation_coefficient_value), e, v, term);
}

// The residual is required, while the two derivatives below are optional. An empty derivative slot
// returns nothing without any report, as does a host that cannot compute one.
std::optional<double> frustum_equation_residual(void* e) { return compute(REQUIRED(equation_residual), e); }

std::optional<double> frustum_equation_derivative_value(void* e, void* v, void* term) {
    return compute(OPTIONAL(equation_derivative_value), e, v, term);
}

std::optional<double> frustum_equation_p_node_derivative_value(void* e, void* p, void* term) {
    return compute(OPTIONAL(equation_p_node_derivative_value), e, p, term);
}

std::optional<double> frustum_inequality_minimum(void* e) {
    return read_bound(REQUIRED(inequality_minimum), e);
}

std::optional<double> frustum_inequality_maximum(void* e) {
    return read_bound(REQUIRED(inequality_maximum), e);
}

void frustum_v_status(g_node_status old_status, g_node_status new_status, void* v) {
    call(OPTIONAL(v_status), old_status, new_status, v);
}

void frustum_e_status(d_node_status old_status, d_node_status new_status, void* e) {
    call(OPTIONAL(e_status), old_status, new_status, e);
}

// The weight callbacks are optional and answer 0 when empty. `help` is last for the caller but is
// passed to `propose` ahead of the rest, as everything after it is a leading argument for the
// host.
double frustum_autodim_weight(RKN_d_type type, double value, void* g1, void* g2, proposal_help help) {
    return propose(OPTIONAL(autodim_weight), help, type, value, g1, g2);
}

double frustum_autodim_dir_weight(RKN_directed_type type, double value, void* g1, void* g2,
                                  const vec2* direction, void* line, proposal_help help) {
    return propose(OPTIONAL(autodim_dir_weight), help, type, value, g1, g2, point_in(direction), line);
}

// Returns nothing, so `propose` is used for its call alone. Required, unlike the weights: without
// it the host would never learn of the dimension.
void frustum_automatic_dimension(RKN_d_type type, double value, void* node1, void* node2, void* g1, void* g2,
                                 proposal_help help) {
    propose(REQUIRED(automatic_dimension), help, type, value, node1, node2, g1, g2);
}

void frustum_automatic_dir_dimension(RKN_directed_type type, double value, void* node1, void* node2, void* g1,
                                     void* g2, const vec2* direction, void* line_node, void* line,
                                     proposal_help help) {
    propose(REQUIRED(automatic_dir_dimension), help, type, value, node1, node2, g1, g2, point_in(direction),
            line_node, line);
}

double frustum_autocon_weight(RKN_d_type type, void* node1, void* node2, void* g1, void* g2,
                              proposal_help help) {
    return propose(OPTIONAL(autocon_weight), help, type, node1, node2, g1, g2);
}

double frustum_autocon_weight3(RKN_d_type type, void* node1, void* node2, void* node3, void* g1, void* g2,
                               void* g3) {
    return call(OPTIONAL(autocon_weight3), type, node1, node2, node3, g1, g2, g3);
}

// `count` is the length of both arrays. They are handed over as they are, without a copy, unlike
// the help points.
void frustum_automatic_class(RKN_d_type type, int count, void** nodes, void** geometries) {
    call(REQUIRED(automatic_class), type, count, items_in(nodes, count), items_in(geometries, count));
}

void frustum_automatic_constraint(RKN_d_type type, void* node1, void* node2, void* g1, void* g2,
                                  proposal_help help) {
    propose(REQUIRED(automatic_constraint), help, type, node1, node2, g1, g2);
}

void frustum_automatic_constraint3(RKN_d_type type, void* node1, void* node2, void* node3, void* g1, void* g2,
                                   void* g3) {
    call(REQUIRED(automatic_constraint3), type, node1, node2, node3, g1, g2, g3);
}

void frustum_deduced_class(RKN_d_type type, int count, void** nodes, void** geometries) {
    call(REQUIRED(deduced_class), type, count, items_in(nodes, count), items_in(geometries, count));
}

void frustum_deduced_constraint(RKN_d_type type, void* node1, void* node2, void* node3, void* g1, void* g2,
                                void* g3, proposal_help help) {
    propose(REQUIRED(deduced_constraint), help, type, node1, node2, node3, g1, g2, g3);
}

void frustum_deduced_constraint4(RKN_d_type type, void* node1, void* node2, void* node3, void* node4,
                                 void* g1, void* g2, void* g3, void* g4) {
    call(REQUIRED(deduced_constraint4), type, node1, node2, node3, node4, g1, g2, g3, g4);
}

// An empty slot answers no, so the work goes on. Within the solver this is reached through
// `abort_requested_afresh`, which keeps the answer.
bool frustum_abort() { return ask(OPTIONAL(abort)); }

void frustum_erased_node(RKN_node_type type, void* node, void* item) {
    call(OPTIONAL(erased_node), type, node, item);
}

// Must stay optional and without a warning of its own. `journal_call_or` calls it to report an
// empty required slot, so if this slot were required too, an empty one would report itself without
// end.
void frustum_debug_message(RKN_debug_message_type type, const char* text, const char* detail) {
    call(OPTIONAL(debug_message), type, shown{text, form::text{text}}, shown{detail, form::text{detail}});
}

} // namespace rkn
