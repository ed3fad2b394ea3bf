/*
 * Decides which kinds of geometry a relation can join, tests whether it holds for a pair, and
 * hands findings to the host. A test answers with contact places, two lists kept in step with one
 * entry per side; a relation that has no position still gives one empty entry, so the length is
 * the number of findings. The kind rules have to be asked before a pair is tested. Classes worked
 * out earlier are reported again from the signed numbers on the nodes.
 */
#include "automation/deduction/deduction_tests.h"

#include "geometry/internal_geometry.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/identity_tests.h"
#include "graph/class_ids.h"
#include "graph/g_node.h"
#include "host/frustum_calls.h"
#include "partition/partition.h"

#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace rkn {
namespace {

using gk = geometry_kind;

bool one_of(gk kind, std::initializer_list<gk> kinds) {
    for (gk k : kinds)
        if (k == kind) return true;
    return false;
}

bool is_round(gk kind) { return kind == gk::circle || kind == gk::circle_variant; }

// Geometry that can touch another along a curve.
bool is_contact_curve(gk kind) {
    return one_of(kind, {gk::circle, gk::ellipse, gk::parametric, gk::spline, gk::circle_variant,
                         gk::curve_offset, gk::ellipse_offset});
}

// Where a position on the geometry reaches the host: a help point on these, a parameter on curves.
bool takes_help_point(gk kind) {
    return one_of(kind, {gk::circle, gk::ellipse, gk::circle_variant, gk::ellipse_offset});
}
// Together with takes_help_point this covers the seven kinds of is_contact_curve, with none in
// both. Points and lines are in neither, so no position is passed for them.
bool takes_parameter(gk kind) { return one_of(kind, {gk::parametric, gk::spline, gk::curve_offset}); }

// An identical relation reaches the host as a coincidence.
RKN_d_type reported(d_type type) {
    return static_cast<RKN_d_type>(type == d_type::identical ? d_type::coincident : type);
}

// The host knows a proxy by the node that it stands for.
g_node& reported(g_node& node) { return node.proxy_original(); }
// Goes through the original as well, so that the node and the item given to the host belong
// together.
void* item_of(g_node& node) { return reported(node).geometry().application_pointer(); }

// The pairs of locally extreme distance that lie closer than `linear`.
contact_places close_extreme_pairs(const internal_geometry& a, const internal_geometry& b, double linear) {
    // Both lists are filled in the same step, so that entry i of one belongs to entry i of the
    // other.
    contact_places kept;
    for (const position_pair& pair : extreme_distance_pairs(a, b, pair_search::distance)) {
        // A distance equal to the tolerance is already too far. With a tolerance of 0.01, pairs
        // 0.002 and 3 apart leave one place.
        if (length(pair.first.point() - pair.second.point()) >= linear) continue;
        kept.first.push_back(pair.first);
        kept.second.push_back(pair.second);
    }
    return kept;
}

// One place, on whichever of the two is `curve`, at its point nearest the other.
contact_places one_place_on(const internal_geometry& curve, const internal_geometry& a,
                            const internal_geometry& b) {
    // `curve` is compared by address, so it must be `a` or `b` itself and not a copy.
    const internal_geometry& other = &curve == &a ? b : a;
    const point_pair nearest = g_nearest_points(curve, other);
    position_record place(curve);
    // The curve was passed first, so the first of the nearest points is the one that lies on it.
    place.set_point(nearest.first);
    contact_places one;
    // The side that is not the curve gets an empty record, which keeps the two lists equally long.
    one.first.push_back(&curve == &a ? place : position_record());
    one.second.push_back(&curve == &b ? place : position_record());
    return one;
}

// The empty entry matters: it makes the size 1, which deduce_pair counts as one finding, while an
// empty result means that the relation does not hold.
contact_places one_place_without_positions() {
    contact_places one;
    one.first.emplace_back();
    one.second.emplace_back();
    return one;
}

} // namespace

// Answers for the first geometry of a pair. deduction_pair_allowed then judges the second, and for
// several types relies on this check having passed.
bool deduction_kind_allowed(d_type type, geometry_kind k) {
    switch (type) {
    case d_type::concentric: return one_of(k, {gk::point, gk::circle, gk::ellipse, gk::circle_variant});
    case d_type::parallel:
    case d_type::perpendicular: return one_of(k, {gk::line, gk::ellipse, gk::parametric, gk::spline});
    case d_type::coincident: return true;
    case d_type::tangent:
    case d_type::normal: return k == gk::line || is_contact_curve(k);
    case d_type::identical: return !one_of(k, {gk::parametric, gk::spline, gk::scalable_set, gk::set});
    case d_type::symmetric:
        return one_of(k, {gk::point, gk::line, gk::circle, gk::ellipse, gk::circle_variant});
    case d_type::equal_radius: return is_round(k);
    case d_type::equal_distance:
    case d_type::midpoint: return k == gk::point || k == gk::line;
    default: return false;
    }
}

// For concentric, parallel, perpendicular and equal radius only the second kind is looked at, so
// the first must already have passed deduction_kind_allowed.
bool deduction_pair_allowed(d_type type, geometry_kind k1, geometry_kind k2) {
    switch (type) {
    case d_type::concentric: return one_of(k2, {gk::point, gk::circle, gk::ellipse, gk::circle_variant});
    case d_type::parallel:
    case d_type::perpendicular: return one_of(k2, {gk::line, gk::ellipse, gk::parametric, gk::spline});
    // Exactly one of the two must be a point: point with line passes, while point with point and
    // line with circle do not.
    case d_type::coincident: return (k1 == gk::point) != (k2 == gk::point);
    case d_type::tangent:
    // A line may be on either side, but two lines are refused, because at least one of the two
    // must be a curve.
    case d_type::normal: return is_contact_curve(k2) || (k2 == gk::line && is_contact_curve(k1));
    case d_type::identical:
    case d_type::symmetric: return k1 == k2 || (is_round(k1) && is_round(k2));
    case d_type::equal_radius: return is_round(k2);
    case d_type::equal_distance:
        return (k1 == gk::point || k1 == gk::line) && (k2 == gk::point || k2 == gk::line);
    case d_type::midpoint: return k1 == k2;
    default: return false;
    }
}

bool geometry_is_bounded(const internal_geometry& geometry) { return geometry.is_bounded(); }

// Free-form curves, curve offsets and bounded geometry can give several places, found as close
// extreme pairs. Other geometry gets a single test of the point against it and at most one place.
contact_places coincidence_positions(const internal_geometry& a, const internal_geometry& b,
                                     deduction_tolerances tolerances) {
    const auto is_curve_kind = [](gk k) { return one_of(k, {gk::parametric, gk::spline, gk::curve_offset}); };
    if (is_curve_kind(a.kind()) || is_curve_kind(b.kind()) || geometry_is_bounded(a) ||
        geometry_is_bounded(b))
        return close_extreme_pairs(a, b, tolerances.linear);
    if (!point_coincides_with_g(a, b, tolerances.linear, tolerances.angular)) return {};
    // A position is worth giving only where the point lies on a geometry that takes a help point.
    // A point on an unbounded line holds without one.
    const internal_geometry* curve = takes_help_point(b.kind()) && a.is_point()   ? &b
                                     : takes_help_point(a.kind()) && b.is_point() ? &a
                                                                                  : nullptr;
    return curve ? one_place_on(*curve, a, b) : one_place_without_positions();
}

// A line with a circle or an ellipse gives at most one place, from the nearest points. Other pairs
// can touch in several places, and each extreme pair that is close enough counts.
contact_places tangency_positions(const internal_geometry& a, const internal_geometry& b, double linear) {
    const auto is_round_or_ellipse = [](gk k) { return k == gk::circle || k == gk::ellipse; };
    const internal_geometry* curve = a.is_line() && is_round_or_ellipse(b.kind())   ? &b
                                     : b.is_line() && is_round_or_ellipse(a.kind()) ? &a
                                                                                    : nullptr;
    if (!curve) return close_extreme_pairs(a, b, linear);
    const point_pair nearest = g_nearest_points(a, b);
    if (!nearest.found || length(nearest.first - nearest.second) >= linear) return {};
    return one_place_on(*curve, a, b);
}

contact_places normal_positions(const internal_geometry& a, const internal_geometry& b, double angular) {
    contact_places kept;
    for (const position_pair& pair : intersection_pairs(a, b)) {
        // For unit tangents the product is the cosine of the angle between them, close to 0 near a
        // right angle. With a tolerance of 0.01, 89.9 degrees gives about 0.0017 and is kept,
        // while 60 degrees gives 0.5 and is dropped.
        if (std::abs(dot(a.tangent_at(pair.first), b.tangent_at(pair.second))) >= angular) continue;
        kept.first.push_back(pair.first);
        kept.second.push_back(pair.second);
    }
    return kept;
}

// The answer is the number of places where the relation holds, 0 when it does not, and is the same
// with and without `report`.
int deduce_pair(d_type type, g_node& a, g_node& b, deduction_tolerances tolerances, bool report) {
    const internal_geometry &ga = a.geometry(), &gb = b.geometry();
    // Geometry that shares an offset root is not tested for tangent or normal, and such a pair
    // gives 0.
    const bool apart = &a.offset_root_node() != &b.offset_root_node();
    const auto holds = [&](bool yes) { return yes ? one_place_without_positions() : contact_places(); };
    contact_places found;
    switch (type) {
    case d_type::concentric: found = holds(points_coincide(ga, gb, tolerances.linear)); break;
    case d_type::parallel: found = holds(directions_parallel(ga, gb, tolerances.angular)); break;
    case d_type::perpendicular: found = holds(directions_perpendicular(ga, gb, tolerances.angular)); break;
    case d_type::identical:
        found = holds(geometries_identical(ga, gb, tolerances.linear, tolerances.angular));
        break;
    case d_type::equal_radius: found = holds(same_radii(ga, gb, tolerances.linear)); break;
    case d_type::coincident: found = coincidence_positions(ga, gb, tolerances); break;
    case d_type::tangent:
        if (apart) found = tangency_positions(ga, gb, tolerances.linear);
        break;
    case d_type::normal:
        if (apart) found = normal_positions(ga, gb, tolerances.angular);
        break;
    default: break;
    }
    // Leaving here lets classes use the test without a callback for every pair.
    if (!report) return found.size();

    const bool contact = type == d_type::coincident || type == d_type::tangent || type == d_type::normal;
    for (int i = 0; i < found.size(); ++i) {
        // `places` keeps pointers into this array, so it must live until the callback returns.
        // Both are made anew for each place, so nothing carries over from the one before.
        vec2 help[2];
        proposal_help places;
        const auto take = [&](const g_node& node, const position_record& place, int side) {
            // An empty record, as one_place_on leaves for the side that is not the curve, passes
            // no position on.
            if (!contact || !place.exists()) return;
            if (takes_help_point(node.kind())) {
                help[side] = place.point();
                (side == 0 ? places.point1 : places.point2) = &help[side];
            } else if (takes_parameter(node.kind())) {
                (side == 0 ? places.parameter1 : places.parameter2) = place.parameter();
            }
        };
        take(a, found.first[static_cast<std::size_t>(i)], 0);
        take(b, found.second[static_cast<std::size_t>(i)], 1);
        // One callback goes out per place, so two curves touching twice are reported twice, each
        // time with other positions.
        frustum_deduced_constraint(reported(type), &reported(a), &reported(b), nullptr, item_of(a),
                                   item_of(b), nullptr, places);
    }
    return found.size();
}

// The fourth geometry decides the callback: with it, two pairs of equal distance; without it, a
// pair followed by its axis or middle point.
void report_deduced_geometries(d_type type, g_node& a, g_node& b, g_node& c, g_node* d) {
    if (d) {
        frustum_deduced_constraint4(reported(type), &reported(a), &reported(b), &reported(c), &reported(*d),
                                    item_of(a), item_of(b), item_of(c), item_of(*d));
        return;
    }
    frustum_deduced_constraint(reported(type), &reported(a), &reported(b), &reported(c), item_of(a),
                               item_of(b), item_of(c), {});
}

// Entry i of both arrays describes the same member. The arrays are locals, so their pointers are
// good only during the call.
void deduction_candidate::report(d_type type) const {
    std::vector<void*> nodes, items;
    for (g_node* member : members_) {
        nodes.push_back(&reported(*member));
        items.push_back(item_of(*member));
    }
    frustum_deduced_class(reported(type), size(), nodes.data(), items.data());
}

// Rebuilds classes from the numbers that an earlier run left: -k marks the geometry that starts a
// class and k its members. If the list holds A = -1, B = 0, C = 1 and D = 1, the class A, C, D is
// reported and B is passed over.
int report_cached_classes(partition& p, d_type type) {
    // The members of each class by its number, where they stand: in the list, or waiting apart.
    std::map<int, std::vector<std::pair<std::size_t, g_node*>>> members;
    const bool identical = type == d_type::identical;
    std::size_t place = 0;
    for (g_node& node : identical ? p.identical.identical_list : p.unknown_list) {
        const int id = identical ? node.cluster_id() : class_id_for_d_type(node, type);
        if (id > 0) members[id].emplace_back(place, &node);
        ++place;
    }
    int reports = 0;
    place = 0;
    for (g_node& a : p.unknown_list) {
        // Counted before the test below can skip the node, so that places here agree with those of
        // the first walk, which counts every node too.
        const std::size_t at = place++;
        const int id = class_id_for_d_type(a, type);
        if (id >= 0) continue;
        deduction_candidate found(a);
        if (const auto known = members.find(-id); known != members.end())
            for (const auto& [where, member] : known->second)
                if (identical || where > at) found.add(*member);
        found.report(type);
        ++reports;
    }
    return reports;
}

} // namespace rkn
