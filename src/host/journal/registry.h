// A process has one journal file at most, which all its journaling models share. It closes when the last one
// leaves.
#pragma once

#include "host/context.h"
#include "host/journal/writer.h"

#include <memory>

namespace rkn {

// Shares the open file when the name is the same; otherwise moves every model to the new one. A name that the
// process has used before is appended to. On failure nothing changes.
bool open_journal_file(const char* name, engine_context& user);
void leave_journal_file(engine_context& user);

const std::shared_ptr<journal_writer>& shared_journal_writer();

// Null unless the current model journals.
inline std::shared_ptr<journal_writer> current_journal() {
    return current_context->journaling ? shared_journal_writer() : nullptr;
}

} // namespace rkn
