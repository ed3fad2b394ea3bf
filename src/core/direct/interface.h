// The direct interface of a model, made on the first request and freed with the model.
#pragma once

namespace rkn {

class direct_interface_base;
class engine_core;

// Null when it cannot be made.
direct_interface_base* make_direct_interface(engine_core& core);
void free_direct_interface(engine_core& core);

} // namespace rkn
