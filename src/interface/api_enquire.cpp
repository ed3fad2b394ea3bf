/*
 * Answers questions about the nodes of a model: their status, last evaluation, host pointers,
 * transforms and relations to other nodes. Single values come from an engine function or field
 * read inside call. Relations take a longer path: related finds the neighbours under the node's
 * owner, hand_over copies them into the caller's arrays and returns the full count, and filled
 * uses a count to show the journal what was written. The list methods go without related and
 * gather their nodes from core_. The caller provides the output arrays and says how much room they
 * have.
 */
#include "core/enquiries.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/enquiries.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "graph/unknowns/v_node.h"
#include "interface/call_frame.h"

namespace rkn {
namespace {

// A null node gives an empty vector or a null pointer, depending on the relation's result type.
// The hand_over overloads turn either into 0, so the caller sees no neighbours rather than a
// failure.
template <class Result, class Node>
Result related(Node* node, Result (*relation)(Node&)) {
    // The relation runs inside within_owner_of and its result comes back by value, so copying into
    // the caller's arrays starts only after that has ended. The partition passed to the lambda is
    // not used.
    return node ? within_owner_of(*node, [&](partition&) { return relation(*node); }) : Result();
}

// Writes as many as there is room for into the arrays that are given, and answers how many there are.
template <class Node>
int hand_over(const std::vector<Node*>& found, int size, Node** nodes, void** items) {
    // The total is taken before the limit applies. With five found and room for three, slots 0 to
    // 2 are written and 5 is returned, which tells the caller that two did not fit.
    const int count = static_cast<int>(found.size());
    // A size of zero or less writes nothing, so a caller can ask for the count first and then call
    // again with arrays that are large enough.
    for (int i = 0; i < std::min(count, size); ++i) {
        // Either array may be null independently of the other. Slot i of both stands for the same
        // node.
        if (nodes) nodes[i] = found[i];
        if (items) items[i] = application_pointer(found[i]);
    }
    return count;
}

template <class Node>
int hand_over(const std::vector<Node*>& found, int size, Node** nodes, v_node** variables, void** items) {
    // Nodes and items go out first and the variables in a second pass under the same limit, so
    // slot i agrees across all three arrays.
    const int count = hand_over(found, size, nodes, items);
    // The null test sits in the loop condition: without a variables array the loop never starts.
    for (int i = 0; variables && i < std::min(count, size); ++i) variables[i] = found[i]->variable();
    return count;
}

template <class Node>
int hand_over(Node* found, Node** node, void** item) {
    // When nothing is found both outputs keep their old contents, so a caller must look at the
    // result before reading them. A node that is found is treated as a list of one with room for
    // one, and gives 1 even if both outputs are null.
    return found ? hand_over(std::vector{found}, 1, node, item) : 0;
}

// An output array, of which the journal shows as much as was written.
template <class T>
auto filled(T* items, int size) {
    // Captures by copy, because the closure is returned and outlives the parameters. The count can
    // exceed the room, hence the smaller of the two: a count of 5 with size 3 shows three entries
    // and does not read past the array.
    const auto after = [=](journal_writer& out, int count) {
        write(out, form::optional_array(items, std::min(count, size)));
    };
    // The entries exist only once the body has run, so the form carries a function that takes the
    // count instead of a finished list.
    return form::changing{items, after};
}

} // namespace

// Unlike the relation queries, the status queries do not filter out null: the pointer goes to
// status_for_host as it came.
g_node_status dimension_system::status_g(g_node* g) {
    return call(
        "RKN_status_g", [&] { return status_for_host(g); }, g);
}

g_node_status dimension_system::status_v(v_node* v) {
    return call(
        "RKN_status_v", [&] { return status_for_host(v); }, v);
}

g_node_status dimension_system::status_p(p_node* p) {
    return call(
        "RKN_status_p", [&] { return status_for_host(p); }, p);
}

// Constraints, r_nodes and equations answer with a d_node_status, while geometries, variables and
// parameters answer with a g_node_status. The two enumerations are separate types.
d_node_status dimension_system::status_d(d_node* d) {
    return call(
        "RKN_status_d", [&] { return status_for_host(d); }, d);
}

d_node_status dimension_system::status_r(r_node* r) {
    return call(
        "RKN_status_r", [&] { return status_for_host(r); }, r);
}

d_node_status dimension_system::status_e(e_node* e) {
    return call(
        "RKN_status_e", [&] { return status_for_host(e); }, e);
}

// Returns a plain int code, not one of the status enumerations.
int dimension_system::underdefined_status(g_node* g) {
    return call(
        "RKN_underdefined_status", [&] { return rkn::underdefined_status(g); }, g);
}

// Reads the field that core_ keeps for the model as a whole; the variants with a suffix ask about
// one node.
RKN_evaluation_type dimension_system::last_evaluation_type() {
    return call("RKN_last_evaluation_type", [&] { return core_->last_evaluation_type; });
}

// Both the model and the node are passed on. Without rkn:: the name would find the member above,
// which takes no arguments.
RKN_evaluation_type dimension_system::last_evaluation_type_g(g_node* g) {
    return call(
        "RKN_last_evaluation_type_g", [&] { return rkn::last_evaluation_type(*core_, g); }, g);
}

RKN_evaluation_type dimension_system::last_evaluation_type_d(d_node* d) {
    return call(
        "RKN_last_evaluation_type_d", [&] { return rkn::last_evaluation_type(*core_, d); }, d);
}

RKN_evaluation_type dimension_system::last_evaluation_type_r(r_node* r) {
    return call(
        "RKN_last_evaluation_type_r", [&] { return rkn::last_evaluation_type(*core_, r); }, r);
}

RKN_evaluation_type dimension_system::last_evaluation_type_v(v_node* v) {
    return call(
        "RKN_last_evaluation_type_v", [&] { return rkn::last_evaluation_type(*core_, v); }, v);
}

RKN_evaluation_type dimension_system::last_evaluation_type_e(e_node* e) {
    return call(
        "RKN_last_evaluation_type_e", [&] { return rkn::last_evaluation_type(*core_, e); }, e);
}

RKN_evaluation_type dimension_system::last_evaluation_type_p(p_node* p) {
    return call(
        "RKN_last_evaluation_type_p", [&] { return rkn::last_evaluation_type(*core_, p); }, p);
}

// The number is returned directly, so there is no separate sign of success in the result.
double dimension_system::value(v_node* v) {
    return call(
        "RKN_value", [&] { return variable_value(v); }, v);
}

// Uses the same function that hand_over uses to fill an items array, so a pointer fetched here
// equals the one listed there for the same node.
void* dimension_system::application_pointer_g(g_node* g) {
    return call(
        "RKN_application_pointer_g", [&] { return application_pointer(g); }, g);
}

void* dimension_system::application_pointer_d(d_node* d) {
    return call(
        "RKN_application_pointer_d", [&] { return application_pointer(d); }, d);
}

void* dimension_system::application_pointer_r(r_node* r) {
    return call(
        "RKN_application_pointer_r", [&] { return application_pointer(r); }, r);
}

void* dimension_system::application_pointer_v(v_node* v) {
    return call(
        "RKN_application_pointer_v", [&] { return application_pointer(v); }, v);
}

void* dimension_system::application_pointer_e(e_node* e) {
    return call(
        "RKN_application_pointer_e", [&] { return application_pointer(e); }, e);
}

void* dimension_system::application_pointer_p(p_node* p) {
    return call(
        "RKN_application_pointer_p", [&] { return application_pointer(p); }, p);
}

// The four output pointers are grouped by position, in the order of the parameters, and passed on
// without a null check here. The matrix parameter points to rows of three doubles.
int dimension_system::enquire_transform(g_node* g, double (*matrix)[3], double* radius_change,
                                        double* minor_radius_change, double* scale) {
    return call(
        "RKN_enquire_transform",
        [&] {
            return rkn::enquire_transform(g, {matrix, radius_change, minor_radius_change, scale});
        },
        g, form::output(matrix, form::matrix{matrix}), form::output(radius_change),
        form::output(minor_radius_change));
}

// Takes its outputs in the same order as enquire_transform, but a different engine function fills
// them, so the two must not be swapped for one another.
int dimension_system::enquire_transform_from_initial(g_node* g, double (*matrix)[3], double* radius_change,
                                                     double* minor_radius_change, double* scale) {
    return call(
        "RKN_enquire_transform_from_initial",
        [&] {
            return rkn::enquire_transform_from_initial(g,
                                                       {matrix, radius_change, minor_radius_change, scale});
        },
        g, form::output(matrix, form::matrix{matrix}), form::output(radius_change),
        form::output(minor_radius_change));
}

// The answer goes into the caller's array, which the journal shows as a point; nothing is
// returned.
void dimension_system::help_point(g_node* g, d_node* d, double* point) {
    call(
        "RKN_help_point", [&] { rkn::help_point(g, d, point); }, g, d,
        form::output(point, form::point{point}));
}

// The counterpart of help_point for a single number, which comes back as the result instead of
// through a pointer.
double dimension_system::help_parameter(g_node* g, d_node* d) {
    return call(
        "RKN_help_parameter", [&] { return rkn::help_parameter(g, d); }, g, d);
}

// Size counts the slots of each array, not of both together, and is given to hand_over and to both
// filled forms so that writing and journal use the same limit.
int dimension_system::get_d_of_g(g_node* g, int size, d_node** nodes, void** items) {
    return call(
        "RKN_get_d_of_g", [&] { return hand_over(related(g, constraints_of), size, nodes, items); }, g, size,
        filled(nodes, size), filled(items, size));
}

// The relation needs rkn:: because this member has the same name and would hide it. Relations such
// as constraints_of have no member namesake and go without.
int dimension_system::get_d_of_p(p_node* p, int size, d_node** nodes, void** items) {
    return call(
        "RKN_get_d_of_p", [&] { return hand_over(related(p, rkn::get_d_of_p), size, nodes, items); }, p, size,
        filled(nodes, size), filled(items, size));
}

int dimension_system::get_d_of_v(v_node* v, int size, d_node** nodes, void** items) {
    return call(
        "RKN_get_d_of_v", [&] { return hand_over(related(v, rkn::get_d_of_v), size, nodes, items); }, v, size,
        filled(nodes, size), filled(items, size));
}

// The node types of the arrays follow from the relation: equations_of yields e_nodes, so nodes
// must be an e_node array.
int dimension_system::get_e_of_g(g_node* g, int size, e_node** nodes, void** items) {
    return call(
        "RKN_get_e_of_g", [&] { return hand_over(related(g, equations_of), size, nodes, items); }, g, size,
        filled(nodes, size), filled(items, size));
}

int dimension_system::get_e_of_p(p_node* p, int size, e_node** nodes, void** items) {
    return call(
        "RKN_get_e_of_p", [&] { return hand_over(related(p, rkn::get_e_of_p), size, nodes, items); }, p, size,
        filled(nodes, size), filled(items, size));
}

int dimension_system::get_e_of_v(v_node* v, int size, e_node** nodes, void** items) {
    return call(
        "RKN_get_e_of_v", [&] { return hand_over(related(v, rkn::get_e_of_v), size, nodes, items); }, v, size,
        filled(nodes, size), filled(items, size));
}

// For a null d the result is 0 and neither array is touched, as with the other relations that go
// through related.
int dimension_system::get_g_of_d(d_node* d, int size, g_node** nodes, void** items) {
    return call(
        "RKN_get_g_of_d", [&] { return hand_over(related(d, geometry_of_constraint), size, nodes, items); },
        d, size, filled(nodes, size), filled(items, size));
}

int dimension_system::get_g_of_e(e_node* e, int size, g_node** nodes, void** items) {
    return call(
        "RKN_get_g_of_e", [&] { return hand_over(related(e, geometry_of_equation), size, nodes, items); }, e,
        size, filled(nodes, size), filled(items, size));
}

// Start and result are both geometries here, so take care not to confuse g with the entries of
// nodes.
int dimension_system::get_g_of_g(g_node* g, int size, g_node** nodes, void** items) {
    return call(
        "RKN_get_g_of_g", [&] { return hand_over(related(g, geometry_related_to), size, nodes, items); }, g,
        size, filled(nodes, size), filled(items, size));
}

int dimension_system::get_p_of_d(d_node* d, int size, p_node** nodes, void** items) {
    return call(
        "RKN_get_p_of_d", [&] { return hand_over(related(d, rkn::get_p_of_d), size, nodes, items); }, d, size,
        filled(nodes, size), filled(items, size));
}

int dimension_system::get_p_of_e(e_node* e, int size, p_node** nodes, void** items) {
    return call(
        "RKN_get_p_of_e", [&] { return hand_over(related(e, rkn::get_p_of_e), size, nodes, items); }, e, size,
        filled(nodes, size), filled(items, size));
}

int dimension_system::get_p_of_g(g_node* g, int size, p_node** nodes, void** items) {
    return call(
        "RKN_get_p_of_g", [&] { return hand_over(related(g, rkn::get_p_of_g), size, nodes, items); }, g, size,
        filled(nodes, size), filled(items, size));
}

// The result may be larger than size; a caller that loops over nodes must stop at the smaller of
// the two.
int dimension_system::get_r_of_g(g_node* g, int size, r_node** nodes, void** items) {
    return call(
        "RKN_get_r_of_g", [&] { return hand_over(related(g, rkn::get_r_of_g), size, nodes, items); }, g, size,
        filled(nodes, size), filled(items, size));
}

int dimension_system::get_v_of_e(e_node* e, int size, v_node** nodes, void** items) {
    return call(
        "RKN_get_v_of_e", [&] { return hand_over(related(e, rkn::get_v_of_e), size, nodes, items); }, e, size,
        filled(nodes, size), filled(items, size));
}

// A relation with at most one answer returns a pointer, which selects the hand_over for a single
// node. The result is therefore 0 or 1, and the room of 1 given to filled matches it.
int dimension_system::get_g_of_p(p_node* p, g_node** node, void** item) {
    return call(
        "RKN_get_g_of_p", [&] { return hand_over(related(p, rkn::get_g_of_p), node, item); }, p,
        filled(node, 1), filled(item, 1));
}

int dimension_system::get_g_of_r(r_node* r, g_node** node, void** item) {
    return call(
        "RKN_get_g_of_r", [&] { return hand_over(related(r, rkn::get_g_of_r), node, item); }, r,
        filled(node, 1), filled(item, 1));
}

int dimension_system::get_r_of_v(v_node* v, r_node** node, void** item) {
    return call(
        "RKN_get_r_of_v", [&] { return hand_over(related(v, rkn::get_r_of_v), node, item); }, v,
        filled(node, 1), filled(item, 1));
}

// The node found is itself a geometry, so the output has the same type as the input.
int dimension_system::get_s_of_g(g_node* g, g_node** node, void** item) {
    return call(
        "RKN_get_s_of_g", [&] { return hand_over(related(g, rkn::get_s_of_g), node, item); }, g,
        filled(node, 1), filled(item, 1));
}

// A result of 0 covers both a null d and a constraint for which the relation finds no variable;
// the two cannot be told apart from the answer.
int dimension_system::get_v_of_d(d_node* d, v_node** node, void** item) {
    return call(
        "RKN_get_v_of_d", [&] { return hand_over(related(d, rkn::get_v_of_d), node, item); }, d,
        filled(node, 1), filled(item, 1));
}

int dimension_system::get_v_of_r(r_node* r, v_node** node, void** item) {
    return call(
        "RKN_get_v_of_r", [&] { return hand_over(related(r, rkn::get_v_of_r), node, item); }, r,
        filled(node, 1), filled(item, 1));
}

// There is no node to start from, so the kind is named as a template argument and the search
// begins at core_.
int dimension_system::list_g_nodes(int size, g_node** nodes, void** items) {
    return call(
        "RKN_list_g_nodes", [&] { return hand_over(list_nodes<g_node>(*core_), size, nodes, items); }, size,
        filled(nodes, size), filled(items, size));
}

int dimension_system::list_v_nodes(int size, v_node** nodes, void** items) {
    return call(
        "RKN_list_v_nodes", [&] { return hand_over(list_nodes<v_node>(*core_), size, nodes, items); }, size,
        filled(nodes, size), filled(items, size));
}

int dimension_system::list_e_nodes(int size, e_node** nodes, void** items) {
    return call(
        "RKN_list_e_nodes", [&] { return hand_over(list_nodes<e_node>(*core_), size, nodes, items); }, size,
        filled(nodes, size), filled(items, size));
}

int dimension_system::list_p_nodes(int size, p_node** nodes, void** items) {
    return call(
        "RKN_list_p_nodes", [&] { return hand_over(list_nodes<p_node>(*core_), size, nodes, items); }, size,
        filled(nodes, size), filled(items, size));
}

// Three arrays share one size. Any of them may be null, and variables[i] is the variable of
// nodes[i].
int dimension_system::list_d_nodes(int size, d_node** nodes, v_node** variables, void** items) {
    return call(
        "RKN_list_d_nodes",
        [&] { return hand_over(list_nodes<d_node>(*core_), size, nodes, variables, items); }, size,
        filled(nodes, size), filled(variables, size), filled(items, size));
}

// Works as list_d_nodes does, since the overload of hand_over with variables needs only that the
// node type has a variable().
int dimension_system::list_r_nodes(int size, r_node** nodes, v_node** variables, void** items) {
    return call(
        "RKN_list_r_nodes",
        [&] { return hand_over(list_nodes<r_node>(*core_), size, nodes, variables, items); }, size,
        filled(nodes, size), filled(variables, size), filled(items, size));
}

} // namespace rkn
