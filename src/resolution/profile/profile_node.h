// Stands in the graph for a constraint on the length of a chain of curves, or on the area that it encloses.
// It measures the chain, and where its members are free enough it moves them until the value is met.
#pragma once

#include "foundation/traversal_mark.h"
#include "graph/constraints/kinds/profile_constraint.h"
#include "resolution/proxy/proxy_model.h"

#include <vector>

namespace rkn {

class v_node;

// Over which geometry a profile is measured.
enum class profile_value {
    measured,      // as the constraint names it
    resolved,      // the nodes that stand for that in the analysis
    in_subproblem, // their proxies in the node's model
};

enum class profile_solve_mode { none, value_is_free, uniform_scale, runs, solved_numerically };

// Consecutive member entries, by index. In a closed chain `last` may come before `first`.
struct profile_run {
    std::size_t first, last;
};

// How the node means to reach its value.
struct profile_plan {
    profile_solve_mode mode = profile_solve_mode::none;
    // What stays when the whole chain is scaled.
    g_node* anchor_point = nullptr;
    g_node* first_anchor = nullptr;
    g_node* second_anchor = nullptr;
    std::vector<profile_run> interior_runs{}; // reshaped between two held points
    std::vector<profile_run> end_runs{};      // hanging from one, at an open end
};

class profile_node final : public g_node {
public:
    static constexpr node_class class_tag = node_class::profile;

    profile_node(profile_constraint& source, node_list& list);

    // ---- The chain

    // Build the entries from the constraint's, and drop them.
    bool prepare();
    void reset_state();

    std::span<profile_entry> entries() { return members_; }
    std::span<profile_entry> proxy_entries() { return proxies_; }
    std::vector<profile_entry*> entries_of(profile_run run);
    // -1 for an entry that is not a member entry.
    int entry_index(const profile_entry& entry) const;

    enum class role { curve, start, end };
    struct membership {
        profile_entry* entry = nullptr;
        role as = role::curve;
    };
    // The first entry that holds the node.
    membership entry_of_member(const g_node& node);

    // Each once; then the nodes that define the dependent curves.
    std::vector<g_node*> collect_members() const;
    // Those that the node places, and the constraints on them.
    const std::vector<g_node*>& own_members() const { return own_; }
    const std::vector<d_node*>& member_constraints() const { return member_constraints_; }
    // The nodes of the proxy entries that move when this one of them does.
    void collect_member_unknowns(g_node& member, std::vector<g_node*>& nodes) const;
    bool all_entries_fixed(profile_value list = profile_value::resolved) const;
    // The chain now runs the other way along the entry's curve.
    void reverse_entry(profile_entry& entry);

    // ---- The value

    bool is_length() const { return source.is_length(); }
    bool is_area() const { return source.is_area(); }
    // -1 when clockwise areas count as positive.
    double area_sign() const { return source.form.positive ? 1 : -1; }
    bool value_is_external() const { return source.form.alternative_mode; }
    double target() const;
    // Null while the constraint's own value is the target.
    v_node* target_variable() const;

    double value(profile_value list);
    // What a numeric solve sees: with the proxies snapped, or as the extension object measures it.
    double equation_value();
    // An area is swept about `reference`.
    double entry_value(const profile_entry& entry, vec2 reference) const;
    // The middle of the chain's points, about which areas are measured.
    vec2 reference_point() const;

    // While one lives the proxy entries show the chain with its incidences met.
    class evaluation {
    public:
        explicit evaluation(profile_node& profile);
        ~evaluation();
        evaluation(const evaluation&) = delete;
        evaluation& operator=(const evaluation&) = delete;

    private:
        profile_node& profile_;
        bool entered_;
    };

    // ---- Resolution

    const profile_plan& plan() const { return plan_; }

    bool is_internal() const override { return true; }
    bool not_application_owned() const override { return true; }
    solve_code solvability(g_node** representative = nullptr, edge_stack* edges = nullptr,
                           bool may_split_centre = true) override;
    resolution_level update_solvability(g_node**, bool, bool) override {
        return resolution_level::unresolvable;
    }
    g_node* queue_for_resolution(node_list&) override { return nullptr; }
    double ordering_key() override;
    bool resolve(node_list& resolved, node_list& unknown, constraint_ring& internal) override;
    bool apply_solution(const solve_request& request) override;
    void mark_resolved(subproblem& solver, node_list& unknown) override;
    void mark_not_consistent() override;

    profile_constraint& source;
    bool busy = false;      // an `evaluation` lives
    bool resolving = false; // its own members are being resolved

private:
    friend class profile_solver;

    const std::vector<profile_entry>& list_for(profile_value list) const;
    void sort_members();
    // The members that share the node's result.
    std::vector<g_node*> followers() const;

    std::vector<profile_entry> members_;
    std::vector<profile_entry> proxies_;
    bool complete_ = false; // every entry has the geometry that it needs
    std::vector<g_node*> own_;
    std::vector<g_node*> held_;
    std::vector<d_node*> member_constraints_;
    profile_plan plan_;
    std::unique_ptr<proxy_model> solve_model_;
};

// The parameters between which an entry runs along an ellipse or another curve, in the curve's own sense.
parameter_range entry_parameters(const profile_entry& entry);

} // namespace rkn
