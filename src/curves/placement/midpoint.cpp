/*
 * Works out the move that puts geometry where a midpoint constraint wants it, either alone, beside
 * one or two further constraints, or where two matched pairs of edges fix the place. The analysis
 * functions choose a configuration code and record on the midpoint whether its two ends have equal
 * signs, and the replace functions rely on both. With up to three edges the path is the same: an
 * end is made to lead, the edges become records, these follow earlier motion, targets are read,
 * and the placing move is added to `motion`. With a single rim constraint a circle's centre is
 * settled before its radius.
 */
#include "curves/placement/midpoint.h"

#include "curves/pairs/axis.h"
#include "curves/pairs/distance_angle.h"
#include "curves/pairs/pair_sides.h"
#include "curves/pairs/shape_pair.h"
#include "curves/pairs/two_distances.h"
#include "curves/placement/analyse.h"
#include "curves/placement/circles/choose_construction.h"
#include "curves/placement/edge_record.h"
#include "curves/placement/follow_motion.h"
#include "curves/placement/replace.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/identity_tests.h"
#include "graph/constraints/derivatives/equal_derivative.h"
#include "graph/dimensions/dimension_data.h"
#include "resolution/internal/structure_node.h"

#include <array>
#include <cmath>
#include <utility>

namespace rkn {
namespace {

bool is_end(const half_edge& edge) { return edge.is(d_type::midpoint_end); }
bool is_middle(const half_edge& edge) { return edge.is(d_type::midpoint_centre); }

// The edge that decides how the others are treated comes first: an end before a middle before any other.
std::pair<half_edge*, half_edge*> leading(half_edge& a, half_edge& b) {
    // With two ends or two middles `a` leads, but with neither kind on either edge `b` does, so
    // callers must go by the returned order and not by that of their arguments.
    const bool first_leads = is_end(a) || (is_middle(a) && !is_end(b));
    return first_leads ? std::pair(&a, &b) : std::pair(&b, &a);
}

std::array<half_edge*, 3> leading(half_edge& a, half_edge& b, half_edge& c) {
    // The winner of `a` and `b` meets `c` under the same rule. The same edges in the same order
    // give the same array, so a code found for its second and third entries still fits them at
    // re-placement.
    const half_edge* leader = leading(*leading(a, b).first, c).first;
    if (leader == &a) return {&a, &b, &c};
    if (leader == &b) return {&b, &a, &c};
    return {&c, &b, &a};
}

void sync_midpoint_side(const half_edge& edge) {
    // Other edges leave here, before the structure pointer is dereferenced.
    if (!is_midpoint_edge(edge)) return;
    const structure_node& structure = *edge.constraint().structure();
    const unsigned side = sign_words_relation(structure.first_edge(), structure.second_edge());
    edge.constraint().governing_data().record_sign(sign_code{side});
}

// An end line takes its side from the other end as that stands now, so that it crosses the middle with it.
void follow_other_side(const edge_record& end) {
    // Only a line has a side to take; a point end keeps its record as it is.
    if (!end.placed->is_line()) return;
    const structure_node& structure = *end.constraint.structure();
    d_node& other =
        &end.constraint == &structure.first_edge() ? structure.second_edge() : structure.first_edge();
    const edge_record other_end(other.first_edge());
    // Capturing overwrites the sign in the other end's own dimension. It is saved first and
    // restored once the side has been read, so that looking at the other end does not change its
    // configuration.
    const sign_snapshot saved(other_end.dimension);
    capture_side_line_point(other_end);
    const unsigned side = other_end.side();
    saved.restore();
    // Code 1 copies the other end's side and any other code swaps 1 and 2. With the other end on
    // side 2, code 1 stores 2 and code 2 stores 3 - 2 = 1. The code is the one that
    // sync_midpoint_side records.
    end.store_side(end.constraint.governing_data().current_sign().value == 1 ? side : 3 - side);
}

bool prepare(edge_record& record) {
    // The side goes in first, so that the target is read with it already in place.
    if (record.is(d_type::midpoint_end)) follow_other_side(record);
    return record.read_target();
}

// What an end follows when a second edge holds it too.
transform motion_with(const half_edge& end, const half_edge& other) {
    const transform own = midpoint_end_motion(end);
    // A second end brings the motion of its own midpoint, a middle adds nothing, and any other
    // constraint adds the motion of its far geometry if that has one.
    if (is_end(other)) return merge(own, midpoint_end_motion(other));
    if (is_middle(other)) return own;
    return merge(own, far_geometry_motion(other, true).value_or(transform{}));
}

// An end on a line through the other end has one place that is not the other end's own.
bool reflect_along_line(const edge_record& end, const edge_record& other, transform& motion) {
    const internal_geometry& other_end = end.constraint.structure_partner(end.edge.node())->geometry();
    // The shortcut holds only for a point end, kept at zero distance from a line that itself
    // passes through the other end. Otherwise `motion` is untouched and the caller goes on to the
    // general construction.
    if (!other.given->is_line() || !end.placed->is_point() || std::abs(other.value) > res_linear() ||
        !point_coincides_with_g(other_end, *other.given))
        return false;
    const vec2 origin = other_end.generic_point(), d = other.given->line_direction();
    // Projects the middle onto the line and goes as far again beyond it. With the other end at (0,
    // 0), d = (1, 0) and the middle at (3, 1), the end goes to (6, 0), and both ends are then
    // sqrt(10) from the middle. The formula needs d to have unit length.
    motion.translate(origin + 2 * dot(end.given->generic_point() - origin, d) * d -
                     end.placed->generic_point());
    return true;
}

readiness place_with(const edge_record& own, const edge_record& other, int code, bool translate_only,
                     transform& motion) {
    const bool end = own.is(d_type::midpoint_end);
    // A midpoint edge is treated as a distance without asking role_of. The records must come in
    // the order of leading() and with their targets read.
    switch (is_midpoint_edge(other.edge) ? edge_role::distance : role_of(other.edge)) {
    case edge_role::distance:
        if (end && !other.is(d_type::midpoint_centre) && reflect_along_line(own, other, motion))
            return readiness::placed;
        // By the order of leading(), `own` is a middle too here. Each middle lies on a line, and
        // parallel lines give no single crossing to move to.
        if (!end && other.is(d_type::midpoint_centre) && directions_parallel(*own.given, *other.given))
            return readiness::not_placed;
        return pair_problem_distance(own, other, code, motion, translate_only);
    case edge_role::angle:
        return end ? place_by_distance_and_angle(own, other, motion) : readiness::not_placed;
    case edge_role::minimising_distance: return distance_placement_nearest(own, other, motion);
    default: return readiness::not_placed;
    }
}

bool is_point_or_line(const pair_problem& pair) {
    return is_point_shape(*pair.given) || is_line_shape(*pair.given);
}

// The constraint sets the circle's radius once the centre is known.
bool gives_radius(const g_node& circle, const edge_record& record) {
    return !holds_centre(circle, record.edge) && is_point_or_line(record);
}

// Makes the record measure to the circle itself. It resets `placed` to the circle's geometry as it
// stands, so any move_placed for the rim has to come after this call.
void make_rim(edge_record& record, const g_node& circle) {
    record.constraint.target_value(); // brings a shared value up to date
    record.value = record.dimension->current_value();
    record.placed = &circle.geometry();
}

} // namespace

unsigned sign_words_relation(const d_node& a, const d_node& b) {
    // Both values are non-zero, which leaves 0 free for sign_relation_code to mean that no pairs
    // were found.
    return a.data()->current_sign() == b.data()->current_sign() ? 1 : 2;
}

configuration_result midpoint_single_code(half_edge& edge) {
    if (is_end(edge) && !edge.node().is_point()) {
        // The end's own side is captured before the two signs are compared, or the midpoint would
        // record a relation to an outdated side. The code is 0 either way, as a single edge offers
        // no choice.
        capture_side_line_point(edge_record(edge));
        sync_midpoint_side(edge);
    }
    return 0;
}

readiness replace_midpoint_one(half_edge& edge, replace_options options, transform& motion) {
    edge_record record(edge);
    // The followed motion goes both into the record, so that the remaining move is measured from
    // the moved place, and into `motion`. It stays in `motion` even if not_placed is returned
    // below.
    if (options.follow_motion && !options.translate_only) {
        const transform followed = is_end(edge) ? midpoint_end_motion(edge) : midpoint_centre_motion(edge);
        record.move_placed(followed);
        motion.then(followed);
    }
    if (!prepare(record)) return readiness::not_placed;
    switch (shapes_of(*record.placed, *record.given)) {
    case shape_pair::point_line: return record.capped(move_point_to_line(record, motion));
    case shape_pair::point_point: return record.capped(move_point_to_point(record, motion));
    case shape_pair::line_point: return record.capped(move_line_to_point(record, motion));
    default: return readiness::not_placed;
    }
}

configuration_result midpoint_pair_code(half_edge& a, half_edge& b, bool translate_only) {
    const auto [own, other] = leading(a, b);
    // Both sides are recorded ahead of the early returns, so that re-placement finds them
    // whichever way the analysis ends.
    sync_midpoint_side(*own);
    sync_midpoint_side(*other);
    // Two middles mean two lines, which cross at one point at most, so there is nothing to choose.
    if (is_middle(*own) && is_middle(*other)) return 0;
    if (!is_midpoint_edge(*other) && other->far_node().is_parameter_like()) return {};
    // A line at an angle has nothing to choose, whatever its reference is.
    if (is_end(*own) && role_of(*other) == edge_role::angle) return 0;
    return pair_problem_compare(edge_record(*own), edge_record(*other), translate_only);
}

readiness replace_midpoint_two(half_edge& a, half_edge& b, int code, replace_options options,
                               transform& motion) {
    const auto edges = leading(a, b);
    edge_record own(*edges.first), other(*edges.second);
    if (is_end(own.edge) && options.follow_motion && !options.translate_only) {
        const transform followed = motion_with(own.edge, other.edge);
        // Both records follow the same merged motion, so they keep their relation to each other
        // while the geometry is carried along.
        own.move_placed(followed);
        other.move_placed(followed);
        motion.then(followed);
    }
    if (!prepare(own) || !prepare(other)) return readiness::not_placed;
    const readiness result = place_with(own, other, code, options.translate_only, motion);
    // The records cap the result only when a middle takes part; between an end and another
    // constraint it is passed on as it is.
    return is_middle(own.edge) || is_middle(other.edge) ? own.capped(other.capped(result)) : result;
}

configuration_result midpoint_circle_code(g_node& circle, half_edge& a, half_edge& b) {
    const auto [own, other] = leading(a, b);
    if (is_middle(*other)) return {};
    // Here both edges hold the centre, so the circle is analysed like a point under two
    // constraints.
    if (!gives_radius(circle, edge_record(*other))) return midpoint_pair_code(a, b, false);
    sync_midpoint_side(*own);
    // The midpoint edge places the centre and the other edge then determines the radius, which
    // leaves no choice to encode.
    return 0;
}

readiness replace_midpoint_circle(g_node& circle, half_edge& a, half_edge& b, int code, bool follow_motion,
                                  transform& motion) {
    const auto [own, other] = leading(a, b);
    edge_record rim(*other);
    if (!gives_radius(circle, rim)) return replace_midpoint_two(a, b, code, {follow_motion}, motion);

    edge_record centre(*own);
    centre.placed = &circle.geometry();
    if (is_end(*own) && follow_motion) {
        const transform followed = motion_with(*own, *other);
        centre.move_placed(followed);
        motion.then(followed);
    }
    if (!prepare(centre)) return readiness::not_placed;
    // An end goes to a point, at its distance from the middle, while a middle goes onto the line
    // midway between the ends.
    is_end(*own) ? move_point_to_point(centre, motion) : move_point_to_line(centre, motion);
    // The rim is set up only now, because the radius depends on where the centre has gone. The
    // circle's geometry has not moved; `motion` tells fit_radius of the move.
    make_rim(rim, circle);
    return fit_radius(rim, motion);
}

configuration_result midpoint_circle_code(g_node& circle, half_edge& a, half_edge& b, half_edge& c) {
    const std::array<half_edge*, 3> edges = leading(a, b, c);
    // Only the leading edge may be a middle, though the others may be ends.
    if (is_middle(*edges[1]) || is_middle(*edges[2])) return {};
    for (const half_edge* edge : edges) sync_midpoint_side(*edge);
    const edge_record centre(*edges[0]), first(*edges[1]), second(*edges[2]);
    if (!is_point_or_line(first) || !is_point_or_line(second)) return {};

    const bool first_is_rim = gives_radius(circle, first), second_is_rim = gives_radius(circle, second);
    // Two rims and a centre condition are solved together. With one rim the code describes the two
    // edges that hold the centre, and with none the radius would be left open, so the result is
    // empty.
    if (first_is_rim && second_is_rim) return configuration_of_rims_and_centre(first, second, centre);
    if (!first_is_rim && !second_is_rim) return {};
    return midpoint_pair_code(centre.edge, first_is_rim ? second.edge : first.edge, false);
}

readiness replace_midpoint_circle(g_node& circle, half_edge& a, half_edge& b, half_edge& c, int code,
                                  bool follow_motion, transform& motion) {
    const std::array<half_edge*, 3> edges = leading(a, b, c);
    edge_record centre(*edges[0]), first(*edges[1]), second(*edges[2]);
    const bool first_is_rim = gives_radius(circle, first), second_is_rim = gives_radius(circle, second);
    // Exactly one rim: the two centre edges are placed as a pair, then the radius is fitted. The
    // lower of the two results is returned, so a good radius does not hide a poorly placed centre.
    if (first_is_rim != second_is_rim) {
        edge_record& rim = first_is_rim ? first : second;
        half_edge& also_centre = first_is_rim ? second.edge : first.edge;
        const readiness centred =
            replace_midpoint_two(centre.edge, also_centre, code, {follow_motion}, motion);
        if (!is_placed(centred)) return centred;
        make_rim(rim, circle);
        return std::min(centred, fit_radius(rim, motion));
    }
    // Past the branch above the two flags are equal, so testing the first also rules out two edges
    // that both hold the centre.
    if (!first_is_rim || !prepare(centre)) return readiness::not_placed;

    // Both rims are set up before they follow the motion, since make_rim would point them back at
    // the unmoved circle.
    make_rim(first, circle);
    make_rim(second, circle);
    if (is_end(centre.edge) && follow_motion) {
        const transform followed = midpoint_end_motion(centre.edge);
        first.move_placed(followed);
        second.move_placed(followed);
        motion.then(followed);
    }
    return replace_circle_by_rims_and_centre(first, second, centre, code, motion);
}

int sign_relation_code(half_edge& a, half_edge& b, half_edge& c, half_edge& d) {
    const auto paired = match_pairs_of_four({&a, &b, &c, &d});
    if (!paired) return 0;
    const auto side = [&](int i) {
        return sign_words_relation((*paired)[i]->constraint(), (*paired)[i + 1]->constraint());
    };
    // Packs one relation per pair, the first in the low four bits. Equal signs in the first pair
    // and different ones in the second give 1 + 16 * 2 = 33.
    return static_cast<int>(side(0) + 16 * side(2));
}

readiness replace_midpoint_of_pairs(half_edge& a, half_edge& b, half_edge& c, half_edge& d, int code,
                                    transform& motion) {
    // The pairs must come out in the order that sign_relation_code saw, because each digit of the
    // code belongs to one of them.
    const auto paired = match_pairs_of_four({&a, &b, &c, &d});
    if (!paired) return readiness::not_placed;
    const auto mid_line = [&](int i, int side) {
        const straight_line line =
            symmetry_line_within_model((*paired)[i]->far_node().geometry(),
                                       (*paired)[i + 1]->far_node().geometry(), static_cast<unsigned>(side));
        return internal_line(line.point, line.direction);
    };
    // Undoes the packing: 33 % 16 = 1 goes to the first pair and 33 / 16 % 16 = 2 to the second.
    // Parallel middle lines have no crossing, and then `motion` is left alone.
    const std::optional<vec2> crossing =
        line_line_intersection(mid_line(0, code % 16), mid_line(2, code / 16 % 16));
    if (!crossing) return readiness::not_placed;
    motion.translate(*crossing - (*paired)[0]->node().geometry().generic_point());
    return readiness::placed;
}

} // namespace rkn
