// While the model keeps a snapshot, each help position has a record of where it was, so that it can be put
// back, or its present place expressed as steps from there.
#pragma once

#include <memory>
#include <vector>

#include "geometry/position_record.h"

namespace rkn {

class dimension_record;

// A position that can have a record. The two forget each other when either goes.
class recorded_position : public position_record {
public:
    explicit recorded_position(const position_record& position) : position_record(position) {}
    recorded_position(const recorded_position&) = delete;
    recorded_position& operator=(const recorded_position&) = delete;
    ~recorded_position();

    dimension_record* snapshot = nullptr;
};

// Every operation does nothing once the position is gone.
class dimension_record {
public:
    explicit dimension_record(recorded_position& position);
    ~dimension_record();
    dimension_record(const dimension_record&) = delete;
    dimension_record& operator=(const dimension_record&) = delete;

    // Notes the base value and the start of the solved step; with `keep`, keeps that start too.
    void capture(bool keep);
    // Makes the captured place the base value, with the kept start as the previous step.
    void rebase(bool force, bool with_trial);
    // Returns to the captured place, with the step to its start as the previous one.
    void restore_previous(bool negate);
    void capture_current();
    void restore_kept() { restore(kept_start_); }
    void restore_captured() { restore(captured_); }
    void restore_current() { restore(current_); }
    void capture_second();
    void apply_second();

    recorded_position* position;
    bool changed = true;

private:
    // A parameter is kept in x.
    vec2 read(coords where) const;
    void store(vec2 base);
    void restore(vec2 base);

    vec2 start_, kept_start_, captured_, current_, second_;
};

class dimension_record_list {
public:
    // Unless the position has a record.
    void add(recorded_position& position);
    int size() const { return static_cast<int>(records_.size()); }

    void mark_changed();
    void capture();
    void capture_second();
    void apply_second();
    void restore_previous(bool negate);
    // Negates for the positions whose base value is out of date.
    void restore_previous_by_state();
    void rebase(bool force, bool with_trial);

private:
    std::vector<std::unique_ptr<dimension_record>> records_;
};

// Gives the position a record, if the model keeps a snapshot.
void take_d_snapshot(recorded_position& position);

} // namespace rkn
