/*
 * Writes the fixed parts of a call's two lines, before and after the arguments that the caller
 * writes between them, and measures the time from one line to the other.
 */
#include "host/journal/record.h"

#include "host/number_text.h"

namespace rkn {

void journal_record::write_head() {
    writer_->start_line();
    form::write(*writer_, static_cast<int>(sequence_));
    if (object_) {
        form::write(*writer_, object_);
        writer_->word("->");
    }
    writer_->word(tag_);
    writer_->word("(");
}

void journal_record::end_entry_line() {
    writer_->word(")");
    writer_->end_line();
    // Taken after the entry line is flushed, so writing that line is not timed.
    start_time_ = elapsed_seconds();
}

void journal_record::end_exit_line() {
    writer_->word("(" + real_text(elapsed_seconds() - start_time_, 6, std::chars_format::fixed) + ")");
    writer_->end_line();
}

} // namespace rkn
