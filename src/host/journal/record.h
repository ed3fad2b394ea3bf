// One call in the journal: a line with its arguments before it runs, and a line with arguments, result and
// time after.
#pragma once

#include "host/journal/forms.h"

#include <memory>

namespace rkn {

// The number of the latest call of the process. Every call draws one, journaled or not.
inline unsigned journal_sequence = ~0u;

namespace form {

// Stands for the result of a call that has none.
struct no_result {};

// An argument that looks different after the call: `after(out, result)` then writes it.
template <class Before, class After>
struct changing {
    Before before;
    After after;
};
template <class Before, class After>
changing(Before, After) -> changing<Before, After>;

// An output: its address before the call and its value after.
template <class Value>
auto output(const void* address, Value value) {
    return changing{address, [=](journal_writer& out, const auto&) { write(out, value); }};
}
template <class T>
auto output(T* target) {
    return output(target, ref{target});
}

// An output that has a value only when `filled(result)`.
template <class Value, class Filled>
auto output_if(Filled filled, const void* address, Value value) {
    return changing{address, [=](journal_writer& out, const auto& result) {
                        filled(result) ? write(out, value) : write(out, address);
                    }};
}

template <class Form>
void write_before(journal_writer& out, const Form& value) {
    if constexpr (requires { value.before; })
        write(out, value.before);
    else
        write(out, value);
}

template <class Form, class Result>
void write_after(journal_writer& out, const Form& value, const Result& result) {
    if constexpr (requires { value.before; })
        value.after(out, result);
    else
        write(out, value);
}

} // namespace form

class journal_record {
public:
    // Without a writer the record only draws its number.
    journal_record(std::shared_ptr<journal_writer> writer, const void* object, const char* tag)
        : writer_(std::move(writer)), object_(object), tag_(tag), sequence_(++journal_sequence) {
        if (writer_) ++writer_->depth;
    }
    ~journal_record() {
        if (writer_) --writer_->depth;
    }
    journal_record(const journal_record&) = delete;
    journal_record& operator=(const journal_record&) = delete;

    // Runs `body` between the two lines, which show `arguments`, and answers its result.
    template <class Body, class... Forms>
    auto around(Body&& body, const Forms&... arguments) {
        if (!writer_) return body();
        write_head();
        (form::write_before(*writer_, arguments), ...);
        end_entry_line();
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            write_head();
            (form::write_after(*writer_, arguments, form::no_result{}), ...);
            writer_->word(")");
            end_exit_line();
        } else {
            const auto result = body();
            write_head();
            (form::write_after(*writer_, arguments, result), ...);
            writer_->word(") :");
            form::write(*writer_, result);
            end_exit_line();
            return result;
        }
    }

private:
    void write_head();
    void end_entry_line();
    void end_exit_line();

    std::shared_ptr<journal_writer> writer_;
    const void* object_;
    const char* tag_;
    unsigned sequence_;
    double start_time_ = 0;
};

} // namespace rkn
