// Gathers the whole model for a dump.
#pragma once

#include "core/engine_core.h"
#include "host/journal/writer.h"

namespace rkn {

// With `ask_host`, values come from the host where the engine would otherwise use its own copy. False unless
// the file was written in full.
bool transmit_model(engine_core& core, const char* file_name, int samples, bool ask_host,
                    bool with_extension = true);

// Copies a dump into the journal, if there is one.
void write_transmit_for_journal(engine_core& core, dump_moment moment);

} // namespace rkn
