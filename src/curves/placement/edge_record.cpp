/*
 * Settles what a structure edge is measured from, and keeps the model's geometry still while a
 * placement tries motions on it. The first motion or image asked of a record copies the geometry
 * into that record and points `placed` or `given` at the copy, so code that reads those pointers
 * afterwards sees the moved geometry. Two records are moved by one common motion, which is also
 * added to the caller's.
 */
#include "curves/placement/edge_record.h"

#include "curves/pairs/axis.h"
#include "curves/placement/follow_motion.h"
#include "graph/class_ids.h"
#include "graph/dimensions/dimension_data.h"

namespace rkn {

void edge_record::take_structure() {
    const internal_geometry& first = constraint.structure_member_1()->geometry();
    const internal_geometry& second = constraint.structure_member_2()->geometry();
    const internal_geometry& reference = constraint.structure_axis()->geometry();
    if (is(d_type::midpoint_end)) {
        given = &reference;
        dimension = constraint.data();
    } else if (is(d_type::midpoint_centre)) {
        const straight_line line =
            symmetry_line_within_model(first, second, constraint.governing_data().current_sign().value);
        // The line belongs to this record and `given` points into it, so the pointer is good only
        // while the record lives.
        given = &mid_line_.emplace(line.point, line.direction);
    } else {
        const bool at_reference = is(d_type::symmetry_axis) || is_pattern(placed->kind());
        given = at_reference ? &first : &constraint.structure_partner(edge.node())->geometry();
        auxiliary = at_reference ? &second : &reference;
        dimension = &constraint.governing_data();
    }
}

void edge_record::move_placed(const transform& motion) { placed_copy().compose_mode_transform(motion); }

void edge_record::take_given_image(configuration_image& image) {
    image.image_of_far_geometry(edge, given_copy());
}

void edge_record::take_given_image_and_value(configuration_image& image) {
    image.image_of_far_geometry_and_value(edge, given_copy(), value);
}

void edge_record::take_placed_image(configuration_image& image) {
    image.image_of_near_geometry(edge, placed_copy());
}

geometry_copy& edge_record::placed_copy() {
    // Only the first call copies; later motions add up on the same copy.
    if (!placed_copy_) placed = &placed_copy_.emplace(*placed);
    return *placed_copy_;
}

geometry_copy& edge_record::given_copy() {
    if (!given_copy_) given = &given_copy_.emplace(*given);
    return *given_copy_;
}

void follow_known_geometry(edge_record& a, edge_record& b, transform& motion) {
    if (const std::optional<transform> followed = known_geometry_motion(a, b))
        follow_known_geometry(a, b, *followed, motion);
}

void follow_known_geometry(edge_record& a, edge_record& b, const transform& followed, transform& motion) {
    // Two edges of one node place the same geometry: one moved copy stands for it in both records.
    const bool one_geometry = a.placed == b.placed;
    // This redirects a.placed, so the pointers have to be compared before it. With one geometry b
    // then points into a, and a must outlive it.
    a.move_placed(followed);
    if (one_geometry)
        b.placed = a.placed;
    else
        b.move_placed(followed);
    motion.then(followed);
}

bool holds_centre(const g_node& circle, const half_edge& edge) {
    // An edge elsewhere than at the circle or its cluster counts as holding the centre, untested.
    const bool at_circle = &edge.node() == &circle || same_cluster(circle, edge.node());
    return !at_circle || half_edge_circle_test(edge);
}

} // namespace rkn
