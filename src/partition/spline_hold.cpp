#include "partition/spline_hold.h"

#include "geometry/curved/spline_geometry.h"
#include "geometry/relations/jig.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_node.h"
#include "graph/incident_queries.h"
#include "graph/queries/collections.h"
#include "graph/walks/marking_walks.h"
#include "kinds/splines/spline_node.h"
#include "partition/partition.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <unordered_map>

namespace rkn {
namespace {

// A held point that no drag reached counts as the farthest from the drag.
constexpr int farthest_level = std::numeric_limits<int>::max();

// The peak of the control point's basis function: the vertex of the parabola through the samples about the
// first sample that rises above both its neighbours, or else the highest sample.
double control_point_parameter(const spline_geometry& curve, int index) {
    constexpr int samples = 10;
    const double margin = curve.parameter_resolution();
    const double from = curve.knot(index) + margin, to = curve.knot(index + curve.order()) - margin;
    const double step = (to - from) / (samples - 1);
    std::array<double, samples> x{}, y{};
    double best = 0.0, best_value = 0.0;
    for (int i = 0; i < samples; ++i) {
        x[i] = from + i * step;
        y[i] = curve.basis_value(index, x[i]);
        if (y[i] > best_value) best = x[i], best_value = y[i];
        if (i < 2 || !(y[i - 1] > y[i] && y[i - 1] > y[i - 2])) continue;
        const double left = x[i - 1] - x[i - 2], right = x[i - 1] - x[i];
        const double fall = y[i - 1] - y[i], rise = y[i - 1] - y[i - 2];
        return x[i - 1] - 0.5 * (left * left * fall - right * right * rise) / (fall * left - rise * right);
    }
    return best;
}

// The points that define a spline, numbered along it. Those at one parameter share a number.
struct defining_points {
    explicit defining_points(const spline_g_node& spline)
        : tolerance(10 * spline.geometry().parameter_resolution()) {
        if (spline.is_interp_dependent())
            for (const interpolation_condition* condition : spline.conditions())
                add(condition->geometry(), condition->parameter);
        else
            for (int i = 0; i < spline.control_point_count(); ++i)
                add(spline.control_point_node(i), control_point_parameter(spline.curve(), i));
    }

    void add(g_node* node, double parameter) {
        if (parameters.empty() || parameter > parameters.back() + tolerance) parameters.push_back(parameter);
        if (node && node->is_point()) points.push_back({node, static_cast<double>(parameters.size() - 1)});
    }

    // Halfway between two numbers when it lies between their parameters.
    double number_at(double parameter) const {
        const auto next = std::lower_bound(parameters.begin(), parameters.end(), parameter - tolerance);
        if (next == parameters.end()) return static_cast<double>(parameters.size()) - 1;
        return static_cast<double>(next - parameters.begin()) - (parameter < *next - tolerance ? 0.5 : 0);
    }

    struct numbered_point {
        g_node* node;
        double number;
    };
    double tolerance;
    std::vector<double> parameters;
    std::vector<numbered_point> points;
};

// Where a change at `from` reaches the spline.
std::optional<double> entry_parameter(const spline_g_node& spline, const g_node& from) {
    for (const half_edge& edge : from.attached_edges()) {
        if (!same_cluster(edge.far_node(), spline)) continue;
        const d_node& constraint = edge.constraint();
        if (const auto parameter = constraint.data()->help_parameter_on(spline.geometry())) return parameter;
        if (!constraint.is_dependence() && !constraint.is(d_type::control_point)) continue;
        if (const auto index = spline.condition_index(from); index && spline.is_interp_dependent())
            return spline.condition_at(*index)->parameter;
        if (const auto index = spline.control_point_index(from, true))
            return control_point_parameter(spline.curve(), *index);
    }
    return std::nullopt;
}

// Spreads levels from what has changed, nearest first. A step along a spline counts one, a constraint a
// hundred.
class level_spread {
public:
    explicit level_spread(std::unordered_map<const g_node*, int>& levels) : levels_(levels) {}

    void offer(g_node& node, const g_node* from, int level) {
        if (&node != from && !levels_.contains(&node)) waiting_.insert({level, {&node, from}});
    }

    void run() {
        constexpr int per_constraint = 100;
        while (!waiting_.empty()) {
            const auto [level, step] = *waiting_.begin();
            waiting_.erase(waiting_.begin());
            if (!levels_.insert({step.node, level}).second) continue;
            if (const auto* spline = node_cast<spline_g_node>(step.node); spline && step.from)
                spread_along(*spline, *step.from, level);
            for (const half_edge& edge : step.node->attached_edges())
                offer(edge.far_node(), step.node, edge.constraint().bundle ? level : level + per_constraint);
        }
    }

private:
    void spread_along(const spline_g_node& spline, const g_node& from, int level) {
        const std::optional<double> parameter = entry_parameter(spline, from);
        if (!parameter) return;
        const defining_points defining(spline);
        const double entry = defining.number_at(*parameter);
        for (const auto& point : defining.points)
            offer(*point.node, &spline, level + 1 + static_cast<int>(std::abs(point.number - entry)));
    }

    struct arrival {
        g_node* node;
        const g_node* from;
    };
    std::unordered_map<const g_node*, int>& levels_;
    std::multimap<int, arrival> waiting_;
};

bool may_be_held(g_node& point) {
    if (!point.is_point()) return false;
    node_stack bundle;
    collect_bundle_component(point, bundle);
    return std::none_of(bundle.begin(), bundle.end(),
                        [](g_node* node) { return node->is_held_geometry() || node->is_moved(); });
}

// The point must not pass another that lies on the same line or circle.
vec2 limited_by_neighbours(vec2 shift, g_node& point) {
    for (const half_edge* incidence : active_edges(point, d_type::coincident)) {
        if (incidence->far_node().is_parametric_or_spline()) continue;
        for (const half_edge* other : active_edges(incidence->far_node(), d_type::coincident)) {
            if (!other->far_node().is_point() || same_cluster(other->far_node(), point)) continue;
            const double room =
                distance(point.geometry().point_point(), other->far_node().geometry().point_point()) / 2;
            if (room >= res_linear() && room < length(shift)) shift = unit(shift) * room;
        }
    }
    return shift;
}

} // namespace

spline_hold::spline_hold(partition& p) : partition_(p) {
    const auto is_solved_locally = [](const g_node& node) {
        return node.is_spline_node() && node_cast<spline_g_node>(node)->is_local_solving();
    };
    if (p.counts.splines == 0 ||
        std::none_of(p.unknown_list.begin(), p.unknown_list.end(), is_solved_locally))
        return;

    level_spread spread(levels_);
    for (g_node& node : p.unknown_list)
        if (node.is_moved()) spread.offer(node, nullptr, 1);
    for (d_node& constraint : p.constraint_list) {
        if (is_between_fixed_or_redundant(constraint) || constraint.check_satisfied()) continue;
        spread.offer(constraint.first(), &constraint.second(), 1);
        spread.offer(constraint.second(), &constraint.first(), 1);
    }
    spread.run();
    hold_points();
}

void spline_hold::hold_points() {
    for (const g_node& spline : partition_.unknown_list) {
        if (!spline.is_spline_node() || spline.is_moved()) continue;
        for (const half_edge& edge : spline.attached_edges()) {
            g_node& point = edge.far_node();
            if (!edge.constraint().is_dependence() || &edge.constraint().first() != &spline ||
                !may_be_held(point))
                continue;
            point.set_fixity(fixed_state::fixed);
            held_.push(&point);
            if (g_node* set = point.parent_set()) set->recount_fixed_members();
        }
    }

    constexpr int distinct_jigs = 10;
    int count = 0;
    for (g_node* point : held_) {
        transform jig =
            make_jig_transform({}, (count++ % distinct_jigs + 1.0) / distinct_jigs, 1, true, true).motion;
        jig.translate(limited_by_neighbours(jig.translation(), *point) - jig.translation());
        point->geometry().compose_mode_transform(jig);
    }
}

bool spline_hold::holds_points() const {
    return std::any_of(held_.begin(), held_.end(),
                       [](const g_node* point) { return point->is_fixed_geometry(); });
}

int spline_hold::level_of(const g_node& point) const {
    const auto found = levels_.find(&point);
    return found == levels_.end() ? farthest_level : found->second;
}

void spline_hold::release_point(g_node& point) {
    point.set_fixity(fixed_state::free);
    point.geometry().refresh_mode_transform();
    if (g_node* set = point.parent_set()) set->recount_fixed_members();
    point.containing_set_or_self().move_to_list(partition_.unknown_list);
}

spline_hold::release spline_hold::release_next() {
    constexpr int most_steps = 5;
    if (!holds_points()) return release::nothing;
    node_set still_held;
    int nearest = farthest_level;
    for (g_node* point : held_) {
        if (!point->is_fixed_geometry()) continue;
        still_held.set(*point);
        nearest = std::min(nearest, level_of(*point));
    }
    if (++steps_ >= most_steps) nearest = farthest_level;

    for (g_node* point : held_) {
        if (!point->is_fixed_geometry() || level_of(*point) > nearest) continue;
        release_point(*point);
        // Its image in an axis that cannot move would hold it still.
        for (const half_edge* member : incident_edges(*point, d_type::symmetry_member)) {
            g_node& image = *structure_partner_of_end(*member);
            if (still_held.is_set(image) && image.is_fixed_geometry() &&
                reaches_fixed_through_bundles(*member->constraint().symmetry_axis()))
                release_point(image);
        }
    }
    return holds_points() ? release::some : release::last;
}

} // namespace rkn
