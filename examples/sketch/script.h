// Carries out a sketch script, one line at a time. tests/acceptance/README.md describes the language.
#pragma once

#include "model.h"

#include <string_view>

namespace sketch {

struct action_result {
    std::string action;
    std::optional<RKN_evaluation_type> result{};
    double seconds = 0; // spent inside the library
};

struct line_outcome {
    std::string fault{};                   // empty when the line could be read
    std::optional<action_result> action{}; // when the line was one that calls for a report
};

line_outcome run_line(model& sketch, std::string_view line);

} // namespace sketch
