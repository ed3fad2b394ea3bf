// Carries out a sketch script, one line at a time. tests/acceptance/README.md describes the language.
#pragma once

#include "model.h"

#include <string_view>
#include <vector>

namespace sketch {

struct action_result {
    std::string action;
    std::optional<RKN_evaluation_type> result{};
    double seconds = 0;                  // spent inside the library
    std::optional<std::string> answer{}; // the result of a call that is no evaluation
    std::vector<std::string> proposed{}; // statements behind "+ "
};

struct line_outcome {
    std::string fault{};                   // empty when the line could be read
    std::optional<action_result> action{}; // when the line was one that calls for a report
};

line_outcome run_line(model& sketch, std::string_view line);

} // namespace sketch
