// Placing geometry at given values without an evaluation, and making solved positions the geometry's own.
// A move changes the record of the present position mode, so that the solved value becomes the one given;
// a commit makes the solved value the base value and resets the records.
#pragma once

#include "foundation/vec2.h"

namespace rkn {

class engine_core;
class g_node;

// Each fails for a null node or one of another kind, and, with `use_snapshot`, for a geometry whose snapshot
// record cannot keep its present state. Without `use_snapshot` a fixed geometry, or one in a set, stays and
// the move succeeds.
bool move_point(g_node* point, vec2 to, bool use_snapshot);
bool move_line(g_node* line, vec2 point, vec2 direction, bool use_snapshot);
bool move_circle(g_node* circle, vec2 centre, double radius, bool use_snapshot);
bool move_ellipse(g_node* ellipse, vec2 centre, vec2 direction, double major, double minor,
                  bool use_snapshot);
// A parametric curve is read again; an offset curve moves to the distance that its owner gives.
bool move_curve(g_node* curve, bool use_snapshot);

// Sources are committed before the copies that follow them. With `extension_only`, only geometry with an
// extension item, and the help positions of dimensions that reach such geometry.
bool commit_positions(engine_core& core, bool extension_only);

} // namespace rkn
