// A value that several constraints share, such as the length of equal distances, has a node of its own. It is
// resolved when one of its owners fixes it, and takes Newton steps like any other node.
#pragma once

#include "graph/g_node.h"

namespace rkn {

class internal_unknown : public g_node {
public:
    static constexpr node_class class_tag = node_class::internal_unknown;
    ~internal_unknown() override { --live_count_; }

    // The internal unknowns that live, in all models. Kept by the constructor and the destructor, so never
    // stale: while none lives, a pass that acts only on them has nothing to do.
    static int live_count() { return live_count_; }

    // The value is known for this pass.
    bool has_value() const { return status_is_resolved_or_defined(status()); }
    // The half-edge of the one constraint that gives the unknown its value, if there is one.
    half_edge* single_owner() const;
    // An owner has been resolved. When only one is left, that one is to give the value.
    void cleanup(node_list& revisit);
    // Finds owners between fixed geometry that disagree, or that are all there is.
    void analyse_owners();
    // The geometry has been scaled, or moved, as a whole.
    virtual void scale_value(double /*factor*/) {}
    virtual void transform_value(const transform&) {}
    // Takes the value from the geometry of the owner that gives it.
    virtual bool measure_value() { return false; }

    void unlink() override;
    bool is_internal() const override { return true; }
    bool not_application_owned() const override { return true; }
    freedom_split freedoms() const override;
    void plan_walk(walk_plan& plan) override;
    resolution_level update_solvability(g_node** representative, bool grade, bool may_relax) override;
    bool resolve(node_list& resolved, node_list& unknown, constraint_ring& internal) override;
    bool apply_solution(const solve_request& request) override;
    void demote_resolved() override;
    void mark_resolved(subproblem& solver, node_list& unknown) override;
    void add_step(std::span<const double> increments) override { value += increments[0]; }
    void initial_value() override { measure_value(); }

    edge_ring owners{*this}; // the half-edges belong to their constraints
    int index;
    bool resolved_by_rule = false;
    // The owner whose ends were found to coincide, from which a rule took the common value to be zero and
    // joined the ends of the other owners. Null until a rule does so.
    const d_node* zero_witness = nullptr;
    double value = 0;

protected:
    internal_unknown(node_list& list, geometry_kind kind, node_class tag, int index);
    // The owner from which a value is read: the last one, which gives it, once the unknown is resolved.
    d_node& measuring_owner() const;
    void enter_plan(node_list& resolved);

private:
    static inline int live_count_ = 0;
};

// The length of equal distances.
class length_unknown final : public internal_unknown {
public:
    static constexpr node_class class_tag = node_class::length_unknown;
    length_unknown(node_list& list, int index);

    bool measure_value() override;
    void scale_value(double factor) override;
    void initial_value() override;
    bool unchanged_between_modes() override;
};

// The curve parameter that a chain of parameter nodes shares.
class internal_unknown_chain final : public internal_unknown {
public:
    static constexpr node_class class_tag = node_class::parameter_unknown;
    internal_unknown_chain(node_list& list, int index);

    // An owner has both ends on fixed geometry.
    bool has_fixed_owner() const;
    // Where all the parameters are on `curve` and only say that geometry meets at a point, puts back the
    // coincidences that say so and prunes the owners. A trial can be taken back.
    bool resolve_chain(g_node& curve, bool trial);
    void unresolve_chain();

    resolution_level update_solvability(g_node** representative, bool grade, bool may_relax) override;
    bool fits_subproblem(subproblem& solver) override;
    bool apply_solution(const solve_request& request) override;
    void add_step(std::span<const double> increments) override;
    void initial_value() override;

    bool resolved_as_chain = false;
    bool fixed_parameter = false;

private:
    std::optional<double> parameter_of_giver(p_node& parameter);
    constraint_stack pruned_owners_;
    constraint_stack restored_coincidences_;
};

// The direction of equal tangents.
class angle_unknown final : public internal_unknown {
public:
    static constexpr node_class class_tag = node_class::angle_unknown;
    angle_unknown(node_list& list, int index);

    bool measure_value() override;
    void transform_value(const transform& t) override;
    void add_step(std::span<const double> increments) override;
};

// An equal curvature.
class magnitude_unknown final : public internal_unknown {
public:
    static constexpr node_class class_tag = node_class::magnitude_unknown;
    magnitude_unknown(node_list& list, int index);

    bool measure_value() override;
    void add_step(std::span<const double> increments) override;
};

class vector_unknown : public internal_unknown {
public:
    static constexpr node_class class_tag = node_class::vector_unknown;

    bool measure_value() override;
    void transform_value(const transform& t) override;
    void add_step(std::span<const double> increments) override {
        vector += vec2{increments[0], increments[1]};
    }

    vec2 vector;

protected:
    vector_unknown(node_list& list, node_class tag, int index);
};

class first_derivative_unknown final : public vector_unknown {
public:
    static constexpr node_class class_tag = node_class::first_derivative_unknown;
    first_derivative_unknown(node_list& list, int index) : vector_unknown(list, class_tag, index) {}
};

class second_derivative_unknown final : public vector_unknown {
public:
    static constexpr node_class class_tag = node_class::second_derivative_unknown;
    second_derivative_unknown(node_list& list, int index) : vector_unknown(list, class_tag, index) {}
};

// Gives `kept` the owners of `absorbed`, which is erased.
void transfer_owner_refs(internal_unknown& kept, internal_unknown& absorbed);
// The owner between a and b, in either order, that is not pruned.
d_node* owner_between(const internal_unknown& unknown, const g_node& a, const g_node& b);
bool all_members_in_subproblem(const internal_unknown& unknown, const subproblem& solver);
int count_fixed_parameters(const internal_unknown& unknown);
// The first geometry that an owner's curve touches and that a numeric solve holds.
g_node* first_owner_other_end(const internal_unknown& unknown);
// These hand the value to the owners. "Bound" ones are those that are rows of the numeric solve in progress.
void write_chain_parameter(internal_unknown_chain& chain, bool only_bound);
void write_owner_values(internal_unknown& unknown);
void write_bound_owner_values(internal_unknown& unknown);

} // namespace rkn
