// A zero diamond: two points that lie on the same two lines, or two circles that touch them. Two lines meet
// only once, so either the lines are one line or the points are one point.
#pragma once

#include "cascade/match/rule_context.h"
#include "cascade/match/traversal.h"

#include <rkn/enums.h>

#include <optional>
#include <vector>

namespace rkn {

// Its four constraints, seen from the lines l and m. p and q are the points, or the circles.
struct diamond {
    link l_p, l_q, m_p, m_q;

    g_node& l() const { return *l_p.from; }
    g_node& m() const { return *m_p.from; }
    g_node& p() const { return *l_p.to; }
    g_node& q() const { return *l_q.to; }
};

// The lines that stand for those of a diamond, and its points.
struct diamond_nodes {
    g_node &x, &y, &p, &q;
};

// In the order in which they are to be resolved.
std::vector<diamond> find_diamonds(node_list& nodes);

void resolve_diamond(const diamond& found, rule_context& rule);

struct diamond_verdict {
    // The default when either may be; nothing when the diamond is to be left alone.
    std::optional<RKN_diamond_type> identical;
    // When both the lines and the points are shown to be distinct: the constraints that show it.
    link_list contradiction;
};
diamond_verdict judge_diamond(const diamond_nodes& nodes);

// The constraints that give the angle between two lines: a way from `line` to the direction class of
// `target`.
std::optional<std::vector<link>> direction_path(g_node& line, g_node& target);

// The constraints, if any are to be named, by which the points cannot be in one place. The lines are no
// witnesses.
std::optional<link_list> prove_points_distinct(const diamond_nodes& nodes);

// Two circles meet at most twice: joins points that stand for one intersection, or circles that share three.
// Circles in `done` have had their turn.
void circles_through_common_points(g_node& circle, const visited_nodes& done, rule_context& rule);

// Nothing can make the constraint untrue, so it is not the one to prune.
bool is_locked(const link& incidence);

} // namespace rkn
