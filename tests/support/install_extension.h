// Puts an extension into a test host's model, which the host itself has no way to do.
#pragma once

#include "host/context.h"
#include "support/host.h"
#include "support/idle_extension.h"

namespace rkn::test {

// The test host has no way to install an extension, so the first question about a geometry added afterwards
// does it.
inline void install_extension(host& h, extension& installed) {
    static extension* pending;
    static RKN_g_type (*identify)(void*);
    pending = &installed;
    h.replace_callbacks([](RKN_frustum_functions& table) {
        identify = table.g_identify;
        table.g_identify = [](void* g) {
            current_context->extension = pending;
            return identify(g);
        };
    });
}

} // namespace rkn::test
