// What a spline must do at one parameter, with the nodes and constraints that stand for it in the graph.
#pragma once

#include <rkn/rkn.h>

#include "foundation/vec2.h"
#include "kinds/splines/conditions/condition_type.h"

namespace rkn {

class half_edge;
class spline_g_node;

// The values of a condition as the host gives them.
struct condition_record {
    condition_type type = condition_type::position;
    double parameter = 0.0;
    vec2 vector; // a position, a derivative or a direction; a curvature or a length is in x
    g_node* point = nullptr;
    v_node* host_variable_a = nullptr;
    v_node* host_variable_b = nullptr;
    double weight = 1.0;
    condition_duration duration = condition_duration::always;
};

// The half-edges, at the spline, of the constraints made for a condition. They last for one analysis.
struct condition_links {
    half_edge* constraint = nullptr;  // what holds the curve to the condition
    half_edge* geometry = nullptr;    // the dependence on the condition's point or help line
    half_edge* variable_a = nullptr;  // the dependence on its length, curvature or x component
    half_edge* variable_b = nullptr;  // the dependence on its y component
    half_edge* coincidence = nullptr; // the coincidence with the point that the curve passes through
};

class interpolation_condition : public condition_record {
public:
    interpolation_condition(spline_g_node& spline, int index, const condition_record& record,
                            bool added_by_engine = false);
    ~interpolation_condition();
    interpolation_condition(const interpolation_condition&) = delete;
    interpolation_condition& operator=(const interpolation_condition&) = delete;

    spline_g_node& spline() const { return *spline_; }
    int equations() const { return equation_count(type); }
    bool holds_always() const { return duration == condition_duration::always; }

    // Takes new values, and ties the host's variables to this condition in place of the old ones.
    void assign(const condition_record& record);
    // A condition that asks for no second derivative keeps asking for none.
    void set_vector(vec2 value);

    // What the links lead to; null without the link.
    d_node* constraint() const;
    g_node* geometry() const;
    v_node* variable_a() const;
    v_node* variable_b() const;
    // For a condition through a point of the model, the node that stands for that point; else null.
    g_node* interp_geometry() const;
    // The variable is being erased.
    void release_host_variable(const v_node& variable) {
        for (v_node** tied : {&host_variable_a, &host_variable_b})
            if (*tied == &variable) *tied = nullptr;
    }
    // Whether a host variable is tied to a constraint that has been detached.
    bool has_detached_variable() const;

    // What the curve has at the parameter, in the form of `vector`.
    vec2 value_on_curve() const;
    // `vector`, or the present position of the point that the curve passes through.
    vec2 current_vector() const;
    // What the condition asks for, read from its geometry and variables where it has them.
    vec2 target_value() const;
    // The value, on the curve as it is, of one of the condition's internal variables.
    double variable_value(const v_node& variable) const;
    // Re-reads `vector` from the point, or, for a condition that held only at creation and unless
    // `points_only`, from the curve.
    void refresh_vector(bool points_only);

    // The status of the condition's constraint is saved and compared as its spline's is.
    void save_d_status();
    void keep_d_status() { first_saved_d_status_ = d_status; }
    void swap_first_d_status();
    void swap_second_d_status();
    // Whether the host must be told, measured against the first or the second saved status.
    bool take_d_status_change(bool against_first);

    int index;            // in the host's arrays
    bool added_by_engine; // completes a group of conditions for one analysis; the host never sees it
    condition_links links;
    condition_status status = condition_status::solved;
    d_node_status d_status{};
    bool zero_second_derivative = false;
    interpolation_condition* partner = nullptr; // joins a direction and a length at one parameter

private:
    void link_host_variables(interpolation_condition* owner) const;

    spline_g_node* spline_;
    d_node_status first_saved_d_status_{};
    d_node_status second_saved_d_status_{};
    bool report_pending_ = false;
};

// What the curve has at `parameter`, in the form of the vector of a condition of that type.
vec2 spline_value_by_type(condition_type type, double parameter, const spline_g_node& spline);

// Derives the constraint status of each condition from its constraints, or from the status of the spline.
void update_condition_d_statuses(spline_g_node& spline);

} // namespace rkn
