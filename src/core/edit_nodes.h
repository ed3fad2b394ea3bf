// The calls that change or erase nodes, and those that make the model forget its evaluation. A null node is
// ignored.
#pragma once

#include "core/engine_core.h"

namespace rkn {

void erase_node(engine_core& core, g_node* geometry_or_variable);
void erase_node(engine_core& core, d_node* constraint);
void erase_node(engine_core& core, r_node* radius);
void erase_node(engine_core& core, e_node* equation);
void erase_node(engine_core& core, p_node* parameter);

// Each toggles.
void fix(engine_core& core, g_node* geometry);
void fix(engine_core& core, p_node* parameter);
void freeze(engine_core& core, g_node* geometry);

bool move_to_set(engine_core& core, g_node* geometry, g_node* set);
RKN_chirality_status change_chirality(d_node* constraint, g_node* first, g_node* second);

void change_pointer(g_node* geometry_or_variable, void* item);
void change_pointer(d_node_base* node, void* item);
void change_pointer(p_node* parameter, void* item);

void note_changed(engine_core& core, g_node* geometry, RKN_changed_longevity longevity);
void note_changed(engine_core& core, d_node_base* node, RKN_changed_longevity longevity);

void set_option(engine_core& core, RKN_option option);
void forget_evaluation_at(const graph_element* node);
// Also in the partitions of its copies.
void forget_evaluation_at(g_node* geometry_or_variable);
void forget_all_evaluations(engine_core& core);
// Also forgets the changes that the host announced.
void reset_model(engine_core& core, bool drop_chirality_requests);

// The partitions that hold the geometry or a copy of it will be split again before the next evaluation.
void note_partitions_of(engine_core& core, g_node& geometry);

} // namespace rkn
