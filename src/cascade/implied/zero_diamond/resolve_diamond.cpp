#include "cascade/implied/zero_diamond/diamond.h"
#include "cascade/match/contact_sides.h"
#include "cascade/match/end_record.h"
#include "cascade/match/geometry_sides.h"
#include "cascade/match/match.h"
#include "geometry/relations/distances.h"
#include "graph/constraints/d_predicates.h"
#include "graph/queries/configuration_tests.h"
#include "graph/queries/relation_queries.h"
#include "host/routed_calls.h"

#include <cmath>
#include <numbers>

namespace rkn {
namespace {

// Of the lines identical to `line`, the one whose incidences with the points are most the host's own.
g_node& representative_line(g_node& line, const g_node& excluded, g_node& p, g_node& q) {
    const auto score = [](link a, link b) {
        return !is_internal_constraint(*a.constraint) + !is_internal_constraint(*b.constraint);
    };
    const link_list through_p = active_links(p, d_type::coincident, kinds::line).inside(line);
    g_node* best = &line;
    int best_score = -1, own_score = 2;
    for (link through_q : active_links(q, d_type::coincident, kinds::line).inside(line)) {
        const link other = through_p.first_where([&](link same) { return same.to == through_q.to; });
        if (!other || other.to == &excluded) continue;
        if (other.to == &line) own_score = score(other, through_q);
        if (score(other, through_q) > best_score) best = other.to, best_score = score(other, through_q);
    }
    return best_score > own_score ? *best : line;
}

RKN_diamond_type angle_hint(g_node& x, g_node& y) {
    const double cos_45_degrees = std::numbers::sqrt2 / 2;
    return std::abs(dot(direction_of(x), direction_of(y))) < cos_45_degrees ? RKN_ZD_POINTS : RKN_ZD_LINES;
}

RKN_diamond_type ask_host(const diamond_nodes& nodes) {
    g_node *x = lowest_numbered_bundle_node(nodes.x), *y = lowest_numbered_bundle_node(nodes.y);
    g_node *p = lowest_numbered_bundle_node(nodes.p), *q = lowest_numbered_bundle_node(nodes.q);
    if (!x || !y || !p || !q) return angle_hint(nodes.x, nodes.y);
    const RKN_diamond_type hint = angle_hint(*x, *y);
    const RKN_diamond_type answer = routed_resolve_zero_diamond(
        x->geometry().item(), y->geometry().item(), p->geometry().item(), q->geometry().item(), hint);
    return answer == RKN_ZD_DEFAULT ? hint : answer;
}

// A point of `line` lies on a third line that is at a distance from `other`, so the two cannot be one.
bool leaves_by_offset(g_node& line, g_node& other) {
    if (!link_query(other, d_type::distance, kinds::line).any()) return false;
    for (link point : points_on(line))
        for (link third : lines_through(point).parallel_to(other).outside(line, other))
            if (constraint_stack distances;
                path_through_points(third, other, &distances) && !distances.empty())
                return true;
    return false;
}

// A point lies on two fixed lines, each through a node of its own: whether both incidences hold already.
// Nothing when that is not the case, or the two nodes are apart.
std::optional<bool> both_hold(const link& first, const link& second) {
    if (!first->is_point() || !is_anchor(first.from) || !is_anchor(second.from)) return std::nullopt;
    if (distance(position_of(first), position_of(second)) > length_tolerance()) return std::nullopt;
    const auto holds = [](link incidence) {
        return point_distance_to_g(position_of(incidence), incidence.from->geometry()) < length_tolerance();
    };
    return holds(first) && holds(second);
}

struct join_plan {
    g_node *a, *b;
    link first_redundant, second_redundant;
};

join_plan join_lines(const diamond& d, const diamond_nodes& nodes) {
    return {&nodes.x, &nodes.y, is_locked(d.l_p) ? d.m_p : d.l_p, is_locked(d.l_q) ? d.m_q : d.l_q};
}

// The incidences of p go, unless p is being dragged or is in place already where q is not.
join_plan join_points(const diamond& d) {
    const auto dragged = [](g_node& point) { return point.flags.moved && is_anchor(point); };
    const bool keep_p = (dragged(d.p()) && !dragged(d.q())) ||
                        (both_hold(d.m_q, d.l_q) == false && both_hold(d.l_p, d.m_p) == true);
    return {&d.p(), &d.q(), keep_p || is_locked(d.l_p) ? d.l_q : d.l_p,
            keep_p || is_locked(d.m_p) ? d.m_q : d.m_p};
}

// The outer tangents of two equal circles are parallel.
void imply_parallel_tangents(const diamond& d, rule_context& rule) {
    if (same_radius(d.p(), d.q()) && may_be_joined(d.l(), d.m()) && !direction_path(d.l(), d.m()))
        rule.imply(d_type::parallel, d.l(), d.m());
}

// The same constraint end, with its contact where the circle touches now rather than at a help point.
end_record touching_now(end_record seen) {
    seen.data = nullptr;
    return seen;
}

// How the circles of a tangent diamond lie against its lines. Their contacts on one side of the line of
// centres make the lines one line; a help point marks where the host means a contact to end, which can lie
// across that line from where the circle touches now, so the lines are taken for one only where the circles
// as they stand say so too.
tangent_sides tangent_diamond_sides(const diamond& d) {
    const end_record p_l(d.l_p.reversed()), p_m(d.m_p.reversed()), q_m(d.m_q.reversed()),
        q_l(d.l_q.reversed());
    const tangent_sides sides = tangent_side_classification(p_l, p_m, q_m, q_l);
    if (sides != tangent_sides::same_side) return sides;
    const tangent_sides now = tangent_side_classification(touching_now(p_l), touching_now(p_m),
                                                          touching_now(q_m), touching_now(q_l));
    return now == tangent_sides::same_side ? now : tangent_sides::undecided;
}

void mark_contradiction(const diamond& d, const diamond_nodes& nodes, const link_list& evidence) {
    mark_unresolvable({nodes.x, nodes.y, nodes.p, nodes.q}, {d.l_p, d.l_q, d.m_p, d.m_q});
    for (link witness : evidence) mark_unresolvable({witness.from, witness}, {witness});
}

} // namespace

bool is_locked(const link& incidence) {
    return (is_anchor(incidence.from) && is_anchor(incidence)) || incidence.constraint->ends_in_same_set();
}

void resolve_diamond(const diamond& d, rule_context& rule) {
    if (!d.l_p.attached() || !d.l_q.attached() || !d.m_p.attached() || !d.m_q.attached()) return;
    if (identical(d.l(), d.m()) || identical(d.p(), d.q())) return;
    if (d.p().is_circle()) {
        const tangent_sides sides = tangent_diamond_sides(d);
        if (sides == tangent_sides::opposite_sides) imply_parallel_tangents(d, rule);
        if (sides != tangent_sides::same_side) return;
    }
    g_node& x = representative_line(d.l(), d.m(), d.p(), d.q());
    const diamond_nodes nodes{x, representative_line(d.m(), x, d.p(), d.q()), d.p(), d.q()};
    const diamond_verdict verdict = judge_diamond(nodes);
    if (!verdict.contradiction.empty()) mark_contradiction(d, nodes, verdict.contradiction);
    if (!verdict.identical) return;

    RKN_diamond_type which = *verdict.identical;
    if (which != RKN_ZD_POINTS && (leaves_by_offset(nodes.x, nodes.y) || leaves_by_offset(nodes.y, nodes.x)))
        which = RKN_ZD_POINTS;
    if (which == RKN_ZD_DEFAULT) which = ask_host(nodes);
    const join_plan plan = which == RKN_ZD_LINES ? join_lines(d, nodes) : join_points(d);
    if ((set_of(plan.a) && set_of(plan.b)) || !may_be_joined(plan.a, plan.b)) return;
    rule.imply(d_type::identical, plan.a, plan.b)->add_implied_constraints(rule.implied(), true);
    prune(plan.first_redundant);
    prune(plan.second_redundant);
}

} // namespace rkn
