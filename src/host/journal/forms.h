// How each kind of value is written in a journal. A form that points to its value reads it when it is
// written, so the same form serves the line before a call and the line after it.
#pragma once

#include "host/enum_names.h"
#include "host/journal/writer.h"

#include <type_traits>

namespace rkn::form {

// An int that means yes or no.
struct logical {
    int value = 0;
    operator int() const { return value; }
};

struct text {
    const char* value;
};

struct point {
    const double* coordinates;
};

struct matrix {
    const double (*rows)[3];
};

// The value behind a pointer.
template <class T>
struct ref {
    const T* target;
};
template <class T>
ref(T*) -> ref<std::remove_const_t<T>>;

template <class T>
struct array {
    const T* items;
    int count;
};
template <class T>
array(T*, int) -> array<std::remove_const_t<T>>;

// An array that the caller may leave out.
template <class T>
array<T> optional_array(const T* items, int count) {
    return {items, items ? count : 0};
}

// The names of the set bits, up to `Highest`.
template <auto Highest>
struct bits {
    unsigned mask;
};
using journal_options = bits<RKN_JOU_OPT_FRU_OFF>;
using spline_fields = bits<RKN_BS_INTERP_D_STATUSES>;

void write(journal_writer& out, const void* pointer);
void write(journal_writer& out, int value);
void write(journal_writer& out, double value);
void write(journal_writer& out, logical value);
void write(journal_writer& out, text value);
void write(journal_writer& out, point value);
void write(journal_writer& out, matrix value);
inline void write(journal_writer& out, bool value) { write(out, logical{value}); }
inline void write(journal_writer& out, double (*rows)[3]) { write(out, matrix{rows}); }

void write_name(journal_writer& out, const char* name, int value);

template <class Enum, class = std::enable_if_t<std::is_enum_v<Enum>>>
void write(journal_writer& out, Enum value) {
    write_name(out, name_of(value), value);
}

template <class T>
void write(journal_writer& out, ref<T> value) {
    if (!value.target) return out.word("NULL");
    out.word("&");
    out.glue();
    write(out, *value.target);
}

template <class T>
void write(journal_writer& out, array<T> value) {
    if (!value.items) return out.word(value.count == 0 ? "NULL" : "ERROR-> NULL");
    out.word("[");
    for (int i = 0; i < value.count; ++i) write(out, value.items[i]);
    out.word("]");
}

template <auto Highest>
void write(journal_writer& out, bits<Highest> value) {
    out.word("[");
    for (unsigned bit = 1; bit <= Highest; bit *= 2) {
        if (!(value.mask & bit)) continue;
        if (value.mask & (bit - 1)) out.word("|");
        write(out, static_cast<decltype(Highest)>(bit));
    }
    out.word("]");
}

} // namespace rkn::form
