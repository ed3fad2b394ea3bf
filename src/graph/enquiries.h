// Which nodes are related to a node, as the host sees the model: whatever the engine made for itself is left
// out. Each answer is in the order in which the host is given it.
#pragma once

#include "foundation/traversal_mark.h"
#include "graph/graph_element.h"

#include <vector>

namespace rkn {

class v_node;

// The geometry found so far by `get_g_of_g`.
struct related_nodes {
    // Adds a geometry of the host's that is not there yet.
    void add(g_node& node);

    std::vector<g_node*> nodes;
    node_set seen;
};

// The parts from which `collect_related_geometry` is made.
void add_related_offsets(g_node& node, related_nodes& found);
void add_related_dependants(g_node& node, related_nodes& found);

std::vector<g_node*> get_g_of_g(g_node& node);
std::vector<d_node*> get_d_of_g(g_node& node);
std::vector<r_node*> get_r_of_g(g_node& node);
std::vector<e_node*> get_e_of_g(g_node& node);
std::vector<p_node*> get_p_of_g(g_node& node);
g_node* get_s_of_g(g_node& node);

std::vector<g_node*> get_g_of_d(d_node& constraint);
std::vector<p_node*> get_p_of_d(d_node& constraint);
v_node* get_v_of_d(d_node& constraint);
// The host's parameter node that the constraint has on one of its ends.
p_node* p_node_of_d_at_g(d_node& constraint, g_node& end);

g_node* get_g_of_r(r_node& radius);
v_node* get_v_of_r(r_node& radius);

std::vector<d_node*> get_d_of_v(v_node& variable);
std::vector<e_node*> get_e_of_v(v_node& variable);
r_node* get_r_of_v(v_node& variable);

std::vector<g_node*> get_g_of_e(e_node& equation);
std::vector<v_node*> get_v_of_e(e_node& equation);
std::vector<p_node*> get_p_of_e(e_node& equation);

g_node* get_g_of_p(p_node& parameter);
std::vector<d_node*> get_d_of_p(p_node& parameter);
std::vector<e_node*> get_e_of_p(p_node& parameter);

} // namespace rkn
