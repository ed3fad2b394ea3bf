// How the carry of a split at two copies in one scalable set grows the set onto their sources.
#include "resolution/proxy/growth_onto_copies.h"

#include "geometry/internal_geometry.h"
#include "geometry/relations/carry.h"
#include "geometry/relations/distances.h"
#include "graph/g_node.h"
#include "kinds/sets/set_node.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace rkn {
namespace {

// A copy lands on its source to the resolution and to the rounding of numbers of the size of the places and
// of the motion, which far out can no longer tell the resolution.
double landing_tolerance(double reach) { return res_linear() + res_epsilon * reach; }

// The scalable set that holds both copies, when it may still grow.
const scalable_set_g_node* growing_set_of(const g_node& a, const g_node& b) {
    const scalable_set_g_node* set = scaling_set_of(a);
    return set && set == b.parent_set() ? set : nullptr;
}

// The copies of two points that a scalable set was split at, when the set may still grow: it is carried onto
// them at the size that they now ask of it, for the split kept their distance only as where to start.
const scalable_set_g_node* may_grow_onto(const g_node& a, const g_node& b) {
    if (a.geometry().shape() != shape_class::point || b.geometry().shape() != shape_class::point)
        return nullptr;
    return growing_set_of(a, b);
}

// The copies of a line and a point that a scalable set was split at, when the set may still grow.
const scalable_set_g_node* may_grow_onto_line_and_point(const g_node& line, const g_node& point) {
    if (line.geometry().shape() != shape_class::line || point.geometry().shape() != shape_class::point)
        return nullptr;
    return growing_set_of(line, point);
}

// The rigid motion scaled about the foot of the point on the line, or none where that would not bring the
// point's copy nearer its point. A motion that carries the line's copy onto the line may leave the point's
// copy across the line from its point, nearer than the resolution but farther than the rounding of that
// place, where the two now lie a little nearer or farther apart than the copies: the set then grows onto the
// point about the point's foot on the line, which keeps the line where the motion put it. The point and its
// copy hold the rounding of where the pass took them from as well: a set that the pass shrank from far away
// brings its copy back off the point by that much, which is no miss to grow onto.
std::optional<transform> grown_about_the_foot(const scalable_set_g_node& set, const transform& rigid,
                                              const g_node& line_source, const g_node& point,
                                              const g_node& point_source) {
    const vec2 carried = rigid.apply_point(point.geometry().generic_point());
    const vec2 to = point_source.geometry().generic_point();
    const double reach = std::max({extent_of(to), extent_of(point.geometry().generic_point(coords::base)),
                                   extent_of(point_source.geometry().generic_point(coords::base))});
    if (length(carried - to) <= start_rounding * res_epsilon * reach) return std::nullopt;
    const vec2 origin = line_source.geometry().line_point(), along = line_source.geometry().line_direction();
    const vec2 normal = left_of(along);
    const double from_height = dot(normal, carried - origin), to_height = dot(normal, to - origin);
    if (std::abs(from_height) < res_linear() || std::abs(to_height) < res_linear()) return std::nullopt;
    transform grown = rigid;
    grown.scale_about(origin + dot(along, to - origin) * along, to_height / from_height);
    const transform taken = set.carried_motion(grown);
    if (length(taken.apply_point(point.geometry().generic_point()) - to) >= length(carried - to))
        return std::nullopt;
    return grown;
}

// The similarity for copies of a line and of a point, in either order, that no rigid motion carries onto
// their sources: the point has moved nearer the line or farther from it than the split left it, which a
// scalable set takes as a scale. The line's copy is carried onto the line with the point's copy level with
// its point, and the set grows onto the point about its foot on the line; only a motion that the set takes as
// it is asked, and that lands both copies, will do.
std::optional<transform> similarity_onto_line_and_point(const g_node& a, const g_node& b) {
    const bool line_first = a.geometry().shape() == shape_class::line;
    const g_node &line = line_first ? a : b, &point = line_first ? b : a;
    const scalable_set_g_node* growing = may_grow_onto_line_and_point(line, point);
    if (!growing) return std::nullopt;
    const internal_geometry &line_source = line.proxied_node()->geometry(),
                            &point_source = point.proxied_node()->geometry();
    transform rigid;
    transform_between_g(rigid, line.geometry(), line_source, &point.geometry(), &point_source, true);
    const std::optional<transform> grown =
        grown_about_the_foot(*growing, rigid, *line.proxied_node(), point, *point.proxied_node());
    if (!grown) return std::nullopt;
    const transform taken = growing->carried_motion(*grown);
    const vec2 from = point.geometry().generic_point(), to = point_source.generic_point();
    const double reach = std::max({extent_of(from), extent_of(to), extent_of(taken.translation())});
    const double miss = landing_tolerance(reach);
    const bool point_lands = length(taken.apply_point(from) - to) < miss;
    const bool line_lands =
        std::abs(cross(taken.rotate_vector(line.geometry().line_direction()), line_source.line_direction())) <
            res_angular() &&
        point_distance_to_g(taken.apply_point(line.geometry().line_point()), line_source) < miss;
    if (!point_lands || !line_lands) return std::nullopt;
    return grown;
}

// Copies of a line and of a point, in either order, that the rigid `motion` carries onto their sources: the
// motion grows about the point's foot where that lands the point's copy nearer.
void grow_rigid_motion_onto_line_and_point(const g_node& a, const g_node& b, transform& motion) {
    const bool line_first = a.geometry().shape() == shape_class::line;
    const g_node &line = line_first ? a : b, &point = line_first ? b : a;
    const scalable_set_g_node* growing = may_grow_onto_line_and_point(line, point);
    if (!growing) return;
    if (const std::optional<transform> grown =
            grown_about_the_foot(*growing, motion, *line.proxied_node(), point, *point.proxied_node()))
        motion = *grown;
}

// The turn, shift and scale that take the copies of two points onto their points. Only a motion that the set
// takes as it is asked brings the copies onto their sources: one that would shrink it to nothing, or move
// what holds it, leaves them apart.
std::optional<transform> similarity_onto_points(const scalable_set_g_node& set, const g_node& a,
                                                const g_node& a_source, const g_node& b,
                                                const g_node& b_source) {
    const vec2 p = a.geometry().generic_point(), to_p = a_source.geometry().generic_point();
    const vec2 q = b.geometry().generic_point(), to_q = b_source.geometry().generic_point();
    const vec2 u = q - p, w = to_q - to_p;
    if (length(u) < res_linear() || length(w) < res_linear()) return std::nullopt;
    transform motion = transform::rotation_about(p, -cross(u, w), dot(u, w));
    motion.translate(to_p - p);
    motion.scale_about(to_p, length(w) / length(u));
    const transform taken = set.carried_motion(motion);
    const auto lands = [&](vec2 from, vec2 to) {
        const double reach = std::max({extent_of(from), extent_of(to), extent_of(taken.translation())});
        return length(taken.apply_point(from) - to) < landing_tolerance(reach);
    };
    if (!lands(p, to_p) || !lands(q, to_q)) return std::nullopt;
    return motion;
}

// How far the motion leaves the copy of a point from its point.
double miss_of(const transform& motion, const g_node& copy, const g_node& source) {
    return length(motion.apply_point(copy.geometry().generic_point()) - source.geometry().generic_point());
}

// The size of the numbers of a point and its copy, where they lie and where the pass took them from: a miss
// within their rounding is none.
double reach_of(const g_node& copy, const g_node& source) {
    return std::max({extent_of(copy.geometry().generic_point()), extent_of(source.geometry().generic_point()),
                     extent_of(copy.geometry().generic_point(coords::base)),
                     extent_of(source.geometry().generic_point(coords::base))});
}

// A rigid motion that carries the copies of two points onto their points to the resolution leaves the one
// that it does not take exactly off its point by as much as the two grew apart, which a scalable set takes
// as a scale: beyond the rounding there, the set grows onto both, and carries its other members, however
// near one of the points, in proportion.
void grow_rigid_motion_onto_points(const g_node& a, const g_node& b, transform& motion) {
    const scalable_set_g_node* growing = may_grow_onto(a, b);
    if (!growing) return;
    const g_node &a_source = *a.proxied_node(), &b_source = *b.proxied_node();
    const double rigid_miss = std::max(miss_of(motion, a, a_source), miss_of(motion, b, b_source));
    if (rigid_miss <= start_rounding * res_epsilon * std::max(reach_of(a, a_source), reach_of(b, b_source)))
        return;
    const std::optional<transform> grown = similarity_onto_points(*growing, a, a_source, b, b_source);
    if (!grown) return;
    const transform taken = growing->carried_motion(*grown);
    if (std::max(miss_of(taken, a, a_source), miss_of(taken, b, b_source)) >= rigid_miss) return;
    motion = *grown;
}

} // namespace

void grow_rigid_motion_onto_copies(const g_node& a, const g_node& b, transform& motion) {
    grow_rigid_motion_onto_line_and_point(a, b, motion);
    grow_rigid_motion_onto_points(a, b, motion);
}

std::optional<transform> similarity_onto_copies(const g_node& a, const g_node& b) {
    if (const scalable_set_g_node* growing = may_grow_onto(a, b))
        return similarity_onto_points(*growing, a, *a.proxied_node(), b, *b.proxied_node());
    return similarity_onto_line_and_point(a, b);
}

} // namespace rkn
