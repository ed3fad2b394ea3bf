/*
 * Gathers the words of one line in a buffer, sends out full pieces as it grows, and the rest when
 * the line ends. Text given to verbatim skips that buffer, so it lands ahead of words still
 * pending and belongs between lines. Once the file is closed, the same calls still run but write
 * nothing.
 */
#include "host/journal/writer.h"

#include <algorithm>
#include <utility>

namespace rkn {
namespace {

constexpr std::size_t line_room = 80;
constexpr std::size_t last_break = line_room - 3;
constexpr std::size_t first_break = line_room / 2;

// A start and its end carry the same number.
std::string numbered_label(dump_moment moment) {
    static constexpr const char* calls[] = {"eval", "re_eval", "move_eval", "dyn_eval", "journal"};
    static unsigned counts[std::size(calls)];
    // Starts are even and ends odd: end_re_eval is 3, which gives call 1, and repeats the count
    // that its start raised.
    const int call = static_cast<int>(moment) / 2;
    const bool starts = static_cast<int>(moment) % 2 == 0;
    counts[call] += starts;
    return (starts ? "start_" : "end_") + std::string(calls[call]) + "_" + std::to_string(counts[call]);
}

} // namespace

void journal_writer::close() {
    verbatim(std::exchange(pending_, {}));
    file_.reset();
}

void journal_writer::word(std::string_view text) {
    if (std::exchange(separate_, true)) append(" ");
    append(text);
}

void journal_writer::start_line() {
    // Depth 1 gets no indent, depth 3 gets 8 blanks, and 5 or more stay at 16.
    append(std::string(4 * std::clamp(depth - 1, 0, 4), ' '));
    glue();
}

void journal_writer::end_line() {
    append("\n");
    verbatim(pending_);
    pending_.clear();
}

void journal_writer::comment(std::string_view text) {
    start_line();
    word("#");
    word(text);
    end_line();
}

void journal_writer::verbatim(std::string_view text) {
    if (!file_) return;
    std::fwrite(text.data(), 1, text.size(), file_.get());
    std::fflush(file_.get());
}

void journal_writer::append(std::string_view text) {
    pending_ += text;
    while (pending_.size() > line_room) {
        // A last blank at 70 sends 71 characters and a backslash; if it is at 30, below 40, the
        // line is cut after 78 characters, even inside a word.
        const std::size_t blank = pending_.rfind(' ', last_break);
        const std::size_t length =
            1 + (blank != std::string::npos && blank >= first_break ? blank : last_break);
        verbatim(pending_.substr(0, length) + "\\\n");
        pending_.erase(0, length);
    }
}

void journal_writer::embed_transmit(dump_moment moment, const char* file_name) {
    const file_handle dump = open_file(file_name, "r");
    if (!dump) return;
    verbatim("\n#XMIT START " + numbered_label(moment) + "\n");
    char piece[4096];
    while (const std::size_t length = std::fread(piece, 1, sizeof piece, dump.get()))
        verbatim({piece, length});
    verbatim("#XMIT END\n\n");
}

} // namespace rkn
