// Choosing a pattern's step, and a circular pattern's sense, from where its members are.
#include "curves/placement/pattern_geometry.h"
#include "foundation/scoped_value.h"
#include "geometry/pattern_geometry.h"
#include "geometry/relations/distances.h"
#include "graph/dimensions/dimension_data.h"
#include "kinds/patterns/member_edges.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rkn {
namespace {

constexpr std::size_t most_trials = 10;

void store_step(pattern_node& pattern, double step) {
    pattern_geometry& geometry = pattern.pattern();
    if (pattern.steps_in_place()) {
        transform kept = geometry.mode_transform();
        kept.offset0 = 0;
        geometry.set_mode_transform(kept);
    } else {
        geometry.refresh_mode_transform();
    }
    // A trial measures the step where its jig has moved the members, so the step is the trial's own and goes
    // into its record only: the stored step is what the real pass starts from. A step measured in a real pass
    // goes into the record as well, to be kept when the pass is published: a pass that fails, or a step of it
    // that is taken back, leaves the step where the pass found it, as it leaves the members.
    if (in_trial_mode() || pattern.steps_in_pass())
        geometry.set_pattern_value(step);
    else
        geometry.store_pattern_value(step);
}

// Gives the pattern a step to measure the members with, and leaves the pattern where it stands: a pattern
// that the pass has placed is measured about the centre it was placed at. `store_step` keeps the step once it
// is chosen.
void set_step_where_it_stands(pattern_node& pattern, double step) {
    pattern.pattern().set_pattern_value(step);
}

pair_problem record_of(d_node& pair, const pattern_node& pattern) {
    return {.placed = &pattern.geometry(),
            .given = &pair.structure_member_1()->geometry(),
            .dimension = &pair.governing_data(),
            .auxiliary = &pair.structure_member_2()->geometry()};
}

// ---- The sense of a circular pattern

struct indexed_member {
    g_node* node;
    int index; // steps from where the walk began
};

// One member for each index, in ascending order.
std::vector<indexed_member> orbit_of(g_node& start, const pattern_node& pattern, node_set& visited) {
    std::vector<indexed_member> orbit, pending{{&start, 0}};
    while (!pending.empty()) {
        const indexed_member here = pending.back();
        pending.pop_back();
        if (!visited.set(*here.node)) continue;
        orbit.push_back(here);
        for (const pattern_step& step : steps_from(*here.node, pattern))
            pending.push_back({step.image, here.index + step.steps});
    }
    std::stable_sort(orbit.begin(), orbit.end(), [](auto a, auto b) { return a.index < b.index; });
    orbit.erase(std::unique(orbit.begin(), orbit.end(), [](auto a, auto b) { return a.index == b.index; }),
                orbit.end());
    return orbit;
}

// The counter-clockwise angle about the centre from one member to another; nothing when either is on it.
std::optional<double> angle_between(indexed_member from, indexed_member to, vec2 centre) {
    const auto arm = [&](const g_node& member) {
        const internal_geometry& g = member.geometry();
        return (g.is_line() ? point_foot_on_line(centre, g) : g.generic_point()) - centre;
    };
    const vec2 a = arm(*from.node), b = arm(*to.node);
    if (length(a) < res_linear() || length(b) < res_linear()) return std::nullopt;
    if (distance(a, b) < res_linear() || distance(unit(a), unit(b)) < res_angular()) return 0.0;
    return positive_angle_of({dot(a, b), cross(a, b)});
}

int sense_from_three(const std::vector<indexed_member>& orbit, vec2 centre) {
    const auto gap = [&](std::size_t i) { return orbit[i].index - orbit[i == 2 ? 0 : i - 1].index; };
    std::size_t last = 2;
    for (std::size_t i = 3; i < orbit.size(); ++i)
        if (gap(i) < gap(last)) last = i;
    const auto to_middle = angle_between(orbit[last - 2], orbit[last - 1], centre);
    const auto to_last = angle_between(orbit[last - 2], orbit[last], centre);
    if (!to_middle || !to_last || (*to_middle == 0 && *to_last == 0)) return 0;
    return *to_last > *to_middle ? 1 : -1;
}

int sense_from_two(const std::vector<indexed_member>& orbit, const circular_pattern_node& pattern,
                   vec2 centre) {
    const int steps = pattern.step_difference(orbit[1].index, orbit[0].index),
              divisor = pattern.step_divisor();
    const auto angle = angle_between(orbit[0], orbit[1], centre);
    if (2 * steps == divisor || !angle || *angle == 0) return 0;
    return (2 * steps < divisor) == (*angle < pi) ? 1 : -1;
}

// 0 when the members do not show it.
int find_sense(const circular_pattern_node& pattern) {
    if (pattern.step_divisor() == 1 || pattern.step_divisor() == 2) return 1;
    const vec2 centre = pattern.geometry().pattern_centre();
    node_set visited;
    for (const d_node* pair : member_pairs(pattern)) {
        const std::vector<indexed_member> orbit = orbit_of(*pair->structure_member_1(), pattern, visited);
        int sense = 0;
        if (orbit.size() >= 3) sense = sense_from_three(orbit, centre);
        if (orbit.size() == 2 && pattern.step_divisor() != 0) sense = sense_from_two(orbit, pattern, centre);
        if (sense != 0) return sense;
    }
    return 0;
}

// ---- The step angle

std::optional<double> step_angle_of(d_node& pair, const pattern_node& pattern) {
    const std::optional<double> angle = pattern_step_from_members(record_of(pair, pattern), false);
    return angle && *angle < 0 ? *angle + two_pi : angle;
}

struct step_trial {
    double angle = 0.0;
    double deviation = std::numeric_limits<double>::max();
    int agreeing = 0;

    bool beats(const step_trial& best) const {
        if (agreeing >= 2)
            return agreeing > best.agreeing || (agreeing == best.agreeing && angle < best.angle);
        return best.agreeing < 2 && deviation < best.deviation;
    }
};

step_trial try_step(pattern_node& pattern, const std::vector<d_node*>& pairs, double angle) {
    set_step_where_it_stands(pattern, angle);
    pattern.commit_member_signs();
    step_trial trial{angle, 0.0};
    for (d_node* pair : pairs) {
        const std::optional<double> own = step_angle_of(*pair, pattern);
        if (!own) continue;
        trial.deviation += std::abs(*own - angle);
        trial.agreeing += std::abs(*own - angle) < res_linear();
    }
    return trial;
}

// A line is also its own reverse, so a pair of lines proposes a second angle.
void reverse_lines(d_node& pair) {
    dimension_data& data = pair.governing_data();
    const unsigned side = data.current_sign().value;
    if (side != 0) data.record_sign(sign_code{side % 2 == 1 ? side + 1 : side - 1});
}

double choose_step_angle(pattern_node& pattern) {
    const std::vector<d_node*> pairs = member_pairs(pattern);
    set_step_where_it_stands(pattern, 0.0);
    std::vector<std::pair<double, d_node*>> candidates;
    for (d_node* pair : pairs)
        if (const auto angle = step_angle_of(*pair, pattern);
            angle && std::min(*angle, std::abs(two_pi - *angle)) >= res_angular())
            candidates.emplace_back(*angle, pair);
    std::stable_sort(candidates.begin(), candidates.end(), [](auto a, auto b) { return a.first < b.first; });
    candidates.resize(std::min(candidates.size(), most_trials));

    step_trial best;
    const auto consider = [&](double angle) {
        if (const step_trial trial = try_step(pattern, pairs, angle); trial.beats(best)) best = trial;
    };
    for (const auto& [angle, pair] : candidates) {
        consider(angle);
        if (!pair->structure_member_1()->is_line()) continue;
        reverse_lines(*pair);
        if (const auto other = step_angle_of(*pair, pattern)) consider(*other);
    }
    return best.angle;
}

// ---- The step length

// The most frequent of the sorted steps; of equally frequent ones, the nearest in size to the mean.
double commonest_step(const std::vector<double>& steps) {
    double mean = 0.0;
    for (double step : steps) mean += std::abs(step) / static_cast<double>(steps.size());
    const auto off_mean = [&](double step) { return std::abs(std::abs(step) - mean); };

    double best = 0.0;
    std::size_t most = 0;
    for (std::size_t first = 0, end = 0; first < steps.size(); first = end) {
        while (end < steps.size() && (end == first || steps[end] - steps[first] < res_linear())) ++end;
        if (end - first > most || (end - first == most && off_mean(steps[first]) < off_mean(best))) {
            best = steps[first];
            most = end - first;
        }
    }
    return best;
}

} // namespace

void pattern_node::compute_pattern_step_in_place() {
    const scoped_value in_place(steps_in_place_, true);
    compute_pattern_step();
}

void pattern_node::compute_pattern_step_in_pass(bool in_place) {
    const scoped_value in_pass(steps_in_pass_, true);
    in_place ? compute_pattern_step_in_place() : compute_pattern_step();
}

void linear_pattern_node::compute_pattern_step() {
    if (step_given) return store_step(*this, 0.0);
    if (attached_edges().empty()) return;
    std::vector<double> steps;
    for (d_node* pair : member_pairs(*this))
        if (const auto step = linear_step_from_members(record_of(*pair, *this))) steps.push_back(*step);
    std::sort(steps.begin(), steps.end());
    store_step(*this, commonest_step(steps));
}

void circular_pattern_node::compute_pattern_step() {
    if (step_given) {
        pattern().set_pattern_value(0.0);
        return commit_member_signs();
    }
    if (const int sense = cluster_id() > 0 ? find_sense(*this) : 0) {
        pattern().orientation = sense;
        pattern().orientation_known = true;
    }
    if (step_divisor_ != 0) {
        store_step(*this, two_pi / step_divisor_);
    } else if (!attached_edges().empty()) {
        const double step = choose_step_angle(*this);
        if (step > res_angular() && cluster_id() > 0)
            pattern().turn_divisor = static_cast<int>(std::min(two_pi / step + res_angular(), 1e9));
        store_step(*this, step);
    }
    commit_member_signs();
}

} // namespace rkn
