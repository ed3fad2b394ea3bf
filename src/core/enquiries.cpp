/*
 * Answers the host's questions about nodes, statuses, transforms and relations. Answers that
 * depend on a partition are worked out with the owner of the node current, and geometry is
 * exchanged for its copy or its original where a question crosses partitions. Statuses pass
 * through the current options before they reach the host. The evaluation type of a node is derived
 * from the last evaluation of the model and from a mark on the node.
 */
#include "core/enquiries.h"

#include "graph/constraints/d_predicates.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/enquiries.h"
#include "graph/node_predicates.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "graph/unknowns/v_node.h"
#include "host/routed_calls.h"
#include "partition/edit.h"
#include "partition/undo.h"

namespace rkn {
namespace {

// Only a partially incremental evaluation needs the node to decide. After one, a node with its
// mark set reports a fully incremental evaluation and one without it a full evaluation; after any
// other, evaluated nodes all report the type of the model. A node never evaluated is sorted out
// first, whatever the model did.
RKN_evaluation_type type_for_node(const engine_core& core, bool never_evaluated, bool solved_incrementally) {
    if (never_evaluated) return RKN_NOT_EVAL;
    if (core.last_evaluation_type != RKN_PARTIALLY_INCREMENTAL_EVAL) return core.last_evaluation_type;
    return solved_incrementally ? RKN_FULLY_INCREMENTAL_EVAL : RKN_FULL_EVAL;
}

template <class Node>
RKN_evaluation_type type_for_marked_node(const engine_core& core, const Node* node) {
    return node ? type_for_node(core, node->public_status_unset(), node->marked) : core.last_evaluation_type;
}

int hand_over(const enquired_transform& answer, transform_outputs to) {
    constexpr int inverted_circle_bit = 16;
    // The flag is joined to the export code as a bit of its own: a code of 3 with an inverted
    // circle returns 19.
    return export_transform(answer.motion, to.matrix, to.offset0, to.offset1, to.scale).code() |
           (answer.inverted_circle ? inverted_circle_bit : 0);
}

template <class Node>
std::vector<Node*> over_copies(g_node& geometry, std::vector<Node*> (*related)(g_node&)) {
    std::vector<Node*> found;
    // The relations of the geometry itself come first, then those of each copy, each list gathered
    // with the partition of that node current.
    for (g_node* node : with_copies(geometry))
        for (Node* one : within_owner_of(*node, [&](partition&) { return related(*node); }))
            found.push_back(one);
    return found;
}

std::vector<g_node*> originals(std::vector<g_node*> nodes) {
    // A partition names its own copy of a geometry, while the host is to see the original.
    for (g_node*& node : nodes) node = &node->proxy_original();
    return nodes;
}

} // namespace

void* application_pointer(const g_node* node) {
    return node && !node->is_internal() ? node->application_pointer() : nullptr;
}
void* application_pointer(const d_node* node) {
    return node && !is_internal_constraint(*node) ? node->application_pointer() : nullptr;
}
void* application_pointer(const r_node* node) {
    return node && !node->is_internal() ? node->application_pointer() : nullptr;
}
void* application_pointer(const e_node* node) {
    return node && !node->is_internal() ? node->application_pointer() : nullptr;
}
void* application_pointer(const p_node* node) {
    // A parameter tells by made_by_host whether the host may see its pointer, where the other
    // nodes are asked whether they are internal.
    return node && node->made_by_host ? node->application_pointer : nullptr;
}

g_node_status status_for_host(const g_node* node) {
    // The options are the current ones and are not reached through the node, so the model of the
    // node has to be current.
    return node ? current_options().for_host(node->public_status.current) : G_UNKNOWN;
}
g_node_status status_for_host(const p_node* node) {
    return node ? current_options().for_host(node->public_status) : G_UNKNOWN;
}
d_node_status status_for_host(const d_node_base* node) {
    return node ? current_options().for_host(for_host(node->public_status)) : D_UNKNOWN;
}
int underdefined_status(const g_node* geometry) { return geometry ? geometry->under_defined.current : 0; }

RKN_evaluation_type last_evaluation_type(const engine_core& core, const g_node* node) {
    // Geometry counts as never evaluated only while all its public statuses are unknown.
    return node ? type_for_node(core, public_statuses_all_unknown(*node), node->flags.marked)
                : core.last_evaluation_type;
}

RKN_evaluation_type last_evaluation_type(const engine_core& core, const p_node* node) {
    // For a parameter, the changed flag plays the part that the mark plays for other nodes.
    return node ? type_for_node(core, node->public_status_unset(), node->changed) : core.last_evaluation_type;
}

RKN_evaluation_type last_evaluation_type(const engine_core& core, const d_node* node) {
    return type_for_marked_node(core, node);
}
RKN_evaluation_type last_evaluation_type(const engine_core& core, const r_node* node) {
    return type_for_marked_node(core, node);
}
RKN_evaluation_type last_evaluation_type(const engine_core& core, const e_node* node) {
    return type_for_marked_node(core, node);
}

double variable_value(const v_node* variable) {
    return variable ? within_owner_of(*variable, [&](partition&) { return variable->value(); }) : 0;
}

void help_point(g_node* geometry, d_node* constraint, double* point) {
    // With any of the three missing, the point is left unwritten.
    if (!geometry || !constraint || !point) return;
    // The constraint decides the partition, and the geometry is exchanged for its representative
    // there, since the caller may hold the original of a copy.
    const vec2 found = within_owner_of(*constraint, [&](partition& part) {
        return partition_help_point(*representative_in(part, geometry), *constraint);
    });
    point[0] = found.x, point[1] = found.y;
}

double help_parameter(g_node* geometry, d_node* constraint) {
    if (!geometry || !constraint) return 0;
    // Here the geometry decides the partition. An end without a value counts as 0, and that 0
    // still goes through the hook below.
    const double parameter = within_owner_of(
        *geometry, [&](partition&) { return constraint->value_at_end(*geometry).value_or(0); });
    return hook_help_parameter(geometry->geometry().item(), parameter);
}

int enquire_transform(g_node* geometry, transform_outputs outputs) {
    if (!geometry) return 0;
    return within_owner_of(*geometry, [&](partition& part) {
        // Where the partition has no transform to give, a default one is handed over, so the
        // outputs go through the same export. A null geometry returns earlier and leaves them
        // untouched.
        return hand_over(partition_enquire_transform(part, *geometry).value_or(enquired_transform{}),
                         outputs);
    });
}

int enquire_transform_from_initial(g_node* geometry, transform_outputs outputs) {
    if (!geometry) return 0;
    return within_owner_of(*geometry, [&](partition& part) {
        return hand_over(partition_transform_from_initial(part, *geometry), outputs);
    });
}

std::vector<d_node*> constraints_of(g_node& geometry) { return over_copies(geometry, get_d_of_g); }
std::vector<e_node*> equations_of(g_node& geometry) { return over_copies(geometry, get_e_of_g); }
// A constraint is asked once, without a walk over copies; only the geometry it names has to be
// mapped back to originals.
std::vector<g_node*> geometry_of_constraint(d_node& constraint) { return originals(get_g_of_d(constraint)); }
std::vector<g_node*> geometry_of_equation(e_node& equation) { return originals(get_g_of_e(equation)); }

std::vector<g_node*> geometry_related_to(g_node& geometry) { return get_g_of_g(geometry); }

} // namespace rkn
