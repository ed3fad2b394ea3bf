// Everything that differs between operating systems and compilers.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace rkn {

// Null when the variable is not set.
const char* environment_value(const char* name);
// The integer with which a variable starts.
int environment_integer(const char* name, int otherwise);

using entry_point = void (*)();
// Loads a library, named without prefix or ending, for good. Null when it or the function is missing.
entry_point find_entry_point(const char* library, const char* name);

struct file_closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using file_handle = std::unique_ptr<std::FILE, file_closer>;
// Null on failure, and for a null name.
file_handle open_file(const char* name, const char* mode);

// Since the first call.
double elapsed_seconds();

// On a system that has one.
std::optional<unsigned> floating_point_control_word();

// Maker, product and version.
std::string compiler_name();

// As journals and dumps name this build.
inline constexpr const char* engine_version = "50.3.18";
const char* build_date();
const char* build_time();

} // namespace rkn
