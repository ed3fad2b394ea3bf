/*
 * Lets help positions go back to a noted place or express where they are now as steps from it.
 * take_d_snapshot enters a position in the context's list, if there is one, and its new record
 * notes the base value and the start of the solved step. The list's capture notes both again later
 * but leaves the start kept at first, which rebase measures from. A position and its record point
 * at each other, and each destructor clears the other's pointer, so a record may stay in the list
 * without a position.
 */
#include "graph/dimensions/dimension_record.h"

#include "host/context.h"

namespace rkn {

recorded_position::~recorded_position() {
    if (snapshot) snapshot->position = nullptr;
}

// The position is left with the start as its base value. With a base of 5 and a solved step of 2,
// captured_ is 5, start_ is 3, and 3 is stored.
dimension_record::dimension_record(recorded_position& recorded) : position(&recorded) {
    recorded.snapshot = this;
    capture(true);
    store(start_);
}

dimension_record::~dimension_record() {
    if (position) position->snapshot = nullptr;
}

vec2 dimension_record::read(coords where) const {
    return position->on_curve() ? vec2{position->parameter(where), 0.0} : position->point(where);
}

void dimension_record::store(vec2 base) {
    if (position->on_curve())
        position->store_parameter(base.x);
    else
        position->set_point(base);
}

void dimension_record::restore(vec2 base) {
    if (!position) return;
    store(base);
    position->reset_increments();
    position->set_state(position_record::state::moved);
}

void dimension_record::capture(bool keep) {
    if (!position) return;
    captured_ = read(coords::base);
    start_ = captured_ - position->point_increment(record_slot::solved);
    if (keep) kept_start_ = start_;
}

// Both current places are read before store changes the base value. With a kept start of 3, a
// captured 5 and a current 6, the base becomes 5, the previous step -2 and the solved step 6 - 3 =
// 3. Unforced and unchanged, the solved step is 5 - 3 = 2.
void dimension_record::rebase(bool force, bool with_trial) {
    if (!position) return;
    const vec2 back = kept_start_ - captured_;
    vec2 solved = -back, trial = -back;
    if (force || changed) {
        solved = read(coords::current) - kept_start_;
        position_mode_scope in_trial(position_mode::incremental_trial);
        trial = read(coords::current) - kept_start_;
    }
    store(captured_);
    position->set_point_increment(record_slot::previous, back);
    position->set_point_increment(record_slot::solved, solved);
    if (with_trial) position->set_point_increment(record_slot::trial, trial);
}

void dimension_record::restore_previous(bool negate) {
    if (!position) return;
    const vec2 back = start_ - captured_;
    store(captured_);
    position->set_point_increment(record_slot::previous, back);
    position->set_point_increment(record_slot::solved, negate ? -back : vec2{});
}

void dimension_record::capture_current() {
    if (position) current_ = read(coords::current);
}

void dimension_record::capture_second() {
    if (position) second_ = read(coords::current);
}

void dimension_record::apply_second() {
    if (!position) return;
    position_mode_scope incremental(position_mode::incremental);
    if (position->on_curve())
        position->set_mode_parameter(second_.x);
    else
        position->set_mode_point(second_);
}

void dimension_record_list::add(recorded_position& position) {
    if (!position.snapshot) records_.push_back(std::make_unique<dimension_record>(position));
}

void dimension_record_list::mark_changed() {
    for (auto& record : records_) record->changed = true;
}

void dimension_record_list::capture() {
    for (auto& record : records_) record->capture(false);
}

void dimension_record_list::capture_second() {
    for (auto& record : records_) record->capture_second();
}

void dimension_record_list::apply_second() {
    for (auto& record : records_) record->apply_second();
}

void dimension_record_list::restore_previous(bool negate) {
    for (auto& record : records_) record->restore_previous(negate);
}

void dimension_record_list::restore_previous_by_state() {
    // The flag is read through the position, so the null test has to come before the call.
    for (auto& record : records_)
        if (record->position) record->restore_previous(!record->position->dimension_flag);
}

void dimension_record_list::rebase(bool force, bool with_trial) {
    for (auto& record : records_) record->rebase(force, with_trial);
}

void take_d_snapshot(recorded_position& position) {
    if (dimension_record_list* list = current_context->dimension_records) list->add(position);
}

} // namespace rkn
