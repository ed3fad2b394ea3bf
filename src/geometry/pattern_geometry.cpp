/*
 * Resolves the step of a linear or circular pattern and tests whether two geometries sit where
 * that step puts them. A pattern can follow another one, and its value is then read from the end
 * of that chain instead of its own step_. fetch_value copies the resolved values into the
 * pattern's own fields. For both kinds of pattern, instance_aligned and instance_spaced check
 * complementary conditions, so neither alone establishes that b is the right instance of a.
 */
#include "geometry/pattern_geometry.h"

#include "core/snapshot/records.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/identity_tests.h"

#include <utility>

namespace rkn {
namespace {

double within_one_turn(double angle) {
    // fmod keeps the sign of its input, so -pi/2 stays negative here and becomes 3pi/2 below.
    angle = std::fmod(angle, two_pi);
    return angle < 0 ? angle + two_pi : angle;
}

double bearing(vec2 v) {
    return std::abs(v.x) < res_epsilon && std::abs(v.y) < res_epsilon ? 0.0 : positive_angle_of(v);
}

} // namespace

pattern_geometry::~pattern_geometry() {
    // The list is emptied first, so follow() can't alter it during the loop. Followers move to
    // this pattern's own leader, or inherit its step_ if there is none.
    for (pattern_geometry* follower : std::exchange(followers_, {})) {
        follower->followed_ = nullptr;
        // When two patterns follow each other, handing over the leader would make the follower
        // follow itself, and pattern_value would recurse without end.
        if (followed_ && followed_ != follower)
            follower->follow(followed_);
        else
            follower->step_ = step_;
    }
    // Removes this object from its leader's list, which would otherwise keep a dangling pointer.
    follow(nullptr);
}

void pattern_geometry::follow(pattern_geometry* leader) {
    if (followed_) std::erase(followed_->followers_, this);
    followed_ = leader;
    if (leader) leader->followers_.push_back(this);
}

double pattern_geometry::pattern_value(coords where) const {
    return followed_ ? followed_->pattern_value(where) : map_size(step_, where);
}

void pattern_geometry::set_pattern_value(double value, bool track) {
    shift_mode_offset0(value - map_size(step_), track);
}

void pattern_geometry::store_pattern_value(double value) {
    step_ = value;
    if (snapshot) snapshot_store_pattern_value(*this, value);
}

vec2 linear_pattern_geometry::pattern_direction(coords where) const {
    return unit(map_vector(direction_, where));
}

void linear_pattern_geometry::fetch_value() {
    step_ = pattern_value();
    direction_ = pattern_direction();
}

bool linear_pattern_geometry::instance_aligned(const internal_geometry& a, const internal_geometry& b, int,
                                               double length_tolerance, double angle_tolerance) const {
    // The direction has unit length, so the cross product is the offset across it: (5, 0.001)
    // against direction (1, 0) gives 0.001.
    if (is_point_or_circle(a.kind()))
        return std::abs(cross(a.generic_point() - b.generic_point(), pattern_direction())) < length_tolerance;
    return (a.is_line() || a.is_ellipse()) && directions_parallel(a, b, angle_tolerance);
}

bool linear_pattern_geometry::instance_spaced(const internal_geometry& a, const internal_geometry& b,
                                              int steps, double tolerance) const {
    const vec2 along = pattern_direction();
    const double reach = pattern_value() * steps;
    if (a.is_line()) return point_distance_to_g(a.generic_point() + reach * along, b) < tolerance;
    // The projection is signed, so b must lie ahead of a for a positive reach: step 10 and 3 steps
    // need 30.
    return std::abs(dot(b.generic_point() - a.generic_point(), along) - reach) < tolerance;
}

void circular_pattern_geometry::fetch_value() {
    step_ = pattern_value();
    centre_ = pattern_centre();
}

double circular_pattern_geometry::step_angle(double angle, int steps) const {
    if (orientation == -1) angle = -angle;
    // One correction each way only covers angles from -two_pi up to, but not including, two_pi * 2
    // after the sign change.
    if (angle < 0) angle += two_pi;
    if (angle >= two_pi) angle -= two_pi;
    // Restores whole turns that a measured angle can't show: with 8 steps, divisor 4 and angle
    // pi/2, the total is 4.5pi and each step 9pi/16. steps must not be zero.
    if (turn_divisor > 0) angle += (steps / turn_divisor) * two_pi;
    return angle / steps;
}

bool circular_pattern_geometry::instance_aligned(const internal_geometry& a, const internal_geometry& b,
                                                 int steps, double length_tolerance,
                                                 double angle_tolerance) const {
    const double sweep = steps * (count >= 1 ? two_pi / count : pattern_value());
    const transform turn = transform::rotation(-orientation * sweep);
    if (a.is_line() || a.is_ellipse()) {
        const vec2 turned = turn.rotate_vector(a.generic_direction());
        // The negated comparison also rejects NaN. Opposite directions pass.
        if (!(std::abs(cross(turned, b.generic_direction())) < angle_tolerance)) return false;
        // A line turned half a turn further has the same direction and lies as far from the centre, on its
        // other side: the foot of the perpendicular from the centre tells the two apart.
        if (a.is_line()) {
            const vec2 centre = pattern_centre();
            const vec2 foot = g_closest_point(centre, a).point - centre;
            return distance(turn.rotate_vector(foot), g_closest_point(centre, b).point - centre) <
                   length_tolerance;
        }
    }
    const vec2 centre = pattern_centre();
    const vec2 u = a.generic_point() - centre, w = b.generic_point() - centre;
    // At the centre a bearing means nothing, so two coincident points match at any sweep.
    if (length(u) < length_tolerance && length(w) < length_tolerance) return true;
    const double miss =
        std::abs(within_one_turn(orientation * (bearing(w) - bearing(u))) - within_one_turn(sweep));
    // Angles just either side of zero differ by almost a full turn, so a miss near two_pi also
    // counts as a match.
    return miss < angle_tolerance || std::abs(miss - two_pi) < angle_tolerance;
}

bool circular_pattern_geometry::instance_spaced(const internal_geometry& a, const internal_geometry& b, int,
                                                double tolerance) const {
    const vec2 centre = pattern_centre();
    const auto reach = [&](const internal_geometry& g) {
        // A line is measured at its closest point to the centre, since its generic point may lie
        // anywhere along it.
        return distance(a.is_line() ? g_closest_point(centre, g).point : g.generic_point(), centre);
    };
    return std::abs(reach(a) - reach(b)) < tolerance;
}

} // namespace rkn
