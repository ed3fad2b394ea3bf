// Where the engine complains of a constraint of its own that it finds unsatisfied.
#pragma once

#include <cstdio>

namespace rkn {

inline std::FILE* warning_stream = stderr;

inline void write_warning(const char* line) { std::fprintf(warning_stream, "%s\n", line); }

} // namespace rkn
