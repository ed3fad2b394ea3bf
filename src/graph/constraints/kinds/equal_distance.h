// Constraints that equate two measurements. Their half-edges join the first pair of geometries only.
#pragma once

#include "graph/constraints/d_node.h"

namespace rkn {

class equality_d_node : public d_node {
public:
    g_node* third_end() const final { return third_; }
    g_node* fourth_end() const final { return fourth_; }

    void unlink() override;
    void restore_ends() override;
    void replace_end(g_node& old_node, g_node& new_node) override;
    d_status worse_status(d_status status) override;
    fixity ends_fixed_relation() override;

    internal_unknown* unknown = nullptr; // once decomposed

protected:
    equality_d_node(d_type type, g_node& first, g_node& second, g_node& third, g_node& fourth,
                    constraint_ring& owner, value_source source);

private:
    g_node* third_;
    g_node* fourth_;
};

class equal_distance_d_node final : public equality_d_node {
public:
    equal_distance_d_node(g_node& first, g_node& second, g_node& third, g_node& fourth,
                          constraint_ring& owner, value_source source = {});

    // Replaces the constraint by two shared distances. `counter` numbers the new unknown.
    void decompose(node_list& unknowns, constraint_ring& internal, int& counter);
    bool links_pair(const g_node& a, const g_node& b) const;
    // The difference of the two distances; 0 until decomposed, infinite when one cannot be measured.
    // Measured where the two pairs now are, or at the geometry they were made between.
    double distance_difference(bool use_recorded_ends = false);

    internal_unknown* shared_unknown() const override;
    std::array<const d_node*, 2> measured_parts() const override { return {first_value, second_value}; }
    void replace_end(g_node& old_node, g_node& new_node) override;
    void set_application_pointer(void* pointer) override;
    void reset(bool keep_help_positions = false) override;
    void refresh(bool full = true) override;
    bool refreshes_data_alone() const override { return false; }
    void restore_ends() override;
    void reset_help_increments() override;
    void reset_status_and_data(trial_start start, bool keep_help_positions) override;
    void report_help_positions() override;
    void clear_positions_reported() override;
    void update_help_points() override;
    void flip_increments(traversal_mark& done) override;
    void swap_mode_offsets(traversal_mark& done) override;
    void unmark_parts(traversal_mark& done) override;

    d_node* first_value = nullptr;
    d_node* second_value = nullptr;

private:
    void copy_value_help_points();

    std::unique_ptr<dimension_data> second_data_;
};

class equal_parameter_d_node final : public equality_d_node {
public:
    equal_parameter_d_node(p_node& first, p_node& second, constraint_ring& owner, void* host_item = nullptr);

    p_node* first_p_node() const override { return &first_; }
    p_node* second_p_node() const override { return &second_; }
    internal_unknown* shared_unknown() const override;
    void unlink() override;
    fixity ends_fixed_relation() override;

private:
    p_node& first_;
    p_node& second_;
};

// The host's equal distance; null when the geometries do not make two distances.
equal_distance_d_node* create_equal_distance(partition& part, void* host_item, g_node& first, g_node& second,
                                             g_node& third, g_node& fourth, bool extension_owned = false);

enum class undecomposed { attached, without_values };

// Both return whether there was any.
bool decompose_equal_distances(partition& part, constraint_ring& constraints, undecomposed which);
bool decompose_equal_distances_all(partition& part);

} // namespace rkn
