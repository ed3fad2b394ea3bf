/*
 * Joins points that two circles share, or the two circles themselves, when they have more points
 * in common than they can keep. The points shared with each other circle are gathered first and
 * resolved afterwards, since resolving prunes incidences that the gathering walks over. For each
 * pair of points a join of the two is tried first; failing that, a third point may show that the
 * circles are one.
 */
#include "cascade/implied/zero_diamond/diamond.h"
#include "cascade/match/contact_sides.h"
#include "cascade/match/match.h"
#include "graph/queries/configuration_tests.h"

#include <unordered_map>

namespace rkn {
namespace {

// A point of two circles: its incidences, seen from the circles.
struct shared_point {
    link own;
    link other;

    g_node& point() const { return *own.to; }
    bool attached() const { return own.attached() && other.attached(); }
    bool locked() const { return is_locked(own) || is_locked(other); }
};

// p stays and q gives up its incidences with both circles, so a lock on either point refuses the
// join.
bool join_points(const shared_point& p, const shared_point& q, rule_context& rule) {
    if (!contact_midpoints_same_side(p.own, q.own, p.other, q.other) || p.locked() || q.locked() ||
        !configuration_test_pair(p.point(), q.point(), *p.own.from, *p.other.from))
        return false;
    rule.imply(d_type::identical, p.point(), q.point());
    prune(q.other);
    prune(q.own);
    return true;
}

bool join_circles(const shared_point& p, const shared_point& q, const shared_point& r, rule_context& rule) {
    g_node &circle = *p.own.from, &other = *p.other.from;
    if (!r.attached() || identical_to_any(r.point(), p.point(), q.point())) return false;
    if (!far_spacing_at_least_centre_spacing({{p.own, p.other}, {q.own, q.other}, {r.own, r.other}}))
        return false;
    // Only the incidences with `other` are pruned below, so a lock on those with `circle` does not
    // count.
    if (is_locked(p.other) || is_locked(q.other) || is_locked(r.other) || in_one_set(circle, other) ||
        !may_be_joined(circle, other))
        return false;
    rule.state(d_type::coincident, circle, other);
    for (const shared_point& shared : {p, q, r}) prune(shared.other);
    return true;
}

void resolve_shared_points(const std::vector<shared_point>& shared, rule_context& rule) {
    for (auto p = shared.begin(); p != shared.end(); ++p)
        for (auto q = p + 1; q != shared.end(); ++q) {
            // Tested anew for each pair, because an earlier join in these loops may have pruned
            // either point.
            if (!p->attached() || !q->attached() || identical(p->point(), q->point())) continue;
            if (identical(p->own.from, p->other.from)) return;
            if (join_points(*p, *q, rule)) break;
            for (auto r = q + 1; r != shared.end(); ++r)
                if (join_circles(*p, *q, *r, rule)) return;
        }
}

} // namespace

void circles_through_common_points(g_node& circle, const visited_nodes& done, rule_context& rule) {
    std::vector<std::vector<shared_point>> by_circle;
    std::unordered_map<int, std::size_t> places;
    for (link point : incidences(circle))
        for (link other : circles_through(point).outside(circle)) {
            if (done.contains(other)) continue;
            // The map yields only a place in `by_circle`, so circles are resolved in the order
            // first met, not in hash order.
            const auto [entry, is_new] = places.try_emplace(other->cluster_id(), by_circle.size());
            if (is_new) by_circle.emplace_back();
            by_circle[entry->second].push_back({point, other.reversed()});
        }
    for (const std::vector<shared_point>& shared : by_circle) resolve_shared_points(shared, rule);
}

} // namespace rkn
