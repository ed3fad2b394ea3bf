#include "geometry/basic_geometry.h"

#include "geometry/relations/symmetry_tests.h"
#include "host/context.h"
#include "host/routed_calls.h"

namespace rkn {
namespace {

bool asking_host(const internal_geometry& g) { return current_context->ask_host_values && !g.is_unflagged(); }

bool has_owner(const internal_geometry& g) { return g.is_application_item() || g.is_extension_item(); }

} // namespace

vec2 internal_point::point_point(coords where) const {
    return asking_host(*this) ? internal_geometry::point_point(where) : map_point(point_, where);
}

void internal_point::refresh_from_host() {
    if (has_owner(*this)) point_ = routed_point_point(item());
}

internal_line::internal_line(const internal_line& source) : internal_geometry(geometry_kind::line) {
    copy_header(source);
    copy_value_from(source);
}

internal_line::internal_line(const internal_geometry& line, const internal_geometry& axis)
    : internal_line(point_mirror_in_line(line.line_point(), axis),
                    mirror_vector_in_line(line.line_direction(), axis)) {
    set_application_pointer(this);
}

vec2 internal_line::line_point(coords where) const {
    return asking_host(*this) ? internal_geometry::line_point(where) : map_point(point_, where);
}

vec2 internal_line::line_direction(coords where) const {
    if (asking_host(*this)) return internal_geometry::line_direction(where);
    return is_mapped(where) && is_finite(unit_direction_) ? renormalised(map_vector(unit_direction_))
                                                          : unit_direction_;
}

pose internal_line::transformed_value(record_slot slot) const {
    return {record(slot).apply_point(point_), record(slot).rotate_vector(direction_), pose_form::line_like};
}

void internal_line::set_line_direction(vec2 direction) {
    direction_ = direction;
    unit_direction_ = is_finite(direction) ? unit(direction) : direction;
}

void internal_line::copy_value_from(const internal_geometry& other) {
    set_line(other.line_point(coords::base), other.line_direction(coords::base));
}

void internal_line::refresh_from_host() {
    if (!has_owner(*this)) return;
    const item_ref line = item();
    point_ = routed_line_point(line);
    set_line_direction(host_unit_direction(routed_line_direction(line)));
}

void owned_internal_line::absorb_scale(transform& t, coords) const { t.offset0 = 0; }

vec2 internal_circle::circle_center(coords where) const {
    return asking_host(*this) ? internal_geometry::circle_center(where) : map_point(centre_, where);
}

double internal_circle::circle_radius(coords where) const {
    return asking_host(*this) ? internal_geometry::circle_radius(where) : map_size(radius_, where);
}

bool internal_circle::same_size_in_records() const {
    return std::abs(record(record_slot::solved).offset0 - record(record_slot::trial).offset0) < res_linear();
}

void internal_circle::refresh_from_host() {
    if (!has_owner(*this)) return;
    const item_ref circle = item();
    centre_ = routed_circle_center(circle);
    radius_ = routed_circle_radius(circle);
}

} // namespace rkn
