/*
 * Appends the nodes of one kind from a partition, filtered by who owns or made them. Geometry,
 * variables and curve parameters share one walk over the five geometry lists, while constraints,
 * radii and equations come straight from lists of their own. Only the geometry and constraint
 * versions heed the listing choice.
 */
#include "core/node_listing.h"

#include "graph/constraints/parameters/p_node.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "graph/unknowns/v_node.h"

namespace rkn {
namespace {

// List by list: its own members, then the members of its sets.
template <class Visit>
void for_each_original(partition& part, Visit&& visit) {
    for (node_list* list : geometry_lists(part)) {
        // Two loops, so that set members follow all of the list's own nodes: a list of A, a set S
        // holding x and y, and B is visited as A, S, B, x, y. A copy is passed over here, since
        // its proxy original is another node.
        for (g_node& node : *list)
            if (&node.proxy_original() == &node) visit(node);
        for (g_node& node : *list)
            if (const node_list* members = node.is_set() ? node.member_list() : nullptr)
                for (g_node& member : *members) visit(member);
    }
}

} // namespace

void list_nodes(partition& part, std::vector<g_node*>& found, listing which) {
    for_each_original(part, [&](g_node& node) {
        const bool wanted = !node.not_application_owned() ||
                            (which == listing::with_extension && node.geometry().is_extension_item());
        if (wanted && !node.is_parameter_like()) found.push_back(&node);
    });
}

void list_nodes(partition& part, std::vector<d_node*>& found, listing which) {
    // A constraint without data cannot be marked as the extension's, so it is listed either way.
    for (d_node& constraint : part.constraint_list)
        if (which == listing::with_extension || !constraint.data() || !constraint.data()->extension_owned)
            found.push_back(&constraint);
}

void list_nodes(partition& part, std::vector<r_node*>& found, listing) {
    for (r_node& radius : part.radius_list) found.push_back(&radius);
}

void list_nodes(partition& part, std::vector<e_node*>& found, listing) {
    for (e_node& equation : part.equation_list) found.push_back(&equation);
}

void list_nodes(partition& part, std::vector<v_node*>& found, listing) {
    for_each_original(part, [&](g_node& node) {
        if (v_node* variable = node_cast<v_node>(node); variable && !node.is_internal())
            found.push_back(variable);
    });
}

void list_nodes(partition& part, std::vector<p_node*>& found, listing) {
    for_each_original(part, [&](g_node& node) {
        if (node.is_internal() || !is_curve(node.kind())) return;
        for (p_node& parameter : node.p_nodes())
            if (parameter.made_by_host) found.push_back(&parameter);
    });
}

} // namespace rkn
