// One equation object stands for each constraint, radius, equation or structure of a numeric sub-problem.
// It owns some rows of the residual vector and of the Jacobian, and perhaps curve parameters as unknowns.
// Every row is scaled so that it is a length.
//
// Most kinds only name their geometry (`subjects`) and give their rows as formulas over it (`formula`);
// residuals and derivatives then follow from that one definition.
#pragma once

#include "foundation/pooled.h"
#include "numeric/equations/jet.h"
#include "numeric/subproblem.h"

#include <array>
#include <span>

namespace rkn {

class linearisation;
class row_shapes;
class v_node;
struct contact_takeovers;
struct parameter_unknown;

enum class equation_form {
    dimension = 1,
    radius,
    linear,
    nonlinear,
    inequality,
    symmetry,
    pattern_member,
    point_at_tangency,
    distance_along_line,
    curve_contact,
    point_at_curve_tangency,
    point_at_contact_pair,
    set_tangency,
    end_tangency = 15,
    pinned_spline_tangency,
    scale_tie,
    held_parameter,
    offset_distance,
    shared_parameter,
    midpoint,
    dependence,
    variable_parameter,
    pattern_angle,
    spline_first_derivative,
    spline_second_derivative,
    spline_direction,
    spline_speed,
    spline_curvature,
    spline_first_derivative_x,
    spline_first_derivative_y,
    spline_second_derivative_x,
    spline_second_derivative_y,
    direction_link,
    curvature_link,
    first_derivative_link,
    second_derivative_link,
    tangent_line_point,
    condition_parameter,
    radial_alignment,
    control_point,
    curve_length,
    profile,
};

enum class row_state {
    numbered,
    deferred,    // may be admitted later
    value_bound, // dependent: takes its value from the others
    dropped,     // left out by the search for dependent rows
};

// When the staged start of a solve with inequalities takes the equation in.
enum class value_mode { at_once, deferred, on_demand };

// The order in which deferred equations are admitted when dependent rows are looked for.
enum class admission_pass { relations, structures, incidences, tangencies, shared_values };

struct tolerances {
    double linear;
    double angular; // as a length
};

// The geometry of a row, each with the curve parameter at which the row measures it.
struct row_subject {
    g_node* node = nullptr;
    parameter_unknown* parameter = nullptr;
};
using row_subjects = std::array<row_subject, 3>;

// Where a new equation goes.
struct equation_site {
    subproblem& sub;
    equation_list& list;
    traversal_mark& refreshed_curves; // dependent curves that this assembly has re-evaluated
};

// The factors that turn an angle and a curvature into a length at the size of the sub-problem.
double angle_scale();
double curvature_scale();

// Each assembly makes its equations afresh: their memory is reused from one assembly to the next.
class constraint_equation : public pooled {
public:
    constraint_equation(const constraint_equation&) = delete;
    constraint_equation& operator=(const constraint_equation&) = delete;
    virtual ~constraint_equation();

    equation_form form() const { return form_; }
    virtual d_node* constraint() const { return nullptr; }

    // ---- Rows

    bool has_rows() const { return state == row_state::numbered; }
    bool is_excluded() const { return state >= row_state::value_bound; }
    // Answers the row after the last.
    int take_rows(int first) {
        state = row_state::numbered;
        first_row = first;
        return first + row_count;
    }
    // Keeps only the rows that its constraint is counted for, where the sub-problem has too few unknowns
    // for more. True when it had more; the rows are then to be numbered again.
    virtual bool drop_uncounted_rows() { return false; }

    virtual void residual(std::span<double> rows);
    virtual void first_derivatives(linearisation& jacobian);
    // Adds the Hessian of one of its rows, indexed by the columns of the unknowns.
    virtual void second_derivatives(linearisation& hessian, int row);
    // Adds the Hessians of all its rows, each weighted by the entry of `weights` at its row.
    virtual void weighted_second_derivatives(linearisation& hessian, std::span<const double> weights);
    virtual bool converged(std::span<const double> rows, tolerances within) const;
    // The value of the objective that this equation stands for.
    virtual double scale() const { return 1.0; }

    // ---- Assembly

    // Claims the contact parameters that other equations must give up, and gives them up.
    virtual void mark_related(contact_takeovers&) {}
    virtual void yield_taken_contacts(contact_takeovers&) {}
    // Finds the parameters that it shares with other equations; false when it cannot work without them.
    virtual bool acquire_unknowns() { return true; }
    // Answers how many columns it took.
    int number_unknowns(int first_column);

    // The curve parameters that it made itself, and those that it uses.
    std::span<const std::unique_ptr<parameter_unknown>> own_unknowns() const { return unknowns_; }
    virtual parameter_unknown* unknown_of_edge(const half_edge&) const { return nullptr; }
    virtual parameter_unknown* unknown_of_node(const g_node&) const { return nullptr; }
    virtual void set_detach_flag(bool detach);

    // ---- Admission

    virtual value_mode admission_mode() const { return value_mode::at_once; }
    virtual bool joins_first() const { return false; }
    virtual bool waits_in_pass(admission_pass) const { return true; }
    virtual bool removable() const { return false; }
    // A dimension or radius whose value is the host's own, and that may therefore repeat what the others
    // give.
    virtual bool is_host_dimension() const { return false; }
    // A dependent equation is bound to the value that the others give it, and can be set to be solved again.
    virtual void bind_value(entry_state) {}
    virtual void exclude(row_state reason) { state = reason; }
    // Gives the variable the value that the geometry has now.
    virtual void write_back(v_node&) {}

    // ---- Steps

    // Turns back the parts of a jig that would leave a curve.
    virtual void limit_step(std::span<double>) {}
    // The part of the step that the curve parameters accept; `unlimited` when they accept it all.
    virtual double step_fraction(std::span<double>) { return unlimited; }
    virtual void refresh_parameter() {}
    virtual void apply_step(std::span<const double>) {}
    virtual void update_chirality() {}
    // Parks parameters at the ends of their curves; true when the rows have changed.
    virtual bool settle_parameters(std::span<const double> /*step*/, bool /*any_direction*/) { return false; }
    virtual bool rescale() { return false; }
    virtual void store_parameters() {}
    virtual void notify_parameters() {}

    // ---- Contacts that slide along a curve

    virtual bool match_end_points() { return false; }
    virtual bool parameters_hold() { return true; }
    virtual void attach_parameter_owners() {}
    virtual void retry_parameters() {}
    virtual void refresh_parameters() {}
    virtual bool release_frozen() { return false; }
    virtual bool reload_parameters() { return false; }
    virtual void resolve_degenerate_tangency() {}
    virtual bool take_changed() { return false; }
    virtual void snap_parameters() {}
    virtual void drop_seam_links() {}
    virtual int extra_rows() const { return 0; }

    // ---- The model around it

    virtual void mark_over_defined() {}
    virtual bool touches_node(const g_node&) const { return false; }

    static constexpr double unlimited = 2.0;

    equation_list* list; // the one that owns it
    row_state state = row_state::numbered;
    int first_row;
    int row_count;
    bool active = true;      // takes part in the finite differences of dependences
    bool readmitted = false; // was forced back in, and must not be dropped again

protected:
    constraint_equation(const equation_site& site, equation_form form, int rows);

    virtual row_subjects subjects() const { return {}; }
    virtual jet formula(row_shapes&, int /*row*/) const { return {}; }

    // Makes this the equation of the constraint's entry; false when it has none.
    bool bind(d_node_base& node);
    // The equation leaves the rows: bound to a value, or else deferred.
    void set_entry_state(d_node_base& node, entry_state entry);
    void add_row_gradient(linearisation& jacobian, int row);
    parameter_unknown& add_unknown(std::unique_ptr<parameter_unknown> unknown);

    // The magnitude of one of its rows.
    double error(std::span<const double> rows, int row = 0) const;
    // Every row strictly below, or at most, the tolerance.
    bool all_below(std::span<const double> rows, double tolerance) const;
    bool all_within(std::span<const double> rows, double tolerance) const;

    subproblem& sub;

private:
    equation_form form_;
    std::vector<std::unique_ptr<parameter_unknown>> unknowns_;
};

// Makes an equation as the first of its list.
template <class Equation, class... Arguments>
Equation* add_equation(const equation_site& site, Arguments&&... arguments) {
    auto made = std::make_unique<Equation>(site, std::forward<Arguments>(arguments)...);
    Equation* equation = made.get();
    site.list.push_front(std::move(made));
    return equation;
}

void move_to_end(constraint_equation& equation, equation_list& list);

// Calls the operation on every equation of the list.
template <class Operation, class... Arguments>
void for_each_equation(const equation_list& list, Operation operation, Arguments&&... arguments) {
    for (const auto& equation : list) ((*equation).*operation)(arguments...);
}

// Likewise; true when any of them answers true.
template <class Operation, class... Arguments>
bool ask_every_equation(const equation_list& list, Operation operation, Arguments&&... arguments) {
    bool any = false;
    for (const auto& equation : list) any |= ((*equation).*operation)(arguments...);
    return any;
}

} // namespace rkn
