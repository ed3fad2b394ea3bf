/*
 * Keeps what one dimension between two geometries knows: its value, the help positions at its
 * ends, its direction, its pattern multiplier and the codes of its sides. The value comes from the
 * dimension's own holder if it has one, otherwise from the host. `refresh` copies it into
 * `value_`, and `current_value` reads that copy unless the context asks for the host's values
 * directly. The sides are kept as an initial and a current code, which change only while the
 * partition records sides. `sign_snapshot` lets a caller try another side and then put the codes
 * and some flags back.
 */
#include "graph/dimensions/dimension_data.h"

#include "geometry/internal_geometry.h"
#include "host/context.h"
#include "host/routed_calls.h"
#include "partition/counts.h"
#include <rkn/extension.h>

#include <cassert>
#include <cmath>

namespace rkn {
namespace {

bool is_length_type(d_type type) { return type == d_type::distance || is_radius_d_type(type); }

bool can_be_directed(const internal_geometry* geometry) {
    return geometry && (is_point_or_circle(geometry->kind()) || geometry->is_curve());
}

bool may_flip_side(const internal_geometry* geometry) { return geometry && geometry->is_extension_only(); }

// The direction and the line are each copied only for the types that use them, so in other records
// they keep their defaults and `same_as` does not compare leftovers.
directed_distance_record ask_direction(void* host_item) {
    const directed_distance_answer answer = frustum_directed_distance(host_item);
    directed_distance_record record{static_cast<directed_type>(answer.type)};
    if (record.type == directed_type::fixed_direction) record.direction = answer.direction;
    if (record.follows_line()) record.line = static_cast<g_node*>(answer.line);
    return record;
}

// The codes 1 and 2 are the two sides of a line or curve.
sign_code other_side(sign_code code) { return sign_code{3 - code.value}; }

} // namespace

// `has_holder_` and `value_` read `holder` before `holder_` takes it over. Members are initialised
// in the order of their declaration, so `holder_` must stay declared after those two.
dimension_data::dimension_data(d_type type, void* item, std::unique_ptr<value_holder> holder,
                               internal_geometry* first, internal_geometry* second, help_ends ends)
    : one_sided_(ends == help_ends::both && first == second), has_holder_(holder != nullptr),
      type_(static_cast<std::uint8_t>(type)), host_item(item), value_(holder ? holder->value : 0.0),
      holder_(std::move(holder)), geometries_{first, second} {
    directable = type == d_type::distance && can_be_directed(first) && can_be_directed(second);
    curve_end = may_flip_side(first) || may_flip_side(second);
    if (ends == help_ends::none) return;
    // Only the parameters are swapped: the single help position then lies on the second geometry,
    // while `geometries_` keeps the given order.
    if (ends == help_ends::second) std::swap(first, second);
    helps_[0] = std::make_unique<help_position>(*first, second, type);
    if (ends == help_ends::both) helps_[1] = std::make_unique<help_position>(*second, first, type);
}

dimension_data::~dimension_data() = default;

// ---- Value

double dimension_data::ask_value() const {
    // Where the routed call gives no value, the last one kept stands in for it.
    return routed_dimension_value(item_ref::of(host_item, extension_owned)).value_or(value_);
}

// The offset is added to the kept value only, not to one asked from the host, and the sign is
// dropped last: a kept -5 with an offset of 2 gives -3, which is returned as 3 when
// `absolute_value` is set.
double dimension_data::current_value() const {
    if (!has_value) return 0.0;
    const double value = current_context->ask_host_values && host_item ? ask_value() : value_ + value_offset;
    return absolute_value ? std::abs(value) : value;
}

// Does nothing without a holder. Holder and copy are written together, so a later `refresh` finds
// the same value.
void dimension_data::set_value(double value) {
    if (has_holder_) holder_->value = value_ = value;
}

// The new holder is built from the type alone and `value_` is not copied into it; once `has_value`
// is set, the next `refresh` takes the holder's value instead.
void dimension_data::ensure_holder() {
    if (has_holder_) return;
    holder_ = std::make_unique<value_holder>(type());
    has_holder_ = true;
    absolute_value = false;
}

// Without a host item there is nowhere else to read a value from, so the holder stays. The flags
// must change before `refresh`, which chooses the source by `has_holder_` and drops the sign by
// `absolute_value`.
void dimension_data::release_holder() {
    if (!host_item) return;
    holder_.reset();
    has_holder_ = false;
    if (type() == d_type::distance) absolute_value = true;
    refresh();
}

// Unlike `release_holder`, this needs no host item and reads nothing again: `value_` stays as it
// was last.
void dimension_data::drop_holder() {
    holder_.reset();
    has_holder_ = false;
}

void dimension_data::reset_flags(bool keep_help_positions) {
    configuration_code = 0;
    update_help_positions(trial_start::solved, true, keep_help_positions);
    // Most dimensions have no help position, and every constraint's reset comes here.
    if (helps_[0])
        for (help_position* help : helps()) {
            help->record().reset_increments();
            help->changed_before_swap = help->changed_before_flip = help->changed;
        }
    record_sign({});
    const d_type kind = type();
    // These flags are only ever set here, not cleared. An angle keeps its sign, as does a length
    // with a holder.
    if (is_length_type(kind) || kind == d_type::angle || kind == d_type::curve_length) has_value = true;
    if (is_length_type(kind) && !has_holder_) absolute_value = true;
}

// The holder goes before the host. A refresh that is not full leaves the pattern multiplier and
// the direction as they were.
void dimension_data::refresh(bool full) {
    if (full && type() == d_type::patterned) pattern_multiplier_ = ask_pattern_multiplier();
    if (has_value && has_holder_)
        value_ = holder_->value;
    else if (has_value && host_item)
        value_ = absolute_value ? std::abs(ask_value()) : ask_value();
    if (current_options().incremental_help_point_update) reload_help_positions();
    if (full) refresh_directed_record();
}

void dimension_data::refresh_directed_record() {
    // The host knows nothing of an extension's item, and the extension gives no directions.
    directed_distance_record record;
    if (directable && host_item && !extension_owned)
        record = ask_direction(host_item);
    else if (directable && has_holder_)
        record = holder_->directed;

    // Most distances have no direction, and their record is let go of without a read of `directed_`.
    if (!record) {
        if (directed_recorded_) directed_.reset();
        directed_recorded_ = false;
    } else if (record.type == directed_type::fixed_direction || record.follows_line()) {
        directed_ = std::make_unique<directed_distance_record>(record);
        directed_recorded_ = true;
    }
}

directed_distance_record dimension_data::directed_distance() const {
    if (current_context->ask_host_values && host_item && !extension_owned)
        return directable ? ask_direction(host_item) : directed_distance_record{};
    return directed_recorded_ ? *directed_ : directed_distance_record{};
}

void dimension_data::set_directed_record(const directed_distance_record& record) {
    if (!record)
        directed_.reset();
    else if (directed_)
        *directed_ = record;
    // `directed_distance` dereferences `directed_` on the strength of this flag alone, so the two
    // must agree after every change.
    directed_recorded_ = directed_ != nullptr;
}

int dimension_data::ask_pattern_multiplier() const {
    if (has_holder_) return holder_->pattern_multiplier;
    // The host knows nothing of an extension's item, and the extension gives no multipliers: the one kept
    // stands.
    if (extension_owned) return pattern_multiplier_;
    return frustum_pattern_multiplier(host_item, geometries_[0]->application_pointer(),
                                      geometries_[1]->application_pointer());
}

int dimension_data::pattern_multiplier() const {
    return type() == d_type::patterned && current_context->ask_host_values ? ask_pattern_multiplier()
                                                                           : pattern_multiplier_;
}

// The multiplier is signed by the order of the ends: if it is 4 from first to second, it is -4
// from second to first, and 0 for a pair that is not this dimension's. The pointers are compared
// before the items, so an exact match settles the sign even where `same_item` would hold both ways
// round.
int dimension_data::pattern_multiplier(const internal_geometry& from, const internal_geometry& to) const {
    if (type() != d_type::patterned) return 0;
    const auto [first, second] = geometries_;
    if (&from == first && &to == second) return pattern_multiplier();
    if (&from == second && &to == first) return -pattern_multiplier();
    if (same_item(from, *first) && same_item(to, *second)) return pattern_multiplier();
    if (same_item(from, *second) && same_item(to, *first)) return -pattern_multiplier();
    return 0;
}

bool dimension_data::same_as(const dimension_data& other) const {
    if (one_sided_ || type_ != other.type_) return false;
    const double tolerance = type() == d_type::angle ? res_angular() : res_linear();
    if (std::abs(current_value() - other.current_value()) > tolerance) return false;

    const directed_distance_record mine = directed_distance(), theirs = other.directed_distance();
    if (mine.type != theirs.type || mine.line != theirs.line) return false;
    // The cross product is zero for opposite directions as well, so (1, 0) and (-1, 0) count as
    // the same.
    return std::abs(cross(mine.direction, theirs.direction)) <= res_angular() && ends_same_as(other);
}

void dimension_data::replace_geometry(const internal_geometry* old_geometry,
                                      internal_geometry* new_geometry) {
    // Both slots are checked, since a one-sided dimension has the same geometry in each.
    for (internal_geometry*& geometry : geometries_)
        if (geometry == old_geometry) geometry = new_geometry;
    for (help_position* help : helps()) {
        if (help->other == old_geometry) help->other = new_geometry;
        if (help->geometry != old_geometry) continue;
        help->geometry = new_geometry;
        // The help position's record is told of its geometry separately, and only where the
        // position lies on the one replaced.
        help->record().set_geometry(*new_geometry);
    }
}

// ---- Sides

sign_code dimension_data::effective_sign() const {
    return mirrored ? other_side(current_sign()) : current_sign();
}

sign_code dimension_data::mirrored_sign(sign_code code) const {
    return mirrored ? code.negated(which_sign::third) : code;
}

// Only codes 1 and 2 name sides that can be swapped, as 3 - 1 = 2 and 3 - 2 = 1; any other code is
// returned unchanged.
sign_code dimension_data::sign_code_for_chirality() const {
    const bool is_side = current_sign_ == 1 || current_sign_ == 2;
    return is_side && help_side_flipped() ? other_side(current_sign()) : current_sign();
}

bool dimension_data::help_side_flipped() const {
    if (!helps_[0] || one_sided_ || !current_context->extension) return false;
    if (helps_[1]) {
        // Each end's own help position, the second end first; every present parameter is read before the
        // previous ones.
        struct asked {
            help_position* help;
            double now, before;
        };
        small_vector<asked, 2> ends;
        for (help_position* help : {helps_[1].get(), helps_[0].get()})
            if (may_flip_side(help->geometry)) ends.push_back({help, help->record().parameter(), 0});
        if (ends.empty()) return false;
        {
            // Within this block `parameter()` gives the previous position. The scope ends before
            // the extension is asked below, so that its calls do not run in that mode.
            const position_mode_scope previous(position_mode::previous);
            for (asked& end : ends) end.before = end.help->record().parameter();
        }
        int flipped = 0;
        for (const asked& end : ends)
            flipped += current_context->extension->help_parameter_notice(end.help->geometry->extension_item(),
                                                                         end.before, end.now);
        // A flip at both ends cancels out, so only a single one changes the side.
        return flipped == 1;
    }
    help_position& help = *helps_[0];
    // A lone help position may lie on the other geometry, so the curve asked about is whichever
    // end belongs to an extension, the position's own first.
    const internal_geometry* curve = may_flip_side(help.geometry) ? help.geometry : help.other;
    if (!may_flip_side(curve)) return false;

    const double now = help.record().parameter();
    position_mode_scope previous(position_mode::previous);
    const double before = help.record().parameter();
    // Restored by hand, because the scope would otherwise last through the call to the extension
    // in the return.
    previous.restore();
    return current_context->extension->help_parameter_notice(curve->extension_item(), before, now);
}

// Sets both codes, so the recorded side becomes the one to start from; `set_current_sign` leaves
// the initial code alone.
void dimension_data::record_sign(sign_code code) {
    assert(code.value <= 0xff); // kept in a byte
    if (records_sides()) initial_sign_ = current_sign_ = static_cast<std::uint8_t>(code.value);
}

void dimension_data::set_current_sign(sign_code code) {
    assert(code.value <= 0xff); // kept in a byte
    if (records_sides()) current_sign_ = static_cast<std::uint8_t>(code.value);
}

// The initial code must come first, because `record_sign` overwrites the current one too: with
// initial 1 and current 2, the reverse order would leave 1 in both.
void dimension_data::copy_signs_from(const dimension_data& source) {
    record_sign(source.initial_sign());
    set_current_sign(source.current_sign());
}

sign_snapshot::sign_snapshot(dimension_data* data) : data_(data) {
    if (!data) return;
    initial_ = data->initial_sign();
    current_ = data->current_sign();
    flags_ = *data;
}

// Puts back the two codes, in the order that `copy_signs_from` needs, and the four flags named
// here. Other changes made since the snapshot, such as to `flip_side` or the help positions,
// remain. A snapshot of null does nothing.
void sign_snapshot::restore() const {
    if (!data_) return;
    data_->record_sign(initial_);
    data_->set_current_sign(current_);
    data_->first_end_flipped = flags_.first_end_flipped;
    data_->second_end_flipped = flags_.second_end_flipped;
    data_->side_flipped = flags_.side_flipped;
    data_->aligned = flags_.aligned;
}

} // namespace rkn
