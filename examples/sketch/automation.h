// The actions that ask the library to propose, deduce or check constraints, and the callbacks through which
// it answers. The host accepts every proposal.
#pragma once

#include "model.h"
#include "statement.h"

#include <string>
#include <vector>

namespace sketch {

// What an automatic action told the host, as statements of the script.
struct proposals {
    std::vector<std::string> statements;
    int accepted = 0; // named auto1, auto2, ...
    int deduced = 0;  // named deduced1, ...
};

void add_automation_callbacks(RKN_frustum_functions& table);
// The statements noted since the last call.
std::vector<std::string> take_proposals();

// Each answers the name of the call's result, or nothing when the line cannot be read.
std::optional<std::string> run_autodimension(statement& line, model& sketch);
std::optional<std::string> run_autoconstrain(statement& line, model& sketch);
std::optional<std::string> run_deduce(statement& line, model& sketch);
std::optional<std::string> run_check(statement& line, model& sketch);

} // namespace sketch
