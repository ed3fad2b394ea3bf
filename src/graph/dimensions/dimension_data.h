// A constraint's link to the host's dimension: its value, its direction, the side it keeps, and the places on
// curves that it is measured to (its help positions).
//
// There are at most two help positions. Usually they are told apart by their geometry ("..._on"). When both
// lie on one curve the data is one-sided, and they are told apart by end ("..._of_end"); each form of
// question finds nothing in data of the other form.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "foundation/pooled.h"
#include "foundation/small_vector.h"
#include "foundation/vec2.h"
#include "geometry/chirality_inputs.h"
#include "geometry/curved/curve_frame.h"
#include "graph/constraints/d_type.h"
#include "graph/dimensions/sign_code.h"
#include "graph/dimensions/value_holder.h"
#include "host/context.h"

namespace rkn {

class internal_geometry;
class iteration_limit;

enum class which_end { first, second };

constexpr which_end opposite(which_end end) {
    return end == which_end::first ? which_end::second : which_end::first;
}

struct dimension_flags {
    bool has_value = false;
    bool absolute_value = false;
    bool directable = false;         // a distance that the host may direct
    bool positions_reported = false; // in this evaluation
    bool aligned = false;            // equal derivatives are equal rather than opposite
    bool extension_owned = false;

    // What the host said about the directions of two tangent curves.
    bool tangent_kept = false;
    bool tangent_equal = false;
    bool tangent_prescribed = false;

    // What the chirality update reads or writes from here on is a `chirality_field`.
    chirality_field<bool> exchange_code{false}; // the next chirality update exchanges the codes 1 and 2

    // Sides that the next chirality update is to flip: the dimension's, and those on a circle at either end.
    chirality_field<bool> flip_side{false};
    chirality_field<bool> flip_first_circle{false};
    chirality_field<bool> flip_second_circle{false};

    // Flips that are in force.
    chirality_field<bool> side_flipped{false};
    chirality_field<bool> first_end_flipped{false};
    chirality_field<bool> second_end_flipped{false};
    chirality_field<bool> mirrored{false};

    // An end is a curve of the extension object that may flip the side.
    chirality_field<bool> curve_end{false};
    bool retired = false; // the dimension gave way to its variable
};

// Which ends of a dimension have a help position.
enum class help_ends { none, first, second, both };

// One place on a curve that a dimension is measured to.
class help_position {
public:
    help_position(internal_geometry& curve, internal_geometry* other, d_type type);

    recorded_position& record() { return record_; }
    // These two leave a held position alone.
    void follow(const position_record& source);
    void move_to(double parameter);
    // Moves the position, held or not, and holds it there.
    void hold_at(double parameter);

    internal_geometry* geometry;
    internal_geometry* other; // the geometry at the other end
    bool changed = false;     // by the solver, in this step
    bool changed_before_swap = false;
    bool changed_before_flip = false;
    bool locked = false;              // not to be read from the host
    eval_side side = eval_side::none; // when it lies at a discontinuity

private:
    recorded_position record_;
};

class dimension_data : public dimension_flags, public pooled {
public:
    // The geometries may be null unless `ends` puts a help position on them.
    dimension_data(d_type type, void* host_item, std::unique_ptr<value_holder> holder,
                   internal_geometry* first = nullptr, internal_geometry* second = nullptr,
                   help_ends ends = help_ends::none);
    ~dimension_data();

    d_type type() const { return static_cast<d_type>(type_); }

    // ---- Value

    double current_value() const;
    // The value that the dimension reaches between its ends, negated between two points on the flipped side.
    double value_on_side(bool between_points) const {
        const double value = current_value();
        return side_flipped && between_points ? -value : value;
    }
    // Does nothing unless there is a holder.
    void set_value(double value);
    // Stands in for the host's value until that is read again.
    void set_working_value(double value) { value_ = value - value_offset; }
    value_holder* holder() const { return holder_.get(); }
    // The engine takes over the value, which may then be negative.
    void ensure_holder();
    // Gives the value back to the host, if the dimension is the host's.
    void release_holder();
    void drop_holder();
    // Gives a lent holder back to its owner.
    std::unique_ptr<value_holder> take_holder() {
        has_holder_ = false;
        return std::move(holder_);
    }
    // Before an evaluation. With `keep_help_positions` they are not read again.
    void reset_flags(bool keep_help_positions = false);
    // Reads the value and help positions again; with `full`, the direction and pattern multiplier too.
    void refresh(bool full = true);
    directed_distance_record directed_distance() const;
    // False where `directed_distance` is sure to find no direction; asks the host nothing.
    bool may_be_directed() const {
        return current_context->ask_host_values && host_item ? directable : directed_recorded_;
    }
    // Changes the record if there is one; an undirected record removes it.
    void set_directed_record(const directed_distance_record& record);
    int pattern_multiplier() const;
    // Negated when the geometries are given in the other order; 0 for strangers.
    int pattern_multiplier(const internal_geometry& from, const internal_geometry& to) const;
    bool same_as(const dimension_data& other) const;
    void replace_geometry(const internal_geometry* old_geometry, internal_geometry* new_geometry);

    // ---- Sides. The setters do nothing while the partition does not record sides.

    sign_code initial_sign() const { return sign_code{initial_sign_}; }
    sign_code current_sign() const { return sign_code{current_sign_}; }
    // The current code, with 1 and 2 exchanged when the dimension is mirrored.
    sign_code effective_sign() const;
    // `code` with its third sign negated when the dimension is mirrored.
    sign_code mirrored_sign(sign_code code) const;
    // The current code, with 1 and 2 exchanged when the help position has passed to the curve's other side.
    sign_code sign_code_for_chirality() const;
    // Whether the extension says so of its curve that carries the help position; with a help position on
    // each end, whether it says so of exactly one of them.
    bool help_side_flipped() const;
    // Sets the initial code too.
    void record_sign(sign_code code);
    void set_current_sign(sign_code code);
    void copy_signs_from(const dimension_data& source);

    // ---- Finding help positions

    bool is_one_sided() const { return one_sided_; }
    int help_position_count() const { return (helps_[0] ? 1 : 0) + (helps_[1] ? 1 : 0); }
    small_vector<help_position*, 2> helps() const;
    help_position* help_on(const internal_geometry& geometry) const;
    help_position* help_of_end(which_end end) const;
    // By end when the data is one-sided, else by geometry.
    help_position* help_for(which_end end, const internal_geometry& geometry) const;
    bool has_help_position_on(const internal_geometry& geometry) const {
        return help_on(geometry) != nullptr;
    }
    position_record* help_position_on(const internal_geometry& geometry) const;
    position_record* help_position_of_end(which_end end) const;

    // The geometry's own point when there is no help position on it.
    vec2 help_point_on(const internal_geometry& geometry) const;
    std::optional<vec2> help_point_if_defined(const internal_geometry& geometry) const;
    vec2 help_point_of_end(which_end end) const;
    std::optional<double> help_parameter_on(const internal_geometry& geometry) const;
    std::optional<double> help_parameter_of_end(which_end end) const;
    std::optional<double> help_parameter_for(which_end end, const internal_geometry& geometry) const;
    // The side of a discontinuity on which the help position lies.
    eval_side side_on(const internal_geometry& geometry) const;
    eval_side side_of_end(which_end end) const;
    eval_side side_for(which_end end, const internal_geometry& geometry) const;

    // ---- Moving help positions. Where there is none, nothing happens.

    void follow_position_on(const internal_geometry& geometry, const position_record& source);
    void set_help_point_increment_on(const internal_geometry& geometry, vec2 point);
    void set_help_parameter_increment_on(const internal_geometry& geometry, double parameter);
    void set_help_parameter_increment_of_end(which_end end, double parameter);
    // Takes back the move of the current mode, unless the position is held.
    void commit_position_on(const internal_geometry& geometry, bool force);
    void commit_position_of_end(which_end end, bool force);
    void reset_help_increments();
    void set_position_state(bool state);
    // Shakes the positions that are not held.
    void jig_positions(iteration_limit& iteration, double size);
    void flip_increments();
    void swap_mode_offsets();
    void save_changes();

    // ---- Help positions and the host. Most dimensions have none, and every pass over the constraints asks
    // these of them all, so the answer for those is given here.

    void update_help_positions(trial_start start, bool force, bool keep) {
        if (helps_[0]) update_each_help_position(start, force, keep);
    }
    void reload_help_positions() {
        if (helps_[0]) reload_each_help_position();
    }
    // Only those on parametric curves and splines.
    void reload_curve_help_positions(bool as_increment);
    // The held position on `geometry`, or all that are held.
    void reload_held_help_position(const internal_geometry* geometry = nullptr) {
        if (helps_[0]) reload_each_held_position(geometry);
    }
    void report_help_positions() {
        if (helps_[0])
            report_each_help_position();
        else
            positions_reported = true;
    }

private:
    // The passes over every constraint of a partition (resetting, reporting and jigging help positions,
    // asking whether a distance is directed, and reading the value to solve for), the recheck and the reading
    // of the host's value read only the flags and the fields up to `value_offset`, so they share the flags'
    // cache line. The chirality update reads the flags, the type and the two sign codes.
    bool one_sided_ : 1 = false;
    // Whether `directed_` holds a record, so that a distance without one is answered from this line. The two
    // writers of `directed_`, `refresh_directed_record` and `set_directed_record`, set it with it.
    bool directed_recorded_ : 1 = false;
    // Whether `holder_` holds a value holder, so that a host's dimension is read again from this line. The
    // writers of `holder_` (the constructor, `ensure_holder`, `release_holder`, `drop_holder`) set it with
    // it.
    bool has_holder_ : 1 = false;
    std::uint8_t type_; // a `d_type`, in a byte so that the value fits on this line
    // Every sign code is below 128 (a flag code is bit 64 and the six bits below it), so each fits in a byte.
    chirality_field<std::uint8_t> initial_sign_{0};
    chirality_field<std::uint8_t> current_sign_{0};

public:
    // Of a symmetry: the sense of its axis between the members, one of five, so that it fits in the byte
    // after the sign codes. Every constraint's reset clears it.
    std::uint8_t configuration_code = 0;
    void* host_item;

private:
    std::array<std::unique_ptr<help_position>, 2> helps_;
    double value_ = 0.0;

public:
    double value_offset = 0.0; // perturbs the value for one evaluation

private:
    std::unique_ptr<directed_distance_record> directed_;

    void update_each_help_position(trial_start start, bool force, bool keep);
    void reload_each_help_position();
    void reload_each_held_position(const internal_geometry* geometry);
    void report_each_help_position();
    double ask_value() const;
    bool ends_same_as(const dimension_data& other) const;
    void refresh_directed_record();
    int ask_pattern_multiplier() const;
    void load(help_position& help, bool as_increment);
    void load_both_ends(bool as_increment);
    void report(help_position& help);
    void report_both_ends();

    int pattern_multiplier_ = 0;
    std::unique_ptr<value_holder> holder_;
    std::array<internal_geometry*, 2> geometries_;
};

// The sides of a dimension, to be put back after a trial.
class sign_snapshot {
public:
    explicit sign_snapshot(dimension_data* data = nullptr);
    void restore() const;

private:
    dimension_data* data_;
    sign_code initial_;
    sign_code current_;
    dimension_flags flags_;
};

// Asks the holder, or else the host, where a dimension between the two geometries is measured.
help_ends find_help_ends(d_type type, void* host_item, const value_holder* holder, internal_geometry* first,
                         internal_geometry* second, bool extension_owned);

// One geometry, or copies of one.
bool same_item(const internal_geometry& a, const internal_geometry& b);

} // namespace rkn
