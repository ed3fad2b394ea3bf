// Once identity clusters have merged, two constraints may join the same two clusters and say the same thing.
#include "cascade/equality/steps.h"
#include "cascade/implied/curves/attachments.h"
#include "cascade/implied/rules.h"
#include "cascade/match/contact_places.h"
#include "cascade/match/geometry_sides.h"
#include "cascade/match/match.h"
#include "cascade/match/mirror_queries.h"
#include "foundation/small_vector.h"
#include "geometry/relations/distances.h"
#include "graph/constraints/curve_match.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/measure.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/incident_queries.h"
#include "graph/node_fetch.h"
#include "kinds/splines/spline_node.h"
#include "numeric/entries.h"
#include "partition/partition.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace rkn {
namespace {

// Of two duplicates the stronger is kept.
enum class duplicate_strength {
    // The order of these values is the ranking: retire_duplicate_constraint compares them with >,
    // so a new one belongs between those it beats and those it loses to.
    plain,
    placed_on_ellipse,
    shared_parameter,
    variable_parameter,
    fixed_parameter,
    defines_curve,
    defines_curve_at_fixed_parameter,
    retired,
};

// The tests run from the strongest claim down and the first that holds decides, so a constraint
// with several claims is ranked by its highest.
duplicate_strength strength_of(d_node& constraint) {
    using enum duplicate_strength;
    if (constraint.retired) return retired;
    // A spline that its points drive passes through each of them whatever else is said there.
    if (coincides_by_construction(constraint) ||
        (has_dependence_to_end_2(constraint) && !interpolates_other_end_inside(constraint)))
        return constraint.has_p_node_edge ? defines_curve_at_fixed_parameter : defines_curve;
    if (constraint.has_p_node_edge) return fixed_parameter;
    if (constraint.has_p_node_variable) return variable_parameter;
    if (constraint.p_node_edge_at_end) return shared_parameter;
    const bool on_ellipse = constraint.first().is_ellipse() || constraint.second().is_ellipse();
    return on_ellipse && constraint.data()->help_position_count() > 0 ? placed_on_ellipse : plain;
}

// True only when both parameters are present, fixed and apart; a null or a free one proves nothing
// and gives false. The parameter of b is judged on the curve of a, so both must come from
// corresponding ends.
bool at_different_places(const p_node* a, const p_node* b) {
    return a && b && a->is_fixed() && b->is_fixed() &&
           !a->curve().geometry().same_parameter_point(a->parameter(), b->parameter());
}

// The second constraint, seen from the end that corresponds to the first end of the other.
link in_step_with(d_node& first, d_node& second) {
    // One matching end is enough, since both constraints join the same two clusters. If one runs
    // from point P to line L and the other from L to P, neither test holds and the second is
    // turned round.
    const bool in_step = identical(first.first().offset_root_node(), second.first().offset_root_node()) ||
                         identical(first.second(), second.second());
    return in_step ? first_link(second) : first_link(second).reversed();
}

// Does nothing when either end has no p_node, so a caller can try both ends of a pair though only
// one carries a parameter.
void share_parameter(const link& a, const link& b) {
    p_node *first = p_node_at(*a.edge), *second = p_node_at(*b.edge);
    if (!first || !second || is_p_node_for(*first, *second, true)) return;
    partition& part = current_partition();
    equate_parameters(*first, *second, part.unknown_list, part.internal_constraint_list);
}

// Among the copies of a pattern the choice must not depend on the order in which they were met.
bool second_loses_tie(const d_node& first, const d_node& second) {
    // Without pattern members the first simply stays, which lets settle_pair choose by the order
    // of its arguments.
    if (current_counts().pattern_members == 0) return true;
    const int order = first.first().order_against(second.first());
    // When positions tie, the higher number stays: with 7 and 3 the second loses, with 3 and 7 the
    // first does, so swapping the arguments keeps the same constraint.
    return order < 0 || (order == 0 && first.first().get_number() >= second.first().get_number());
}

// A coincidence with a point that defines the curve is compared where it was given, not where a search leads.
d_node* if_defining(const link& edge) {
    return has_dependence_to_end_2(*edge.constraint) && !edge.constraint->has_p_node_edge ? edge.constraint
                                                                                          : nullptr;
}

// Lines and circles are decided by kind alone. With a curve at either end the places have to be
// compared, because a curve may come back to a point it has already passed.
bool coincidences_same_contact(const link& a, const link& b) {
    constexpr kinds straight_or_round = kinds::line | kinds::circle;
    if (is_a(a.from, straight_or_round)) return true;
    if (a.from->is_point() && !is_a(a, kinds::curve)) return is_a(a, straight_or_round);
    if (!is_a(a.from, kinds::point | kinds::curve)) return false;
    // The holds are named so that they last until the comparison in the return has finished;
    // unnamed temporaries would be gone before it.
    const place_hold first(if_defining(a)), second(if_defining(b));
    return is_a(a, kinds::curve) ? far_contacts_overlap(a, b)
                                 : far_contacts_overlap(a.reversed(), b.reversed());
}

bool gives_direction(const interpolation_condition& condition) {
    return condition.duration != condition_duration::creation_only &&
           (condition.type == condition_type::first_derivative ||
            condition.type == condition_type::tangent_direction);
}

const interpolation_condition* nearest_condition(const spline_g_node& spline, const link& tangency) {
    const std::optional<double> place = help_parameter_for_end(*tangency.edge);
    if (!place) return nullptr;
    const double tolerance = spline.geometry().parameter_resolution();
    const interpolation_condition* nearest = nullptr;
    for (const interpolation_condition* condition : spline.conditions()) {
        // The gain is how much nearer this condition lies than the best so far. With the place at
        // 0.5 and a tolerance of 0.001, a condition at 0.5 gains 0.1 on one at 0.4 and wins; a
        // second one at 0.5 gains 0 and takes over only if it gives a direction.
        const double gain =
            nearest ? std::abs(nearest->parameter - *place) - std::abs(condition->parameter - *place) : 0;
        if (!nearest || gain > tolerance || (gain >= -tolerance && gives_direction(*condition)))
            nearest = condition;
    }
    return nearest;
}

// A line may touch a spline twice, at two conditions that each prescribe its direction.
bool spline_contacts_same_piece(const link& a, const link& b) {
    const auto *first = node_cast<spline_g_node>(a.from), *second = node_cast<spline_g_node>(b.from);
    if (!first || !second || !a->is_line()) return true;
    // Both places are looked up on the same spline, because the next line compares the conditions
    // by address.
    const interpolation_condition *at_a = nearest_condition(*first, a), *at_b = nearest_condition(*first, b);
    return !at_a || !at_b || at_a == at_b || !gives_direction(*at_a) || !gives_direction(*at_b);
}

bool on_opposite_sides_of_corner(const link& a, const link& b) {
    const p_node *first = p_node_at(*a.edge), *second = p_node_at(*b.edge);
    return first && second && first->side() != eval_side::none && second->side() != eval_side::none &&
           first->side() != second->side();
}

bool tangencies_same_contact(const link& a, const link& b) {
    constexpr kinds touching = kinds::line | kinds::circle | kinds::curve;
    // The corner test comes first, at both ends, because the tests by kind below could already
    // answer true for tangencies on two sides of a corner.
    if (on_opposite_sides_of_corner(a, b) || on_opposite_sides_of_corner(a.reversed(), b.reversed()))
        return false;
    if (!is_a(a.from, touching) || !is_a(a, touching)) return false;
    // With no curve at either end the kinds settle it: a line touches a circle at one point, and
    // so do two distinct circles.
    if (!is_a(a.from, kinds::curve) && !is_a(a, kinds::curve)) return a.from->is_circle() || a->is_circle();
    if (a.from->is_ellipse() && a->is_line()) return true;
    const place_hold first(if_defining(a)), second(if_defining(b));
    return contacts_at_same_place(a, b) && spline_contacts_same_piece(a, b);
}

bool ends_at_different_parameters(const link& a, const link& b) {
    const auto fixed_place = [](const link& end) {
        p_node* parameter = p_node_at(*end.edge);
        return parameter ? p_node_active_partner(*parameter, true) : nullptr;
    };
    return at_different_places(fixed_place(a), fixed_place(b)) ||
           at_different_places(fixed_place(a.reversed()), fixed_place(b.reversed()));
}

// Both are seen from the same cluster and lead to the same other.
bool say_the_same(const link& a, const link& b) {
    // The images are already known to share a cluster, since duplicates_of matched them, so
    // identical axes complete the match. Two links to one and the same node do not count as
    // duplicates.
    if (a.is(d_type::symmetry_member)) return a.to != b.to && identical(axis_of(a), axis_of(b));
    // Fixed parameters that differ at either end rule out a match before the contact tests, some
    // of which answer true without looking at parameters.
    if (ends_at_different_parameters(a, b)) return false;
    return a.is(d_type::tangent) ? tangencies_same_contact(a, b) : coincidences_same_contact(a, b);
}

// Leaves out bundle constraints and those whose far node has another of the same type leading back
// to a twin of this node. Of three constraints, one a bundle edge and one repeated on a twin, the
// count is 1.
int count_unshared_constraints(g_node& node) {
    int count = 0;
    for (link own : own_links(node)) {
        const auto from_twin = [&](link back) { return back.to != &node && identical(back, node); };
        count += !own.constraint->bundle && !link_query(own, own.constraint->type()).first_where(from_twin);
    }
    return count;
}

// For a free point on a fixed line: whether it lies there already.
std::optional<bool> holds_already(const link& incidence) {
    if (!incidence.is(d_type::coincident)) return std::nullopt;
    const link from_point = incidence.from->is_point() ? incidence : incidence.reversed();
    if (!from_point.from->is_point() || is_anchor(from_point.from) || !from_point->is_line() ||
        !is_anchor(from_point))
        return std::nullopt;
    return point_distance_to_g(position_of(from_point.from), from_point->geometry()) < length_tolerance();
}

// The far node of a symmetry member is not its image, so the image is looked up. The result can be
// null, which repeatable_links filters out before its cluster is read.
g_node* counterpart(const link& edge) {
    return edge.is(d_type::symmetry_member) ? image_across(edge) : edge.to;
}

void settle_pair(g_node& node, link first, link second) {
    // Being first wins a tie of strength when there are no pattern members. With 2 unshared
    // constraints here and 5 at the twin, the pair is swapped and the twin keeps its constraint.
    if (node.is_parametric_or_spline() &&
        count_unshared_constraints(node) < count_unshared_constraints(*second.from))
        std::swap(first, second);
    // This comes after the count and so has the last word on the order. An empty answer equals
    // neither false nor true and leaves the pair as it is.
    if (holds_already(first) == false && holds_already(second) == true) std::swap(first, second);
    retire_duplicate_constraint(*first.constraint, *second.constraint);
}

// The constraints like `first` at its other end, in their order there, each seen from this side.
link_list duplicates_of(const link& first) {
    link_list found;
    for (link back : links(counterpart(first), first.constraint->type())) {
        if (back.constraint == first.constraint || !identical(counterpart(back), first.from)) continue;
        found.push_back(back.is(d_type::symmetry_member) ? back : back.reversed());
    }
    return found;
}

// The constraints of the node that may say the same as another, towards nodes that have not had their turn.
// The type is read before anything at the far end.
link_list repeatable_links(g_node& node, const visited_nodes& done) {
    link_list found;
    // Nodes that are done have already compared their side, so skipping them keeps a pair from
    // being settled from both ends.
    for (link candidate : links(&node, {d_type::coincident, d_type::tangent, d_type::symmetry_member}))
        if (g_node* far = counterpart(candidate); far && !done.contains(far)) found.push_back(candidate);
    return found;
}

void find_duplicate_constraints(g_node& node, const visited_nodes& done) {
    const link_list candidates = repeatable_links(node, done);
    if (candidates.size() < 2) return;
    using key = std::pair<d_type, int>;
    const auto key_of = [](link edge) {
        return key{edge.constraint->type(), counterpart(edge)->cluster_id()};
    };
    small_vector<key, 16> keys;
    for (link edge : candidates) keys.push_back(key_of(edge));
    std::sort(keys.begin(), keys.end());
    for (link first : candidates) {
        // With far clusters 4, 9 and 9 under one type, the link to 4 finds a range of one and is
        // passed over; only those to 9 pay for a search at the far end.
        if (const auto [from, to] = std::equal_range(keys.begin(), keys.end(), key_of(first)); to - from < 2)
            continue;
        // Both are tested anew for each pair, because settling an earlier pair may have detached
        // either of them.
        for (link second : duplicates_of(first))
            if (first.attached() && second.attached() && say_the_same(first, second))
                settle_pair(node, first, second);
    }
}

// The kinds of shape, leaving out unknowns and bookkeeping.
constexpr kind_mask shape_kinds = [] {
    kind_mask mask = 0;
    for (int kind = 0; kind < 32; ++kind)
        if (!is_parameter_like(static_cast<geometry_kind>(kind))) mask |= 1u << kind;
    return mask;
}();

// A partition's shapes are most often few, and then stay on the stack.
using node_order = small_vector<g_node*, node_list::kinds_indexed_from>;

node_order processing_order(node_list& nodes) {
    node_order order;
    nodes.append_members_of_kinds(shape_kinds, order);
    if (current_counts().pattern_members == 0) return order;
    // Positions are compared within a tolerance, which a heap bears and std::sort does not.
    const auto earlier = [](const g_node* a, const g_node* b) {
        const int rank = a->order_against(*b);
        return rank > 0 || (rank == 0 && a->get_number() < b->get_number());
    };
    std::make_heap(order.begin(), order.end(), earlier);
    std::sort_heap(order.begin(), order.end(), earlier);
    return order;
}

// The call to add stands last in the condition so that only dependences are recorded. With drivers
// A, B, A the second A is not new and its constraint is pruned, while the first stays.
void prune_duplicate_dependences(g_node& curve) {
    visited_nodes drivers;
    for (link driver : own_links(curve))
        if (driver.constraint->is_dependence() && driver.edge == &driver.constraint->first_edge() &&
            !drivers.add(driver))
            prune(driver);
}

} // namespace

duplicate_verdict retire_duplicate_constraint(d_node& first, d_node& second) {
    using enum duplicate_strength;
    const duplicate_strength of_first = strength_of(first), of_second = strength_of(second);
    const link a = first_link(first), b = in_step_with(first, second);
    const auto has_place = [](duplicate_strength s) { return s == shared_parameter || s == fixed_parameter; };
    bool second_loses = of_first == of_second ? second_loses_tie(first, second) : of_first > of_second;
    // Two different fixed parameters mean two contacts, so nothing is retired. If they are not
    // found to differ, the first stays whatever the tie rule said.
    if (of_first == fixed_parameter && of_second == fixed_parameter) {
        if (at_different_places(p_node_at(*a.edge), p_node_at(*b.edge)) ||
            at_different_places(p_node_at(a.edge->partner()), p_node_at(b.edge->partner())))
            return duplicate_verdict::both_kept;
        second_loses = true;
    } else if (has_place(of_first) && has_place(of_second)) {
        // The parameters are equated at both ends before the loser gives up its place; otherwise
        // what depends on the loser's parameter would no longer follow the one that is kept.
        share_parameter(a, b);
        share_parameter(a.reversed(), b.reversed());
    }
    d_node& loser = second_loses ? second : first;
    make_redundant(loser);
    if (const duplicate_strength lost = second_loses ? of_second : of_first;
        has_place(lost) || lost == variable_parameter)
        loser.has_p_node_edge = loser.p_node_edge_at_end = loser.has_p_node_variable = false;
    return second_loses ? duplicate_verdict::second_retired : duplicate_verdict::first_retired;
}

void duplicate_constraint_pass(node_list& nodes) {
    visited_nodes done;
    const auto visit = [&](g_node& node) {
        if (done.contains(node)) return;
        find_duplicate_constraints(node, done);
        // The whole bundle is marked after one visit, so its other nodes are neither visited nor
        // searched towards later in the pass.
        done.add_bundle(node);
    };
    // The partition counts its sets afresh at each evaluation; without one, no node has members to visit,
    // and none is read for them.
    const bool any_set = current_counts().rigid_sets + current_counts().scalable_sets > 0;
    node_fetch::for_each_fetched_ahead(processing_order(nodes), [&](g_node& node) {
        visit(node);
        if (any_set)
            for (g_node* member : members_of_set(node)) visit(*member);
    });
    merge_duplicate_spans(nodes);
    for (g_node* curve : nodes_of(nodes, kinds::parametric)) prune_duplicate_dependences(*curve);
}

} // namespace rkn
