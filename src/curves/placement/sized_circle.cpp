// Analysis and re-placement of a circle whose radius is sought together with its centre.
#include "curves/measure/dimension_values.h"
#include "curves/pairs/circle_curve.h"
#include "curves/pairs/distance_angle.h"
#include "curves/pairs/moved_copy.h"
#include "curves/pairs/pair_sides.h"
#include "curves/pairs/shape_pair.h"
#include "curves/placement/analyse.h"
#include "curves/placement/circle_curve_side.h"
#include "curves/placement/circles/choose_construction.h"
#include "curves/placement/edge_record.h"
#include "curves/placement/follow_motion.h"
#include "curves/placement/free_circle.h"
#include "curves/placement/midpoint.h"
#include "curves/placement/replace.h"
#include "geometry/relations/kinds.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/dimensions/dimension_data.h"
#include "graph/node_predicates.h"
#include "numeric/circle_inversion.h"
#include "numeric/subproblem.h"
#include "partition/partition.h"
#include "resolution/member_subproblem.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>

namespace rkn {
namespace {

// Lets the functions below answer a refusal without naming the enumeration each time.
constexpr readiness not_placed = readiness::not_placed;

// The constraints on one circle, sorted into those on its rim and those on its centre. Against images every
// constraint counts as one on the rim.
class circle_records {
public:
    // The lists point into storage_, which has room for three records, so no more than three edges
    // may be passed, and a copied object would still point at the records of the original. The
    // size of `all` before the push is the next free slot. A given that is neither a curve nor a
    // point, such as a line, raises neither count.
    circle_records(g_node& circle, std::initializer_list<half_edge*> edges, configuration_image* image)
        : circle_(circle), image_(image) {
        for (half_edge* edge : edges) {
            edge_record& record = storage_[all.size()].emplace(*edge);
            all.push_back(&record);
            (!image && holds_centre(circle, *edge) ? centres : rims).push_back(&record);
            curves += is_curve_shape(*record.given);
            points += is_point_shape(*record.given);
        }
    }

    // Without an image the records stay as they were built. With one, each record compares the
    // image of its given geometry with the circle as it now stands.
    void prepare_analysis() {
        if (!image_) return;
        for (edge_record* record : all) {
            record->take_given_image(*image_);
            record->placed = &circle_.geometry();
        }
    }

    // A rim takes the dimension's own value, since its target assumes the present radius.
    bool prepare_placement() {
        // Centre constraints need a readable target, because the position is taken from it
        // directly.
        for (edge_record* centre : centres)
            if (!centre->read_target()) return false;
        for (edge_record* rim : rims) {
            // An unreadable rim target refuses the placement only when the constraint has a value
            // link. Otherwise the dimension's current value, taken below, is enough to go on with.
            if (!rim->read_target() && rim->constraint.value_link()) return false;
            if (image_) rim->take_given_image_and_value(*image_);
            rim->value = rim->dimension->current_value();
        }
        for (edge_record* record : all) record->placed = &circle_.geometry();
        return true;
    }

    // Checks the moved circle against its rim constraints, and lowers the result to what the values allow.
    readiness verified(readiness result, const transform& motion) const {
        // The signs are refreshed for every record, even after a failed construction, and before
        // the record caps the result, so the cap sees the refreshed constraint.
        for (const edge_record* record : all) {
            refresh_sign_after_replace(record->constraint);
            result = record->capped(result);
        }
        if (!is_placed(result)) return result;
        // Only rims are measured again; the centre constraints enter the result through their caps
        // alone. Against an image, a rim whose edge belongs to another node than this circle is
        // passed over.
        for (const edge_record* rim : rims) {
            const internal_geometry& own = rim->edge.node().geometry();
            if (image_ && &rim->edge.node() != &circle_) continue;
            // The test runs on a moved copy, so the circle itself is untouched when the placement
            // is refused.
            const moved_copy moved(own, motion);
            if (!is_beyond_resolution(moved, moved.circle_radius()) || !distance_holds(rim->on(moved)))
                return not_placed;
        }
        return result;
    }

    // `all` keeps the order in which the caller gave the edges, and the constructions rely on it;
    // rims and centres keep that order among themselves.
    small_vector<edge_record*, 3> all, rims, centres;
    int curves = 0;
    int points = 0;

private:
    g_node& circle_;
    configuration_image* image_;
    std::array<std::optional<edge_record>, 3> storage_;
};

// A circle that cannot be placed may fit when turned inside out, where the host allows that. The first round
// takes the records that the caller has sorted already; the circle's edges are sorted again once it is
// turned.
template <class Construct>
readiness place_either_way_out(circle_records& sorted, g_node& circle,
                               std::initializer_list<half_edge*> edges, configuration_image* image,
                               transform& motion, Construct construct) {
    // Each round builds into a fresh step, which joins the caller's motion only once verified, so
    // a failed first round leaves nothing behind for the second. Only a failed construction leads
    // to a turn: one that was built but then failed the check is returned at once. When the second
    // round cannot build either, circle_flip_inversion is called once more before the refusal.
    for (int round = 0; round < 2; ++round) {
        std::optional<circle_records> turned;
        circle_records& records = round == 0 ? sorted : turned.emplace(circle, edges, image);
        transform step;
        if (!records.prepare_placement()) break;
        const readiness built = construct(records, step);
        const readiness result = records.verified(built, step);
        if (is_placed(result)) motion.then(step);
        if (is_placed(built) || !circle_flip_inversion(circle)) return result;
    }
    return not_placed;
}

// ---- Two constraints

readiness construct_by_two_rims(const pair_problem& a, const pair_problem& b, int code, transform& motion) {
    // The code is passed on except for two lines, which have no alternative to choose. For two
    // points the flag says that the values have opposite signs: 3 and -2 multiply to -6 and set
    // it, while 3 and 2, or a zero value, do not. The point and line construction expects the
    // point first, so the line_point case swaps the records and reads the sign from b.
    switch (shapes_of(*a.given, *b.given)) {
    case shape_pair::point_point:
        return replace_free_circle_two_points(a, b, code, a.value * b.value < 0, motion);
    case shape_pair::point_line: return replace_free_circle_point_line(a, b, code, a.value < 0, motion);
    case shape_pair::line_point: return replace_free_circle_point_line(b, a, code, b.value < 0, motion);
    case shape_pair::line_line: return replace_free_circle_two_lines(a, b, motion);
    default: return not_placed;
    }
}

// Moves the centre without regard to the radius, which the caller fits afterwards. A point fixes
// the centre outright, while a line leaves it free to slide, so there the order mode decides which
// position on the line is taken. Other shapes are refused.
readiness move_centre(const edge_record& centre, transform& motion) {
    if (is_point_shape(*centre.given)) return move_point_to_point(centre, motion);
    if (!is_line_shape(*centre.given)) return not_placed;
    if (current_partition().order_mode != solving_mode::minimum_move)
        return move_point_to_line(centre, motion);
    return place_at_line_foot_offset(*centre.placed, centre.on(centre.edge.node().geometry()), motion);
}

// The radius plays no part, or there is no construction that could choose one.
bool keeps_radius(const circle_records& records) { return records.curves > 0 || records.rims.empty(); }

// ---- Three constraints

// Of two constraints, the one that the parameter edge holds to its curve, and the other.
struct held_contact {
    half_edge* to_curve = nullptr;
    half_edge* other = nullptr;
};

// The valued parameter node is preferred, and the one on the edge serves when there is none. The
// match is by identity of the constraint, not by its kind. If the parameter belongs to neither a
// nor b, both pointers stay null, which the callers test through to_curve.
held_contact find_held_contact(half_edge& a, half_edge& b, const half_edge& parameter_edge) {
    const d_node& link = parameter_edge.constraint();
    const p_node* parameter = link.valued_p_node() ? link.valued_p_node() : link.edge_p_node();
    if (parameter && &parameter->constraint() == &a.constraint()) return {&a, &b};
    if (parameter && &parameter->constraint() == &b.constraint()) return {&b, &a};
    return {};
}

// Only the other constraint has its target read. If that fails the answer is code 0 and not an
// empty result, and it is then replace_held_contact that refuses.
configuration_result analyse_held_contact(g_node& circle, held_contact contact) {
    if (!contact.to_curve) return {};
    edge_record to_curve(*contact.to_curve), other(*contact.other);
    if (!other.read_target()) return 0;
    return curve_normal_configuration(to_curve.on(circle.geometry()), other.on(circle.geometry()));
}

// The contact with the curve takes the dimension's current value, as rims do elsewhere, while the
// other constraint must have a readable target.
readiness replace_held_contact(g_node& circle, held_contact contact, int code, transform& motion) {
    if (!contact.to_curve) return not_placed;
    edge_record to_curve(*contact.to_curve), other(*contact.other);
    if (!other.read_target()) return not_placed;
    to_curve.value = to_curve.dimension->current_value();
    return replace_on_curve_normal(to_curve.on(circle.geometry()), other.on(circle.geometry()), code, motion);
}

// With three records this leaves no room for a line, which is what the construction with a curve
// needs.
bool is_one_curve_and_two_points(const circle_records& records) {
    return records.curves == 1 && records.points == 2;
}

// Chooses the construction by how many constraints hold the centre: none leaves three rims, one
// leaves two rims, and two leave one rim. The caller lets a curve through only together with two
// points and no centre constraint.
readiness construct_by_three(const circle_records& records, int code, bool follow_motion, transform& motion) {
    const auto &rims = records.rims, &centres = records.centres;
    if (records.curves > 0) {
        // The points must come before the curve. Given point, curve, point, the partition yields
        // point, point, curve, with the two points still in their given order.
        std::array<edge_record*, 3> sorted{records.all[0], records.all[1], records.all[2]};
        std::stable_partition(sorted.begin(), sorted.end(),
                              [](edge_record* r) { return is_point_shape(*r->given); });
        return place_circle_at_distances_with_curve(*sorted[0], *sorted[1], *sorted[2], motion);
    }
    if (centres.empty()) return replace_circle_by_rims({*rims[0], *rims[1], *rims[2]}, code, motion);
    if (centres.size() == 1)
        return replace_circle_by_rims_and_centre(*rims[0], *rims[1], *centres[0], code, motion);
    if (rims.empty()) return not_placed;

    // Two centre constraints settle the position whatever the radius is, so they are solved first
    // as an ordinary pair, and the radius is then fitted to the one rim left.
    const readiness centred =
        replace_geometry_two(centres[0]->edge, centres[1]->edge, code, {follow_motion}, motion);
    if (!is_placed(centred)) return centred;
    // Worked on as a copy, so that the signs set below do not reach the stored record.
    pair_problem rim = *rims[0];
    // A rim given last has its side of the curve read again with the centre already moved. Only
    // the signs are carried back: the rim still refers to the unmoved circle, since fit_radius is
    // given the motion as well.
    if (rims[0] == records.all[2]) {
        const moved_copy circle(*rim.placed, motion);
        pair_problem moved = rim.on(circle);
        refresh_circle_curve_side(moved);
        rim.signs = moved.signs;
    }
    // The lower of the two results stands, so a good radius cannot hide a weaker position.
    return std::min(centred, fit_radius(rim, motion));
}

// The solve moves the circle itself, so nothing is left to compose.
readiness replace_three_numerically(g_node& circle, std::array<half_edge*, 3> edges, bool follow_motion) {
    // Edges that are not attached are attached for the solve only. Those already attached are not
    // recorded, so the loop at the end leaves them alone.
    edge_stack borrowed;
    for (half_edge* edge : edges) {
        if (edge->is_attached()) continue;
        edge->attach();
        borrowed.push(edge);
    }
    solve_result solved = solve_result::failed;
    {
        // The inner block ends the life of the subproblem before the borrowed edges are detached.
        // If gathering finds no members, `solved` keeps its initial value and the placement is
        // refused.
        member_subproblem problem(circle, cluster_relation::identical);
        problem.gather();
        if (!problem.members.empty()) {
            subproblem_prepare(problem);
            solved = subdiagram_solve(problem, {.realign = follow_motion});
        }
    }
    for (half_edge* edge : borrowed.oldest_first()) edge->detach();
    if (!is_solved(solved)) return not_placed;
    // Any solved outcome other than plain `solved` counts as degenerate.
    return solved == solve_result::solved ? readiness::placed : readiness::degenerate;
}

} // namespace

// The branches follow the same order as in replace_circle_by_two, so a code is read by the
// construction it was made for. Change both together.
configuration_result configuration_of_circle_by_two(g_node& node, half_edge& a, half_edge& b,
                                                    configuration_image* image) {
    if (is_midpoint_edge(a) || is_midpoint_edge(b)) return midpoint_circle_code(node, a, b);
    circle_records records(node, {&a, &b}, image);
    if (keeps_radius(records)) return configuration_of_constraint_pair(a, b, false, image);
    records.prepare_analysis();

    const edge_record &first = *records.all[0], &second = *records.all[1];
    const shape_pair given = shapes_of(*first.given, *second.given);
    // Structure edges and shapes outside the point and line pairs have no construction here.
    if (given == shape_pair::other || first.is_structure_edge() || second.is_structure_edge()) return {};
    // One constraint holds the centre and the other the rim, so there is nothing to number. The
    // side of the centre is captured here instead, for the later placement to follow.
    if (!records.centres.empty()) {
        const edge_record& centre = *records.centres[0];
        is_point_shape(*centre.given) ? capture_side_two_circles(centre) : capture_side_point_line(centre);
        return 0;
    }
    // The point goes first, as in the construction. Two lines fall to the default, code 0, since
    // their construction takes no code.
    switch (given) {
    case shape_pair::point_point: return circle_two_point_code(first, second);
    case shape_pair::point_line: return circle_point_line_code(first, second);
    case shape_pair::line_point: return circle_point_line_code(second, first);
    default: return 0;
    }
}

// Pairs that keep the radius go to the ordinary two-constraint placement; the rest are tried with
// the circle as it is and, if need be, turned.
readiness replace_circle_by_two(g_node& node, half_edge& a, half_edge& b, int code, bool follow_motion,
                                transform& motion, configuration_image* image) {
    if (is_midpoint_edge(a) || is_midpoint_edge(b))
        return replace_midpoint_circle(node, a, b, code, follow_motion, motion);
    circle_records sorted(node, {&a, &b}, image);
    if (keeps_radius(sorted)) return replace_geometry_two(a, b, code, {follow_motion}, motion, image);

    return place_either_way_out(sorted, node, {&a, &b}, image, motion,
                                [&](circle_records& records, transform& step) {
                                    // The records must come from the lambda's argument and not
                                    // from `sorted`, since the second round has its own.
                                    edge_record &first = *records.all[0], &second = *records.all[1];
                                    if (follow_motion) follow_known_geometry(first, second, step);
                                    if (records.centres.empty())
                                        return construct_by_two_rims(first, second, code, step);
                                    // The centre goes first because the rim's distance, and so the
                                    // radius, depends on where it lands. A rim is sure to exist
                                    // here, as keeps_radius has sent pairs without one elsewhere.
                                    if (!is_placed(move_centre(*records.centres[0], step))) return not_placed;
                                    return fit_radius(records.rims[0]->on(node.geometry()), step);
                                });
}

configuration_result configuration_of_three_geometries(g_node& node, half_edge& a, half_edge& b, half_edge& c,
                                                       configuration_image* image, bool allow_curves) {
    // The parameter edge is recognised only as the third argument.
    if (c.constraint().is(d_type::curve_parameter))
        return analyse_held_contact(node, find_held_contact(a, b, c));
    if (is_midpoint_edge(a) || is_midpoint_edge(b) || is_midpoint_edge(c))
        return midpoint_circle_code(node, a, b, c);

    circle_records records(node, {&a, &b, &c}, image);
    const auto &rims = records.rims, &centres = records.centres;
    if (std::any_of(records.all.begin(), records.all.end(),
                    [](edge_record* r) { return r->is_structure_edge(); }))
        return {};
    // Accepted whether or not allow_curves is set, because this set has a direct construction.
    if (is_one_curve_and_two_points(records) && centres.empty()) return 1;
    if (records.curves > 0) {
        const auto is_moving_curve = [](edge_record* r) {
            return is_curve_node(r->edge.node()) && !must_not_move(r->edge.node());
        };
        if (!allow_curves || std::any_of(records.all.begin(), records.all.end(), is_moving_curve)) return {};
        // replace_geometry_three gives such sets to the numerical solve, which takes no code.
        return {0, false};
    }

    // Images come into play only for sets without curves. As every record then counts as a rim,
    // the branches with centres below are reached only without an image.
    records.prepare_analysis();
    if (centres.empty()) return configuration_of_rims({*rims[0], *rims[1], *rims[2]});
    if (centres.size() == 1) return configuration_of_rims_and_centre(*rims[0], *rims[1], *centres[0]);
    // Three constraints on the centre say nothing about the radius.
    if (rims.empty()) return {};
    // The code belongs to the two centre constraints alone, and construct_by_three hands it back
    // to the same kind of pair.
    return configuration_of_constraint_pair(centres[0]->edge, centres[1]->edge);
}

// The tests run in the order of configuration_of_three_geometries, which keeps each code with its
// construction.
readiness replace_geometry_three(g_node& node, half_edge& a, half_edge& b, half_edge& c, int code,
                                 bool follow_motion, transform& motion, configuration_image* image) {
    if (c.constraint().is(d_type::curve_parameter))
        return replace_held_contact(node, find_held_contact(a, b, c), code, motion);
    if (is_midpoint_edge(a) || is_midpoint_edge(b) || is_midpoint_edge(c))
        return replace_midpoint_circle(node, a, b, c, code, follow_motion, motion);
    circle_records sorted(node, {&a, &b, &c}, image);
    // Any curve set but the one with a direct construction is solved numerically, and then
    // `motion` is left as it came.
    if (sorted.curves > 0 && !(is_one_curve_and_two_points(sorted) && sorted.centres.empty()))
        return replace_three_numerically(node, {&a, &b, &c}, follow_motion);

    return place_either_way_out(sorted, node, {&a, &b, &c}, image, motion,
                                [&](circle_records& records, transform& step) {
                                    return construct_by_three(records, code, follow_motion, step);
                                });
}

} // namespace rkn
