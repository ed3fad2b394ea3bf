// The places on curves that a dimension is measured to: finding them, moving them, and keeping them in step
// with the host.
#include "geometry/internal_geometry.h"
#include "graph/dimensions/dimension_data.h"
#include "graph/records/iteration_limit.h"
#include "host/context.h"
#include "host/routed_calls.h"

#include <cmath>

namespace rkn {
namespace {

// A missing geometry counts as not curved, so callers need no null test first.
bool is_curved(const internal_geometry* geometry) {
    return geometry && (geometry->is_circle() || geometry->is_curve());
}

bool is_elliptic(const internal_geometry& geometry) { return is_ellipse_or_its_offset(geometry.kind()); }

item_ref item_of(const dimension_data& data) { return item_ref::of(data.host_item, data.extension_owned); }

// An equal distance is asked about with the geometries of both ends, so help.other must not be
// null. has_help_on finds such a position only when the other end is a circle.
std::optional<vec2> host_point(const dimension_data& data, const help_position& help) {
    if (data.type() == d_type::equal_distance)
        return routed_equal_distance_dimension_point(item_of(data), help.geometry->item(),
                                                     help.other->item());
    return routed_dimension_point(item_of(data), help.geometry->item());
}

// Nothing where the host gives a point instead.
std::optional<double> host_parameter(const dimension_data& data, const internal_geometry& curve) {
    // An ellipse may still give no parameter here, and callers then turn to host_point, as they do
    // for the curves that are neither parametric nor elliptic.
    if (curve.is_parametric_or_extended()) return routed_dimension_parameter(item_of(data), curve.item());
    if (is_elliptic(curve)) return routed_ellipse_dimension_parameter(item_of(data), curve.item());
    return std::nullopt;
}

// Only the incremental form is wrapped; a new base value is stored as the host gave it.
void load_parameter(position_record& record, double t, bool as_increment) {
    if (as_increment)
        record.set_mode_parameter(record.wrap_parameter(t));
    else
        record.set_parameter(t);
}

// The host's point is where the host has its geometry.
void load_point(help_position& help, vec2 point, bool as_increment) {
    // The point is turned into a parameter on the geometry in its original mode, through a
    // temporary record. That mode must end before load_parameter, or an increment would be written
    // under the original mode instead of the caller's.
    position_mode_scope original(position_mode::original);
    position_record& record = help.record();
    if (record.is_analytic()) return as_increment ? record.set_mode_point(point) : record.set_point(point);

    position_record on_ellipse(*help.geometry);
    on_ellipse.set_point(point);
    original.restore();
    load_parameter(record, on_ellipse.parameter(coords::base), as_increment);
}

// On an unbounded range the host's value is wrapped first, so that a difference that wrapping
// removes does not count as a move. A difference of exactly the resolution counts as none.
bool parameter_differs(help_position& help, double from_host) {
    const position_record& record = help.record();
    if (!help.geometry->parameter_range().bounded) from_host = record.wrap_parameter(from_host);
    return std::abs(from_host - record.parameter()) > help.geometry->parameter_resolution();
}

void release_for_report(help_position& help) {
    help.record().held = false;
    help.record().set_limit(limit_reached::none);
}

// The order of the tests matters. An equal distance is settled by the host's answer alone, even
// when there is a holder. A parametric curve has a position without asking anyone. For the rest a
// holder, if there is one, has the last word, and only without it is the host asked, for an
// ellipse's parameter first and then for a point.
bool has_help_on(const internal_geometry* geometry, const internal_geometry* other, d_type type,
                 item_ref dimension, const value_holder* holder) {
    if (!is_curved(geometry)) return false;
    if (is_equal_derivative_d_type(type)) return geometry->is_curve();
    if (type == d_type::equal_distance)
        return geometry->is_circle() && other && other->is_circle() &&
               routed_equal_distance_dimension_point(dimension, geometry->item(), other->item());
    if (geometry->is_parametric_or_extended()) return true;
    if (holder) return holder->position_on(*geometry) != nullptr;
    if (is_elliptic(*geometry) && routed_ellipse_dimension_parameter(dimension, geometry->item()))
        return true;
    return routed_dimension_point(dimension, geometry->item()).has_value();
}

} // namespace

help_ends find_help_ends(d_type type, void* host_item, const value_holder* holder, internal_geometry* first,
                         internal_geometry* second, bool extension_owned) {
    // A holder decides by its own count even if there is a host item. Without a holder there must
    // be a host item, since nobody else could say where the dimension is measured.
    if (holder ? holder->position_count() == 0 : !host_item) return help_ends::none;
    if (!is_curved(first) && !is_curved(second)) return help_ends::none;
    // Both positions of a curve length lie on the one curve, so neither the holder nor the host is
    // asked about them.
    if (type == d_type::curve_length) return help_ends::both;
    if (is_spline_condition_d_type(type))
        return first && first->is_curve() ? help_ends::first : help_ends::none;
    // Two curves that coincide get no position. With just one curve the type still has to pass the
    // next test.
    if (type == d_type::coincident && is_curved(first) && is_curved(second)) return help_ends::none;
    if (measure_kind(type) != d_type::distance && type != d_type::equal_distance &&
        !is_equal_derivative_d_type(type))
        return help_ends::none;

    const item_ref dimension = item_ref::of(host_item, extension_owned);
    // Each end is tested with the other as its partner, because an equal distance needs the pair
    // in the order of the end being asked about.
    const bool on_first = has_help_on(first, second, type, dimension, holder);
    const bool on_second = has_help_on(second, first, type, dimension, holder);
    if (on_first) return on_second ? help_ends::both : help_ends::first;
    return on_second ? help_ends::second : help_ends::none;
}

// Copies of one source match first. After that the application pointer of `a` decides alone if it
// has one. The extension item must not be null, or two geometries that have neither would count as
// one.
bool same_item(const internal_geometry& a, const internal_geometry& b) {
    if (&a == &b || &a.copy_source() == &b.copy_source()) return true;
    if (a.application_pointer()) return a.application_pointer() == b.application_pointer();
    return a.extension_item() && a.extension_item() == b.extension_item();
}

help_position::help_position(internal_geometry& curve, internal_geometry* other_end, d_type type)
    : geometry(&curve), other(other_end), record_(position_record(curve, type == d_type::curve_length)) {}

// Unlike move_to, this does not set `changed`.
void help_position::follow(const position_record& source) {
    if (!record_.is_held()) record_.take_mode_position(source);
}

// The test comes first so that a held position is not marked as changed either.
void help_position::move_to(double parameter) {
    if (record_.is_held()) return;
    record_.set_mode_parameter(parameter);
    changed = true;
}

// The parameter is wrapped here, whereas move_to stores it as given. A position that is already
// held is moved too, since is_held is not asked.
void help_position::hold_at(double parameter) {
    record_.set_mode_parameter(record_.wrap_parameter(parameter));
    record_.held = changed = true;
}

// ---- Finding

small_vector<help_position*, 2> dimension_data::helps() const {
    // A lone position sits in slot 0, whichever end it belongs to, so an empty slot 0 means that
    // there are none. One-sided data is listed first end first; otherwise slot 1 comes before slot
    // 0, and searches that stop at the first match depend on this order.
    if (!helps_[0]) return {};
    if (!helps_[1]) return {helps_[0].get()};
    if (one_sided_) return {helps_[0].get(), helps_[1].get()};
    return {helps_[1].get(), helps_[0].get()};
}

// Direct matches are tried on both positions before any offset is looked beneath. Take a dimension
// between a curve in slot 0 and its own offset in slot 1: asked for the curve, a single pass would
// meet the offset first and return the wrong end, but the first loop passes over it and finds slot
// 0.
help_position* dimension_data::help_on(const internal_geometry& geometry) const {
    if (!helps_[0] || one_sided_) return nullptr;
    for (help_position* help : helps())
        if (same_item(*help->geometry, geometry)) return help;
    // An offset shares its parameters with the curve beneath it.
    for (help_position* help : helps())
        if (help->geometry->is_offset() && same_item(help->geometry->underlying_geometry(), geometry))
            return help;
    return nullptr;
}

// Slots stand for ends only in one-sided data. Otherwise a lone position in slot 0 may belong to
// the second geometry, so the answer is null.
help_position* dimension_data::help_of_end(which_end end) const {
    return one_sided_ ? helps_[end == which_end::first ? 0 : 1].get() : nullptr;
}

help_position* dimension_data::help_for(which_end end, const internal_geometry& geometry) const {
    return one_sided_ ? help_of_end(end) : help_on(geometry);
}

position_record* dimension_data::help_position_on(const internal_geometry& geometry) const {
    help_position* help = help_on(geometry);
    return help ? &help->record() : nullptr;
}

position_record* dimension_data::help_position_of_end(which_end end) const {
    help_position* help = help_of_end(end);
    return help ? &help->record() : nullptr;
}

vec2 dimension_data::help_point_on(const internal_geometry& geometry) const {
    const position_record* position = help_position_on(geometry);
    return position ? position->point() : geometry.generic_point();
}

std::optional<vec2> dimension_data::help_point_if_defined(const internal_geometry& geometry) const {
    const position_record* position = help_position_on(geometry);
    return position ? std::optional(position->point()) : std::nullopt;
}

// Without a position this gives a default vec2, as there is no geometry here whose own point could
// stand in.
vec2 dimension_data::help_point_of_end(which_end end) const {
    const position_record* position = help_position_of_end(end);
    return position ? position->point() : vec2{};
}

std::optional<double> dimension_data::help_parameter_on(const internal_geometry& geometry) const {
    help_position* help = help_on(geometry);
    if (!help) return std::nullopt;
    // The host is asked only in the context's host-value mode and only while no holder has taken
    // over the value; otherwise the engine's own record answers.
    if (current_context->ask_host_values && !has_holder_)
        return routed_dimension_parameter(item_of(*this), help->geometry->item());
    return help->record().parameter();
}

std::optional<double> dimension_data::help_parameter_of_end(which_end end) const {
    help_position* help = help_of_end(end);
    if (!help) return std::nullopt;
    if (!current_context->ask_host_values || has_holder_) return help->record().parameter();
    // The host gives both ends of the curve in one answer, of which one is picked.
    const parameter_pair both = routed_dimension_parameters(item_of(*this), help->geometry->item());
    return end == which_end::first ? both.first : both.second;
}

std::optional<double> dimension_data::help_parameter_for(which_end end,
                                                         const internal_geometry& geometry) const {
    return one_sided_ ? help_parameter_of_end(end) : help_parameter_on(geometry);
}

eval_side dimension_data::side_on(const internal_geometry& geometry) const {
    const help_position* help = help_on(geometry);
    return help ? help->side : eval_side::none;
}

eval_side dimension_data::side_of_end(which_end end) const {
    const help_position* help = help_of_end(end);
    return help ? help->side : eval_side::none;
}

eval_side dimension_data::side_for(which_end end, const internal_geometry& geometry) const {
    return one_sided_ ? side_of_end(end) : side_on(geometry);
}

// ---- Moving

void dimension_data::follow_position_on(const internal_geometry& geometry, const position_record& source) {
    if (help_position* help = help_on(geometry)) help->follow(source);
}

void dimension_data::set_help_point_increment_on(const internal_geometry& geometry, vec2 point) {
    if (position_record* position = help_position_on(geometry)) position->set_mode_point(point);
}

void dimension_data::set_help_parameter_increment_on(const internal_geometry& geometry, double parameter) {
    if (help_position* help = help_on(geometry)) help->move_to(parameter);
}

void dimension_data::set_help_parameter_increment_of_end(which_end end, double parameter) {
    if (help_position* help = help_of_end(end)) help->move_to(parameter);
}

void dimension_data::commit_position_on(const internal_geometry& geometry, bool force) {
    // The test for a hold is needed here because reset_mode_increment is called on the record
    // itself, without the guard that follow and move_to have.
    position_record* position = help_position_on(geometry);
    if (position && !position->is_held()) position->reset_mode_increment(force);
}

void dimension_data::commit_position_of_end(which_end end, bool force) {
    position_record* position = help_position_of_end(end);
    if (position && !position->is_held()) position->reset_mode_increment(force);
}

// Held positions are reset too.
void dimension_data::reset_help_increments() {
    for (help_position* help : helps()) help->record().reset_increments();
}

// dimension_record_list::restore_previous_by_state reads this flag: where it is false, the solved
// step leads back from the start to the captured place, and where it is true that step is zero.
void dimension_data::set_position_state(bool state) {
    for (help_position* help : helps()) help->record().dimension_flag = state;
}

// The iteration moves on only after a position has been shaken, so two free positions do not share
// a step, and a held or absent one uses none up.
void dimension_data::jig_positions(iteration_limit& iteration, double size) {
    for (const std::unique_ptr<help_position>& help : helps_) {
        if (!help || help->record().is_held()) continue;
        help->record().jig(iteration.ratio(), size);
        iteration.next();
    }
}

// A second call undoes the first, for the increment as well as for the `changed` mark that goes
// with it.
void dimension_data::flip_increments() {
    for (help_position* help : helps()) {
        help->record().negate_mode_increment();
        std::swap(help->changed, help->changed_before_flip);
    }
}

// The `changed` mark travels with the increments, so that it still describes the set now in use.
void dimension_data::swap_mode_offsets() {
    for (help_position* help : helps()) {
        help->record().swap_mode_increments();
        std::swap(help->changed, help->changed_before_swap);
    }
}

// With both marks equal, the next swap_mode_offsets leaves `changed` as it is now.
void dimension_data::save_changes() {
    if (!helps_[0]) return;
    for (help_position* help : helps()) help->changed_before_swap = help->changed;
}

// ---- The host

void dimension_data::load(help_position& help, bool as_increment) {
    // One-sided data is read as a pair, so asking for one end loads the other as well, and
    // load_both_ends tests the locks end by end.
    if (one_sided_) return load_both_ends(as_increment);
    if (help.locked) return;
    recorded_position& record = help.record();
    // A holder that knows a position on this curve goes before the host. A holder without one lets
    // the host answer, if there is a host item.
    if (holder_ && holder_->position_on(*help.geometry)) {
        if (as_increment)
            holder_->apply_position(record, *help.geometry);
        else
            holder_->take_position_on(record, *help.geometry);
    } else if (!host_item) {
        return;
    } else if (const std::optional<double> t = host_parameter(*this, *help.geometry)) {
        load_parameter(record, *t, as_increment);
    } else if (const std::optional<vec2> point = host_point(*this, help)) {
        load_point(help, *point, as_increment);
    }
    // This comes after the write, so that a new record captures the place just loaded. A position
    // that already has a record keeps it.
    take_d_snapshot(record);
}

void dimension_data::load_both_ends(bool as_increment) {
    // Both slots must be filled, which one-sided data is taken to guarantee. The two ends share
    // one curve, so the first one's item serves for the question about both.
    help_position &first = *helps_[0], &second = *helps_[1];
    if (!host_item || (first.locked && second.locked)) return;
    const parameter_pair parameters = routed_dimension_parameters(item_of(*this), first.geometry->item());
    if (!first.locked) load_parameter(first.record(), parameters.first, as_increment);
    if (!second.locked) load_parameter(second.record(), parameters.second, as_increment);
    take_d_snapshot(first.record());
    take_d_snapshot(second.record());
}

void dimension_data::update_each_help_position(trial_start start, bool force, bool keep) {
    for (help_position* help : helps()) {
        position_record& record = help->record();
        record.held = false;
        // Clearing the flag need not free the position, so is_held is asked again. One that is
        // still held keeps its increments and its `changed` mark.
        if (record.is_held()) {
            // The other end of two curves then follows the host whatever was asked.
            if (!one_sided_) keep = false;
            continue;
        }
        // The increments shift even if the place is then kept. The host's place is loaded
        // afterwards as a base value, and in incremental mode only when forced.
        record.shift_increments(start);
        if (!keep && !help->locked && (force || !in_incremental_mode())) load(*help, false);
        help->changed = false;
    }
}

void dimension_data::reload_each_help_position() {
    // Going through load for each end would fetch the same pair from the host twice.
    if (one_sided_) return load_both_ends(false);
    for (help_position* help : helps()) load(*help, false);
}

void dimension_data::reload_curve_help_positions(bool as_increment) {
    for (help_position* help : helps())
        if (help->geometry->is(geometry_kind::parametric) || help->geometry->is(geometry_kind::spline))
            load(*help, as_increment);
}

void dimension_data::reload_each_held_position(const internal_geometry* geometry) {
    for (help_position* help : helps()) {
        // A null geometry selects every held position. Unlike help_on, this does not look beneath
        // an offset.
        if (!help->record().is_held() || (geometry && !same_item(*help->geometry, *geometry))) continue;
        load(*help, false);
        // A reloaded position may have moved, so it is marked, although the solver did not move
        // it.
        help->changed = true;
    }
}

void dimension_data::report_each_help_position() {
    if (one_sided_) return report_both_ends();
    if (positions_reported) return;
    for (help_position* help : helps()) {
        // Every position is released, including those that are not reported because the holder has
        // them or there is no host item.
        release_for_report(*help);
        if (host_item && !(holder_ && holder_->position_on(*help->geometry))) report(*help);
    }
    positions_reported = true;
}

void dimension_data::report(help_position& help) {
    position_record& record = help.record();
    const item_ref curve = help.geometry->item();
    if (const std::optional<double> t = host_parameter(*this, *help.geometry)) {
        // The host is written to only when the value really differs. This test is nested so that a
        // parameter that agrees does not fall through to the comparison of points.
        if (parameter_differs(help, *t))
            routed_dimension_parameter_update(record.parameter(), item_of(*this), curve);
    } else if (const vec2 point = record.point();
               distance(host_point(*this, help).value_or(point), point) > length_tolerance()) {
        if (type() == d_type::equal_distance)
            routed_equal_distance_dimension_point_update(point, item_of(*this), curve, help.other->item());
        else
            routed_dimension_point_update(point, item_of(*this), curve);
    }
    record.assign_from(record);
}

void dimension_data::report_both_ends() {
    help_position &first = *helps_[0], &second = *helps_[1];
    // The release comes before the test for a host item, so positions are freed even when there is
    // nobody to report to.
    release_for_report(first);
    release_for_report(second);
    if (!host_item) return;
    const item_ref curve = first.geometry->item();
    const parameter_pair known = routed_dimension_parameters(item_of(*this), curve);
    // The host takes the two parameters together, so a change at one end sends both.
    if (parameter_differs(first, known.first) || parameter_differs(second, known.second))
        routed_dimension_parameters_update({first.record().parameter(), second.record().parameter()},
                                           item_of(*this), curve);
    first.record().assign_from(first.record());
    second.record().assign_from(second.record());
}

// Places are compared as points, not parameters, so two parameters that give the same point on a
// closed curve agree. The other dimension's host item is asked about this one's curves. With no
// help positions the answer is true.
bool dimension_data::ends_same_as(const dimension_data& other) const {
    for (const std::unique_ptr<help_position>& help : helps_) {
        if (!help) continue;
        const internal_geometry& curve = *help->geometry;
        vec2 mine = help->record().base_point();
        std::optional<vec2> theirs;
        if (const std::optional<double> t = host_parameter(other, curve)) {
            theirs = curve.point_at(*t);
            // Where the host answers with a parameter, a position in this dimension's holder
            // replaces the record's base point. In the other branch the base point stands.
            if (const position_record* held = holder_ ? holder_->position_on(curve) : nullptr)
                mine = held->point();
        } else {
            theirs = host_point(other, *help);
        }
        // A curve on which the other dimension has no place counts as a difference.
        if (!theirs || distance(*theirs, mine) > res_linear()) return false;
    }
    return true;
}

} // namespace rkn
