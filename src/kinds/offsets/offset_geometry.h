// A curve that follows another at a signed distance along its normal, positive to the right.
//
// Offsets can be built on offsets. The base is the curve directly beneath; the underlying curve is the first
// one down that is no offset. Distances are kept from the underlying curve and reported from the base.
#pragma once

#include "geometry/curved/extension.h"
#include "geometry/internal_geometry.h"

#include <memory>
#include <optional>

namespace rkn {

// All that follows from the underlying curve and the distance.
class offset_geometry_base : public internal_geometry {
public:
    using internal_geometry::internal_geometry;

    bool same_size_in_records() const override;
    pose transformed_value(record_slot slot) const override;
    void move_offset_distance(double distance, bool track = false) override;
    vec2 offset_displacement(double t, coords where = coords::current) const override;

    curve_frame evaluate_curve(double t, frame_parts wanted = whole_frame, coords where = coords::current,
                               eval_side side = eval_side::none) const override;
    curve_frame evaluate_curve_direct(double t, frame_parts wanted, coords where) const override;
    vec2 curve_direction(coords where = coords::current) const override;
    curve_range parameter_range() const override;
    curve_range parameter_limits() const override;
    std::optional<double> curve_length(double t1, double t2, length_method method,
                                       coords where) const override;
    bool is_bounded() const override;
    double parametric_period() const override;
    double parameter_resolution() const override;
    int discontinuity_count() const override;
    curve_frame discontinuity_data(int i, discontinuity_side side, frame_parts wanted = whole_frame,
                                   coords where = coords::current) const override;

private:
    curve_frame displaced(const curve_frame& beneath, frame_parts wanted, coords where) const;
    curve_range widened(curve_range beneath) const;
};

// The geometry of an offset node, of kind curve_offset or ellipse_offset.
class offset_geometry : public offset_geometry_base {
public:
    // It must be told its base before use.
    offset_geometry(geometry_kind kind, void* application_pointer, bool keep = false);
    // The same offset as `source`, with no host item, over other curves.
    offset_geometry(const internal_geometry& source, internal_geometry& base, internal_geometry& underlying);
    ~offset_geometry() override;

    vec2 generic_point(coords where = coords::current) const override;
    void refresh_from_host() override;
    void fetch_value() override { distance_ = offset_distance(); }

    internal_geometry& underlying_geometry() const override { return *underlying_; }
    internal_geometry& offset_base_geometry() const override { return *base_; }
    void set_offset_geometries(internal_geometry& base, internal_geometry& root) override;
    double offset_distance(coords where = coords::current) const override;
    void set_offset_distance(double distance) override { distance_ = distance; }
    offset_placement offset_side() const override { return side_; }
    void refresh_offset_side() override { side_ = host_side(); }
    void report_offset_change(bool force, bool to_extension) override;

    curve_extensions* extensions() const override { return &extensions_; }
    void refresh_extensions() override { extensions_.refresh(); }
    unsigned update_extensions(bool ask_extension_object) override;
    parameter_interval* curve_parameter_interval() const override;
    void refresh_parameter_bounds() override;
    void rebuild_parameter_bounds() override;
    void set_extension_routing(bool on) override { extension_routing_ = on; }
    bool is_extension_routed() const override;

private:
    offset_placement host_side() const;
    double host_offset_distance(offset_placement side, coords of_base) const;
    void report_offset_data(unsigned flags, bool to_extension);

    internal_geometry* underlying_ = nullptr;
    internal_geometry* base_ = nullptr;
    offset_placement side_ = offset_placement::left;
    double distance_ = 0.0;
    mutable curve_extensions extensions_;
    mutable std::unique_ptr<parameter_interval> interval_;
    bool extension_routing_ = false;
};

// Stands for an offset under records of its own, which can change only its distance.
class offset_geometry_reference : public offset_geometry_base {
public:
    explicit offset_geometry_reference(internal_geometry& source);

    internal_geometry& copy_source() const override { return source_; }
    vec2 generic_point(coords where = coords::current) const override { return source_.generic_point(where); }
    internal_geometry& underlying_geometry() const override { return source_.underlying_geometry(); }
    internal_geometry& offset_base_geometry() const override { return source_.offset_base_geometry(); }
    double offset_distance(coords where = coords::current) const override;
    offset_placement offset_side() const override { return source_.offset_side(); }
    curve_extensions* extensions() const override { return source_.extensions(); }
    parameter_interval* curve_parameter_interval() const override {
        return source_.curve_parameter_interval();
    }

private:
    internal_geometry& source_;
};

} // namespace rkn
