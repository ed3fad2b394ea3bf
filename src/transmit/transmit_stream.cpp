/*
 * Turns values into the text of a dump and counts lines, records, positions and picking tags as
 * they are written.
 */
#include "transmit/transmit_stream.h"

#include "host/number_text.h"

namespace rkn {

std::string dump_text(double value) { return real_text(value, 16); }
std::string dump_text(vec2 value) { return dump_text(value.x) + " " + dump_text(value.y); }
std::string dump_text(address value) { return "%" + address_text(value.pointer); }

void transmit_stream::line(std::string_view text) {
    write(text);
    write(" \n");
    ++counters.lines;
}

int transmit_stream::begin_record(std::string_view class_name) {
    put("CLASS " + std::string(class_name), counters.next_object);
    return counters.next_object++;
}

void transmit_stream::display_lines(bool visible) {
    put("POSITION", counters.next_position++);
    put("VISIBLE", visible ? 2 : 0);
    put("FVIS", 1);
    picking_tag();
}

void transmit_stream::begin_list(std::string_view key) {
    write(key);
    column_ = 0;
}

void transmit_stream::wrapped(const std::string& text) {
    // The sum includes the leading blank: at column 76 a text of 3 characters reaches 80 and
    // wraps. The key's own length is not counted.
    if (column_ + text.size() + 1 >= line_room) {
        write("\n");
        ++counters.lines;
        column_ = 0;
    }
    write(" " + text);
    column_ += text.size() + 1;
}

bool transmit_stream::close() {
    // Read before the file is closed, since the handle is given up in the next line.
    const bool failed = std::ferror(file_.get());
    return std::fclose(file_.release()) == 0 && !failed;
}

} // namespace rkn
