/*
 * Keeps the prolongations at the two ends of a curve in step with the host and evaluates them. An
 * update asks for one end's data, checks the answer and builds, rewrites or deletes that end's
 * record, while a refresh rereads just what can move. In evaluation the lower end is tried before
 * the upper, and each gives nothing when t is not its concern, which leaves the curve to answer.
 * Since a curve's range includes its enabled extensions, code here that needs the bare range hides
 * them first.
 */
#include "geometry/curved/extension.h"

#include "geometry/curved/host_curve.h"

#include <utility>

namespace rkn {
namespace {

// The error bits of the lower end; those of the upper end, the first apart, lie three places higher.
constexpr unsigned extension_refused = 1, this_end = 2, bad_parameters = 4, bad_start_type = 8;

unsigned refusal(curve_end end, unsigned reasons) {
    // The shift binds tighter than the or, so extension_refused stays in place for both ends and
    // their results can be joined. Bad parameters give 1 + 2 + 4 = 7 at the lower end and 1 + 16 +
    // 32 = 49 at the upper.
    return extension_refused | (this_end | reasons) << (end == curve_end::upper ? 3 : 0);
}

RKN_para_ext_end host_end(curve_end end) { return static_cast<RKN_para_ext_end>(end); }

item_ref describing_item(const internal_geometry& curve, bool extension_owned) {
    return {curve.application_pointer(), curve.extension_item(), extension_owned};
}

curve_range own_range(const internal_geometry& curve) {
    // The guard lives until the range has been returned, then switches the records on again.
    const extensions_off hidden(curve);
    return curve.parameter_range();
}

// Whether the extension runs outwards from a place that the curve reaches.
bool runs_outwards(const internal_geometry& curve, curve_end end, double start, double limit) {
    const curve_range own = own_range(curve);
    const double resolution = curve.parameter_resolution();
    // With an own range of 0 to 10, a lower extension from 0 to -5 passes, and so does one
    // starting inside at 2. One starting at -1 fails, because the curve does not reach its start.
    // An unbounded curve is tested only for direction and for a length of at least the resolution.
    if (end == curve_end::lower)
        return start - limit >= resolution && !(own.bounded && start < own.lower - resolution);
    return limit - start >= resolution && !(own.bounded && start > own.upper + resolution);
}

void clamp_start(parametric_extension& record) {
    // An ellipse or its offset keeps the start it was given; on other kinds it is held within the
    // range of the curve beneath, where a linear extension takes its first point and tangent.
    if (is_ellipse_or_its_offset(record.curve->kind())) return;
    const internal_geometry& beneath = record.curve->underlying_geometry();
    if (beneath.is_bounded()) record.start = beneath.parameter_range().clamp(record.start);
}

void refresh_extension(parametric_extension& record) {
    const bool variable_start = record.start_type == extension_start::variable;
    const bool variable_limit = record.limit_type == extension_limit::variable;
    // The host is asked only when one of the two values can move, and only that value is
    // overwritten.
    if (variable_start || variable_limit) {
        const auto [start, limit] = routed_parametric_extension_parameters(
            describing_item(*record.curve, record.extension_owned), host_end(record.end));
        if (variable_start) record.start = start;
        if (variable_limit) record.limit = limit;
        clamp_start(record);
    }
    if (record.start_type != extension_start::at_end) return;
    // A start at the end follows the curve's own range, which may have changed since the last
    // read.
    const curve_range own = own_range(*record.curve);
    record.start = record.end == curve_end::upper ? own.upper : own.lower;
}

curve_frame on_custom_extension(const parametric_extension& record, double t, frame_parts wanted,
                                coords where) {
    const internal_geometry& curve = *record.curve;
    curve_frame frame{t};
    routed_parametric_extension_evaluator(
        outputs_into(frame, wanted), describing_item(curve, record.extension_owned), t, host_end(record.end));
    // An extension item's frame is used as it comes, while that of any other curve still has to be
    // mapped into the wanted coordinates.
    return curve.is_extension_item() ? frame : curve.map_frame(frame, where);
}

curve_frame on_linear_extension(const parametric_extension& record, double t, coords where) {
    const internal_geometry& curve = *record.curve;
    // Past its limit the line stands still: with a start of 10 and a limit of 15, t = 18 gives the
    // point at 15, though the frame still carries 18.
    const double reached =
        record.end == curve_end::lower ? std::max(t, record.limit) : std::min(t, record.limit);
    const curve_frame start =
        curve.underlying_geometry().evaluate_curve_direct(record.start, point_and_first, where);
    // The line is drawn from the curve beneath and then moved aside. Its tangent is constant, so
    // one shift serves the whole length.
    const vec2 aside = curve.offset_distance(where) * perp(unit(start.first));
    return {t, start.point + (reached - record.start) * start.first + aside, start.first, {}};
}

std::optional<curve_frame> on_extension(const parametric_extension& record, double t, frame_parts wanted,
                                        coords where) {
    if (record.type == extension_type::custom) return on_custom_extension(record, t, wanted, where);
    if (record.type == extension_type::linear) return on_linear_extension(record, t, where);
    // The type is cast from the host's number, so it may be neither of the two; the curve then
    // answers.
    return std::nullopt;
}

std::optional<curve_frame> at_junction(const parametric_extension& record, double t, coords where,
                                       eval_side side) {
    const bool above = side == eval_side::above;
    // Each piece is evaluated only on its own side of the start. For an upper extension starting
    // at 10, t = 9.999 seen from above is evaluated at 10 on the extension.
    const double sided = above ? std::max(t, record.start) : std::min(t, record.start);
    const bool on_curve = above == (record.end == curve_end::lower);
    const auto frame = on_curve ? record.curve->evaluate_curve_direct(sided, whole_frame, where)
                                : on_extension(record, sided, whole_frame, where);
    if (!frame) return std::nullopt;
    // A first-order step leads back from the evaluated place to t, so the result belongs to t yet
    // has the derivatives of the side asked for.
    const double back = sided - t;
    return curve_frame{t, frame->point - back * frame->first, frame->first - back * frame->second,
                       frame->second};
}

std::optional<curve_frame> evaluate_end(const parametric_extension* record, double t, frame_parts wanted,
                                        coords where, eval_side side) {
    if (!record || !record->enabled) return std::nullopt;
    const double resolution = record->curve->parameter_resolution();
    if (side != eval_side::none && std::abs(t - record->start) <= resolution)
        if (const auto frame = at_junction(*record, t, where, side)) return frame;

    const bool with_margin =
        record->type == extension_type::linear && record->curve->is(geometry_kind::curve_offset);
    // How far t lies out past the start, positive outwards at either end. At the start itself it
    // is 0, and the curve answers. The linear extension of an offset takes over only once t is
    // past the start by more than the resolution.
    const double beyond = record->end == curve_end::lower ? record->start - t : t - record->start;
    if (beyond <= (with_margin ? resolution : 0.0)) return std::nullopt;
    return on_extension(*record, t, wanted, where);
}

parametric_extension* disabled(parametric_extension* record) {
    // Gives the record only if it was enabled until now, so that a guard switches back on just
    // what it switched off. Nested guards rely on this.
    return record && std::exchange(record->enabled, false) ? record : nullptr;
}

} // namespace

unsigned update_parametric_extension(std::unique_ptr<parametric_extension>& record,
                                     const internal_geometry& curve, curve_end end,
                                     bool ask_extension_object) {
    // A record once described by the extension object goes on being asked there, even when the
    // caller does not request it.
    const item_ref item = describing_item(curve, ask_extension_object || (record && record->extension_owned));
    const auto data = routed_parametric_extension_data(item, host_end(end));
    // No data means that this end is not prolonged, which is no error: any earlier record goes and
    // 0 is returned.
    if (!data) {
        record.reset();
        return 0;
    }
    const auto start_type = static_cast<extension_start>(data->start_type);
    if (start_type < extension_start::at_end || start_type > extension_start::variable)
        return extension_refused;

    unsigned reasons = 0;
    // Only an ellipse or an offset may be joined elsewhere than at its end.
    if (start_type != extension_start::at_end && !curve.is_ellipse() && !curve.is_offset())
        reasons |= bad_start_type;
    const auto [start, limit] = routed_parametric_extension_parameters(item, host_end(end));
    // Both reasons are gathered before refusing, so one answer can report the two together.
    if (!runs_outwards(curve, end, start, limit)) reasons |= bad_parameters;
    if (reasons) {
        record.reset();
        return refusal(end, reasons);
    }

    if (!record) {
        record = std::make_unique<parametric_extension>();
        record->start_type = start_type;
        record->limit_type = static_cast<extension_limit>(data->end_type);
    }
    // A plain pointer back to the owner, so a record must not outlive its curve.
    record->curve = &curve;
    record->end = end;
    record->type = static_cast<extension_type>(data->type);
    record->enabled = true;
    record->extension_owned |= ask_extension_object;
    record->start = start;
    record->limit = limit;
    // Needs both the curve and the start, so it comes after they are set.
    clamp_start(*record);
    return 0;
}

curve_range curve_extensions::widen(curve_range own) const {
    // With an own range of 0 to 10 and an enabled upper limit of 15, the result is 0 to 15. A
    // disabled record leaves its end alone but still makes the range bounded.
    return {lower_enabled() ? lower->limit : own.lower, upper_enabled() ? upper->limit : own.upper,
            own.bounded || any()};
}

void curve_extensions::set_limits(const curve_range& range) {
    if (lower_enabled()) lower->limit = range.lower;
    if (upper_enabled()) upper->limit = range.upper;
}

std::optional<curve_frame> curve_extensions::evaluate(double t, frame_parts wanted, coords where,
                                                      eval_side side) const {
    if (const auto frame = evaluate_end(lower.get(), t, wanted, where, side)) return frame;
    return evaluate_end(upper.get(), t, wanted, where, side);
}

unsigned curve_extensions::update(const internal_geometry& curve, bool ask_extension_object) {
    // A statement of its own puts the lower end first; the operands of | would have no fixed
    // order.
    const unsigned errors = update_parametric_extension(lower, curve, curve_end::lower, ask_extension_object);
    return errors | update_parametric_extension(upper, curve, curve_end::upper, ask_extension_object);
}

void curve_extensions::refresh() {
    if (lower) refresh_extension(*lower);
    if (upper) refresh_extension(*upper);
}

void curve_extensions::copy_from(const internal_geometry& source, const internal_geometry& new_owner) {
    const auto copied = [&](const parametric_extension* record) {
        auto copy = record ? std::make_unique<parametric_extension>(*record) : nullptr;
        // The copied record still points at the source, and would be evaluated on that curve if
        // this were left out.
        if (copy) copy->curve = &new_owner;
        return copy;
    };
    lower = copied(source.lower_extension());
    upper = copied(source.upper_extension());
}

extensions_off::extensions_off(const internal_geometry& curve)
    : lower_(disabled(curve.lower_extension())), upper_(disabled(curve.upper_extension())) {}

extensions_off::~extensions_off() {
    // Null here means that there was no record or that it was already off, and it stays so.
    if (lower_) lower_->enabled = true;
    if (upper_) upper_->enabled = true;
}

} // namespace rkn
