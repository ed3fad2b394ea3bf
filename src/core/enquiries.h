// The calls that read the model without changing it. A null node is answered with the unknown status, zero or
// null.
#pragma once

#include "core/engine_core.h"
#include "core/node_listing.h"

namespace rkn {

// Null for a node of the engine's own.
void* application_pointer(const g_node* geometry_or_variable);
void* application_pointer(const d_node* constraint);
void* application_pointer(const r_node* radius);
void* application_pointer(const e_node* equation);
void* application_pointer(const p_node* parameter);

g_node_status status_for_host(const g_node* geometry_or_variable);
g_node_status status_for_host(const p_node* parameter);
d_node_status status_for_host(const d_node_base* node);
int underdefined_status(const g_node* geometry);

RKN_evaluation_type last_evaluation_type(const engine_core& core, const g_node* geometry_or_variable);
RKN_evaluation_type last_evaluation_type(const engine_core& core, const d_node* constraint);
RKN_evaluation_type last_evaluation_type(const engine_core& core, const r_node* radius);
RKN_evaluation_type last_evaluation_type(const engine_core& core, const e_node* equation);
RKN_evaluation_type last_evaluation_type(const engine_core& core, const p_node* parameter);

double variable_value(const v_node* variable);
void help_point(g_node* geometry, d_node* constraint, double* point);
double help_parameter(g_node* geometry, d_node* constraint);

struct transform_outputs {
    double (*matrix)[3];
    double* offset0;
    double* offset1;
    double* scale;
};
int enquire_transform(g_node* geometry, transform_outputs outputs);
int enquire_transform_from_initial(g_node* geometry, transform_outputs outputs);

// The relations of a geometry take in those of its copies, and name originals only.
std::vector<d_node*> constraints_of(g_node& geometry);
std::vector<e_node*> equations_of(g_node& geometry);
std::vector<g_node*> geometry_related_to(g_node& geometry);
std::vector<g_node*> geometry_of_constraint(d_node& constraint);
std::vector<g_node*> geometry_of_equation(e_node& equation);

template <class Node>
std::vector<Node*> list_nodes(engine_core& core, listing which = listing::host_only) {
    std::vector<Node*> found;
    within_each_partition(core, [&](partition& part) { list_nodes(part, found, which); });
    return found;
}

} // namespace rkn
