/*
 * Decides on which side a constraint falls by looking at the geometry at its ends. Each end is
 * judged by its whole bundle, so one member with an extension item speaks for the rest. The two
 * bundle tests feed the end tests, and is_extension_side_constraint joins those with the
 * constraint's own data.
 */
#include "core/direct/extension_ownership.h"

#include "geometry/internal_geometry.h"
#include "graph/constraints/d_node.h"
#include "graph/dimensions/dimension_data.h"
#include "graph/queries/collections.h"

#include <rkn/extension.h>

#include <array>

namespace rkn {
namespace {

bool carries_extension_item(const g_node& node) {
    return !node.is_parameter_like() && node.geometry().extension_item();
}

template <class Test>
bool any_in_bundle(g_node& node, Test&& test) {
    node_stack bundle;
    collect_bundle_component(node, bundle);
    for (g_node* member : bundle)
        if (test(*member)) return true;
    return false;
}

std::array<g_node*, 5> ends_of(const d_node& constraint) {
    return {constraint.end_1(), constraint.end_2(), constraint.mid_geometry(), constraint.third_end(),
            constraint.fourth_end()};
}

// A null end is skipped. A constraint without ends passes no test, so with a host item it counts
// as the extension's in is_extension_side_constraint.
template <class Test>
bool some_end(const d_node& constraint, Test&& test) {
    for (g_node* end : ends_of(constraint))
        if (end && test(*end)) return true;
    return false;
}

} // namespace

bool component_has_extension_item(g_node& node) { return any_in_bundle(node, carries_extension_item); }

bool component_has_extension_owned_item(g_node& node) {
    extension* owner = current_context->extension;
    // Without an installed extension nothing is owned, so a host dimension with at least one end
    // stays with the host.
    if (!owner) return false;
    return any_in_bundle(node, [&](const g_node& member) {
        return carries_extension_item(member) && owner->owns_item(member.geometry().extension_item());
    });
}

bool ends_have_extension_item(const d_node& constraint) {
    return some_end(constraint, component_has_extension_item);
}

bool some_end_without_extension_item(const d_node& constraint) {
    return some_end(constraint, [](g_node& end) { return !component_has_extension_item(end); });
}

bool some_end_not_extension_owned(const d_node& constraint) {
    return some_end(constraint, [](g_node& end) { return !component_has_extension_owned_item(end); });
}

bool is_extension_side_constraint(const d_node& constraint) {
    const dimension_data* data = constraint.data();
    if (!data) return false;
    // The order matters: ownership and switching off win over a host item, and a host item wins
    // over the type.
    if (data->extension_owned || constraint.switched_off) return true;
    if (data->host_item) return !some_end_not_extension_owned(constraint);
    if (some_end_without_extension_item(constraint)) return false;
    switch (constraint.type()) {
    case d_type::distance: return constraint.condition_object() != nullptr; // a spline's condition edge
    case d_type::angle: return false;
    default: return true;
    }
}

} // namespace rkn
