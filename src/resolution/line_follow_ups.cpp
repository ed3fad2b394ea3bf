// The constraints of a patterned line may leave it free to slide. These put it where the step of its circular
// pattern can still be read from it.

#include "geometry/relations/distances.h"
#include "geometry/relations/identity_tests.h"
#include "geometry/relations/jig.h"
#include "graph/incident_queries.h"
#include "kinds/patterns/pattern_node.h"
#include "partition/partition.h"
#include "partition/partitioned_model.h"
#include "resolution/edge_tests.h"
#include "resolution/recompose.h"

namespace rkn {
namespace {

// A line as seen from a centre.
struct line_about_centre {
    // The direction has to be of unit length, because to_foot takes away the part of to_point that
    // runs along it. With direction (1, 0) and to_point (3, 4), to_foot is (0, 4): the line passes
    // the centre at distance 4.
    line_about_centre(const internal_geometry& line, const internal_geometry& centre)
        : direction(line.line_direction()), to_point(line.line_point() - centre.generic_point()),
          to_foot(to_point - direction * dot(to_point, direction)) {}

    vec2 direction;
    vec2 to_point;
    vec2 to_foot;
};

// The vectors are computed while the scope is open, so the result still tells the original
// positions after it has closed.
line_about_centre as_drawn(const g_node& line, const g_node& centre) {
    const position_mode_scope scope(position_mode::original);
    return {line.geometry(), centre.geometry()};
}

// In a trial pass nothing may keep its special value.
vec2 jigged_in_trial(vec2 v) {
    if (!in_trial_mode()) return v;
    iteration_limit& counter = current_partition().core.jig_counter;
    const transform jig = make_jig_transform({}, counter.ratio(), 1, true, true).motion;
    counter.next();
    return jig.apply_point(v);
}

// Slides the line along itself, which leaves its distance from the centre alone. If the base point
// was drawn 5 along from the foot and is now 2 along, the line moves by 3.
void keep_position_along_line(g_node& line, const g_node& centre) {
    const line_about_centre before = as_drawn(line, centre), now(line.geometry(), centre.geometry());
    const double wanted = dot(jigged_in_trial(before.to_point), before.direction);
    line.geometry().translate_mode_transform(now.direction * (wanted - dot(now.to_point, now.direction)),
                                             true);
}

// A constraint leaves the line free only if it is angular or takes at most the direction: a
// configuration of 1 where it relates directions, else 0. A curve parameter bars the shift.
bool is_free_to_shift(const g_node& line) {
    return !find_attached_edge(line, [](d_node& constraint) {
        return !constraint.is_angular() &&
               (constraint.is(d_type::curve_parameter) ||
                constraint.configuration() != (constraint.relates_directions() ? 1 : 0));
    });
}

bool keep_distance_from_centre(g_node& line, const g_node& pattern) {
    if (!is_free_to_shift(line)) return false;
    const line_about_centre before = as_drawn(line, pattern), now(line.geometry(), pattern.geometry());
    const vec2 reach = jigged_in_trial(before.to_foot);
    const double present = length(now.to_foot);
    // A line through the centre has no foot vector to shift along, and the division below needs a
    // length.
    if (present < res_linear()) return false;
    // The side of the centre is told against the line's own direction. With a present distance of
    // 4 and a reach of 6, the factor below is 0.5 on the same side and -2.5 on the other, which
    // carries the foot from 4 to 6 or to -6.
    const bool same_side = (cross(reach, before.direction) < 0) == (cross(now.to_foot, now.direction) < 0);
    const double wanted = same_side ? length(reach) : -length(reach);
    line.geometry().translate_mode_transform(now.to_foot * ((wanted - present) / present), true);
    return true;
}

bool keep_base_point_radius(g_node& line, const g_node& pattern) {
    const line_about_centre before = as_drawn(line, pattern), now(line.geometry(), pattern.geometry());
    const double radius = length(jigged_in_trial(before.to_point)), nearest = length(now.to_foot);
    if (std::abs(nearest - radius) < length_tolerance()) return false;
    // With radius 5 and nearest 3, the base point belongs 4 from the foot, on the side where it
    // was drawn. If the line passes farther off than the radius, the foot is as near as it can
    // come.
    double along = nearest > radius ? 0 : std::sqrt((radius - nearest) * (radius + nearest));
    if (dot(before.to_point, before.direction) <= 0) along = -along;
    line.geometry().translate_mode_transform(now.direction * (along - dot(now.to_point, now.direction)),
                                             true);
    return true;
}

bool follow_translated_centre(g_node& line, const g_node& pattern) {
    if (pattern.incident.attached_count() != 1) return false;
    const half_edge& tie = *pattern.incident.first();
    if (!tie.constraint().is(d_type::concentric) || tie.partner().is_attached() || !tie.far_node().is_point())
        return false;
    const transform motion = tie.far_node().geometry().pair_mode_transform(line.geometry());
    if (!motion.is_translation(precision::resolution)) return false;
    line.geometry().translate_mode_transform(motion.translation(), true);
    return true;
}

} // namespace

bool line_follow_ups(g_node& line) {
    if (!line.is_line() || line.parent_set() || current_counts().patterned == 0) return false;
    circular_pattern_node* first_pattern = nullptr;
    for (const half_edge* edge : active_edges(line, d_type::pattern_member)) {
        auto* pattern = node_cast<circular_pattern_node>(pattern_member_node(*edge));
        if (!pattern) continue;
        // For a line through the centre only the position along it is restored, and the first such
        // pattern ends the search.
        if (pattern->centre_node &&
            point_coincides_with_g(pattern->centre_node->geometry(), line.geometry())) {
            keep_position_along_line(line, *pattern->centre_node);
            return true;
        }
        if (!first_pattern) first_pattern = pattern;
    }
    if (!first_pattern) return false;

    // A pattern that is solved after the line has yet to find its centre.
    if (!first_pattern->is_resolved()) {
        // The shift across comes first and its result is held in a variable, so that the slide is
        // still tried, and measured from the shifted line.
        const bool shifted = keep_distance_from_centre(line, *first_pattern);
        if (keep_base_point_radius(line, *first_pattern) || shifted) return true;
    }
    return line.incident.attached_count() == 0 && !line.is_internal() &&
           follow_translated_centre(line, *first_pattern);
}

} // namespace rkn
