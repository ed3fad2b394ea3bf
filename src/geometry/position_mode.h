// The solver never changes the host's geometry. Each geometry carries three transforms instead, and the
// position mode of the partition in scope says which of them, alone or composed, is "where it is now".
#pragma once

namespace rkn {

// The three transforms of a geometry, and likewise the three increments of a position or a variable.
enum class record_slot {
    solved = 0,   // the real solution
    previous = 1, // the step back to where the last evaluation started, or a second trial
    trial = 2,    // the jigged position in which the analysis tries things out
};

// S, P and T below are the solved, previous and trial records.
enum class position_mode {
    original = 0,          // reads the base values untransformed; writes S
    solved = 1,            // S
    trial = 2,             // T
    second_trial = 3,      // P
    previous = 4,          // P
    incremental = 5,       // S after P
    incremental_trial = 6, // T after P
    trial_from_solved = 7, // T after the inverse of S
};

// The record that each mode writes, by the mode's value.
inline constexpr record_slot mode_slots[] = {
    record_slot::solved,   // original
    record_slot::solved,   // solved
    record_slot::trial,    // trial
    record_slot::previous, // second_trial
    record_slot::previous, // previous
    record_slot::solved,   // incremental
    record_slot::trial,    // incremental_trial
    record_slot::trial,    // trial_from_solved
};
static_assert(sizeof(mode_slots) / sizeof(mode_slots[0]) == int(position_mode::trial_from_solved) + 1);

// The record that a mode writes. A table, as every read of a position asks.
constexpr record_slot slot_of(position_mode mode) { return mode_slots[static_cast<int>(mode)]; }

constexpr int record_index(record_slot slot) { return static_cast<int>(slot); }
// A geometry keeps one record of each slot, indexed by `record_index`.
constexpr int record_slot_count = record_index(record_slot::trial) + 1;
constexpr int record_index(position_mode mode) { return record_index(slot_of(mode)); }

// The four modes whose positions are never shown to the host.
constexpr bool is_trial(position_mode mode) {
    return slot_of(mode) == record_slot::trial || mode == position_mode::second_trial;
}

// The two modes that compose their record after the previous one.
constexpr bool is_incremental(position_mode mode) {
    return mode == position_mode::incremental || mode == position_mode::incremental_trial;
}

// The two trial modes that neither write the previous record nor compose after it: the trial alone, and the
// trial read from the solution.
constexpr bool is_trial_without_previous(position_mode mode) {
    return slot_of(mode) == record_slot::trial && !is_incremental(mode);
}
static_assert(is_trial_without_previous(position_mode::trial) &&
              is_trial_without_previous(position_mode::trial_from_solved) &&
              !is_trial_without_previous(position_mode::second_trial) &&
              !is_trial_without_previous(position_mode::incremental_trial));

// What geometry needs to know of the partition in scope. Every partition's settings hold one.
struct position_settings {
    position_mode mode = position_mode::solved;
    bool re_evaluating = false;  // help points and records are being updated incrementally
    bool reduced_starts = false; // a numeric solve is running: multi-start searches try fewer starts
};

// Serves while no partition is in scope.
inline position_settings default_position_settings;

// Never null. The partition scope points it at its partition's record.
inline position_settings* current_position_settings = &default_position_settings;

inline position_mode current_position_mode() { return current_position_settings->mode; }
// Help points and records are being updated incrementally.
inline bool re_evaluating() { return current_position_settings->re_evaluating; }
inline void set_position_mode(position_mode mode) { current_position_settings->mode = mode; }
inline bool in_trial_mode() { return is_trial(current_position_mode()); }
inline bool in_incremental_mode() { return is_incremental(current_position_mode()); }

// Set while the component records carry geometry on after a solve, or take that motion back: a motion
// composed then moves the whole pass with the geometry (see `internal_geometry::compose_mode_transform`).
enum class pass_carry { none, on, back };
inline pass_carry carrying_pass_along = pass_carry::none;

// Switches the position mode for the length of a block.
class position_mode_scope {
public:
    explicit position_mode_scope(position_mode mode) : saved_(current_position_mode()) {
        set_position_mode(mode);
    }
    position_mode_scope(const position_mode_scope&) = delete;
    position_mode_scope& operator=(const position_mode_scope&) = delete;
    ~position_mode_scope() {
        if (armed_) restore();
    }

    position_mode saved_mode() const { return saved_; }
    void restore() const { set_position_mode(saved_); }

private:
    position_mode saved_;
    bool armed_ = true;
};

// Which value a reader wants: the one the host gave, or the one under the current position mode.
enum class coords { base, current };

// Whether a transform has to be applied to give the value asked for.
inline bool is_mapped(coords where) {
    return where == coords::current && current_position_mode() != position_mode::original;
}

} // namespace rkn
