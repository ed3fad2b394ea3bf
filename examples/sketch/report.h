// What is printed after each action: a heading, then the status and the numbers of every node.
#pragma once

#include "script.h"

#include <cstdio>

namespace sketch {

// As the library's enumerations name it, or "REFUSED".
const char* status_name(model& sketch, const item& of);

void print_report(std::FILE* out, model& sketch, const action_result& action);

} // namespace sketch
