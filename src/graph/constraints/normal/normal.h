// Two geometries meet at a right angle. The constraint is decomposed into a foot point and a tangent line on
// each, with the feet coincident and the lines perpendicular.
#pragma once

#include <array>

#include "graph/constraints/d_node.h"

namespace rkn {

enum class normal_part {
    foot_on_first,
    foot_on_second,
    tangent_to_first,
    tangent_to_second,
    foot_on_first_tangent,
    foot_on_second_tangent,
    feet_meet,
    right_angle,
};

class normal_d_node final : public d_node {
public:
    normal_d_node(g_node& first, g_node& second, constraint_ring& owner, value_source source = {});

    // The constraint that plays the part, in this normal's decomposition or its leader's. May be null.
    d_node* part(normal_part which) const;
    void decompose(partition& part);

    void restore_ends() override;
    d_status worse_status(d_status status) override;
    d_status merge_status(d_status status) override;
    bool check_satisfied(check_options how = {}) override;
    void reset_status_and_data(trial_start start, bool keep_help_positions) override;
    void update_help_points() override;
    std::optional<double> value_at_end(const g_node& node) override;
    void flip_increments(traversal_mark& done) override;
    void swap_mode_offsets(traversal_mark& done) override;
    void unmark_parts(traversal_mark& done) override;

    std::array<d_node*, 8> parts{};
    normal_d_node* leader = this; // a normal that says the same and is decomposed in its place

private:
    node_status lowest_status() const;
    std::array<d_node*, 2> feet() const {
        return {part(normal_part::foot_on_first), part(normal_part::foot_on_second)};
    }
};

// Null unless `edge` is a normal constraint with that part.
d_node* normal_entry(const d_node& edge, normal_part which);

// ---- Steps of the cascade, in their order.

// Of two normals that say the same, one leads.
void group_normals_step(partition& part);
// Prunes normals between a circle and a line through its centre.
void normal_centre_step(partition& part);
bool normal_decomposition_step(partition& part);

} // namespace rkn
