#include "core/add_nodes.h"
#include "core/edit_nodes.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "graph/unknowns/v_node.h"
#include "interface/call_frame.h"

namespace rkn {

g_node* dimension_system::add_g(void* item) {
    return call(
        "RKN_add_g", [&] { return rkn::add_g(*core_, item); }, item);
}

g_node* dimension_system::add_offset_g(void* item, g_node* base) {
    return call(
        "RKN_add_offset_g", [&] { return rkn::add_offset_g(*core_, item, base); }, item, base);
}

g_node* dimension_system::add_pattern(void* item, g_node* reference) {
    return call(
        "RKN_add_pattern", [&] { return rkn::add_pattern(*core_, item, reference); }, item, reference);
}

d_node* dimension_system::add_d(void* item, g_node* first, g_node* second) {
    return call(
        "RKN_add_d", [&] { return rkn::add_d(*core_, item, first, second); }, item, first, second);
}

d_node* dimension_system::add_d3(void* item, g_node* first, g_node* second, g_node* third) {
    return call(
        "RKN_add_d3", [&] { return rkn::add_d3(*core_, item, first, second, third); }, item, first, second,
        third);
}

d_node* dimension_system::add_d4(void* item, g_node* first, g_node* second, g_node* third, g_node* fourth) {
    return call(
        "RKN_add_d4", [&] { return rkn::add_d4(*core_, item, first, second, third, fourth); }, item, first,
        second, third, fourth);
}

d_node* dimension_system::add_dv(void* item, g_node* g, v_node* v) {
    return call(
        "RKN_add_dv", [&] { return rkn::add_d(*core_, item, g, v); }, item, g, v);
}

d_node* dimension_system::add_dp(void* item, p_node* first, p_node* second) {
    return call(
        "RKN_add_dp", [&] { return rkn::add_dp(*core_, item, first, second); }, item, first, second);
}

r_node* dimension_system::add_r(void* item, g_node* g) {
    return call(
        "RKN_add_r", [&] { return rkn::add_r(*core_, item, g); }, item, g);
}

v_node* dimension_system::add_v(void* item) {
    return call(
        "RKN_add_v", [&] { return rkn::add_v(*core_, item); }, item);
}

v_node* dimension_system::add_vd(void* item, d_node* d) {
    return call(
        "RKN_add_vd", [&] { return add_tied_v(*core_, item, d); }, item, d);
}

v_node* dimension_system::add_vr(void* item, r_node* r) {
    return call(
        "RKN_add_vr", [&] { return add_tied_v(*core_, item, r); }, item, r);
}

e_node* dimension_system::add_e(void* item) {
    return call(
        "RKN_add_e",
        [&] {
            return rkn::add_e(*core_, {std::nullopt, item});
        },
        item);
}

e_node* dimension_system::add_e_value(double constant) {
    return call(
        "RKN_add_e_value", [&] { return rkn::add_e(*core_, {constant}); }, constant);
}

e_node* dimension_system::add_e_pointer_value(void* item, double constant) {
    return call(
        "RKN_add_e_pointer_value",
        [&] {
            return rkn::add_e(*core_, {constant, item});
        },
        item, constant);
}

p_node* dimension_system::parameter_node(void* item, g_node* curve, d_node* d) {
    return call(
        "RKN_parameter_node", [&] { return rkn::parameter_node(item, curve, d); }, item, curve, d);
}

int dimension_system::add_v_to_e(void* term, e_node* e, v_node* v) {
    return call(
        "RKN_add_v_to_e", [&] { return rkn::add_g_to_e(*core_, term, e, v); }, term, e, v);
}

int dimension_system::add_v_to_e_value(double coefficient, e_node* e, v_node* v) {
    return call(
        "RKN_add_v_to_e_value", [&] { return rkn::add_v_to_e_value(*core_, coefficient, e, v); }, coefficient,
        e, v);
}

int dimension_system::add_g_to_e(void* term, e_node* e, g_node* g) {
    return call(
        "RKN_add_g_to_e", [&] { return rkn::add_g_to_e(*core_, term, e, g); }, term, e, g);
}

int dimension_system::add_p_to_e(void* term, e_node* e, p_node* p) {
    return call(
        "RKN_add_p_to_e", [&] { return rkn::add_p_to_e(*core_, term, e, p); }, term, e, p);
}

int dimension_system::move_to_set(g_node* g, g_node* set) {
    return call(
        "RKN_move_to_set", [&] { return rkn::move_to_set(*core_, g, set); }, g, set);
}

void dimension_system::erase_g(g_node* g) {
    call(
        "RKN_erase_g", [&] { erase_node(*core_, g); }, g);
}

void dimension_system::erase_d(d_node* d) {
    call(
        "RKN_erase_d", [&] { erase_node(*core_, d); }, d);
}

void dimension_system::erase_r(r_node* r) {
    call(
        "RKN_erase_r", [&] { erase_node(*core_, r); }, r);
}

void dimension_system::erase_v(v_node* v) {
    call(
        "RKN_erase_v", [&] { erase_node(*core_, v); }, v);
}

void dimension_system::erase_e(e_node* e) {
    call(
        "RKN_erase_e", [&] { erase_node(*core_, e); }, e);
}

void dimension_system::erase_p(p_node* p) {
    call(
        "RKN_erase_p", [&] { erase_node(*core_, p); }, p);
}

void dimension_system::fix(g_node* g) {
    call(
        "RKN_fix", [&] { rkn::fix(*core_, g); }, g);
}

void dimension_system::fix_p(p_node* p) {
    call(
        "RKN_fix_p", [&] { rkn::fix(*core_, p); }, p);
}

void dimension_system::freeze(g_node* g) {
    call(
        "RKN_freeze", [&] { rkn::freeze(*core_, g); }, g);
}

void dimension_system::changed_g(g_node* g, RKN_changed_longevity longevity) {
    call(
        "RKN_changed_g", [&] { note_changed(*core_, g, longevity); }, g, longevity);
}

void dimension_system::changed_d(d_node* d, RKN_changed_longevity longevity) {
    call(
        "RKN_changed_d", [&] { note_changed(*core_, d, longevity); }, d, longevity);
}

void dimension_system::changed_r(r_node* r, RKN_changed_longevity longevity) {
    call(
        "RKN_changed_r", [&] { note_changed(*core_, r, longevity); }, r, longevity);
}

void dimension_system::changed_e(e_node* e, RKN_changed_longevity longevity) {
    call(
        "RKN_changed_e", [&] { note_changed(*core_, e, longevity); }, e, longevity);
}

void dimension_system::change_g_pointer(g_node* g, void* item) {
    call(
        "RKN_change_g_pointer", [&] { change_pointer(g, item); }, g, item);
}

void dimension_system::change_d_pointer(d_node* d, void* item) {
    call(
        "RKN_change_d_pointer", [&] { change_pointer(d, item); }, d, item);
}

void dimension_system::change_r_pointer(r_node* r, void* item) {
    call(
        "RKN_change_r_pointer", [&] { change_pointer(r, item); }, r, item);
}

void dimension_system::change_v_pointer(v_node* v, void* item) {
    call(
        "RKN_change_v_pointer", [&] { change_pointer(v, item); }, v, item);
}

void dimension_system::change_e_pointer(e_node* e, void* item) {
    call(
        "RKN_change_e_pointer", [&] { change_pointer(e, item); }, e, item);
}

void dimension_system::change_p_pointer(p_node* p, void* item) {
    call(
        "RKN_change_p_pointer", [&] { change_pointer(p, item); }, p, item);
}

void dimension_system::reset(int forget_chirality) {
    call(
        "RKN_reset", [&] { reset_model(*core_, forget_chirality != 0); }, form::logical{forget_chirality});
}

void dimension_system::reset_g(g_node* g) {
    call(
        "RKN_reset_g", [&] { forget_evaluation_at(g); }, g);
}

void dimension_system::reset_d(d_node* d) {
    call(
        "RKN_reset_d", [&] { forget_evaluation_at(d); }, d);
}

void dimension_system::reset_r(r_node* r) {
    call(
        "RKN_reset_r", [&] { forget_evaluation_at(r); }, r);
}

void dimension_system::reset_v(v_node* v) {
    call(
        "RKN_reset_v", [&] { forget_evaluation_at(v); }, v);
}

void dimension_system::reset_e(e_node* e) {
    call(
        "RKN_reset_e", [&] { forget_evaluation_at(e); }, e);
}

void dimension_system::reset_p(p_node* p) {
    call(
        "RKN_reset_p", [&] { forget_evaluation_at(p); }, p);
}

RKN_chirality_status dimension_system::change_chirality(d_node* d, g_node* first, g_node* second) {
    return call(
        "RKN_change_chirality", [&] { return rkn::change_chirality(d, first, second); }, d, first, second);
}

} // namespace rkn
