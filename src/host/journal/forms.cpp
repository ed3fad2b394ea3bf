/*
 * Turns plain values into words of a journal line; the templates of the header come back to these
 * overloads for the items of arrays and the targets of references.
 */
#include "host/journal/forms.h"

#include "host/number_text.h"

namespace rkn::form {

void write(journal_writer& out, const void* pointer) {
    out.word(pointer ? "%" + address_text(pointer) : "NULL");
}

void write(journal_writer& out, int value) { out.word(std::to_string(value)); }

// Seventeen significant digits are enough to read back exactly the same double.
void write(journal_writer& out, double value) { out.word(real_text(value, 17)); }

void write(journal_writer& out, logical value) {
    // A value other than 0 and 1 stays visible: 2 is written as 2, not as TRUE.
    out.word(value == 0 ? "FALSE" : value == 1 ? "TRUE" : std::to_string(value));
}

void write(journal_writer& out, text value) {
    if (!value.value) return out.word("NULL");
    constexpr std::string_view escaped = "\a\b\t\n\v\f\r\"'?\\";
    std::string quoted = "\"";
    for (char c : std::string_view(value.value)) {
        if (escaped.find(c) != escaped.npos) quoted += '\\';
        quoted += c;
    }
    out.word(quoted + '"');
}

void write(journal_writer& out, point value) {
    if (!value.coordinates) return out.word("NULL");
    out.word("&(");
    write(out, value.coordinates[0]);
    write(out, value.coordinates[1]);
    out.word(")");
}

void write(journal_writer& out, matrix value) {
    if (!value.rows) return out.word("NULL");
    out.word("[");
    for (int row = 0; row < 3; ++row) write(out, array<double>{value.rows[row], 3});
    out.word("]");
}

void write_name(journal_writer& out, const char* name, int value) {
    // A value without a name, say 7, is written as ERROR-> 7.
    out.word(name ? name : "ERROR-> " + std::to_string(value));
}

} // namespace rkn::form
