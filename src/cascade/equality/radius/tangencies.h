// Tangencies and incidences around one circle that follow from equal radii. Each rule prunes them.
#pragma once

#include "cascade/match/rule_context.h"

#include <cstdint>

namespace rkn {

// What the rules around one circle ask of the graph again and again: the circle's tangencies, and those of
// the circles concentric with it. Owner: the visit of the circle. Each list is walked when first asked for,
// and walked again once `graph_revision` has moved since: both lists depend on the rings alone, and on the
// identity clusters, which rules that only prune never renumber.
class circle_surroundings {
public:
    explicit circle_surroundings(g_node& circle) : circle_(circle) {}

    g_node& circle() const { return circle_; }
    // As `tangents_of(circle)` and `concentric_tangents(circle)` answer now.
    link_list tangencies();
    link_list concentric_tangencies();

private:
    struct kept_list {
        link_list links;
        std::uint64_t revision = 0;
        bool taken = false;

        bool is_current() const;
        const link_list& take(link_list walked);
    };

    g_node& circle_;
    kept_list tangencies_;
    kept_list concentric_tangencies_;
};

void equal_tangent_witness_rule(circle_surroundings& around, rule_context& rule);
void tangent_circle_and_line_rule(circle_surroundings& around, rule_context& rule);
void right_angle_corner_rule(circle_surroundings& around, rule_context& rule);
void centre_on_circle_rule(g_node& circle, rule_context& rule);
void concentric_companions_rule(circle_surroundings& around, rule_context& rule);
void mirrored_centre_rule(g_node& circle, rule_context& rule);

} // namespace rkn
