#include "core/snapshot/tracking.h"

#include "core/engine_core.h"

namespace rkn {

status_registry& renew_status_registry(engine_core& core, status_registry::slot_number slot) {
    drop_status_registry(core, slot);
    core.status_registries[slot] = new status_registry(slot);
    return *core.status_registries[slot];
}

void drop_status_registry(engine_core& core, status_registry::slot_number slot) {
    delete std::exchange(core.status_registries[slot], nullptr);
}

} // namespace rkn
