// An equation between variables, components of geometry and curve parameters. A linear equation reads
// sum(coefficient * value) + constant = 0; any other is evaluated by the host.
#pragma once

#include <vector>

#include "foundation/stack.h"
#include "graph/constraints/d_node_base.h"
#include "graph/unknowns/equation_term.h"

namespace rkn {

class p_node;
struct item_ref;

// The values are those of the public enumeration.
enum class equation_kind { linear, non_linear, inequality };

struct equation_source {
    std::optional<double> constant; // without one, the host is asked for the kind and the constant
    void* host_item = nullptr;
    bool extension_owned = false;
};

class e_node : public d_node_base {
public:
    e_node(equation_ring& owner, equation_source source);

    e_node* as_e_node() final { return this; }
    equation_kind kind() const { return kind_; }
    const equation_source& source() const { return source_; }
    virtual bool is_linear() const { return kind_ == equation_kind::linear; }
    virtual bool is_non_linear() const { return !is_linear(); }
    virtual bool is_inequality() const { return false; }
    // Not one of the host's equations.
    bool is_internal() const;
    double constant() const;

    // ---- Terms

    virtual bool accepts(g_node& node) const;
    // Both return false when the node is refused.
    bool add_term(v_node& variable, double coefficient);
    bool add_terms(g_node& node, void* coefficient_item);
    void add_parameter(p_node& parameter, void* coefficient_item);
    // Both return whether it was in the equation.
    bool remove_terms_of(const g_node& node);
    bool remove_parameter(p_node& parameter);
    // Erases the term.
    bool release_variable_link(half_edge& term) override;

    // ---- Size

    virtual bool has_angular_unknown() const;
    // A linear equation none of whose variables is a length.
    bool is_angle_only() const;
    // The largest of the constant and the products.
    double magnitude() const;
    // What the numeric solver divides the row by.
    double scale() const;

    // ---- Evaluation

    // Run before the analysis.
    virtual void prepare() {}
    // An inequality at or beyond a bound.
    virtual bool is_active() { return false; }
    bool is_detached() const;

    void unlink() override;
    void reset(bool keep_help_positions = false) override;
    void refresh(bool = true) override {}
    void* application_pointer() const override { return source_.host_item; }
    void set_application_pointer(void* pointer) override { source_.host_item = pointer; }
    void notify_erased() override;
    void plan_walk(walk_plan& plan) override;

    bool status_still_valid(bool recheck) override;
    // Nothing when the host fails.
    std::optional<double> value() override;
    double residual() override { return value().value_or(1.0); }
    std::optional<double> solve_one_unknown(half_edge& term) override;
    bool check_satisfied(check_options how = {}) override;
    bool is_not_plain_length() override;
    bool set_status_and_detach(node_status status) override;
    void detach_outside(subproblem& problem) override;
    void notify_outside(subproblem& problem, node_list& revisit) override;

    stack<equation_term*, 4> terms;
    stack<p_node*, 2> parameters;
    // Ends of constraints whose help parameter is an unknown of the sub-problem being solved.
    std::vector<half_edge*> dimension_unknowns;
    double constant_offset = 0.0;
    int scratch = 0;
    bool marked = false;

private:
    void report_status(d_status from, d_status to) const override;
    item_ref item() const;

    equation_source source_;
    equation_kind kind_ = equation_kind::linear;
};

// Keeps one variable between bounds that the host gives. Its value is by how much they are passed.
class inequality_node final : public e_node {
public:
    inequality_node(equation_ring& owner, void* host_item);

    double minimum() const;
    double maximum() const;
    double constrained_value() const;
    // +1 above the maximum, -1 below the minimum, else 0.
    double violation_sign(double value) const;

    bool is_linear() const override { return false; }
    bool is_non_linear() const override { return false; }
    bool is_inequality() const override { return true; }
    bool accepts(g_node& node) const override;
    bool has_angular_unknown() const override;
    void prepare() override;
    bool is_active() override;
    void reset(bool keep_help_positions = false) override;
    std::optional<double> value() override;
    bool check_satisfied(check_options how = {}) override;
    bool is_not_plain_length() override { return false; }

    bool has_minimum = false;
    bool has_maximum = false;
    double tolerance;

private:
    void ask_which_bounds();
    double excess() const;
};

} // namespace rkn
