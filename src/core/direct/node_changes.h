// Changes and questions about single nodes through the direct interface, made without an evaluation. A null
// node is refused: false, and nothing changes.
#pragma once

#include <rkn/direct.h>

#include <span>

namespace rkn {

class d_node;
class engine_core;
class g_node;
class p_node;
class v_node;
struct profile_form;

// A constraint taken out stays in its lists as redundant, with both half-edges detached.
bool deactivate_d(d_node* constraint);
bool activate_d(d_node* constraint);
// Every constraint that `deactivate_d` took out comes back.
bool activate_all_d(engine_core& core);

bool set_g_extension_item(engine_core& core, g_node* geometry, void* item);
void change_extension_pointer(g_node& geometry, void* item);
bool set_profile_chain(d_node* profile, const profile_form& form, std::span<const RKN_profile_entry> entries);

bool walk_g_parameters(g_node* geometry, bool move_back, bool strict);
void walk_all_parameters(engine_core& core, bool move_back, bool strict);
// Reads the geometry's item again.
void refresh_g(engine_core& core, g_node* geometry);
void refresh_g_geometry(g_node* geometry, unsigned flag);
void set_first_flag(g_node& geometry, bool value, bool clear_constraints);
// Forgets the geometry's statuses: with `fixed` only those of a geometry that is not fixed, without it only
// those of a fixed one.
void reset_g_status(g_node* geometry, bool fixed);
void fix_p_direct(engine_core& core, p_node* parameter, bool fix);
bool check_d_satisfied(d_node* constraint);

// Wraps a help parameter into its curve's period; false for a help point.
bool wrap_help_parameter(d_node* constraint, bool first);
bool wrap_help_parameter_at(d_node* constraint, g_node* geometry);
bool share_help_positions(d_node* constraint);

d_node_status measured_node_status(d_node* constraint);
bool has_companion_node(d_node* constraint);
bool is_determined(g_node* geometry);
// True for fixed word 0, which is the fixed state.
bool p_not_fixed(p_node* parameter);
bool is_held(g_node* geometry);
int get_v_of_d_direct(d_node* constraint, v_node** variable);
bool d_involves_g(d_node* constraint, g_node* geometry, bool component);
p_node* find_p_node(d_node* constraint, g_node* geometry);
bool enquire_help_parameter(g_node* geometry, d_node* constraint, double* parameter);
bool enquire_dimension_pair(g_node* geometry, d_node* constraint, double* pair);
bool enquire_help_point(g_node* geometry, d_node* constraint, double* point);
// False for a null node or one that is not a curve, and when an end's extension changed.
bool update_curve_extensions(g_node* curve);

struct extension_type_outputs {
    unsigned* type;
    unsigned* start_type;
    unsigned* end_type;
};
bool enquire_extension_types(extension_type_outputs outputs, g_node* curve, int end);
void enquire_extension_values(double* start, double* end, g_node* curve, int which);

} // namespace rkn
