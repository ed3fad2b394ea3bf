// An ellipse: a closed curve over [0, 2 pi), with centre + A cos t + B sin t at t, where A is the major axis
// vector and B the minor one, a quarter turn counter-clockwise from it.
#pragma once

#include "geometry/curved/parametric.h"

#include <cstdint>

namespace rkn {

class internal_ellipse : public internal_parametric {
public:
    explicit internal_ellipse(void* application_pointer);
    internal_ellipse(void* application_pointer, vec2 centre, vec2 direction, double major, double minor);

    // A circle, where it is now, as an ellipse along the x axis.
    static internal_ellipse of_circle(const internal_geometry& circle);

    vec2 ellipse_center(coords where = coords::current) const override;
    vec2 ellipse_direction(coords where = coords::current) const override;
    double ellipse_major_radius(coords where = coords::current) const override;
    double ellipse_minor_radius(coords where = coords::current) const override;
    vec2 curve_direction(coords where = coords::current) const override { return ellipse_direction(where); }
    pose transformed_value(record_slot slot) const override {
        return internal_geometry::transformed_value(slot);
    }
    void set_ellipse(vec2 centre, double major, double minor, vec2 direction) override;
    void fetch_value() override;
    void refresh_from_host() override;
    void reset() override { internal_geometry::reset(); }
    const transform* shrink_put_aside() const override {
        return shrink_put_aside_ && read_now() ? &*shrink_put_aside_ : nullptr;
    }
    void put_back_shrink() override;
    bool shrink_left_scaled() const override { return shrink_left_scaled_ && read_now(); }

    curve_frame evaluate_curve(double t, frame_parts wanted = whole_frame, coords where = coords::current,
                               eval_side side = eval_side::none) const override;
    curve_frame evaluate_curve_direct(double t, frame_parts wanted, coords where) const override;
    curve_range parameter_range() const override;
    curve_range parameter_limits() const override { return parameter_range(); }
    int discontinuity_count() const override { return 0; }
    std::optional<double> curve_length(double t1, double t2, length_method method,
                                       coords where = coords::current) const override;
    bool same_parameter_point(double t1, double t2) const override;
    void refresh_parameter_bounds() override { rebuild_parameter_bounds(); }
    void rebuild_parameter_bounds() override;

private:
    void note_absorbed_scale(double scale, bool whole) override;
    double absorbed_scale() const override { return absorbed_scale_; }
    void note_taken_back_scale(double scale) override;

    vec2 centre_{};
    double major_ = 2.0;
    double minor_ = 1.0;
    double absorbed_scale_ = 1.0; // by the solved motion since the host last gave the ellipse
    bool taken_back_ = false;     // that motion was an undo's
    // Since the read of `landing_read_`, in the count of the engine's context.
    std::optional<transform> shrink_put_aside_;
    bool shrink_left_scaled_ = false;
    std::uint64_t landing_read_ = 0;
    bool read_now() const;
};

} // namespace rkn
