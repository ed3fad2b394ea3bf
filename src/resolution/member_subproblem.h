#pragma once

// Small numeric sub-problems around one node, for what has no closed form but can still be solved on its own.

#include "graph/constraints/d_node.h"
#include "numeric/subproblem.h"

namespace rkn {

// The node, what one relation holds together with it, and the unknowns that their constraints take values
// from.
class member_subproblem final : public subproblem {
public:
    explicit member_subproblem(g_node& root);
    // `through_symmetries` makes the mirror images members too.
    member_subproblem(g_node& root, cluster_relation relation, bool through_symmetries = false);
    // The members are what symmetries, linear patterns and the constraints of the class lead to.
    member_subproblem(g_node& root, relation_class links);

    // Gathers nothing when the constraints plainly outnumber the freedoms.
    void gather() override;
    bool is_anchored() const override { return true; }

    // `subproblem` when the freedoms cover the equations, `split_subproblem` for a line whose direction alone
    // is over-constrained, else `none`.
    solve_code balance();
    // How well conditioned it is; nothing when it cannot be solved. With `single_angle`, angular constraints
    // after the first are left out.
    std::optional<double> conditioning(bool single_angle = false);

private:
    cluster_relation relation_;
    std::optional<relation_class> links_;
    bool through_symmetries_ = false;
    bool single_angle_ = false;
    bool gathered_ = false;
};

// A set, as one member, with the constraints that lead out of it.
class set_subproblem final : public subproblem {
public:
    explicit set_subproblem(g_node& set) : subproblem(&set, gather_scope::restricted) {}
    void gather() override;
};

// One member and the given constraints, whose first ends stay where they are.
class listed_subproblem final : public subproblem {
public:
    // `with_sets` also holds the fixed members of a set at a second end.
    listed_subproblem(g_node& root, const constraint_stack& constraints, bool with_sets);
    void gather() override {}
    bool direct_member_lookup() const override { return true; }
};

// Gathers and solves. False when the geometry has been put back.
bool run_member_subproblem(subproblem& problem, bool report, bool realign);

} // namespace rkn
