// The line shapes of a dump. Every key line ends with a blank, and a record ends with the line "#".
#pragma once

#include "foundation/vec2.h"
#include "host/enum_names.h"
#include "host/platform.h"
#include <rkn/extension.h>

#include <string>
#include <string_view>
#include <type_traits>

namespace rkn {

struct address {
    const void* pointer;
};

// Each kind of value as a dump prints it.
std::string dump_text(double value);
std::string dump_text(vec2 value);
std::string dump_text(address value);
inline std::string dump_text(int value) { return std::to_string(value); }
inline std::string dump_text(std::string_view text) { return std::string(text); }

template <class Enum, class = std::enable_if_t<std::is_enum_v<Enum>>>
std::string dump_text(Enum value) {
    const char* name = name_of(value);
    return name ? name : std::to_string(value);
}

class transmit_stream {
public:
    explicit transmit_stream(file_handle file) : file_(std::move(file)) {}

    void line(std::string_view text);
    template <class Value>
    void put(std::string_view key, const Value& value) {
        std::string text(key);
        line(text.append(" ").append(dump_text(value)));
    }
    // A line with the value 1, or no line.
    void flag_if(bool condition, std::string_view key) {
        if (condition) put(key, 1);
    }

    // Writes the class line and answers the record's number.
    int begin_record(std::string_view class_name);
    void end_record() { line("#"); }
    void display_lines(bool visible = true);
    void picking_tag() { put("PICKING_TAG", counters.next_picking_tag++); }

    // A list starts on the line of its key and wraps at 80 columns.
    void begin_list(std::string_view key);
    template <class Value>
    void item(const Value& value) {
        wrapped(dump_text(value));
    }
    void break_before_next_item() { column_ = line_room; }
    void row(vec2 value) { write(" " + dump_text(value) + "\n"); }
    void end_list() { line(""); }

    // `value_of(i)` for i from 0 to count - 1.
    template <class ValueOf>
    void list(std::string_view key, int count, ValueOf&& value_of) {
        begin_list(key);
        for (int i = 0; i < count; ++i) item(value_of(i));
        end_list();
    }

    std::FILE* file() const { return file_.get(); }
    // False when anything could not be written.
    bool close();

    transmit_counters counters;

private:
    static constexpr std::size_t line_room = 80;

    void write(std::string_view text) { std::fwrite(text.data(), 1, text.size(), file_.get()); }
    void wrapped(const std::string& text);

    file_handle file_;
    std::size_t column_ = 0;
};

} // namespace rkn
