#include "partition/split_walk.h"

#include "foundation/prefetch.h"
#include "graph/constraints/d_node.h"
#include "graph/constraints/kinds/profile_constraint.h"
#include "graph/constraints/measure.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "graph/unknowns/v_node.h"
#include "kinds/patterns/pattern_node.h"
#include "kinds/splines/spline_node.h"
#include "partition/partition.h"

#include <cassert>

namespace rkn {

named_geometry_list named_geometries(d_node& constraint) {
    named_geometry_list named;
    const auto name = [&named](g_node* node) {
        if (node && !named.contains(node)) named.push_back(node);
    };
    name(constraint.end_1());
    name(constraint.end_2());
    if (constraint.names_further_geometry()) {
        name(constraint.mid_geometry());
        name(constraint.third_end());
        name(constraint.fourth_end());
        name(constraint.symmetry_axis());
        name(constraint.pattern_node());
    }
    assert(constraint.names_further_geometry() ||
           !(constraint.mid_geometry() || constraint.third_end() || constraint.fourth_end() ||
             constraint.symmetry_axis() || constraint.pattern_node()));
    name(distance_direction(constraint).line);
    return named;
}

namespace {

// Expanding a node walks its ring, which reads a half-edge of each of its constraints, and expanding one of
// those reads its flags and ends. Asked for as the constraint is reached, these lines are on their way while
// the walk goes on.
void fetch_walked_lines(const d_node_base& dependant) {
    if (!dependant.is_d_node()) return;
    const auto& constraint = static_cast<const d_node&>(dependant);
    fetch_lines(&constraint.first_edge(), 2 * sizeof(half_edge));
    fetch_lines(&constraint.bundle);
}

} // namespace

// Most elements are reached again and again, once from each neighbour: the mark, in the element's first
// cache line, turns those away before the question of its partition, which asks its list.
inline void split_walk::reach(graph_element* element) {
    if (!element || reached_.is_set(*element) || element->owner_partition() != &pool_) return;
    reached_.set(*element);
    waiting_.push(element);
}

void split_walk::run(graph_element& start, const traversal_mark* boundary) {
    geometry.clear();
    constraints.clear();
    boundary_ends.clear();
    // A walk reaches each element of the pool at most once: room for all spares the stacks a growth through
    // every size on a large component.
    geometry.reserve(pool_.unknown_list.size());
    constraints.reserve(pool_.constraint_list.size() + pool_.radius_list.size() + pool_.equation_list.size());
    boundary_ = boundary;
    reach(&start);
    while (!waiting_.empty()) {
        graph_element& element = *waiting_.pop();
        if (element.is_p_node()) {
            expand(static_cast<p_node&>(element));
        } else if (element.is_d_node_base()) {
            constraints.push(&static_cast<d_node_base&>(element));
            expand(*constraints.top());
        } else {
            geometry.push(&static_cast<g_node&>(element));
            if (!boundary || !boundary->is_set(element)) expand(*geometry.top());
        }
    }
}

void split_walk::expand(g_node& node) {
    reach(node.dependants.set);
    // A member goes wherever the set whose list holds it goes, so the set belongs to the member's component.
    reach(node.parent_set());
    for (d_node_base* dependant : node.dependants.constraints) {
        reach(dependant);
        fetch_walked_lines(*dependant);
    }
    for (g_node* attached : node.dependants.attached) reach(attached);
    // The terms and the offsets lie on lines of their own, which the bits on the node's first lines spare
    // the many nodes that have neither.
    if (node.may_have_radius_edges_or_terms())
        for (half_edge& term : node.terms.all()) reach(&term.holder());
    for (p_node& parameter : node.p_nodes()) reach(&parameter);
    if (node.has_offsets())
        for (g_node* offset : node.offsets()) reach(offset);
    // This is how the relations that hold between fixed geometry keep their ends together. A far end that
    // has been reached is turned away before the question of its owner, which reads its geometry.
    for (half_edge& edge : node.all_edges())
        if (g_node& far = edge.far_node(); !reached_.is_set(far) && !far.not_application_owned()) reach(&far);

    reach(&node.offset_base_node());
    if (const auto* pattern = node_cast<pattern_node>(node)) reach(pattern->reference());
    if (const auto* variable = node_cast<v_node>(node); variable && variable->condition)
        reach(&variable->condition->spline());
    if (const auto* spline = node_cast<spline_g_node>(node))
        for (const interpolation_condition* condition : spline->conditions()) {
            reach(condition->host_variable_a);
            reach(condition->host_variable_b);
        }
    if (node_list* members = node.member_list())
        for (g_node& member : *members) reach(&member);
}

void split_walk::expand(d_node_base& constraint) {
    reach(constraint.variable());
    if (d_node* edge = constraint.as_d_node()) {
        // A profile names no ends, but it measures its whole chain at once: the chain is one component.
        if (edge->is_profile_constraint())
            for (g_node* node : static_cast<profile_constraint*>(edge)->geometries()) reach(node);
        const named_geometry_list named = named_geometries(*edge);
        for (g_node* node : named) reach(node);
        // Pushed from the last, so that the stack, read newest first, gives them in the order named.
        if (boundary_)
            for (int i = named.size() - 1; i >= 0; --i)
                if (boundary_->is_set(*named[i])) boundary_ends.push({edge, named[i]});
    } else if (r_node* radius = constraint.as_r_node()) {
        reach(radius->geometry);
    } else if (e_node* equation = constraint.as_e_node()) {
        for (equation_term* term : equation->terms) reach(&term->node());
        for (p_node* parameter : equation->parameters) reach(parameter);
    }
}

void split_walk::expand(p_node& parameter) {
    reach(&parameter.curve().original_node());
    reach(&parameter.constraint());
    for (d_node* equality : parameter.equal_parameters) reach(equality);
    for (const parameter_use& use : parameter.equations) reach(use.equation);
}

} // namespace rkn
