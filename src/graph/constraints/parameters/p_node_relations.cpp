// Finding and making parameter nodes, and how they share their parameters.
#include "cascade/implied/parameter_chains.h"
#include "geometry/curved/parametric.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/kinds/equal_distance.h"
#include "graph/constraints/measure.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/constraints/sides.h"
#include "graph/unknowns/e_node.h"
#include "host/frustum_calls.h"
#include "partition/partition.h"
#include "partition/partitioned_model.h"
#include "resolution/proxy/internal_unknown.h"

namespace rkn {
namespace {

// The last case is the edge that `attach` makes for a fixed node, which keeps the node in slot 0.
// The result is null once `release` has cleared that slot.
p_node* subject_of(const d_node& parameter_edge) {
    if (p_node* parameter = parameter_edge.valued_p_node()) return parameter;
    return parameter_edge.edge_p_node() ? parameter_edge.edge_p_node() : parameter_edge.p_nodes[0];
}

// Null when the constraint has no place on the curve, or when the curve is not itself one of the
// two ends. Nodes are compared by address, so a constraint on a sub-node is not found through its
// parent; `get_or_make_p_node` tries the sub-nodes for that.
half_edge* help_half_edge(const g_node& curve, d_node& edge) {
    const bool has_places =
        edge.measure_kind() == d_type::distance || edge.is_equal_derivative() || edge.derivative_link();
    if (!has_places || !is_curve(curve.kind()) || !edge.data()->has_help_position_on(curve.geometry()))
        return nullptr;
    if (&edge.first() == &curve) return &edge.first_edge();
    return &edge.second() == &curve ? &edge.second_edge() : nullptr;
}

void hold_help_parameters(d_node& edge, const internal_geometry* geometry, bool held) {
    for (help_position* help : edge.data()->helps())
        if (!geometry || help == edge.data()->help_on(*geometry)) help->record().held_by_node = held;
}

// The search takes the node at the half-edge, not `curve()`, because the two differ when the
// parameter node was made for a parent curve. The flag is inverted: the callee is told whether to
// keep to attached edges.
internal_unknown_chain* chain_of(const p_node& node, bool detached_too) {
    return find_p_node_in_list(node.referenced->node(), node.far_geometry(), &node, !detached_too);
}

// The new node enters the same equations with the same coefficient items. Terms that stand for the
// old node are detached, or the parameter would count twice in the equation.
void transfer_equation_uses(p_node& node, const p_node& source) {
    for (auto use = source.equations.rbegin(); use != source.equations.rend(); ++use) {
        use->equation->add_parameter(node, use->coefficient_item);
        for (equation_term* term : use->equation->terms)
            if (term->parameter_node() == &source) term->detach();
    }
}

// The first source is preferred over the second. With sources fixed at 0.2 and 0.7, the node is
// fixed at 0.2, and if the curve does not regard these as the same point the constraint becomes
// not resolvable. When `fix` is set and the first source is fixed, the node keeps the parameter it
// already has.
void take_fixed_parameter(p_node& node, const p_node_sources& sources) {
    const p_node *first = &sources.first, *second = sources.second;
    const p_node* fixed = first->is_fixed() ? first : second && second->is_fixed() ? second : nullptr;
    if (fixed || sources.fix) node.fixed = fixed_state::fixed;
    if (fixed && !(sources.fix && fixed == first)) node.position().set_parameter(fixed->parameter());
    if (fixed == first && second && second->is_fixed() &&
        !node.curve().geometry().same_parameter_point(first->parameter(), second->parameter()))
        node.constraint().set_status(node_status::not_resolvable);
}

p_node* set_up_derived(p_node& node, const p_node_sources& sources, node_list& unknowns,
                       constraint_ring& internal) {
    small_vector<p_node*, 2> originals{&sources.first};
    if (sources.second) originals.push_back(sources.second);

    // Fixing and equations come before `attach`, which decides by them whether to make an edge and
    // a variable. The equal parameters follow, and the side comes last because it looks for a
    // fixed partner through the unknown they share.
    take_fixed_parameter(node, sources);
    for (p_node* original : originals) transfer_equation_uses(node, *original);
    node.attach();
    for (p_node* original : originals) {
        node.copy_of(*original);
        original->derived = &node;
    }
    for (p_node* original : originals) make_equal_parameter(node, *original, unknowns, internal);
    set_p_node_side(node, &sources.first);
    return &node;
}

} // namespace

// ---- Finding and making

p_node* p_node_at(const half_edge& end) {
    // A curve-parameter edge stands for a node at its first end alone; its second end gives null.
    // In other constraints the slot follows the end.
    const d_node& edge = end.constraint();
    if (!edge.is(d_type::curve_parameter)) return edge.p_nodes[end_of(end) == which_end::first ? 0 : 1];
    return end_of(end) == which_end::first ? subject_of(edge) : nullptr;
}

// Compares original nodes, so the lookup also succeeds when `curve` and the constraint's end are
// different nodes with one original.
p_node* p_node_at_end(const g_node& curve, const d_node& edge) {
    if (edge.is(d_type::curve_parameter))
        return &edge.first().original_node() == &curve.original_node() ? subject_of(edge) : nullptr;
    for (p_node* parameter : edge.p_nodes)
        if (parameter && &parameter->curve().original_node() == &curve.original_node()) return parameter;
    return nullptr;
}

std::array<p_node*, 2> p_nodes_of(const d_node& edge) {
    return edge.is(d_type::curve_parameter) ? std::array<p_node*, 2>{subject_of(edge), nullptr}
                                            : edge.p_nodes;
}

// A constraint from a geometry to itself gets a node only if it is internal. The sub-nodes are
// tried in turn until one has the help position; the new node then refers to the sub-node's
// half-edge but belongs to the ring of `curve`.
p_node* get_or_make_p_node(g_node& curve, d_node& edge) {
    if (&edge.first() == &edge.second() && !is_internal_constraint(edge)) return nullptr;
    if (p_node* existing = p_node_at_end(curve, edge)) return existing;
    half_edge* end = help_half_edge(curve, edge);
    for (int i = 0; !end && curve.sub_node_at(i); ++i) end = help_half_edge(*curve.sub_node_at(i), edge);
    return end ? new p_node(*end, &curve) : nullptr;
}

// Does not look for a help position before making the node, as `make_derived_p_node_at` does.
p_node& get_or_make_p_node_at(half_edge& end) {
    p_node* existing = p_node_at(end);
    return existing ? *existing : *new p_node(end);
}

// A node that exists already is taken over: it gets the new host pointer and counts as the host's
// from then on, so its status changes and its erasure are reported. With `internal`, its marks
// stay as they are.
p_node* add_p(void* host_item, g_node& curve, d_node& edge, bool internal) {
    p_node* node = get_or_make_p_node(curve, edge);
    if (node && !internal) {
        node->application_pointer = host_item;
        node->made_by_host = true;
    }
    return node;
}

void erase_p_node(partition& part, p_node* node) {
    partitioned_model& model = part.core;
    if (model.is_being_erased(*node)) return;
    part.forget_evaluation();
    // Whatever the unlinking adds to the pending nodes is dropped again, while earlier entries
    // stay: with 3 before and 5 after, the list is cut back to 3. The node is deleted by then.
    const int pending = model.pending_nodes.size();
    node->unlink();
    model.pending_nodes.truncate(pending);
}

void fix_p_node(partition& part, p_node& node) {
    part.forget_evaluation();
    node.toggle_fixed();
}

void release_p_nodes(d_node& edge) {
    if (edge.is(d_type::curve_parameter)) {
        // The node stands on another constraint and outlives this edge, so it just forgets it. The
        // comparison spares a node that is held by a different edge by now.
        if (p_node* held = edge.p_nodes[0]; held && held->own_constraint() == &edge) held->own_edge = nullptr;
        return;
    }
    // Loops over a copy of the slots because `unlink` writes null into the constraint's own.
    for (p_node* parameter : std::array(edge.p_nodes))
        if (parameter) parameter->unlink();
    if (!edge.is_dependence()) return;
    // A dependence may have taken over the holding of parameters from a constraint that was pruned.
    for (const g_node* end : {&edge.first(), &edge.second()})
        for (p_node& parameter : end->original_node().p_nodes())
            if (parameter.own_constraint() == &edge) parameter.own_edge = nullptr;
}

void mark_help_parameters_fixed(d_node& edge, const internal_geometry* geometry) {
    hold_help_parameters(edge, geometry, true);
}

void mark_help_parameters_free(d_node& edge, const internal_geometry* geometry) {
    hold_help_parameters(edge, geometry, false);
}

// Looks from the first end for shared-parameter edges whose node stands on this very constraint
// and whose far end is the second geometry. An edge that is attached twice at the node is taken
// once.
constraint_stack shared_parameter_edges(const d_node& edge) {
    constraint_stack found;
    for (half_edge& end : edge.first().attached_edges()) {
        d_node& shared = end.constraint();
        if (is_shared_parameter(shared) && &shared.valued_p_node()->constraint() == &edge &&
            &end.far_node() == &edge.second() && !found.contains(&shared))
            found.push(&shared);
    }
    return found;
}

void mark_p_node_edges(d_node& edge) {
    edge.p_node_edge_at_end = find_p_node_edge(edge.first_edge()) || find_p_node_edge(edge.second_edge());
}

bool p_node_constraint_foreign(const p_node& node) {
    return is_internal_constraint(node.constraint()) ||
           (node.own_edge && is_internal_constraint(*node.own_constraint()));
}

// Edges whose partner is detached are passed over, and fixed nodes keep their status. The nodes at
// the far end of a constraint are set too, not just those on `geometry`.
void set_incident_p_node_statuses(g_node& geometry, node_status status) {
    for (half_edge& end : geometry.attached_edges()) {
        if (end.partner().is_detached()) continue;
        for (p_node* parameter : p_nodes_of(end.constraint()))
            if (parameter && !parameter->is_fixed()) parameter->set_status(status);
    }
}

// ---- Discontinuities

void set_p_node_side(p_node& node, const p_node* source) {
    help_position* help = node.help();
    if (!help) return;
    // Cleared first, so that each early return below leaves no side behind. A side is chosen only
    // where a fixed parameter, the node's own or a partner's, lies on a discontinuity of the
    // curve.
    help->side = eval_side::none;
    const p_node* fixed = node.application_pointer || source ? p_node_active_partner(node, true) : nullptr;
    if (!fixed || !discontinuity_at_parameter(node.curve().geometry(), fixed->parameter())) return;
    // Without a source the host is asked, and its pointer is not null here: a partner was looked
    // for only if the node had a pointer or a source.
    help->side = source ? source->side()
                        : static_cast<eval_side>(frustum_p_node_discon_side(node.application_pointer));
    if (help->side != eval_side::none) refresh_sign_code(node.constraint());
}

void set_curve_p_node_sides(g_node& curve) {
    for (p_node& node : curve.p_nodes()) set_p_node_side(node);
}

// ---- Equal parameters

internal_unknown* p_node_for(const p_node& node, bool detached_too) { return chain_of(node, detached_too); }

// Two nodes that have no unknown do not match, although both lookups give null.
bool is_p_node_for(const p_node& a, const p_node& b, bool detached_too) {
    const internal_unknown* unknown = p_node_for(a, detached_too);
    return unknown && unknown == p_node_for(b, detached_too);
}

// Two fixed nodes can be at one place without sharing an unknown, so their parameters are compared
// on the curve as well.
bool p_nodes_same_position(const p_node& a, const p_node& b) {
    return is_p_node_for(a, b, true) ||
           (a.is_fixed() && b.is_fixed() &&
            a.curve().geometry().same_parameter_point(a.parameter(), b.parameter()));
}

// Goes through the constraints that own the shared unknown and keeps the nodes on the same curve.
// Neither `node` itself nor duplicates are filtered out, so callers must cope with both.
void collect_related_p_nodes(const p_node& node, stack<p_node*>& related, bool detached_too) {
    const internal_unknown* unknown = p_node_for(node, detached_too);
    if (!unknown) return;
    for (half_edge& owner : detached_too ? unknown->owners.all() : unknown->owners.attached())
        for (p_node* other : p_nodes_of(owner.constraint()))
            if (other && &other->curve() == &node.curve()) related.push(other);
}

p_node* p_node_active_partner(p_node& node, bool detached_too) {
    if (node.is_fixed()) return &node;
    stack<p_node*> related;
    collect_related_p_nodes(node, related, detached_too);
    for (p_node* other : related)
        if (other->is_fixed()) return other;
    return nullptr;
}

// Two existing classes are merged; if one node has a class, the other is bound to it. Only when
// neither has one is an unknown made, which uses up a number: with `counter` at 7 the new chain
// gets 7 and the counter goes to 8. Classes are looked up through attached edges alone.
void share_p_node_parameter(p_node& a, p_node& b, int& counter, node_list& unknowns,
                            constraint_ring& internal) {
    internal_unknown_chain *of_a = chain_of(a, false), *of_b = chain_of(b, false);
    if (of_a && of_b) return transfer_owner_refs(*of_a, *of_b);
    internal_unknown_chain* chain = of_a ? of_a : of_b;
    if (!chain) {
        chain = new internal_unknown_chain(unknowns, counter++);
        chain->reset_solving_state();
        chain->set_cluster_id(chain->owner_partition()->fresh_identity_id());
    }
    if (!of_a) bind_p_node_to_chain(a, *chain, internal, nullptr);
    if (!of_b) bind_p_node_to_chain(b, *chain, internal, nullptr);
}

void equate_parameters(p_node& a, p_node& b, node_list& unknowns, constraint_ring& internal) {
    auto& equality = *new equal_parameter_d_node(a, b, internal);
    equality.reset();
    activate_equal_parameter(equality, unknowns, internal);
}

// Does nothing when the source shares its parameter with no other node through attached edges.
void make_equal_parameter(p_node& node, p_node& source, node_list& unknowns, constraint_ring& internal) {
    if (p_node_for(source, false)) equate_parameters(node, source, unknowns, internal);
}

// ---- Derived nodes

p_node* make_derived_p_node(g_node& curve, d_node& edge, p_node_sources sources, node_list& unknowns,
                            constraint_ring& internal) {
    // An existing node gives null instead of being returned, so its parameter and its equations
    // are not overwritten by those of the sources.
    p_node* node = p_node_at_end(curve, edge) ? nullptr : get_or_make_p_node(curve, edge);
    return node ? set_up_derived(*node, sources, unknowns, internal) : nullptr;
}

p_node* make_derived_p_node_at(half_edge& end, p_node_sources sources, node_list& unknowns,
                               constraint_ring& internal) {
    // The help position is checked before the node is made, because `set_up_derived` may write the
    // parameter of a fixed source into it.
    if (p_node_at(end) || !help_for_end(end)) return nullptr;
    return set_up_derived(*new p_node(end), sources, unknowns, internal);
}

} // namespace rkn
