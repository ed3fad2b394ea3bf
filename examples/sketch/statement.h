// One line of a script, read word by word. After a fault the readers answer harmless values, so that a caller
// can read all it expects and check once.
#pragma once

#include "model.h"

#include <string_view>

namespace sketch {

class statement {
public:
    statement(std::string_view line, const model& names);

    bool at_end() const { return next_ == words_.size() || !fault_.empty(); }
    const std::string& fault() const { return fault_; }
    // Keeps the first complaint.
    void complain(const std::string& what);
    // Whether the whole line has been read without a fault.
    bool complete();

    std::string word(const char* expected);
    // Takes the next word if it is this one.
    bool accept(std::string_view keyword);
    double number();
    int whole_number();
    xy position() { return {number(), number()}; }
    xy direction();

    std::string new_name();
    // Null after a fault.
    item* known_item();
    item* known(role wanted, const char* description);
    item* geometry();
    std::vector<item*> geometry_to_the_end();

private:
    const model& names_;
    std::vector<std::string> words_;
    std::size_t next_ = 0;
    std::string fault_;
};

} // namespace sketch
