// Whether a group of geometries moved by one similarity in one of their records, and which. The fit measures
// a reference point, direction and size of the group before and after that record, builds the transform that
// carries the one onto the other, and checks every geometry of the group against it.
#pragma once

#include "foundation/transform.h"
#include "geometry/position_mode.h"

#include <optional>
#include <vector>

namespace rkn {

class internal_geometry;

struct fitted_motion {
    transform motion;
    bool moved = false;  // translated by more than the linear resolution
    bool turned = false; // turned by more than the angular resolution
    bool scaled = false; // scaled by more than the angular resolution
};

class snapshot_fit {
public:
    // The group is kept as given; it must outlive the fit.
    explicit snapshot_fit(std::vector<internal_geometry*> group);

    // A group that is empty, or holds a set, a pattern, or a kind without a position, has no fit.
    bool valid() const { return valid_; }
    // The motion in the record `examined`: read before it, with the previous record only (the base value for
    // the previous record itself), and after it. Nothing when the group does not follow one similarity, or
    // when its reference size vanishes before or after.
    std::optional<fitted_motion> fit(record_slot examined) const;

    enum class anchor_kind { origin, point, line_foot, line_crossing };
    enum class direction_kind { none, of_geometry, between_points };
    enum class size_kind {
        none,
        of_geometry,         // a circle's radius, an ellipse's mean radius, a chord of a curve
        between_points,      // two point-like geometries
        point_to_line,       // a point and a line
        between_parallels,   // two parallel lines
        along_crossing_line, // between the crossings of a first line with two others
    };
    anchor_kind anchor() const { return anchor_.kind; }
    direction_kind direction() const { return direction_.kind; }
    size_kind size() const { return size_.kind; }

private:
    struct anchor_reference {
        anchor_kind kind = anchor_kind::origin;
        const internal_geometry* first = nullptr;
        const internal_geometry* second = nullptr;
    };
    struct direction_reference {
        direction_kind kind = direction_kind::none;
        const internal_geometry* first = nullptr;
        const internal_geometry* second = nullptr;
    };
    struct size_reference {
        size_kind kind = size_kind::none;
        const internal_geometry* first = nullptr;
        const internal_geometry* second = nullptr;
        const internal_geometry* third = nullptr;
        double lower = 0; // a curve's chord runs between these two parameters
        double upper = 0;
    };

    void choose_anchor();
    void choose_direction();
    void choose_size();
    vec2 measure_anchor() const;
    std::optional<vec2> measure_direction() const;
    std::optional<double> measure_size() const;
    bool follows(const transform& t, record_slot examined) const;

    std::vector<internal_geometry*> group_;
    anchor_reference anchor_;
    direction_reference direction_;
    size_reference size_;
    bool valid_ = false;
};

// The fit of a group of geometries in one record.
std::optional<transform> compute_snapshot_transform(const std::vector<internal_geometry*>& group,
                                                    record_slot examined);

} // namespace rkn
