/*
 * Reads values out of the engine's geometry along one path: find the node's partition, enter its
 * scope, let standing_node choose the node that answers there, and read that node's geometry.
 * at_standing_geometry does these steps, and its callers supply only the last one. Results leave
 * the scope first and are then written through the caller's pointers, with null ones skipped.
 * g_kind enters the partition too, but reads the geometry of the very node it was given.
 */
#include "core/direct/solved_values.h"

#include "core/engine_core.h"
#include "geometry/curved/extension.h"
#include "graph/constraints/kinds/profile_constraint.h"
#include "resolution/proxy/proxy_model.h"

namespace rkn {
namespace {

// A node without an owner is read in the scope of the first partition, which must exist then.
partition& partition_of(engine_core& core, const g_node& node) {
    partition* owner = node.owner_partition();
    return owner ? *owner : *core.first_partition;
}

// Runs `read(geometry)` in the node's partition with the geometry that answers for it there.
template <class Read>
auto at_standing_geometry(engine_core& core, g_node& node, Read&& read) {
    // The plain `auto` return type hands the result out by value, so what a reader returns
    // outlives the partition's scope.
    return within(partition_of(core, node),
                  [&](partition& part) { return read(standing_node(part, node).geometry()); });
}

void write(double* out, vec2 v) {
    if (out) out[0] = v.x, out[1] = v.y;
}

void write(frame_outputs outputs, const curve_frame& frame) {
    write(outputs.point, frame.point);
    write(outputs.first, frame.first);
    write(outputs.second, frame.second);
}

} // namespace

g_node& standing_node(const partition& part, g_node& node) {
    g_node* copy = &node;
    // The first match ends the search, so of several copies of one node the one nearest the top
    // answers. A node without a copy goes on as itself.
    for (g_node* candidate : part.node_stack) // from the top
        if (&candidate->original_node() == &node) {
            copy = candidate;
            break;
        }
    if (!part.group_proxy_model) return *copy;
    // The proxy is looked up for the copy and not for the node that was asked about, so the search
    // of the stack has to come first.
    g_node* proxy = part.group_proxy_model->proxy_for(*copy);
    return proxy && proxy != copy ? *proxy : node;
}

std::optional<vec2> read_solved_value(engine_core& core, g_node* node, solved_value which) {
    const bool direction = which == solved_value::line_direction ||
                           which == solved_value::ellipse_direction || which == solved_value::curve_direction;
    if (!node) return direction ? std::optional(vec2{1, 0}) : std::nullopt;
    return at_standing_geometry(core, *node, [&](const internal_geometry& geometry) {
        switch (which) {
        case solved_value::point_point: return geometry.point_point();
        case solved_value::line_point: return geometry.line_point();
        // `unit` brings the stored direction to length one: (3, 4) is read as (0.6, 0.8).
        case solved_value::line_direction: return unit(geometry.line_direction());
        case solved_value::circle_center: return geometry.circle_center();
        case solved_value::ellipse_center: return geometry.ellipse_center();
        case solved_value::ellipse_direction: return unit(geometry.ellipse_direction());
        case solved_value::curve_direction: return unit(geometry.curve_direction());
        }
        // Reached only with a number outside the enumeration, since the switch names each of its
        // values.
        return vec2{};
    });
}

double read_solved_size(engine_core& core, g_node* node, solved_size which) {
    if (!node) return 0.0;
    return at_standing_geometry(core, *node, [&](const internal_geometry& geometry) {
        switch (which) {
        case solved_size::circle_radius: return geometry.circle_radius();
        case solved_size::ellipse_major_radius: return geometry.ellipse_major_radius();
        case solved_size::ellipse_minor_radius: return geometry.ellipse_minor_radius();
        case solved_size::parametric_period: return geometry.parametric_period();
        case solved_size::offset_distance: return geometry.offset_distance();
        }
        return 0.0;
    });
}

void enquire_derivatives(engine_core& core, g_node& curve, double t, frame_outputs outputs) {
    const curve_frame frame = at_standing_geometry(
        core, curve, [&](const internal_geometry& geometry) { return geometry.frame_at(t); });
    write(outputs, frame);
}

void enquire_tangent_at(engine_core& core, g_node& curve, double t, double* tangent) {
    // The derivative is written as it comes and not brought to unit length, unlike the directions
    // of read_solved_value.
    write(tangent, at_standing_geometry(core, curve, [&](const internal_geometry& geometry) {
              return geometry.derivative_at(t);
          }));
}

unsigned enquire_discontinuity_count(engine_core& core, g_node& curve) {
    return static_cast<unsigned>(at_standing_geometry(
        core, curve, [](const internal_geometry& geometry) { return geometry.discontinuity_count(); }));
}

void enquire_discontinuity(engine_core& core, g_node& curve, int index, RKN_discontinuity_side side,
                           double* parameter, frame_outputs outputs) {
    const curve_frame frame = at_standing_geometry(core, curve, [&](const internal_geometry& geometry) {
        // The cast relies on both side enumerations using the same numbers.
        return geometry.discontinuity_data(index, static_cast<discontinuity_side>(side));
    });
    // The frame carries its own parameter, so one read gives both the place of the discontinuity
    // and the vectors there.
    if (parameter) *parameter = frame.t;
    write(outputs, frame);
}

bool enquire_parameter_limits(engine_core& core, double* upper, double* lower, g_node* node) {
    if (!node || node->is_parameter_like()) return false;
    const curve_range limits = at_standing_geometry(core, *node, [](const internal_geometry& geometry) {
        // The guard needs a name: an unnamed temporary would be gone at the end of its own
        // statement, before the limits are read.
        const extensions_off own_range(geometry);
        return geometry.parameter_limits();
    });
    // For a curve without bounds neither output is written.
    if (!limits.bounded) return false;
    if (upper) *upper = limits.upper;
    if (lower) *lower = limits.lower;
    return true;
}

void enquire_mode_transform(engine_core& core, g_node* node, void** record, unsigned char* periodic,
                            double (*matrix)[3]) {
    transform motion;
    bool unbounded = false;
    if (node)
        at_standing_geometry(core, *node, [&](const internal_geometry& geometry) {
            // The spline and the bounds are taken from the copy's source, but the motion from the
            // geometry itself, so a copy reports its source's spline together with its own motion.
            const internal_geometry& source = geometry.copy_source();
            if (record) *record = source.as_spline() ? static_cast<void*>(source.as_spline()) : nullptr;
            unbounded = !source.is_bounded();
            motion = geometry.host_mode_transform();
            // This value is not used; the results leave through the captured variables.
            return 0;
        });
    // The flag is derived from the lack of bounds: 1 for an unbounded source, 0 for a bounded one.
    if (periodic) *periodic = unbounded;
    if (matrix) motion.to_matrix(matrix);
}

void* extension_d_item(d_node* constraint) {
    if (!constraint || !constraint->is_extension_constraint()) return nullptr;
    return static_cast<extension_d_node*>(constraint)->item;
}

unsigned g_kind(engine_core& core, g_node* node) {
    if (!node) return 0;
    return within(partition_of(core, *node),
                  [&](partition&) { return static_cast<unsigned>(node->geometry().kind()); });
}

} // namespace rkn
