// A rigid dimension holds its value as drawn, so the geometry that carries one may be taken as known: what
// the constructions then find to hold by itself is redundant. Angles first: around a cycle of parallels,
// perpendiculars and rigid angles, the last angle follows from the others.
#include "cascade/construction/construction.h"
#include "cascade/construction/construction_steps.h"
#include "cascade/match/geometry_sides.h"
#include "cascade/match/match.h"
#include "foundation/scoped_value.h"
#include "geometry/position_record.h"
#include "graph/queries/collections.h"
#include "host/context.h"
#include "kinds/sets/set_node.h"
#include "partition/partition.h"

#include <cmath>
#include <numbers>
#include <unordered_set>
#include <vector>

namespace rkn {
namespace {

constexpr double pi = std::numbers::pi;

using constraint_marks = std::unordered_set<const d_node*>;

// Equal directions, or opposite ones. An angle that is not finite agrees with nothing.
bool consistent(double difference) {
    if (!std::isfinite(difference)) return false;
    const double d = std::remainder(difference, 2 * pi);
    return std::abs(d) < res_angular() || std::abs(d - pi) < res_angular() ||
           std::abs(d + pi) < res_angular();
}

bool is_direction_link(const link& edge) {
    return edge.is(d_type::parallel) || edge.is(d_type::perpendicular) ||
           (edge.is(d_type::angle) && edge.constraint->rigid);
}

// The turn from the line at the link's own end to the line at its far end.
double turn_across(const link& edge) {
    if (edge.is(d_type::parallel)) return 0;
    if (edge.is(d_type::perpendicular)) return pi / 2;
    const double value = edge.constraint->data()->current_value();
    return edge.edge == &edge.constraint->first_edge() ? value : -value;
}

link_list direction_links(g_node& line) {
    link_list found = links(line, d_type::angle);
    found.append(links(line, d_type::parallel));
    found.append(links(line, d_type::perpendicular));
    return found;
}

// The absolute angles given to the lines of one network of direction constraints, by the number of each.
class line_angles {
public:
    ~line_angles() {
        for (g_node* line : numbered_) set_bundle_level(*line, 0);
    }

    bool has(const g_node& line) const { return line.number > 0; }
    double of(const g_node& line) const { return angles_[static_cast<std::size_t>(line.number)]; }
    void give(g_node& line, double angle) {
        if (angles_.empty()) angles_.push_back(0);
        set_bundle_level(line, static_cast<int>(angles_.size()));
        angles_.push_back(angle);
        numbered_.push_back(&line);
    }
    void restart() { angles_.clear(); }

private:
    std::vector<double> angles_;
    std::vector<g_node*> numbered_;
};

// Gives every line of the network its angle from the start's. An angle that closes a cycle consistently is
// pruned; a parallel or perpendicular that does is kept in `closing` for another look.
void assign_line_angles(g_node& start, line_angles& angles, constraint_marks& closing_marks,
                        std::vector<d_node*>& closing) {
    struct frame {
        g_node* line;
        d_node* came_by;
        link_list edges;
        std::size_t next = 0;
    };
    std::vector<frame> way{{&start, nullptr, direction_links(start)}};
    while (!way.empty()) {
        frame& at = way.back();
        if (at.next == at.edges.size()) {
            way.pop_back();
            continue;
        }
        const link edge = at.edges[at.next++];
        if (!is_direction_link(edge) || edge.constraint == at.came_by ||
            edge.constraint->is(node_status::pruned) || closing_marks.contains(edge.constraint))
            continue;
        const double angle = angles.of(*at.line) + turn_across(edge);
        if (!angles.has(*edge.to)) {
            angles.give(*edge.to, angle);
            way.push_back({edge.to, edge.constraint, direction_links(*edge.to)});
        } else if (consistent(angles.of(*edge.to) - angle)) {
            if (edge.is(d_type::angle))
                prune(edge);
            else if (closing_marks.insert(edge.constraint).second)
                closing.push_back(edge.constraint);
        }
    }
}

// The outermost rigid angle of the first path from a to b that avoids the closing constraints and agrees
// with the angles at both ends.
d_node* find_angle_path(g_node& a, g_node& b, double at_a, double at_b, const constraint_marks& closing) {
    struct frame {
        g_node* node;
        double angle;
        link_list edges;
        std::size_t next = 0;
    };
    visited_nodes entered;
    entered.add_bundle(a);
    std::vector<frame> way{{&a, at_a, direction_links(a)}};
    d_node* outermost = nullptr;
    const auto found_through = [&](std::size_t depth) {
        for (std::size_t i = depth + 1; i-- > 0;) {
            const link edge = way[i].edges[way[i].next - 1];
            if (edge.is(d_type::angle)) outermost = edge.constraint;
        }
        return outermost;
    };
    while (!way.empty()) {
        frame& at = way.back();
        if (at.next == at.edges.size()) {
            way.pop_back();
            continue;
        }
        const link edge = at.edges[at.next++];
        if (!is_direction_link(edge) || edge.constraint->is(node_status::pruned) ||
            closing.contains(edge.constraint) || entered.contains(edge))
            continue;
        const double angle = at.angle + turn_across(edge);
        if (identical(edge, b)) return consistent(at_b - angle) ? found_through(way.size() - 1) : nullptr;
        entered.add_bundle(edge);
        way.push_back({edge.to, angle, direction_links(*edge.to)});
    }
    return nullptr;
}

void rigid_angle_cycles(partition& part) {
    const scoped_value<bool> walking(walk_flag, true);
    line_angles angles;
    for (d_node* constraint : constraints_of(part.constraint_list, d_type::angle)) {
        g_node& start = constraint->first();
        if (!constraint->rigid || !constraint->is_attached() || !start.is_line() || angles.has(start))
            continue;
        angles.restart();
        angles.give(start, 0);
        constraint_marks closing_marks;
        std::vector<d_node*> closing;
        assign_line_angles(start, angles, closing_marks, closing);
        while (!closing.empty()) {
            d_node& closed = *closing.back();
            closing.pop_back();
            g_node &a = closed.first(), &b = closed.second();
            prune(find_angle_path(a, b, angles.of(a), angles.of(b), closing_marks));
            closing_marks.erase(&closed);
        }
    }
}

bool has_rigid_dimension(g_node& node) {
    for (half_edge& edge : node.attached_edges())
        if (edge.constraint().rigid) return true;
    return false;
}

// Puts back what one trial moved, and forgets what it learnt.
void take_back_trial(partition& part, construction_run& run) {
    run.for_each_known([](g_node& node) {
        if (!node.is_parameter_like() && !node.is_fixed()) node.refresh_mode_transform(false);
        if (!node.is_set()) return;
        for (g_node& member : *node.member_list())
            if (member.is_parameter_like() || !member.is_fixed()) member.refresh_mode_transform(false);
    });
    if (part.counts.dimension_position_records == 0) return;
    for (d_node& constraint : part.constraint_list)
        if (run.has_served(constraint))
            constraint.data()->update_help_positions(trial_start::solved, false, false);
}

// What the constructions can do once the node is known as it stands.
void trial_from(partition& part, g_node& node, const std::vector<g_node*>& also_known, visited_nodes& tried,
                constraint_marks& used) {
    construction_run run;
    run.seed(part.unknown_list, knowledge::sources::fixed);
    node_set known_before;
    run.for_each_known([&](g_node& held) { known_before.set(held); });
    for (g_node* known_too : also_known) {
        run.add(*known_too, known::all);
        run.propagate_all_aspects(*known_too);
    }
    run.add(node, known::all);
    run.propagate_all_aspects(node);
    // What fixed geometry alone places, the construction pass has placed; only the neighbours of what the
    // trial has made known can learn anything new.
    node_set beside;
    run.for_each_known([&](g_node& learnt) {
        if (known_before.is_set(learnt)) return;
        beside.set(learnt);
        for (link edge : all_links(learnt)) beside.set(edge->containing_set_or_self()), beside.set(*edge.to);
    });
    // The trial takes the node as known because of its own constraints, so it cannot show them redundant.
    std::vector<d_node*> own;
    for (half_edge& edge : node.attached_edges()) own.push_back(&edge.constraint());
    // A symmetry, a pattern or a midpoint carries what is known further than to the neighbours.
    const kind_counts& counts = part.counts;
    const bool reaches_further = counts.symmetries + counts.patterned + counts.midpoint_constraints > 0;
    known_geometry_worklist(part.unknown_list, run, reaches_further ? nullptr : &beside);
    for (d_node* constraint : own)
        if (!constraint->is_attached()) constraint->reattach();
    run.for_each_known([&](g_node& reached) { tried.add(reached); });
    for (constraint_ref constraint : run.used) used.insert(constraint.get());
    take_back_trial(part, run);
}

} // namespace

void rigid_dimension_pass(partition& part) {
    if (part.counts.rigid_dimensions == 0) return;
    rigid_angle_cycles(part);
    const scoped_value<bool> walking(walk_flag, true);
    visited_nodes tried;
    constraint_marks used;
    for (g_node* node : nodes_of(part.unknown_list)) {
        if (!has_rigid_dimension(*node)) continue;
        if ((node->is_line() || node->is_circle()) && !tried.contains(node)) {
            trial_from(part, *node, {}, tried, used);
        } else if (node->is_point()) {
            for (link line : lines_through(*node)) {
                if (!used.insert(line.constraint).second) continue;
                const vec2 point = position_of(node), on_line = position_of(line), along = direction_of(line);
                line->compose_transform(
                    transform::translation_by(cross(point - on_line, along) * perp(along)), false);
                if (!prune(line)) {
                    line->refresh_mode_transform(false);
                    continue;
                }
                trial_from(part, *node, {line.to}, tried, used);
                line.constraint->reattach();
                line->refresh_mode_transform(false);
            }
        }
    }
}

} // namespace rkn
