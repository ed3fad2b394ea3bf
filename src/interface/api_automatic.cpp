/*
 * Passes the public requests for automatic dimensioning, constraint deduction, constraint counting
 * and trial checks of a constraint on to the engine's own functions. Each method gives call a
 * public name and a body to run, followed by any arguments in the form in which the journal is to
 * show them. Loose arguments are packed into a request object where the engine function wants one,
 * and the engine works on core_, the state that the methods share. Automatic constraining and the
 * constraint balance first ask the active extension, which can turn them down.
 */
#include "core/automation_entries.h"
#include "core/checks.h"
#include "core/evaluation_call.h"
#include "interface/call_frame.h"

namespace rkn {
namespace {

// With no active extension nothing is refused. With one, its allows decides: an answer of false
// makes this true.
bool refused(guarded_operation operation) {
    extension* taker = active_extension();
    return taker && !taker->allows(operation);
}

} // namespace

// The rkn:?: prefix picks the free function; inside the class the plain name would find this
// member, which takes no argument.
RKN_autodim_status dimension_system::autodimension() {
    return call("RKN_autodimension", [&] { return rkn::autodimension(*core_); });
}

// One n serves both node arrays, so neither can be shorter than the other when both are given. The
// direction goes on as a bare pointer, unlike in check_directed, which copies its two numbers.
void dimension_system::add_autodimension_mask(RKN_autodim_g_type first_type, RKN_autodim_g_type second_type,
                                              RKN_autodim_d_type type, RKN_autodim_mask_option option, int n,
                                              g_node** first, g_node** second, double* direction,
                                              g_node* line) {
    call(
        "RKN_add_autodimension_mask",
        [&] {
            // The braces fill the request by position, so reordering the fields of its type would
            // change which argument lands where.
            rkn::add_autodimension_mask(*core_,
                                        {first_type, second_type, type, option, listed_nodes(n, first),
                                         listed_nodes(n, second), direction, line});
        },
        first_type, second_type, type, option, n, form::optional_array(first, n),
        form::optional_array(second, n), form::point{direction}, line);
}

// The lists arrive as pointer and then count, while listed_nodes takes the count first; keep each
// pair together when editing.
RKN_autocon_result dimension_system::autoconstrain(double linear, double angular, int classes, g_node** list1,
                                                   int n1, g_node** list2, int n2, g_node** list3, int n3,
                                                   g_node** list4, int n4, g_node** list5, int n5,
                                                   g_node** list6, int n6) {
    // The body captures this by reference, which holds because the local lives until call has
    // returned.
    const autoconstrain_request request{linear,
                                        angular,
                                        classes,
                                        {listed_nodes(n1, list1), listed_nodes(n2, list2),
                                         listed_nodes(n3, list3), listed_nodes(n4, list4),
                                         listed_nodes(n5, list5), listed_nodes(n6, list6)}};
    return call(
        "RKN_autoconstrain",
        [&] {
            // The refusal is tested inside the body, so a refused request still passes through
            // call, and the engine's autoconstrain is not run.
            return refused(guarded_operation::autoconstrain) ? RKN_AUTOCON_FAILED_BXR
                                                             : rkn::autoconstrain(*core_, request);
        },
        linear, angular, classes, form::array{list1, n1}, n1, form::array{list2, n2}, n2,
        form::array{list3, n3}, n3, form::array{list4, n4}, n4, form::array{list5, n5}, n5,
        form::array{list6, n6}, n6);
}

// The digit in these names is the number of nodes that the caller supplies; here the list stays
// empty.
int dimension_system::deduce_constraints0(double linear, double angular, RKN_d_type type) {
    return call(
        "RKN_deduce_constraints0",
        [&] {
            return deduce_constraints(*core_, {linear, angular, type, {}});
        },
        linear, angular, type);
}

// No null check is made in this family: the pointers go into the request as they came.
int dimension_system::deduce_constraints1(double linear, double angular, RKN_d_type type, g_node* first) {
    return call(
        "RKN_deduce_constraints1",
        [&] {
            return deduce_constraints(*core_, {linear, angular, type, {first}});
        },
        linear, angular, type, first);
}

int dimension_system::deduce_constraints2(double linear, double angular, RKN_d_type type, g_node* first,
                                          g_node* second) {
    return call(
        "RKN_deduce_constraints2",
        [&] {
            return deduce_constraints(*core_, {linear, angular, type, {first, second}});
        },
        linear, angular, type, first, second);
}

int dimension_system::deduce_constraints3(double linear, double angular, RKN_d_type type, g_node* first,
                                          g_node* second, g_node* third) {
    return call(
        "RKN_deduce_constraints3",
        [&] {
            return deduce_constraints(*core_, {linear, angular, type, {first, second, third}});
        },
        linear, angular, type, first, second, third);
}

// The order of the nodes is kept from the parameters to the request.
int dimension_system::deduce_constraints4(double linear, double angular, RKN_d_type type, g_node* first,
                                          g_node* second, g_node* third, g_node* fourth) {
    return call(
        "RKN_deduce_constraints4",
        [&] {
            return deduce_constraints(*core_, {linear, angular, type, {first, second, third, fourth}});
        },
        linear, angular, type, first, second, third, fourth);
}

// A null output pointer is skipped, so a caller can ask for just one of the three numbers.
RKN_consbal_result dimension_system::constraint_balance(int* freedoms, int* removed, int* rigid) {
    return call(
        "RKN_constraint_balance",
        [&] {
            const bool allowed = !refused(guarded_operation::constraint_balance);
            // On refusal the model is not counted and an empty balance stands in. The type needs
            // rkn:: because the plain name means this member function here.
            const auto total = allowed ? model_constraint_balance(*core_) : rkn::constraint_balance{};
            // The outputs are written on refusal too, so numbers left from an earlier call do not
            // survive: a refused call given only removed overwrites it from the empty balance and
            // returns RKN_CONSBAL_FAILED_BXR.
            if (freedoms) *freedoms = total.freedoms;
            if (removed) *removed = total.removed;
            if (rigid) *rigid = total.rigid_freedoms;
            return allowed ? RKN_CONSBAL_SUCCEEDED : RKN_CONSBAL_FAILED_BXR;
        },
        form::output(freedoms), form::output(removed), form::output(rigid));
}

RKN_check_result dimension_system::check_type(RKN_d_type type, g_node* first, g_node* second, g_node* third,
                                              g_node* fourth) {
    return call(
        "RKN_check_type",
        [&] {
            // The cast keeps the number, so RKN_d_type and d_type have to agree in value for each
            // kind of constraint. The item is not set, as there is none to pass.
            return check_constraint(
                *core_, {.type = static_cast<d_type>(type), .nodes = {first, second, third, fourth}});
        },
        type, first, second, third, fourth);
}

RKN_check_result dimension_system::check_dimension(void* item, g_node* first, g_node* second, g_node* third,
                                                   g_node* fourth) {
    return call(
        "RKN_check_dimension",
        [&] {
            // The caller gives no type here: the request is put as a distance and carries the item
            // along.
            return check_constraint(
                *core_, {.type = d_type::distance, .item = item, .nodes = {first, second, third, fourth}});
        },
        item, first, second, third, fourth);
}

RKN_check_result dimension_system::check_directed(g_node* first, g_node* second, double* direction) {
    check_request request{.type = d_type::distance, .nodes = {first, second, nullptr, nullptr}};
    // Exactly two numbers are read. With a null pointer the request keeps the direction that its
    // type starts with.
    if (direction) request.direction = vec2{direction[0], direction[1]};
    return call(
        "RKN_check_directed", [&] { return check_constraint(*core_, request); }, first, second,
        form::point{direction});
}

} // namespace rkn
