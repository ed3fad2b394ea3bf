// A value that the engine keeps itself: that of an internal constraint, of a dimension driven by a variable,
// or of a dimension that is only proposed. It answers what the host would be asked about a real dimension.
#pragma once

#include <array>
#include <memory>

#include "foundation/pooled.h"
#include "foundation/vec2.h"
#include "graph/constraints/d_type.h"
#include "graph/dimensions/dimension_record.h"

namespace rkn {

class g_node;
class internal_geometry;

// The values are those of the public enumeration.
enum class directed_type { not_directed, fixed_direction, perpendicular_to_line, parallel_to_line };

// Along what a distance is measured.
struct directed_distance_record {
    directed_type type = directed_type::not_directed;
    vec2 direction{};       // for a fixed direction
    g_node* line = nullptr; // for the other two

    bool follows_line() const {
        return type == directed_type::perpendicular_to_line || type == directed_type::parallel_to_line;
    }
    explicit operator bool() const { return type != directed_type::not_directed; }
};

// Made with every internal constraint, so it comes from the pool as the constraint does.
class value_holder : public pooled {
public:
    explicit value_holder(d_type kind, double value = 0.0);
    // A directed distance.
    value_holder(double value, const directed_distance_record& directed);

    // Where on a curve the dimension is measured.
    void set_first_position(const position_record& position, internal_geometry& geometry);
    void set_second_position(const position_record& position, internal_geometry& geometry);
    position_record* first_position() const { return ends_[0].position.get(); }
    position_record* second_position() const { return ends_[1].position.get(); }
    position_record* position_on(const internal_geometry& geometry) const;
    int position_count() const;
    // Gives `target` the position on `geometry`, if there is one.
    bool take_position_on(position_record& target, const internal_geometry& geometry) const;
    // Moves the position on `geometry`, if there is one, to `source` in the current mode.
    bool apply_position(const position_record& source, const internal_geometry& geometry);

    // How much the host wants this as a dimension or constraint, and handing it over. A radius has no second.
    double autodim_weight(g_node& first, g_node* second) const;
    void report_automatic_dimension(g_node& first, g_node* second) const;
    double autocon_weight(g_node& first, g_node& second) const;
    void report_automatic_constraint(g_node& first, g_node& second) const;
    double autocon_weight(g_node& first, g_node& second, g_node& third) const;
    void report_automatic_constraint(g_node& first, g_node& second, g_node& third) const;

    d_type kind;
    double value;
    directed_distance_record directed;
    int pattern_multiplier = 0;

private:
    struct end {
        std::unique_ptr<recorded_position> position;
        internal_geometry* geometry = nullptr;
    };

    std::array<end, 2> ends_;
};

} // namespace rkn
