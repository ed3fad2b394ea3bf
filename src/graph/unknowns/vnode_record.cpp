// The value of a variable in each position mode.
#include "core/snapshot/records.h"
#include "graph/unknowns/v_node.h"
#include "host/context.h"
#include "host/frustum_calls.h"

#include <cmath>
#include <utility>

namespace rkn {

// An incremental mode counts from the end of the previous step, so the previous offset is added.
// With base 10, previous offset 2 and incremental offset 0.5 the value is 12.5.
double vnode_record::value_in(position_mode mode) const {
    if (current_context->ask_host_values && is_application_item())
        return frustum_variable_start_value(application_pointer());
    if (mode == position_mode::original) return base_value;
    return base_value + offset(slot_of(mode)) + (is_incremental(mode) ? offset(record_slot::previous) : 0.0);
}

double vnode_record::value(coords where) const {
    return value_in(where == coords::base ? position_mode::original : current_position_mode());
}

void vnode_record::set_value(double x, bool track) {
    const position_mode mode = current_position_mode();
    // The original mode reads the base value alone, which only loading may change, so there is no
    // offset to write.
    if (mode == position_mode::original) return;
    // The account must be updated before the offset, as `value()` still has to give the old value.
    if (track && mode == position_mode::incremental) account_ = account_.value_or(0.0) + x - value();
    mode_offset() = x - base_value - (is_incremental(mode) ? previous_offset() : 0.0);
}

void vnode_record::load(std::optional<double> given) {
    // An angle from `ask_angle_value` is already the base value, and loading would lose its whole
    // turns.
    if (angular && angle_given) return;
    const bool from_host = application_valued && is_application_item();
    base_value = from_host ? frustum_variable_start_value(application_pointer()) : given.value_or(0.0);
    take_v_snapshot(*this);
}

void vnode_record::ask_angle_value() {
    if (!angular || !application_pointer()) return;
    const std::optional<double> angle = frustum_variable_angle_value(application_pointer());
    angle_given = angle.has_value();
    base_value = angle.value_or(base_value);
}

void vnode_record::negate_offset() {
    if (!in_incremental_mode()) mode_offset() = -mode_offset();
}

// The two offsets change places and signs: previous 2 and current 0.5 become -0.5 and -2, so their
// sum goes from 2.5 to -2.5. A second call restores both offsets.
void vnode_record::swap_offsets() {
    if (!in_incremental_mode()) return;
    mode_offset() = -std::exchange(previous_offset(), -mode_offset());
    if (account_) account_ = std::exchange(settled_account_, account_).value_or(0.0);
}

void vnode_record::reset_offset(bool force) {
    const bool back_to_start =
        in_incremental_mode() && !current_position_settings->re_evaluating && (force || !state_flag());
    // Minus the previous offset cancels it and gives the base value; zero gives the end of the
    // previous step.
    mode_offset() = back_to_start ? -previous_offset() : 0.0;
}

void vnode_record::settle_offsets(bool keep_solved) {
    const position_mode mode = current_position_mode();
    if (is_trial(mode))
        set_offset(record_slot::trial, keep_solved ? offset(record_slot::solved) : -previous_offset());
    if (mode != position_mode::solved && !is_incremental(mode)) {
        mode_offset() = 0.0;
        return;
    }
    const bool re_evaluating = current_position_settings->re_evaluating;
    // The previous slot takes the offset over before the lines below clear or reduce it.
    previous_offset() = is_incremental(mode) || re_evaluating ? -mode_offset() : mode_offset();
    if (mode == position_mode::solved || state_flag() || re_evaluating) {
        mode_offset() = 0.0;
    } else if (account_) {
        // Takes the drag's own part out of the offset.
        mode_offset() -= *account_;
        if (mode == position_mode::incremental) account_ = 0.0;
    }
    if (account_ && mode == position_mode::incremental) settled_account_ = std::exchange(account_, 0.0);
}

bool vnode_record::same_size_in_records() const {
    return std::abs(value_in(position_mode::solved) - value_in(position_mode::trial)) < res_linear();
}

// Only the slot's own offset is added; unlike `value_in`, the previous one is left out.
pose vnode_record::transformed_value(record_slot slot) const {
    return {.point = {base_value + offset(slot), 0.0}, .form = pose_form::point_like};
}

void vnode_record::fetch_value() {
    if (!is_application_item()) base_value = value();
}

} // namespace rkn
