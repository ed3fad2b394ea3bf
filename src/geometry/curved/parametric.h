// A curve that the host defines and evaluates, and the base of the ellipse and the spline, which share its
// limits, extensions and parameter intervals.
#pragma once

#include "geometry/curved/discontinuity_table.h"
#include "geometry/curved/evaluation_cache.h"
#include "geometry/curved/extension.h"
#include "geometry/internal_geometry.h"

namespace rkn {

class internal_parametric : public internal_geometry {
public:
    explicit internal_parametric(void* application_pointer, geometry_kind kind = geometry_kind::parametric);
    internal_parametric(const internal_parametric& source); // without its extensions and intervals
    ~internal_parametric() override;

    pose transformed_value(record_slot slot) const override;
    void fetch_value() override;
    void refresh_from_host() override;
    void reset() override; // the host holds the shape, so the records are all there is

    curve_frame evaluate_curve(double t, frame_parts wanted = whole_frame, coords where = coords::current,
                               eval_side side = eval_side::none) const override;
    curve_frame evaluate_curve_direct(double t, frame_parts wanted, coords where) const override;
    vec2 curve_direction(coords where = coords::current) const override;

    curve_range parameter_range() const override;
    curve_range parameter_limits() const override;
    curve_range usable_parameter_limits() const override;
    bool is_bounded() const override { return range_.bounded || extensions_.any(); }
    double parametric_period() const override { return period_; }
    double parameter_resolution() const override { return resolution_; }
    void update_parameter_resolution() override;

    int discontinuity_count() const override { return discontinuities_.count(); }
    curve_frame discontinuity_data(int i, discontinuity_side side, frame_parts wanted = whole_frame,
                                   coords where = coords::current) const override;
    void rebuild_discontinuities() override { discontinuities_.rebuild(); }
    double gapless_parameter(double raw) const override { return discontinuities_.gapless_parameter(raw); }
    double raw_parameter(double gapless) const override { return discontinuities_.raw_parameter(gapless); }
    double normalise_parameter(double t) const override { return discontinuities_.normalise_parameter(t); }
    std::optional<parameter_gap> parameter_in_gap(double t) const override {
        return discontinuities_.gap_at(t);
    }

    double curve_speed(double direction, double t, coords where = coords::current) const override;
    std::optional<double> curve_length(double t1, double t2, length_method method,
                                       coords where) const override;

    parameter_interval* curve_parameter_interval() const override;
    void refresh_parameter_bounds() override;
    void rebuild_parameter_bounds() override;

    curve_extensions* extensions() const override { return &extensions_; }
    void refresh_extensions() override;
    unsigned update_extensions(bool ask_extension_object) override;
    void set_extension_routing(bool on) override { extension_routing_ = on; }
    bool is_extension_routed() const override { return extension_routing_ || is_made_for_extension(); }
    bool is_extension_only() const override { return !extension_routing_ && is_made_for_extension(); }

    bool cache_enabled() const override { return cache_.enabled(); }
    void set_cache_enabled(bool on) override { cache_.set_enabled(on); }
    void cache_clear() override { cache_.clear(); }

protected:
    // The one-sided speed when t falls on a discontinuity: from above for a node in the lower half of a rule
    // (`direction` <= 0), from below for one in the upper half.
    std::optional<double> speed_at_discontinuity(double direction, double t, coords where) const;
    // The one-sided frame when t falls on a discontinuity.
    std::optional<curve_frame> evaluate_at_discontinuity(double t, frame_parts wanted, coords where,
                                                         eval_side side) const;

    vec2 direction_{1.0, 0.0};
    curve_range range_{-1.0, 1.0, true}; // without extensions
    double period_ = 0.0;
    double resolution_ = 2 * res_epsilon;
    mutable curve_extensions extensions_;
    std::unique_ptr<parameter_interval> plain_interval_;
    std::unique_ptr<parameter_interval> extended_interval_;

private:
    curve_frame evaluate_through_cache(double t, frame_parts wanted) const;
    void write_interval_limits();

    discontinuity_table discontinuities_{*this};
    mutable evaluation_cache cache_;
    bool extension_routing_ = false;
};

// Where a curve is not smooth at a parameter.
struct discontinuity_hit {
    int number = 0;      // counted from 1; 0 where an extension joins the curve
    bool corner = false; // the tangent turns
};
std::optional<discontinuity_hit> discontinuity_at_parameter(const internal_geometry& curve, double t);

// The resolution that the curve's present range calls for.
double parameter_resolution_of(const internal_geometry& curve);

// Makes the host evaluate its curve afresh for the length of a block.
class cache_suspension {
public:
    explicit cache_suspension(const internal_geometry& g);
    cache_suspension(const cache_suspension&) = delete;
    cache_suspension& operator=(const cache_suspension&) = delete;
    ~cache_suspension();

private:
    internal_geometry* suspended_ = nullptr;
};

} // namespace rkn
