// The depth-first walk over everything that is connected to a node: its constraints and their far ends, its
// proxies, its set, its offsets, its variables and equations. A visitor decides at each step whether to go
// on. The walk keeps a stack of its own, so its depth is no concern.
#pragma once

#include "foundation/small_vector.h"
#include "foundation/traversal_mark.h"
#include "graph/graph_element.h"

#include <cassert>
#include <cstdint>
#include <initializer_list>
#include <optional>

namespace rkn {

// The kinds of step that a walk plans after entering a node.
enum class walk_step : std::uint8_t {
    enter,
    cross,
    cross_plain,
    unknown_of,
    sub_node,
    proxied_node,
    proxy_source,
    resolving_node,
    set,
    radius_edge,
    behind_constraint,
    behind_radius,
    offset,
    term,
    unknown_entry,
    leave,
};

constexpr std::uint32_t walk_step_bit(walk_step kind) {
    return std::uint32_t{1} << static_cast<unsigned>(kind);
}
constexpr std::uint32_t walk_steps(std::initializer_list<walk_step> kinds) {
    std::uint32_t set = 0;
    for (walk_step kind : kinds) set |= walk_step_bit(kind);
    return set;
}

// Each node is entered once. A visitor with a mark of its own leaves no trace when it goes; one that borrows
// a mark leaves the clearing to the lender.
class component_visitor {
public:
    component_visitor() : own_(std::in_place), mark_(*own_) {}
    explicit component_visitor(traversal_mark& borrowed) : mark_(borrowed) {}
    virtual ~component_visitor() = default;

    traversal_mark& mark() const { return mark_; }
    // Forgets what it has visited, so that it can walk again. Only for a visitor with its own mark.
    void clear_marks() { own_->clear_all(); }

    // True ends the walk: no further node is entered.
    virtual bool skip_node() { return false; }
    // The node has just been marked; true goes on to its neighbours.
    virtual bool visit_node(g_node&) { return true; }
    // After the neighbours, and also for a node that was not entered; only for a visitor that watches
    // leaving.
    virtual void leave_node(g_node&, half_edge* /*arrived_by*/) {}
    virtual bool visit_e_node(e_node&) { return true; }

    // The half-edge is the one at the near node.
    virtual bool accept_constraint(half_edge&) { return true; }
    // By default, a radius node whose half-edge is attached.
    virtual bool accept_second_edge(half_edge& radius_edge);
    // Before the variable tied to a constraint or radius node; `link` is the half-edge that ties them.
    virtual bool accept_variable_node(half_edge& /*link*/) { return false; }
    virtual bool accept_term(half_edge&) { return false; }
    virtual bool accept_set(g_node& /*set*/) { return false; }
    virtual bool accept_sub_node(g_node& /*sub_node*/) { return true; }
    virtual bool accept_proxied_node(g_node& /*proxy*/) { return true; }
    virtual bool accept_proxy_source(g_node& /*proxy*/) { return false; }
    virtual bool accept_resolving_node(g_node& /*placed*/) { return false; }
    virtual bool accept_offset(g_node& /*offset*/) { return true; }
    // Where to go on from a constraint that walks pass through.
    virtual g_node* node_behind_constraint(half_edge&) { return nullptr; }
    // Before passing through an internal radius node to the next geometry that shares its radius.
    virtual bool accept_list_constraint(r_node&) { return false; }
    // Before entering a shared unknown by the half-edge of one of its owners.
    virtual bool enter_internal_unknown(half_edge& /*arrived_by*/) { return false; }
    // Before walking both ends of an owner of a shared unknown.
    virtual bool follow_unknown_entry(half_edge& /*entry*/) { return false; }

protected:
    // A visitor whose answer to the question of some kinds of step is always no, and that does nothing when
    // it is asked, rules them out (a `walk_steps` set): the walk then plans no such step, and every other
    // step is taken in the same order as before. Only these kinds ask a question that may be ruled out.
    void rule_out(std::uint32_t steps) {
        assert((steps & ~walk_steps({walk_step::proxy_source, walk_step::resolving_node, walk_step::set,
                                     walk_step::radius_edge, walk_step::behind_constraint,
                                     walk_step::behind_radius, walk_step::term})) == 0);
        ruled_out_ |= steps;
    }

    // A visitor that acts when the walk leaves a node says so; for the others the walk plans no such step.
    void watch_leaving() { ruled_out_ &= ~walk_step_bit(walk_step::leave); }

    // A visitor that declines every constraint detached at both ends, and attaches and detaches nothing while
    // it walks, says so: the walk then plans no step to cross such a constraint.
    void decline_detached_constraints() { crosses_detached_ = false; }

private:
    friend class component_walker;

    std::optional<node_set> own_;
    traversal_mark& mark_;
    std::uint32_t ruled_out_ = walk_step_bit(walk_step::leave);
    bool crosses_detached_ = true;
};

// What a walk is to try after it has entered a node, in order. Nodes list their steps here, in `plan_walk`,
// instead of walking on themselves; each step is put to the visitor when its turn comes.
class walk_plan {
public:
    // The half-edge by which the node was reached, if any.
    half_edge* arrived_by() const { return arrived_by_; }

    // Goes to a node without asking.
    void enter(g_node& node, half_edge* by = nullptr) { add(step_kind::enter, &node, by); }
    // Asks `accept_constraint`; goes to the far node, then to the constraint's variable or shared unknown.
    void cross(half_edge& edge) { add(step_kind::cross, nullptr, &edge); }
    // The same, to the far node alone.
    void cross_plain(half_edge& edge) { add(step_kind::cross_plain, nullptr, &edge); }
    // Asks `accept_term`; goes to the other nodes of the equation, or to the ends of the tied constraint.
    void term(half_edge& edge) { add(step_kind::term, nullptr, &edge); }
    // Asks `follow_unknown_entry`; goes to both ends of the entry's constraint.
    void unknown_entry(half_edge& entry) { add(step_kind::unknown_entry, nullptr, &entry); }
    // Each of these asks the visitor's question of the same name.
    void sub_node(g_node& node) { add(step_kind::sub_node, &node, nullptr); }
    void proxied_node_of(g_node& proxy) { add(step_kind::proxied_node, &proxy, nullptr); }
    void offset(g_node& node) { add(step_kind::offset, &node, nullptr); }

private:
    friend class component_walker;
    friend class g_node;
    using step_kind = walk_step;
    struct step {
        step_kind kind;
        g_node* node;
        half_edge* edge;
    };
    bool plans(step_kind kind) const { return (ruled_out_ & walk_step_bit(kind)) == 0; }
    void add(step_kind kind, g_node* node, half_edge* edge) {
        if (plans(kind)) steps_.push_back({kind, node, edge});
    }

    // Most walks are shallow: the plan of a few nodes' steps fits inside the walker.
    small_vector<step, 32> steps_;
    half_edge* arrived_by_ = nullptr;
    // What the visitor ruled out; nothing for a walk without a visitor.
    std::uint32_t ruled_out_ = 0;
    bool crosses_detached_ = true;
};

void visit_component(g_node& start, component_visitor& visitor, half_edge* arrived_by = nullptr);

// Hands a not-consistent status to the two ends of a constraint and to what they were placed from.
void propagate_status_code(g_node& a, g_node& b, node_status code);

} // namespace rkn
