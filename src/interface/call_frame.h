// The frame of every API call: make the model current, journal the arguments, run the body, journal the
// result.
#pragma once

#include "core/engine_core.h"
#include "host/journal/record.h"
#include "host/journal/registry.h"
#include "interface/dimension_system.h"
#include <rkn/extension.h>

namespace rkn {

template <class Body, class... Forms>
auto dimension_system::call(const char* tag, Body&& body, const Forms&... arguments) {
    const call_scope scope(*core_);
    return journal_record(current_journal(), this, tag).around(body, arguments...);
}

// The extension, while it takes evaluations over.
inline extension* active_extension() {
    extension* installed = current_context->extension;
    return installed && installed->is_active() ? installed : nullptr;
}

} // namespace rkn
