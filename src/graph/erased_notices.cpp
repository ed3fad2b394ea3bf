/*
 * Works out who owns a node that is going, the host or the extension, and passes on the node's
 * type, its address and the owner's item for it. Geometry and variables give the address of
 * `proxy_original`, so a partition copy is reported under the host's node. Items are read from the
 * node, so a notice has to go out while the node still stands.
 */
#include "graph/erased_notices.h"

#include "geometry/internal_geometry.h"
#include "graph/constraints/kinds/profile_constraint.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "host/context.h"
#include "host/routed_calls.h"
#include <rkn/extension.h>

namespace rkn {
namespace {

void tell_host(RKN_node_type type, void* node, void* item) {
    routed_erased_node(type, node, item_ref::of(item));
}

void tell_extension(RKN_node_type type, void* node, void* item) {
    if (current_context->extension) current_context->extension->erased_node(type, node, item);
}

} // namespace

void notify_g_erased(g_node& node, bool to_extension) {
    if (to_extension)
        tell_extension(RKN_G_NODE, &node.proxy_original(), node.geometry().extension_item());
    else
        tell_host(RKN_G_NODE, &node.proxy_original(), node.application_pointer());
}

void notify_d_erased(d_node& constraint) {
    if (const dimension_data* data = constraint.data())
        return (data->extension_owned ? tell_extension : tell_host)(RKN_D_NODE, &constraint, data->host_item);
    // Without dimension data, an extension's own item is told to the extension, and failing that a
    // profile constraint's answer goes to the host. With neither set, nobody is told.
    if (!current_context->extension || !constraint.is_extension_constraint()) return;
    const auto& own = static_cast<extension_d_node&>(constraint);
    if (own.item)
        tell_extension(RKN_D_NODE, &constraint, own.item);
    else if (own.is_profile_constraint() && own.answer)
        tell_host(RKN_D_NODE, &constraint, own.answer);
}

void notify_r_erased(r_node& radius) { tell_host(RKN_R_NODE, &radius, radius.application_pointer()); }
void notify_e_erased(e_node& equation) { tell_host(RKN_E_NODE, &equation, equation.application_pointer()); }
void notify_v_erased(g_node& variable) {
    tell_host(RKN_V_NODE, &variable.proxy_original(), variable.application_pointer());
}
void notify_p_erased(p_node& parameter) { tell_host(RKN_P_NODE, &parameter, parameter.application_pointer); }

} // namespace rkn
