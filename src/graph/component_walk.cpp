/*
 * Walks a connected part of the constraint graph depth first, with a list of pending steps in
 * place of recursion. Entering a node marks it and has it list its onward steps through
 * `plan_walk`; `run` then takes steps from the back of the list until none is left, and most of
 * them put a question to the visitor before they enter something further. The mark keeps a node
 * from being expanded twice in one walk. The same machinery, run without a visitor, follows a mark
 * left earlier and removes it. The free functions at the end start such walks with particular
 * visitors.
 */
#include "graph/component_walk.h"

#include "graph/constraints/kinds/relation.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/radius_carrier.h"
#include "graph/unknowns/v_node.h"
#include "graph/walks/status_visitors.h"
#include "resolution/proxy/internal_unknown.h"

#include <algorithm>

namespace rkn {

// Without a visitor the walk goes wherever the mark is, and clears it.
class component_walker {
public:
    // Both settings are copied here, before the first step, so a change to them in the visitor
    // during the walk has no effect on it.
    explicit component_walker(component_visitor& visitor) : visitor_(&visitor), mark_(visitor.mark()) {
        plan_.ruled_out_ = visitor.ruled_out_;
        plan_.crosses_detached_ = visitor.crosses_detached_;
    }
    explicit component_walker(traversal_mark& cleared) : mark_(cleared) {}

    void walk_from(g_node& node, half_edge* arrived_by) {
        enter(node, arrived_by);
        run();
    }
    void walk_from(d_node_base& constraint) {
        pass_through(constraint);
        run();
    }

private:
    using step = walk_plan::step;
    using kind = walk_plan::step_kind;

    void run() {
        while (!plan_.steps_.empty()) {
            // Copied before the pop, because the step leaves the list here and `take` adds new
            // ones to the same list.
            const step next = plan_.steps_.back();
            plan_.steps_.pop_back();
            take(next);
        }
    }

    // The steps are taken from the back, so those just listed are turned round.
    template <class Planner>
    void plan(Planner& planner, half_edge* arrived_by) {
        // With x pending and A, B just listed, the list x, A, B becomes x, B, A. A is taken first,
        // what it leads to lands above B, and B waits until all of that is done. Steps below
        // `listed` keep their places.
        const auto listed = static_cast<std::ptrdiff_t>(plan_.steps_.size());
        plan_.arrived_by_ = arrived_by;
        planner.plan_walk(plan_);
        std::reverse(plan_.steps_.begin() + listed, plan_.steps_.end());
    }

    // True for the first arrival only. With a visitor that means the mark was not yet set; without
    // one it means the mark was still there, and clearing it makes a second arrival fail.
    bool claim(graph_element& element) {
        if (visitor_) return mark_.set(element);
        if (!mark_.is_set(element)) return false;
        mark_.clear(element);
        return true;
    }

    // A walk without a visitor has nobody to ask and takes each answer as yes, so the mark alone
    // bounds it.
    template <class Subject>
    bool may(bool (component_visitor::*question)(Subject&), Subject& subject) const {
        return !visitor_ || (visitor_->*question)(subject);
    }

    void enter(g_node& node, half_edge* arrived_by = nullptr) {
        // Goes in below whatever the node lists, so it is taken after everything reached from the
        // node. It is added before the tests that follow, so `leave_node` is called even for a
        // node that is skipped or already marked.
        if (visitor_) plan_.add(kind::leave, &node, arrived_by);
        // The skip question comes first: a skipped node stays unmarked and can still be entered by
        // another way. A node that `visit_node` refuses is marked already and is not asked about
        // again while the mark stands.
        if ((visitor_ && visitor_->skip_node()) || !claim(node)) return;
        const bool by_owner = arrived_by && node.is_a(node_class::internal_unknown);
        if (by_owner ? may(&component_visitor::enter_internal_unknown, *arrived_by)
                     : may(&component_visitor::visit_node, node))
            plan(node, arrived_by);
    }

    // Only an equation is marked and put to the visitor. Another constraint is planned each time
    // it is reached, and the marks on the nodes beyond it stop the repetition.
    void pass_through(d_node_base& constraint) {
        e_node* equation = constraint.as_e_node();
        if (!equation || (claim(*equation) && may(&component_visitor::visit_e_node, *equation)))
            plan(constraint, nullptr);
    }

    // A variable link takes precedence over a shared value. The value link is handed on as the way
    // of arrival, which lets `enter` tell an internal unknown reached through its owner from one
    // reached otherwise.
    void enter_unknown_of(d_node_base& constraint) {
        if (half_edge* link = constraint.variable_link) {
            if (may(&component_visitor::accept_variable_node, *link)) enter(link->node());
        } else if (half_edge* shared =
                       constraint.is_d_node() ? constraint.as_d_node()->value_link() : nullptr) {
            enter(shared->node(), shared);
        }
    }

    [[gnu::always_inline]] void cross(half_edge& edge) {
        const d_node& constraint = edge.constraint();
        const g_node* set = edge.node().parent_set();
        // Only scaling can change a constraint inside a set.
        if (set && !set->is(geometry_kind::scalable_set) && constraint.ends_in_same_set()) return;
        if (!may(&component_visitor::accept_constraint, edge)) return;
        // Listed before the far node is entered, so it lies beneath that node's steps: the
        // constraint's unknown has its turn after everything reached through the far node.
        if (constraint.variable_link || constraint.value_link()) plan_.add(kind::unknown_of, nullptr, &edge);
        // The partner is the same constraint seen from the far node, which leaves it out when it
        // lists its own edges.
        enter(edge.far_node(), &edge.partner());
    }

    void go_behind_constraint(half_edge& edge) {
        if (!visitor_) {
            const d_node& other_side = *edge.constraint().relation()->next_relation;
            // These go straight onto the list without being turned round, so the second is added
            // first and the first is entered first.
            plan_.enter(other_side.second());
            plan_.enter(other_side.first());
        } else if (g_node* behind = visitor_->node_behind_constraint(edge)) {
            enter(*behind);
        }
    }

    void go_behind_radius(half_edge& edge) {
        auto& record = edge.constraint<internal_r_node>();
        if (!may<r_node>(&component_visitor::accept_list_constraint, record)) return;
        enter(static_cast<half_edge*>(record.carrier_edge.next_member())->constraint<r_node>().node());
    }

    void follow_term(half_edge& term) {
        if (!may(&component_visitor::accept_term, term)) return;
        // A term held by a dimension leads on from the tail of that dimension's chain, not from
        // the dimension itself.
        d_node* dimension = term.holder().as_d_node();
        pass_through(dimension ? dimension->chain_tail() : term.holder());
    }

    // Called once a step, and only from `run`: inlined there, as `cross` is inlined here.
    [[gnu::always_inline]] void take(const step& s) {
        using v = component_visitor;
        switch (s.kind) {
        case kind::enter: return enter(*s.node, s.edge);
        case kind::leave: return visitor_->leave_node(*s.node, s.edge);
        case kind::cross: return cross(*s.edge);
        case kind::unknown_of: return enter_unknown_of(s.edge->holder());
        case kind::behind_constraint: return go_behind_constraint(*s.edge);
        case kind::behind_radius: return go_behind_radius(*s.edge);
        case kind::term: return follow_term(*s.edge);
        // Unlike `cross`, this neither passes over constraints within one set nor goes on to the
        // constraint's unknown.
        case kind::cross_plain:
            if (may(&v::accept_constraint, *s.edge)) enter(s.edge->far_node(), &s.edge->partner());
            return;
        case kind::sub_node:
            if (may(&v::accept_sub_node, *s.node)) enter(*s.node);
            return;
        case kind::proxied_node:
            if (s.node->proxied_node() && may(&v::accept_proxied_node, *s.node))
                enter(*s.node->proxied_node());
            return;
        case kind::proxy_source:
            if (may(&v::accept_proxy_source, *s.node)) enter(*s.node->proxy_source());
            return;
        case kind::resolving_node:
            if (may(&v::accept_resolving_node, *s.node)) enter(*s.node->resolving_node);
            return;
        case kind::set:
            if (may(&v::accept_set, *s.node)) enter(*s.node);
            return;
        case kind::radius_edge:
            if (may(&v::accept_second_edge, *s.edge)) enter_unknown_of(s.edge->holder());
            return;
        case kind::offset:
            if (may(&v::accept_offset, *s.node)) enter(*s.node);
            return;
        case kind::unknown_entry:
            // Plans the holder directly, without the claim that `pass_through` makes, so an
            // equation reached this way is neither marked nor put to `visit_e_node`.
            if (may(&v::follow_unknown_entry, *s.edge)) plan(s.edge->holder(), nullptr);
            return;
        }
    }

    component_visitor* visitor_ = nullptr;
    traversal_mark& mark_;
    walk_plan plan_;
};

bool component_visitor::accept_second_edge(half_edge& radius_edge) { return radius_edge.is_attached(); }

// The order of listing is the order of the walk: constraints first, terms last. The optional kinds
// are tested with `plans` before their links are looked at, so a walk that leaves a kind out
// spends nothing on it.
void g_node::plan_walk(walk_plan& plan) {
    using kind = walk_plan::step_kind;
    // The edge of arrival is recognised by address, so a second constraint between the same two
    // nodes is still crossed and shown to the visitor, though the node behind it is already
    // marked.
    for (half_edge& edge : all_edges())
        if (&edge != plan.arrived_by() && (plan.crosses_detached_ || !edge.both_detached())) plan.cross(edge);
    if (has_sub_nodes())
        for (g_node* proxy : sub_nodes()) plan.sub_node(*proxy);
    if (proxied_node()) plan.proxied_node_of(*this);
    if (plan.plans(kind::proxy_source) && proxy_source()) plan.add(kind::proxy_source, this, nullptr);
    if (plan.plans(kind::resolving_node) && resolving_node) plan.add(kind::resolving_node, this, nullptr);
    if (g_node* set = plan.plans(kind::set) ? parent_set() : nullptr) plan.add(kind::set, set, nullptr);
    if (plan.plans(kind::radius_edge))
        for (half_edge& edge : radius_edges.all()) plan.add(kind::radius_edge, nullptr, &edge);
    if (plan.plans(kind::behind_constraint))
        for (half_edge& edge : all_edges())
            if (edge.holder().walk_through()) plan.add(kind::behind_constraint, nullptr, &edge);
    if (plan.plans(kind::behind_radius))
        for (half_edge& edge : radius_edges.attached())
            if (edge.holder().walk_through()) plan.add(kind::behind_radius, nullptr, &edge);
    if (has_offsets())
        for (g_node* offset : offsets()) plan.offset(*offset);
    if (plan.plans(kind::term))
        for (half_edge& term : terms.all()) plan.term(term);
}

// Clears no marks on return, so a second call with the same visitor does not expand again what the
// first one reached, unless the caller clears them in between.
void visit_component(g_node& start, component_visitor& visitor, half_edge* arrived_by) {
    component_walker(visitor).walk_from(start, arrived_by);
}

void g_node::walk_parameters(bool move_back, g_node* second, bool strict, traversal_mark* mark) {
    parameter_walk_visitor visitor(move_back, strict, mark);
    visit_component(*this, visitor);
    // The marks of the first walk still stand, so where `second` was already reached its component
    // is not walked twice.
    if (second) visit_component(*second, visitor);
}

void g_node::refresh_marked_component(traversal_mark& mark) {
    refresh_marked_visitor visitor(mark);
    visit_component(*this, visitor);
}

void propagate_status_code(g_node& a, g_node& b, node_status code) {
    status_propagate_visitor visitor(code);
    for (g_node* end : {&a, &b}) {
        end->classify_not_consistent(code);
        visit_component(*end, visitor);
        // Lets the walk from `b` cover its whole component afresh, even where the walk from `a`
        // has been through it.
        visitor.clear_marks();
    }
}

} // namespace rkn
