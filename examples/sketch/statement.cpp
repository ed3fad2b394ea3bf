#include "statement.h"

#include <cmath>
#include <cstdlib>

namespace sketch {

statement::statement(std::string_view line, const model& names) : names_(names) {
    constexpr std::string_view blanks = " \t\r\n";
    line = line.substr(0, line.find('#'));
    for (std::size_t start, end = 0; (start = line.find_first_not_of(blanks, end)) != line.npos;) {
        end = line.find_first_of(blanks, start);
        words_.emplace_back(line.substr(start, end - start));
    }
}

void statement::complain(const std::string& what) {
    if (fault_.empty()) fault_ = what;
}

bool statement::complete() {
    if (!at_end()) complain("unexpected '" + words_[next_] + "'");
    return fault_.empty();
}

std::string statement::word(const char* expected) {
    if (!at_end()) return words_[next_++];
    complain(std::string("expected ") + expected);
    return {};
}

bool statement::accept(std::string_view keyword) {
    const bool found = !at_end() && words_[next_] == keyword;
    next_ += found;
    return found;
}

double statement::number() {
    const std::string text = word("a number");
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (*end == '\0' && std::isfinite(value)) return value;
    complain("'" + text + "' is not a finite number");
    return 0;
}

int statement::whole_number() {
    const double value = number();
    if (value == std::floor(value) && std::abs(value) <= 1e9) return static_cast<int>(value);
    complain("expected a whole number");
    return 0;
}

xy statement::direction() {
    const xy v = position();
    const double length = std::hypot(v.x, v.y);
    if (length > 0) return {v.x / length, v.y / length};
    complain("a direction cannot be zero");
    return {1, 0};
}

std::string statement::new_name() {
    std::string name = word("a name");
    if (const item* taken = names_.find(name); taken && !taken->erased)
        complain("'" + name + "' is defined already");
    return name;
}

item* statement::known_item() {
    const std::string name = word("a name");
    item* found = names_.find(name);
    if (!found) complain("'" + name + "' is not defined");
    return fault_.empty() ? found : nullptr;
}

item* statement::known(role wanted, const char* description) {
    item* found = known_item();
    const bool fits =
        found && (found->role == wanted || (wanted == role::shape && found->role == role::group));
    if (found && !fits) complain("'" + found->name + "' is not " + description);
    return fits ? found : nullptr;
}

item* statement::geometry() { return known(role::shape, "geometry"); }

std::vector<item*> statement::geometry_to_the_end() {
    std::vector<item*> found;
    while (!at_end()) found.push_back(geometry());
    return found;
}

} // namespace sketch
