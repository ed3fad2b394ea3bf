// The geometry of a pattern node: a step along a direction, or a step angle about a centre.
#pragma once

#include "geometry/internal_geometry.h"

#include <vector>

namespace rkn {

class pattern_geometry : public internal_geometry {
public:
    // Those that follow this pattern follow what it followed, or keep the step it has now.
    ~pattern_geometry() override;
    // A follower and the pattern it follows point at each other (`follow`), so neither may be copied or
    // moved: the copy would be missing from the other's list, and the other would point at the original.
    pattern_geometry(const pattern_geometry&) = delete;
    pattern_geometry& operator=(const pattern_geometry&) = delete;

    pattern_geometry* as_pattern() const override { return const_cast<pattern_geometry*>(this); }
    double pattern_value(coords where = coords::current) const override;
    void set_pattern_value(double value, bool track = false) override;
    void store_pattern_value(double value); // the base value

    // Whether b has the direction, or the angle about the centre, of the instance `steps` steps on from a.
    virtual bool instance_aligned(const internal_geometry& a, const internal_geometry& b, int steps,
                                  double length_tolerance, double angle_tolerance) const = 0;
    // Whether b lies as far along, or as far from the centre, as that instance.
    virtual bool instance_spaced(const internal_geometry& a, const internal_geometry& b, int steps,
                                 double tolerance) const = 0;
    // The step of a circular pattern whose instance number `steps` lies at `angle`.
    virtual double step_angle(double /*angle*/, int /*steps*/) const { return 0.0; }

    int count = 0;       // instances that divide a full turn; 0 for a free step
    int orientation = 1; // of a circular pattern: +1 counter-clockwise, -1 clockwise
    bool orientation_known = false;
    int turn_divisor = 0; // instances to a full turn, where they pass one

    // The pattern whose step this one answers, once the two are known to be one pattern; null while it
    // answers its own.
    const pattern_geometry* followed() const { return followed_; }
    void follow(pattern_geometry* leader);

protected:
    pattern_geometry(geometry_kind kind, void* application_pointer)
        : internal_geometry(kind, application_pointer) {}

    double step_ = 0.0;

private:
    pattern_geometry* followed_ = nullptr;
    std::vector<pattern_geometry*> followers_;
};

class linear_pattern_geometry : public pattern_geometry {
public:
    linear_pattern_geometry(void* application_pointer, vec2 direction)
        : pattern_geometry(geometry_kind::linear_pattern, application_pointer), direction_(direction) {}

    vec2 pattern_direction(coords where = coords::current) const override;
    void set_pattern_direction(vec2 direction) { direction_ = direction; }
    void fetch_value() override;
    bool instance_aligned(const internal_geometry& a, const internal_geometry& b, int steps,
                          double length_tolerance, double angle_tolerance) const override;
    bool instance_spaced(const internal_geometry& a, const internal_geometry& b, int steps,
                         double tolerance) const override;

private:
    vec2 direction_;
};

class circular_pattern_geometry : public pattern_geometry {
public:
    circular_pattern_geometry(void* application_pointer, vec2 centre)
        : pattern_geometry(geometry_kind::circular_pattern, application_pointer), centre_(centre) {}

    shape_class shape() const override { return shape_class::point; }
    vec2 pattern_centre(coords where = coords::current) const override { return map_point(centre_, where); }
    void set_pattern_centre(vec2 centre) { centre_ = centre; }
    void fetch_value() override;
    bool instance_aligned(const internal_geometry& a, const internal_geometry& b, int steps,
                          double length_tolerance, double angle_tolerance) const override;
    bool instance_spaced(const internal_geometry& a, const internal_geometry& b, int steps,
                         double tolerance) const override;
    double step_angle(double angle, int steps) const override;

private:
    vec2 centre_;
};

} // namespace rkn
