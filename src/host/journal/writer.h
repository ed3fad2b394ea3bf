// The text of an open journal: words separated by blanks, lines wrapped at 80 columns and indented by their
// depth.
#pragma once

#include "host/platform.h"

#include <string>
#include <string_view>

namespace rkn {

// Where in a call a dump of the model is taken.
enum class dump_moment {
    start_eval,
    end_eval,
    start_re_eval,
    end_re_eval,
    start_move_eval,
    end_move_eval,
    start_dyn_eval,
    end_dyn_eval,
    start_journal
};

// The moment that closes a call.
constexpr dump_moment end_of(dump_moment start) {
    return static_cast<dump_moment>(static_cast<int>(start) + 1);
}

class journal_writer {
public:
    explicit journal_writer(file_handle file) : file_(std::move(file)) {}

    // A call in progress may still hold the writer; what it writes from now on is dropped.
    void close();

    // After a blank, unless `glue` came just before.
    void word(std::string_view text);
    void glue() { separate_ = false; }
    void start_line();
    void end_line();

    void comment(std::string_view text);
    // Straight to the file, without wrapping.
    void verbatim(std::string_view text);
    // Copies a dump into the journal between marker lines.
    void embed_transmit(dump_moment moment, const char* file_name);

    // The number of calls in progress.
    int depth = 0;

private:
    void append(std::string_view text);

    file_handle file_;
    std::string pending_;
    bool separate_ = true;
};

} // namespace rkn
