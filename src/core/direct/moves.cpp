/*
 * Moves one geometry to a requested place through its mode transform, or commits the positions of
 * the whole model. The `move_` functions give `move_if_allowed` a test of the kind and a closure;
 * it enters the owner partition, asks `move_gate` and then runs the closure. Closures record the
 * difference between the wanted and the present value, so the order of steps within one matters.
 * `commit_positions` is a separate step over geometry and help positions.
 */
#include "core/direct/moves.h"

#include "core/direct/extension_ownership.h"
#include "core/engine_core.h"
#include "core/snapshot/tracking.h"
#include "graph/dimensions/dimension_data.h"
#include "graph/node_predicates.h"
#include "host/routed_calls.h"

#include <unordered_set>

namespace rkn {
namespace {

// Whether the move may go ahead, having kept the geometry's state where it asks to.
enum class gate { move, stay, refuse };

// With a snapshot, the state must be kept before anything moves, and failing to keep it refuses
// the move; fixed nodes and set members are not held back on this path. Without one, those two
// stay where they are.
gate move_gate(g_node& node, bool use_snapshot) {
    if (use_snapshot) return save_g_snapshot_state(node) ? gate::move : gate::refuse;
    return node.is_fixed_geometry() || node_in_set(node) ? gate::stay : gate::move;
}

template <class Move>
bool move_if_allowed(g_node* node, bool kind_fits, bool use_snapshot, Move&& move) {
    if (!node || !kind_fits || !node->owner_partition()) return false;
    return within_owner_of(*node, [&](partition&) {
        switch (move_gate(*node, use_snapshot)) {
        case gate::refuse: return false;
        // Staying counts as success, so a caller cannot tell it from a move. False means a null
        // node, a wrong kind, no owner partition or a state that could not be kept.
        case gate::stay: return true;
        case gate::move: move(node->geometry()); return true;
        }
        return false;
    });
}

// The rotation from one direction to another, as the sine and cosine parts that the records take.
void rotate_towards(internal_geometry& geometry, vec2 centre, vec2 from, vec2 to) {
    // The callers make `from` a unit vector but pass `to` as they got it, so the wanted direction
    // must have length 1 for the two parts to be a sine and a cosine.
    geometry.rotate_mode_transform(centre, cross(to, from), dot(to, from));
}

bool commit_list(node_list& list, bool extension_only, bool sources) {
    for (g_node& node : list) {
        if (node_list* members = node.member_list()) {
            commit_list(*members, extension_only, sources);
            continue;
        }
        if (node.is_parameter_like() && !node.is_variable()) continue;
        internal_geometry& geometry = node.geometry();
        if (extension_only && !geometry.extension_item()) continue;
        // Picks geometries that are their own copy source in one sweep and the copies in the
        // other.
        if ((&geometry.copy_source() == &geometry) != sources) continue;
        geometry.reset();
    }
    return true;
}

bool passes_extension_filter(d_node& constraint) { return ends_have_extension_item(constraint); }

// A position that two dimensions share is committed once.
void commit_help_positions(dimension_data& data, std::unordered_set<const position_record*>& committed) {
    for (help_position* help : data.helps()) {
        position_record& position = help->record();
        if (!committed.insert(&position).second) continue;
        position.commit_mode_position();
        position.reset_increments();
        position.set_state(position_record::state::moved);
    }
}

} // namespace

bool move_point(g_node* point, vec2 to, bool use_snapshot) {
    return move_if_allowed(point, point && point->is_point(), use_snapshot,
                           [&](internal_geometry& g) { g.translate_mode_transform(to - g.point_point()); });
}

bool move_line(g_node* line, vec2 point, vec2 direction, bool use_snapshot) {
    return move_if_allowed(line, line && line->is_line(), use_snapshot, [&](internal_geometry& g) {
        // Turning about the origin also carries the line's point away, so the shift is measured
        // after the turn. An ellipse is shifted first and then turned about its new centre, which
        // stays in place.
        rotate_towards(g, {0, 0}, unit(g.line_direction()), direction);
        g.translate_mode_transform(point - g.line_point());
    });
}

bool move_circle(g_node* circle, vec2 centre, double radius, bool use_snapshot) {
    return move_if_allowed(circle, circle && circle->is_circle(), use_snapshot, [&](internal_geometry& g) {
        g.translate_mode_transform(centre - g.circle_center());
        g.shift_mode_offset0(radius - g.circle_radius());
    });
}

bool move_ellipse(g_node* ellipse, vec2 centre, vec2 direction, double major, double minor,
                  bool use_snapshot) {
    return move_if_allowed(ellipse, ellipse && ellipse->is_ellipse(), use_snapshot,
                           [&](internal_geometry& g) {
                               g.translate_mode_transform(centre - g.ellipse_center());
                               rotate_towards(g, centre, unit(g.ellipse_direction()), direction);
                               g.shift_mode_offset0(major - g.ellipse_major_radius());
                               g.shift_mode_offset1(minor - g.ellipse_minor_radius());
                           });
}

bool move_curve(g_node* curve, bool use_snapshot) {
    if (!curve) return false;
    const bool offset = curve->is_offset_node();
    const bool fits = offset || curve->is(geometry_kind::parametric);
    return move_if_allowed(curve, fits, use_snapshot, [&](internal_geometry& g) {
        if (!offset) {
            // A parametric curve takes its shape afresh and then drops its transforms. An offset
            // curve keeps its record and changes by a distance: from 3 to a routed 4 it shifts by
            // 1.
            curve->propagate_geometry(false);
            g.reset_transforms_and_buffers();
            return;
        }
        const double target = routed_offset_distance(g.item(), g.offset_base_geometry().item());
        g.shift_mode_offset0(target - g.offset_distance());
    });
}

bool commit_positions(engine_core& core, bool extension_only) {
    bool all = true;
    for (partition& part : core.partition_ring)
        within(part, [&](partition& p) {
            std::unordered_set<const position_record*> committed;
            // The sources in all five lists are reset before the first copy is.
            for (const bool sources : {true, false})
                for (node_list* list : {&p.resolved_list, &p.unknown_list, &p.unresolved_list,
                                        &p.level_1_list, &p.unresolvable_list})
                    all &= commit_list(*list, extension_only, sources);
            for (constraint_ring* ring : {&p.constraint_list, &p.internal_constraint_list})
                for (d_node& constraint : *ring)
                    if (dimension_data* data = constraint.data();
                        data && (!extension_only || passes_extension_filter(constraint)))
                        commit_help_positions(*data, committed);
        });
    return all;
}

} // namespace rkn
