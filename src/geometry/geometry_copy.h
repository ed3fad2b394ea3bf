// A geometry that stands for another under transform records of its own, so that a move can be tried without
// touching the real thing. It allocates nothing (unless the source is an extended curve), so make it on the
// stack. It starts where its source is; the source must outlive it.
#pragma once

#include "geometry/curved/extension.h"
#include "geometry/internal_geometry.h"

namespace rkn {

class geometry_copy : public internal_geometry {
public:
    geometry_copy() : internal_geometry(geometry_kind::internal) {} // must be assigned before use
    explicit geometry_copy(const internal_geometry& source);
    geometry_copy(const geometry_copy& other);
    geometry_copy& operator=(const geometry_copy& other);

    // Starts again as a copy of `source`. A copy of a copy stands for the original.
    void assign(const internal_geometry& source);
    bool empty() const { return source_ == nullptr; }

    internal_geometry& copy_source() const override { return *source_; }
    shape_class shape() const override { return source_->shape(); }
    bool is_unflagged() const override { return source_->is_unflagged(); }
    bool circle_allow_zero_radius() const override { return source_->circle_allow_zero_radius(); }
    void reset() override { take_source_records(); }

    vec2 point_point(coords where = coords::current) const override;
    vec2 line_point(coords where = coords::current) const override;
    vec2 line_direction(coords where = coords::current) const override;
    vec2 circle_center(coords where = coords::current) const override;
    double circle_radius(coords where = coords::current) const override;
    vec2 ellipse_center(coords where = coords::current) const override;
    vec2 ellipse_direction(coords where = coords::current) const override;
    double ellipse_major_radius(coords where = coords::current) const override;
    double ellipse_minor_radius(coords where = coords::current) const override;
    vec2 generic_point(coords where = coords::current) const override;
    vec2 generic_direction(coords where = coords::current) const override;

    // These three place the source, not the copy.
    void move_point_to(vec2 point, bool track = false) override;
    void move_line_to(vec2 point, vec2 direction, bool track = false) override;
    void move_offset_distance(double distance, bool track = false) override;

    curve_frame evaluate_curve(double t, frame_parts wanted = whole_frame, coords where = coords::current,
                               eval_side side = eval_side::none) const override;
    curve_frame evaluate_curve_direct(double t, frame_parts wanted, coords where) const override;
    vec2 curve_direction(coords where = coords::current) const override;
    curve_range parameter_range() const override { return source_->parameter_range(); }
    curve_range parameter_limits() const override { return source_->parameter_limits(); }
    curve_range usable_parameter_limits() const override { return source_->usable_parameter_limits(); }
    bool is_bounded() const override { return source_->is_bounded(); }
    double parametric_period() const override { return source_->parametric_period(); }
    double parameter_resolution() const override { return source_->parameter_resolution(); }
    void update_parameter_resolution() override { source_->update_parameter_resolution(); }
    bool same_parameter_point(double t1, double t2) const override;
    int discontinuity_count() const override { return source_->discontinuity_count(); }
    curve_frame discontinuity_data(int i, discontinuity_side side, frame_parts wanted = whole_frame,
                                   coords where = coords::current) const override;
    double gapless_parameter(double raw) const override { return source_->gapless_parameter(raw); }
    double raw_parameter(double gapless) const override { return source_->raw_parameter(gapless); }
    double normalise_parameter(double t) const override { return source_->normalise_parameter(t); }
    std::optional<parameter_gap> parameter_in_gap(double t) const override;
    std::optional<double> curve_length(double t1, double t2, length_method method,
                                       coords where) const override;
    parameter_interval* curve_parameter_interval() const override {
        return source_->curve_parameter_interval();
    }
    void refresh_parameter_bounds() override { source_->refresh_parameter_bounds(); }
    curve_extensions* extensions() const override { return &extensions_; }

    internal_geometry& underlying_geometry() const override;
    internal_geometry& offset_base_geometry() const override;
    double offset_distance(coords where = coords::current) const override;
    vec2 offset_displacement(double t, coords where = coords::current) const override;
    offset_placement offset_side() const override { return source_->offset_side(); }
    void report_offset_change(bool force, bool to_extension) override;

    pattern_geometry* as_pattern() const override { return source_->as_pattern(); }
    double pattern_value(coords where = coords::current) const override;
    vec2 pattern_direction(coords where = coords::current) const override;
    vec2 pattern_centre(coords where = coords::current) const override;
    void set_pattern_value(double value, bool track = false) override;

    spline_geometry* as_spline() const override { return source_->as_spline(); }

private:
    // The copy's motion is its source's to be: so is the scale that it takes in.
    void note_absorbed_scale(double scale, bool whole) override {
        source_->note_absorbed_scale(scale, whole);
    }
    double absorbed_scale() const override { return source_->absorbed_scale(); }
    void stand_for(const internal_geometry& model, internal_geometry& source);
    curve_frame evaluate_source(double t, frame_parts wanted, coords where,
                                std::optional<eval_side> side) const;

    internal_geometry* source_ = nullptr;
    mutable curve_extensions extensions_;
};

// The line of a proxy that takes over the direction of another line. Only its direction is solved, so where
// it lies tells nothing (a rule that would read a side from it reads the turn between directions instead),
// and its transform keeps its scale.
class owned_internal_line final : public geometry_copy {
public:
    explicit owned_internal_line(const internal_geometry& source) : geometry_copy(source) {}

    bool is_owned_line() const override { return true; }
    void absorb_scale(transform& t, coords) const override { t.offset0 = 0; }
};

// The points and directions that a copy of a geometry reads once motions have been composed after the copy's
// mode record, one after the other: the same bits, with no copy made. Make it on the stack, for one
// placement: it reads in the current mode, and only for as long as the geometry's records stay as they were
// when it was made.
class moved_reading {
public:
    moved_reading(const internal_geometry& geometry, const transform& motion);
    // A further motion, as a copy of the copy that composes it would read.
    void then(const transform& motion);

    vec2 generic_point() const;
    vec2 generic_direction() const;
    vec2 line_point() const;
    vec2 line_direction() const;

private:
    const internal_geometry& source_; // whose base values the copy reads
    const internal_geometry& held_;   // whose records the copy takes
    transform record_;                // the copy's record of the current mode, without the offsets
    // What every read applies to a base value: `record_` as the current mode composes it with `held_`'s
    // records. Stale once `record_` changes, so made anew wherever it is set; the mode and `held_`'s records
    // stay as they are for the reading's life.
    transform applied_;
};

} // namespace rkn
