// A pattern: instances of geometry that repeat by a fixed step along a direction, or about a centre.
//
// The host gives only the geometry that has the direction or the centre. The step is learnt from the
// members, each pair of which reaches the pattern node through the structure node of a patterned constraint.
#pragma once

#include "graph/constraints/d_type.h"
#include "graph/g_node.h"

namespace rkn {

class pattern_geometry;

class pattern_node : public g_node {
public:
    static constexpr node_class class_tag = node_class::pattern;

    // Null once that node has been erased.
    g_node* reference() const { return reference_; }
    pattern_geometry& pattern() const;
    double step_value() const;

    // The step is no freedom of this node.
    virtual bool step_known() const = 0;
    // Chooses the step, and the sense of a circular pattern, that the members show.
    virtual void compute_pattern_step() = 0;
    // The same, measured where the pattern stands now, and the pattern stays there: its record keeps all but
    // the step, where `compute_pattern_step` puts it back to where the pass began.
    void compute_pattern_step_in_place();
    bool steps_in_place() const { return steps_in_place_; }
    // The same during a pass: the step goes into the pattern's record, as any motion of the pass does, so
    // that what takes the pass back, or undoes it, takes the step back too. Publishing the pass keeps it.
    void compute_pattern_step_in_pass(bool in_place);
    bool steps_in_pass() const { return steps_in_pass_; }

    // Step counts compare modulo the number of instances in a full turn, where that is known.
    virtual int step_difference(int a, int b) const { return a - b; }
    bool same_step_position(int a, int b) const { return step_difference(a, b) == 0; }

    // Hands every member pair to `other`, whose steps are `sign` times this pattern's, and follows its step.
    void merge_pattern_into(pattern_node& other, int sign);

    // Mark, or unmark, the bundles of all members.
    void mark_members(traversal_mark& mark);
    // Every member edge records its sides anew.
    void commit_member_signs();

    void unlink() override;
    void release_attachment(g_node& erased) override;
    void replace_reference(g_node& old_node, g_node& new_node) override;
    void collect_related_geometry(related_nodes& found) override;
    void reset_solving_state() override;
    void count_statistics() override;
    void recount_fixed_members() override { compute_pattern_step(); }
    bool jig(iteration_limit& counter, double size) override;
    resolution_level update_solvability(g_node** representative, bool grade, bool may_relax) override;
    bool apply_solution(const solve_request& request) override;

    bool step_given = false; // something else supplies the step, for this evaluation

protected:
    pattern_node(node_list& list, std::unique_ptr<internal_geometry> geometry, g_node& reference);

    // Takes the direction or centre from the reference again, and ties the node to it.
    virtual void follow_reference() = 0;
    // The constraint that ties this kind of pattern to its reference.
    virtual d_type tie() const = 0;
    virtual bool configuration_sound() const { return true; }
    void tie_to_reference();

private:
    g_node* reference_;
    bool steps_in_place_ = false;
    bool steps_in_pass_ = false;
};

class linear_pattern_node final : public pattern_node {
public:
    static constexpr node_class class_tag = node_class::linear_pattern;

    linear_pattern_node(node_list& list, void* application_pointer, g_node& reference);

    bool step_known() const override;
    void compute_pattern_step() override;
    solve_code solvability(g_node** representative = nullptr, edge_stack* edges = nullptr,
                           bool may_split_centre = true) override;

private:
    void follow_reference() override;
    d_type tie() const override;
};

class circular_pattern_node final : public pattern_node {
public:
    static constexpr node_class class_tag = node_class::circular_pattern;

    circular_pattern_node(node_list& list, void* application_pointer, g_node& reference);

    // The number of instances in a full turn; 0 while it is not known.
    int step_divisor() const { return step_divisor_; }
    // Both of these choose the step again. The second learns that `count` steps make whole turns.
    void set_step_divisor(int divisor);
    void merge_step_divisor(int count);

    bool step_known() const override { return step_given || step_divisor_ != 0; }
    void compute_pattern_step() override;
    int step_difference(int a, int b) const override;
    void reset_solving_state() override;
    solve_code solvability(g_node** representative = nullptr, edge_stack* edges = nullptr,
                           bool may_split_centre = true) override;

    g_node* centre_node = nullptr; // stands for the centre, once a rule has named one

private:
    void follow_reference() override;
    d_type tie() const override;
    bool configuration_sound() const override;

    int step_divisor_ = 0;
};

// Whether the step of the pattern that a patterned constraint names is known. A pattern that a set holds is
// named, while the set is split, by the copy that stands in for it there: the copy's step is the pattern's.
bool pattern_step_known(const g_node* named);

// A linear pattern for a line, parametric curve or spline, a circular one for a point or circle, else null.
// The caller attaches it to the reference.
pattern_node* pattern_node_new(void* application_pointer, g_node& reference, node_list& list);

// Adds a patterned constraint of the engine's own, with `second` lying `steps` on from `first`. Answers the
// member edge at the pattern node.
d_node& add_internal_d_with_value(g_node& first, g_node& second, g_node& pattern, int steps,
                                  constraint_ring& owner);

// Where lines that come round parallel to themselves show that a cycle of images winds more than once,
// lowers the divisor and makes the members identical that then coincide. True when it did.
bool settle_pattern_groups(circular_pattern_node& pattern);

} // namespace rkn
