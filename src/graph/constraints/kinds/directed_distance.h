// A directed distance measures along one direction only. Before the rules run, each is replaced by a plain
// distance between two help lines that stand across that direction and touch its ends.
#pragma once

#include "graph/constraints/d_node.h"

namespace rkn {

// The distance between the help lines. It takes over the value and the variable of its source.
class implied_distance_d_node final : public d_node {
public:
    implied_distance_d_node(g_node& first_line, g_node& second_line, d_node& source, constraint_ring& owner);

    void unlink() override;
    void reset(bool keep_help_positions = false) override;
    d_status merge_status(d_status status) override;
    void reset_status_and_data(trial_start start, bool keep_help_positions) override;
    void update_help_points() override;
    std::optional<double> rule_value(bool use_hint, vec2 direction = {}) override;
    bool has_rule_step() const override { return true; }
    void rule_step() override;

    d_node& source;
    // What keeps each help line on its end.
    d_node* first_value_edge = nullptr;
    d_node* second_value_edge = nullptr;

private:
    std::optional<vec2> touching_point(which_end end);
};

// The implied distance that replaces `edge`, or null.
implied_distance_d_node* implied_distance_of(d_node& edge);

// Hands a fixed parameter of `source` on to the part of its decomposition that touches the curve.
void pass_fixed_position(const d_node& source, const g_node& curve, d_node* part, trial_start start);

// Decomposes the host's directed distances and those of automatic dimensioning.
void prepare_directed_distances(partition& part);
// Returns whether there was any.
bool decompose_directed_ring(partition& part, constraint_ring& constraints);

} // namespace rkn
