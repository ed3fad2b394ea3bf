/*
 * Finds contacts that the geometry already shows as drawn, and records them as retired constraints
 * in the caller's `implied` ring. The searches for points on curves and for tangencies read their
 * candidates into outlines, whose cheap test drops distant pairs before the exact geometry is
 * asked; the tangency search of a long list also narrows its pairs through an index along x.
 * Component marks spare nodes that are already joined from being compared again. The searches
 * within a set share one pairing routine, which also moves constrained, unfrozen members to the
 * front of the list. The spline searches look at fixed splines alone.
 */
#include "partition/analysis/implied_contacts.h"

#include "foundation/interval_overlaps.h"
#include "foundation/small_vector.h"
#include "geometry/internal_geometry.h"
#include "geometry/position_record.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/identity_tests.h"
#include "geometry/relations/pairs.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_node.h"
#include "graph/incident_queries.h"
#include "graph/node_predicates.h"
#include "graph/queries/configuration_tests.h"
#include "graph/queries/relation_queries.h"
#include "graph/walks/marking_walks.h"
#include "partition/analysis/implied_relations.h"

#include <algorithm>
#include <utility>

namespace rkn {
namespace {

bool is_live(const g_node& node) { return !has_only_retired_edges(node); }
bool is_conic_or_line(const g_node& node) { return node.is_line() || node.is_circle() || node.is_ellipse(); }
// Two lines never touch: one of two that do is a conic that is no line.
bool is_curved_conic(const g_node& node) { return is_conic_or_line(node) && !node.is_line(); }

// A node's shape, read once, by which nearly all pairs are ruled out with a few multiplications.
struct outline {
    // The initializer of `exact` reads the member `is_line`, so `is_line` has to stay declared
    // before it.
    explicit outline(g_node& of)
        : node(&of), is_line(of.is_line()), exact(is_line || of.is_point() || of.is_circle()) {
        // An ellipse, a parametric curve or a spline has no outline simple enough for the quick
        // test, so its position fields are not filled in and must not be read.
        if (!exact) return;
        origin = of.geometry().generic_point();
        if (is_line) direction = of.geometry().line_direction();
        if (of.is_circle()) radius = std::abs(of.geometry().circle_radius());
    }

    // A true answer only means that the pair deserves the exact test; a false one drops it for
    // good. The test therefore has to err towards true.
    bool may_touch(const outline& other) const {
        if (is_line && other.is_line) return false;
        if (!exact || !other.exact) return true;
        // Swapping the two puts the line on the left, so that the line case below is written once.
        if (other.is_line) return other.may_touch(*this);
        const double slack = 4 * res_linear();
        const vec2 between = other.origin - origin;
        // The cross product is the distance from the line to the centre, given a direction of unit
        // length. A point has radius 0, so it passes only within the slack.
        if (is_line) return std::abs(cross(direction, between)) < other.radius + slack;
        // Radii 3 and 1 with centres 5 apart give 25 against about 16, and the pair is dropped. A
        // small circle deep inside a large one still passes, since only separation from outside is
        // tested.
        const double reach = radius + other.radius + slack;
        return length_squared(between) < reach * reach;
    }

    g_node* node;
    bool is_line;
    // While this is false, `may_touch` answers true for every partner, and `origin`, `direction`
    // and `radius` mean nothing.
    bool exact;
    vec2 origin;
    vec2 direction;
    double radius = 0;
};

// The outlines of a partition's curves; most partitions have few, which then stay on the stack.
using outline_list = small_vector<outline, 16>;

// The curves after one in a list that `outline::may_touch` can pass, in list order: every curve after it,
// except that a circle skips the circles too far from it along x. Built from outlines, which do not change; a
// short list is not indexed.
class later_curves_near {
public:
    // Keeps a reference to the list, which must outlive this object and keep its order, because
    // results are positions in it.
    explicit later_curves_near(const outline_list& curves) : curves_(curves) {
        if (count() < many_curves) return;
        indexed_ = true;
        for (std::size_t i = 0; i < count(); ++i) {
            if (!is_circle(curves[static_cast<int>(i)])) {
                // Lines and ellipses have no usable extent here, so they are entered without
                // bounds and stay among the candidates of every circle before them.
                index_.add_unbounded(i);
                continue;
            }
            const auto [lower, upper] = extent(curves[static_cast<int>(i)]);
            index_.add(i, lower, upper);
        }
    }

    // The result is a buffer that the next call overwrites, so a caller has to finish with one
    // list before asking for another.
    const std::vector<std::size_t>& of(std::size_t first) {
        found_.clear();
        if (indexed_ && is_circle(curves_[static_cast<int>(first)])) {
            const auto [lower, upper] = extent(curves_[static_cast<int>(first)]);
            index_.overlapping_above(first, lower, upper, found_);
        } else {
            for (std::size_t i = first + 1; i < count(); ++i) found_.push_back(i);
        }
        return found_;
    }

private:
    std::size_t count() const { return static_cast<std::size_t>(curves_.size()); }
    // A point would pass this test too, so the list must hold curves only, as the one built in
    // `implied_tangencies` does.
    static bool is_circle(const outline& curve) { return curve.exact && !curve.is_line; }
    // Circles that may touch are less than both radii and the slack apart, so also along x. The extent is
    // wider by the slack again, and by a part in 10^9 to cover rounding far from the origin.
    static std::pair<double, double> extent(const outline& circle) {
        constexpr double rounding = 1e-9;
        // A circle of radius 5 centred at x = 100 gets a reach of 5 plus four resolutions, plus
        // about 1e-7 for its distance from the origin. Too wide an extent costs a few extra tests;
        // too narrow a one would lose a contact.
        const double reach =
            (circle.radius + 4 * res_linear()) * (1 + rounding) + rounding * std::abs(circle.origin.x);
        return {circle.origin.x - reach, circle.origin.x + reach};
    }
    static constexpr std::size_t many_curves = 64;

    const outline_list& curves_;
    bool indexed_ = false;
    interval_overlaps index_;
    std::vector<std::size_t> found_;
};

// The outlines keep the order of the list and point to its nodes, so they serve only while those
// nodes live and their geometry stays put.
template <class Test>
outline_list outlines_of(const node_list& list, Test wanted) {
    outline_list outlines;
    outlines.reserve(list.size());
    for (g_node& node : list)
        if (wanted(node)) outlines.push_back(outline(node));
    return outlines;
}

// A coincidence with a curve has to say where on the curve it holds.
void add_coincidence_if_met(g_node& a, g_node& b, constraint_ring& implied) {
    // At most one coincidence is added: the first pair of positions within the linear resolution
    // is taken, and the rest are left. When none is that close, nothing is added.
    for (const position_pair& pair :
         extreme_distance_pairs(a.geometry(), b.geometry(), pair_search::distance)) {
        if (distance(pair.first.point(), pair.second.point()) > res_linear()) continue;
        // The positions on both geometries are stored with the constraint, which is why it is
        // built here and not through `add_retired`.
        auto holder = std::make_unique<value_holder>(d_type::coincident);
        holder->set_first_position(pair.first, a.geometry());
        holder->set_second_position(pair.second, b.geometry());
        auto& coincidence = *new d_node(d_type::coincident, a, b, implied, {std::move(holder)});
        coincidence.reset();
        coincidence.retired = true;
        return;
    }
}

// Searching a free-form curve is dear, and only of use when the point lies on something that touches the
// curve.
bool is_worth_searching(g_node& point, g_node& curve) {
    // A fixed neighbour does not count as a reason to search; the point has to be coincident,
    // through its cluster, with a tangent neighbour that is not fixed.
    for (g_node* touching : neighbours(curve, d_type::tangent))
        if (!touching->is_fixed_geometry() && find_coincident_in_cluster(point, *touching)) return true;
    return false;
}

// Answers whether the curve has been dealt with.
bool try_point_on_curve(g_node& point, g_node& curve, constraint_ring& implied) {
    if (curve.is_parametric_or_spline()) {
        if (!is_worth_searching(point, curve)) return false;
        // Once searched, the curve counts as dealt with even when the point turns out not to meet
        // it, so the same point does not pay for a second search of its component.
        add_coincidence_if_met(point, curve, implied);
        return true;
    }
    if (!point_coincides_with_g(point.geometry(), curve.geometry()) ||
        !line_configuration_test(point, curve, curve.geometry()))
        return false;
    add_retired(point, curve, d_type::coincident, implied);
    return true;
}

// Gives `compare` each member that is constrained and not frozen, with those that it has not been compared
// with.
template <class Compare>
void compare_members(node_list& members, Compare compare) {
    // With members A, B and C, of which only A is idle or frozen, `partners` becomes A, C, B. C is
    // then given A and B, and B is given A alone: no pair comes twice, and two idle members are
    // never paired.
    if (members.size() < 2) return;
    std::vector<outline> partners, leading;
    for (g_node& member : members)
        (is_live(member) && !member.is_frozen_geometry() ? leading : partners).emplace_back(member);
    partners.insert(partners.end(), leading.rbegin(), leading.rend());
    const std::size_t idle_count = partners.size() - leading.size();
    for (std::size_t i = idle_count; i < partners.size(); ++i) {
        std::vector<g_node*> close_by;
        for (std::size_t j = 0; j < partners.size(); ++j)
            if ((j < idle_count || j > i) && partners[i].may_touch(partners[j]))
                close_by.push_back(partners[j].node);
        compare(*partners[i].node, close_by);
    }
    // Going backwards while pushing to the front leaves the leading members in their former order,
    // ahead of the others. This waits until all comparisons are done.
    for (auto member = leading.rbegin(); member != leading.rend(); ++member)
        members.push_front(*member->node);
}

node_stack fixed_splines(const node_list& nodes) {
    node_stack splines;
    // The count of live splines spares a walk through the nested nodes when there is none to find.
    if (live_nodes_of_kind(geometry_kind::spline) == 0) return splines;
    for (g_node& node : nodes.deep())
        if (node.is(geometry_kind::spline) && node.is_fixed_geometry()) splines.push(&node);
    return splines;
}

// Both curves are read at the same parameter, so this finds splines that share their
// parametrization over the shorter range. Two that trace the same path at different parameters do
// not pass.
bool splines_overlap(const internal_geometry& a, const internal_geometry& b) {
    // All fractions lie strictly between 0 and 1, so the very ends of the range are not compared.
    constexpr double samples[] = {0.023894727834, 0.157635897638, 0.212635893498, 0.365890458081,
                                  0.478973834895, 0.534573475534, 0.679089786797, 0.712374545879,
                                  0.820939901999, 0.92389058569,  0.995688717878};
    curve_range longer = a.parameter_range(), shorter = b.parameter_range();
    if (longer.bounded != shorter.bounded) return false;
    if (shorter.upper - shorter.lower > longer.upper - longer.lower) std::swap(longer, shorter);
    const double slack = a.parameter_resolution();
    // The shorter range has to lie within the longer one, give or take the parameter resolution of
    // `a`; a partial overlap is refused.
    if (shorter.lower < longer.lower - slack || shorter.upper > longer.upper + slack) return false;

    return std::all_of(std::begin(samples), std::end(samples), [&](double fraction) {
        // For ranges 0 to 4 and 1 to 3, the first sample reads both curves at about 1 + 0.024 * 2
        // = 1.048.
        const double t = shorter.lower + fraction * (shorter.upper - shorter.lower);
        const curve_frame on_a = a.frame_at(t), on_b = b.frame_at(t);
        return distance(on_a.point, on_b.point) <= res_linear() &&
               distance(on_a.first, on_b.first) <= res_linear() &&
               distance(on_a.second, on_b.second) <= res_linear();
    });
}

} // namespace

void implied_point_curve_coincidences(node_list& nodes, constraint_ring& implied, bool live_only) {
    // A contact is between two nodes, and one of them is a point.
    if (nodes.size() < 2 ||
        std::none_of(nodes.begin(), nodes.end(), [](const g_node& node) { return node.is_point(); }))
        return;
    const outline_list curves = outlines_of(
        nodes, [](const g_node& node) { return is_conic_or_line(node) || node.is_parametric_or_spline(); });
    if (curves.empty()) return;
    // The points of one component are handled together: the first one met stands for all, and
    // `bundle` collects them so that one live member makes the whole component live.
    node_set points_done;
    for (g_node& point : nodes) {
        if (!point.is_point() || points_done.is_set(point)) continue;
        node_stack bundle;
        mark_component(point, points_done, &bundle);
        bool live = !live_only ||
                    std::any_of(bundle.begin(), bundle.end(), [](g_node* node) { return is_live(*node); });

        const outline position(point);
        node_set curves_done;
        for (const outline& curve : curves) {
            // The set of finished curves starts empty for each component of points, since a curve
            // done with one point still has to be tried with the next.
            if (!curve.may_touch(position) || curves_done.is_set(*curve.node)) continue;
            if (!(live || is_live(*curve.node)) || !try_point_on_curve(point, *curve.node, implied)) continue;
            // After a hit, the curves later in the list are tried even if only retired constraints
            // hold them; those already passed over are not revisited.
            live = true;
            mark_component(*curve.node, curves_done);
        }
    }
}

void implied_tangencies(node_list& nodes, constraint_ring& implied) {
    if (nodes.size() < 2 || std::none_of(nodes.begin(), nodes.end(), is_curved_conic)) return;
    const outline_list curves = outlines_of(nodes, is_conic_or_line);
    // Positions from this index refer to `curves`, so both loops below go by position and not by
    // node.
    later_curves_near later(curves);
    node_set done;
    for (std::size_t first = 0; first < static_cast<std::size_t>(curves.size()); ++first) {
        g_node& a = *curves[static_cast<int>(first)].node;
        if (done.is_set(a)) continue;
        // Marking comes before the search, so later members of this component do not start one of
        // their own, though they can still be the second curve of another.
        mark_component(a, done);
        bool live = is_live(a);
        node_set touched;
        for (const std::size_t second : later.of(first)) {
            // The index compares circles along x only, and a short list is not filtered at all, so
            // the full outline test is still needed.
            if (!curves[static_cast<int>(first)].may_touch(curves[static_cast<int>(second)])) continue;
            g_node& b = *curves[static_cast<int>(second)].node;
            if (same_cluster(a, b) || touched.is_set(b) || !(live || is_live(b))) continue;
            if (!geometries_touch(a.geometry(), b.geometry())) continue;
            add_retired(a, b, d_type::tangent, implied);
            live = true;
            mark_component(b, touched);
        }
    }
}

bool may_be_in_contact(const g_node& node) { return node.is_point() || is_curved_conic(node); }

void implied_set_coincidences(node_list& members, constraint_ring& implied) {
    node_set done;
    // Either node can be the point, because the pairing goes by which members are live and not by
    // their kind.
    compare_members(members, [&](g_node& a, const std::vector<g_node*>& partners) {
        if (done.is_set(a)) return;
        mark_component(a, done);
        node_set tried;
        for (g_node* b : partners) {
            const bool point_and_curve =
                (a.is_point() && is_conic_or_line(*b)) || (b->is_point() && is_conic_or_line(a));
            if (!point_and_curve || tried.is_set(*b)) continue;
            // The component is marked before the test, so its first curve or point decides for all
            // of it, whether it meets `a` or not.
            mark_component(*b, tried);
            if (point_coincides_with_g(a.geometry(), b->geometry()))
                add_retired(a, *b, d_type::coincident, implied);
        }
    });
}

// No components are marked here: each pair that the outlines let through is tested by itself.
void implied_set_tangencies(node_list& members, constraint_ring& implied) {
    compare_members(members, [&](g_node& a, const std::vector<g_node*>& partners) {
        if (!is_conic_or_line(a)) return;
        for (g_node* b : partners)
            if (is_conic_or_line(*b) && geometries_touch(a.geometry(), b->geometry()))
                add_retired(a, *b, d_type::tangent, implied);
    });
}

void implied_spline_overlaps(node_list& nodes, constraint_ring& implied) {
    const node_stack splines = fixed_splines(nodes);
    for (int i = 0; i < splines.size(); ++i)
        for (int j = i + 1; j < splines.size(); ++j) {
            g_node &a = *splines[i], &b = *splines[j];
            // Splines already joined through bundles are not sampled. Both are fixed and neither
            // is a line, so the identity is a single coincidence, with its status set at once.
            if (!find_bundle_path(a, b) && splines_overlap(a.geometry(), b.geometry()))
                add_retired_identity(a, b, nodes, implied);
        }
}

// Goes from a spline to what is tangent to it, and from there to the points lying on that, so only
// points with such a link are searched for.
void implied_spline_point_coincidences(node_list& nodes, constraint_ring& implied) {
    const node_stack splines = fixed_splines(nodes);
    for (g_node* spline : splines.oldest_first())
        for (g_node* touching : neighbours(*spline, d_type::tangent))
            for (g_node* point : neighbours(*touching, d_type::coincident)) {
                // The neighbouring point need not be fixed itself; a fixed one reached through its
                // bundles takes its place.
                g_node* fixed_point = point->is_point() ? find_fixed_through_bundles(*point) : nullptr;
                // Several tangent neighbours can lead to the same fixed point, so a coincidence
                // that is already there is looked for before the costly distance search.
                if (fixed_point && !find_coincident_in_cluster(*spline, *fixed_point))
                    add_coincidence_if_met(*spline, *fixed_point, implied);
            }
}

} // namespace rkn
