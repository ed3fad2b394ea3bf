// The node of a B-spline curve. Its geometry holds the curve; the node holds what ties the curve to the rest
// of the model: the nodes of its control points, and its interpolation conditions.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <rkn/rkn.h>

#include "geometry/internal_geometry.h"
#include "graph/g_node.h"
#include "kinds/splines/conditions/interpolation_condition.h"
#include "kinds/splines/fitting/spline_fit.h"

namespace rkn {

class spline_geometry;

class spline_g_node : public g_node {
public:
    static constexpr node_class class_tag = node_class::spline;

    // A spline without a curve, which `spline_setup_from_record` gives it.
    spline_g_node(node_list& list, std::unique_ptr<internal_geometry> geometry);
    // For a proxy, whose geometry stands for that of `source`: takes the settings and the control-point nodes
    // of the source, but not its conditions.
    spline_g_node(node_list& list, std::unique_ptr<internal_geometry> geometry, const spline_g_node& source);
    ~spline_g_node() override;

    // The curve; that of its original for a proxy.
    spline_geometry& curve() const;
    spline_g_node& original_spline() const;

    // Whether the host has ever given one of these `RKN_bs_field`s.
    bool was_given(unsigned fields) const { return (given_mask & fields) != 0; }
    bool is_rigid() const { return rigidity == RKN_BS_RIGIDITY_RIGID; }
    bool is_scalable() const { return rigidity == RKN_BS_RIGIDITY_SCALABLE; }
    bool is_flexible() const { return rigidity == RKN_BS_RIGIDITY_FLEXIBLE; }
    bool is_interp_dependent() const { return dependence == RKN_BS_DEPENDENCE_INTERP; }
    bool is_local_solving() const { return solving_mode == RKN_BS_SOLVING_MODE_LOCAL; }
    bool is_periodic() const;

    // ---- Control points
    int control_point_count() const;
    // Null for a plain position, and out of range.
    g_node* control_point_node(int index) const;
    // Whether a fit must leave the control point where it is.
    bool control_point_is_fixed(int index) const;
    bool has_under_defined_control_point() const;
    // The first control point that is the node, or with `by_cluster` is identical to it.
    std::optional<int> control_point_index(const g_node& point, bool by_cluster = false) const;
    // Everywhere that `old_node` is a control point.
    void replace_control_point(const g_node& old_node, g_node& new_node);
    // The same, by the node's newest proxy.
    void control_point_to_copy(const g_node& node);
    // Also moves the spline's dependence on the old node to the new one.
    void set_control_point_node(int index, g_node& node);

    // ---- Conditions. A proxy answers with those of its original.
    const std::vector<interpolation_condition*>& conditions() const { return original_spline().in_order_; }
    const std::vector<interpolation_condition*>& conditions_by_type() const {
        return original_spline().by_type_;
    }
    int condition_count() const { return static_cast<int>(conditions().size()); }
    // Null out of range.
    interpolation_condition* condition_at(int index, bool by_type = false) const;
    // The condition that passes through the node.
    std::optional<int> condition_index(const g_node& point) const;
    // Of a spline that its conditions define, every condition is active; of another, those that always hold.
    bool is_active(const interpolation_condition& condition) const;
    // The parameter that closes the period; 0 for an open spline.
    double period_end_parameter() const;
    void set_period_end_parameter(double parameter) { period_end_ = parameter; }
    void set_conditions(std::vector<std::unique_ptr<interpolation_condition>> conditions);
    void insert_condition(int position, std::unique_ptr<interpolation_condition> condition);
    // After the types of the conditions have changed.
    void index_conditions();

    // While they are attached, erasing a control point or a point of a condition erases the spline.
    void attach_points();
    void release_points();

    void reset_internal_geometry() override;
    void release_attachment(g_node& erased) override;
    void replace_reference(g_node& old_node, g_node& new_node) override;
    void copy_status() override;
    void swap_first_status() override;
    void swap_second_status() override;
    void reset_solving_state() override;
    void reset_public_status() override;
    void begin_status(bool keep_first) override;
    void notify_status_change(bool against_previous) override;
    void mark_drivers(traversal_mark& mark, bool with_bundles) override;
    void unmark_drivers(traversal_mark& mark, bool with_bundles) override;
    void invert_mode_transform() override;
    void swap_inverted_transforms() override;
    bool regenerate(bool with_frame, bool undo) override;
    void reevaluate_dependants(bool) override {}
    void use_original_control_points() override;

    unsigned given_mask = 0;
    RKN_bs_rigidity rigidity = RKN_BS_RIGIDITY_FLEXIBLE;
    RKN_bs_dependence dependence = RKN_BS_DEPENDENCE_CP;
    RKN_bs_solving_mode solving_mode = RKN_BS_SOLVING_MODE_STANDARD;
    RKN_bs_parameterisation parameterisation = RKN_BS_PARAMETERISATION_VARIABLE;

    // One entry for each control point.
    std::vector<g_node*> control_point_nodes;
    std::vector<RKN_bs_cp_freedom> control_point_freedoms;
    std::vector<int> control_point_columns; // in the sub-problem being solved, or `no_column`

    bool host_changed_parameters = false; // in its `spline_update` callback, since the status was last reset
    spline_fitter fitter;

private:
    std::vector<g_node*> model_points() const;
    void follow_host();

    std::vector<std::unique_ptr<interpolation_condition>> owned_;
    std::vector<interpolation_condition*> in_order_;
    std::vector<interpolation_condition*> by_type_;
    double period_end_ = 0.0;
};

} // namespace rkn
