/*
 * Imposes large changes of lengths and angles in steps, and records what a solve pass changes so
 * that another pass can start alike. `prepare_stepping` measures the dimensions and lists those
 * that change a lot in growing, shrinking and turning groups, each with a pace of its own.
 * `restart` then sets the listed dimensions back to their measured values, and each `advance`
 * moves them nearer to their targets until it answers false. `partition_state` keeps statuses,
 * flags and attachments but no dimension values, which are the steppers' to set.
 */
#include "partition/stepping.h"

#include "graph/constraints/parameters/p_node.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "partition/node_passes.h"
#include "resolution/proxy/split_marker.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace rkn {
namespace {

constexpr int most_length_steps = 20;
// Both the threshold and the step: a smaller turn is not listed, and as no turn exceeds pi, four
// steps are the most.
constexpr double largest_angle_step = pi / 4;

} // namespace

void stepped_values::add(d_node_base& dimension, double measured, double target, int steps) {
    entries_.push_back({&dimension, measured, target});
    // The group shares the largest count asked for, so entries wanting 3 and 10 steps both take
    // 10. Standing at the last step matches the dimensions, which still hold their targets.
    step_ = step_count_ = std::max(step_count_, steps);
}

void stepped_values::go_to(int step) {
    step_ = step;
    // The last step writes the target itself, so that no rounding of the interpolation is left in
    // the final value.
    for (const entry& e : entries_)
        e.dimension->data()->set_working_value(
            step == step_count_ ? e.target : e.measured + (e.target - e.measured) * step / step_count_);
}

void stepped_values::restart() {
    // At step 0 the measured values are already written, or the group is empty.
    if (step_ > 0) go_to(0);
}

bool stepped_values::advance() {
    if (step_ == step_count_) return false;
    // With 10 steps, doubling visits 1, 3, 7 and 10, so a length growing from 1 to 10 takes the
    // values 1.9, 3.7, 7.3 and 10. With 8 steps, halving visits 4, 6, 7 and 8.
    const int next = pace_ == pace::doubling  ? 2 * step_ + 1
                     : pace_ == pace::halving ? (step_ + step_count_) / 2
                                              : step_ + 1;
    // Halving rounds down and would stay for ever one step short of the end, as (7 + 8) / 2 is 7;
    // a step that does not move goes to the end instead.
    go_to(next == step_ ? step_count_ : std::min(next, step_count_));
    return true;
}

void stepped_values::finish() {
    if (step_ < step_count_) go_to(step_count_);
}

// Closed forms keep their solution however far a value goes; searches on curves and numeric solves do not.
bool value_stepping::may_have_work(const partition& p, quantity stepped) {
    return stepped == quantity::lengths ? p.counts.subproblem_built
                                        : p.counts.dimension_position_records != 0;
}

value_stepping::value_stepping(partition& p, quantity stepped) {
    const bool lengths = stepped == quantity::lengths;
    if (!may_have_work(p, stepped)) return;

    const auto consider = [&](d_node_base& dimension) {
        const bool is_length = dimension.is(d_type::distance) || is_radius_d_type(dimension.type());
        if (lengths ? !is_length : !dimension.is(d_type::angle)) return;
        const std::optional<double> measured = dimension.measured_value();
        const double target = dimension.current_value();
        if (!measured || !std::isfinite(*measured) || !std::isfinite(target)) return;
        if (lengths)
            consider_length(dimension, *measured, target);
        else
            consider_angle(dimension, *measured, target);
    };
    for_each_in(consider, p.constraint_list, p.radius_list);
}

void value_stepping::consider_length(d_node_base& dimension, double measured, double target) {
    // Two lengths that are both zero within the resolution have no useful ratio, and a change of
    // sign is not stepped.
    if ((std::abs(target) < res_linear() && std::abs(measured) < res_linear()) || measured * target < 0)
        return;
    const bool grows = target > measured;
    const double larger = std::abs(grows ? target : measured), smaller = std::abs(grows ? measured : target);
    if (larger < 2 * smaller) return;
    // The comparison multiplies rather than divides, so a smaller value of zero takes the step
    // limit and never reaches the division.
    const int steps =
        larger < (most_length_steps + 1) * smaller ? static_cast<int>(larger / smaller) : most_length_steps;
    (grows ? growing_ : shrinking_).add(dimension, measured, target, steps);
}

void value_stepping::consider_angle(d_node_base& dimension, double measured, double target) {
    // The shorter way round, within half a turn either way. From 30 to 330 degrees the change is
    // -60, not 300.
    const double change = std::remainder(target - measured, two_pi);
    if (std::abs(change) < largest_angle_step) return;
    // The start is the measured angle shifted by whole turns, so that interpolation follows the
    // shorter way: 390, 360, 330 in that example.
    turning_.add(dimension, target - change, target,
                 static_cast<int>(std::ceil(std::abs(change) / largest_angle_step)));
}

void value_stepping::restart() {
    for (stepped_values* group : {&growing_, &shrinking_, &turning_}) group->restart();
}

bool value_stepping::advance() {
    bool advanced = false;
    // `|=` does not short-circuit, so every group moves in each round; one that has reached its
    // targets stays there while the others go on.
    for (stepped_values* group : {&growing_, &shrinking_, &turning_}) advanced |= group->advance();
    return advanced;
}

void value_stepping::finish() {
    for (stepped_values* group : {&growing_, &shrinking_, &turning_}) group->finish();
}

namespace {

// A partition keeps a stepper only where it has work; most have none, and then no memory is taken.
std::unique_ptr<value_stepping> stepper_with_work(partition& p, value_stepping::quantity stepped) {
    if (!value_stepping::may_have_work(p, stepped)) return nullptr;
    value_stepping stepper(p, stepped);
    return stepper.has_work() ? std::make_unique<value_stepping>(std::move(stepper)) : nullptr;
}

} // namespace

void prepare_stepping(partition& p) {
    // The constructors take the measurements, so the mode must be in force while both steppers are
    // made.
    const position_mode_scope as_drawn(position_mode::original);
    p.angle_stepper = stepper_with_work(p, value_stepping::quantity::angles);
    p.length_stepper = stepper_with_work(p, value_stepping::quantity::lengths);
}

partition_state::partition_state(partition& p) {
    const auto keep_status = [&](graph_element& element) {
        statuses_.emplace_back(&element, element.status());
    };
    for (g_node& node : p.resolved_list.deep()) {
        nodes_.push_back(
            {&node, node.status(), node.current_mode_word(), node.proxy_flag(), node.flags.changed});
        // Recorded in ring order, which `restore` relies on when it walks the list backwards.
        for (const edge_ring* edges : {&node.incident, &node.radius_edges})
            for (half_edge& edge : edges->all()) attachments_.emplace_back(&edge, edge.is_attached());
        for (p_node& parameter : node.p_nodes()) keep_status(parameter);
        // A marker flags the copies it binds, and a copy may lie outside the plan, in a piece that the
        // resolution left unplaced: another pass must find them unbound, as this one did, or its walks cross
        // from them to what they stand for before anything has brought the two together.
        if (const auto* marker = node_cast<split_marker>(node))
            for (int i = 0; i < 2; ++i)
                if (g_node* copy = marker->bound_node_at(i))
                    bound_flags_.emplace_back(copy, copy->proxy_flag());
    }
    for_each_in(keep_status, p.constraint_list, p.internal_constraint_list, p.radius_list,
                p.internal_radius_list, p.equation_list, p.internal_equation_list);
}

// Changes nothing in the record itself, so one record can serve several passes. It holds plain
// pointers: the nodes, half-edges and constraints must outlive it.
void partition_state::restore() const {
    for (const node_state& state : nodes_) {
        state.node->set_status(state.status);
        state.node->set_mode_value(state.mode_word);
        state.node->set_proxy_flag(state.proxy_flag);
        state.node->flags.changed = state.changed;
    }
    for (const auto& [copy, flag] : bound_flags_) copy->set_proxy_flag(flag);
    // Backwards, so that half-edges attached again come to stand in their former order.
    for (auto saved = attachments_.rbegin(); saved != attachments_.rend(); ++saved)
        saved->second ? saved->first->attach() : saved->first->detach();
    for (const auto& [element, status] : statuses_) element->set_status(status);
}

} // namespace rkn
