/*
 * Wraps the system calls and compiler macros that vary by platform, so that callers get one
 * signature and a null, empty or default answer on failure.
 */
#include "host/platform.h"

#include <chrono>
#include <cstdlib>

#ifdef _WIN32
#include <float.h>
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace rkn {

const char* environment_value(const char* name) { return std::getenv(name); }

int environment_integer(const char* name, int otherwise) {
    const char* text = environment_value(name);
    int value = 0;
    // Text after the number is ignored: "12abc" gives 12, while "abc" or an empty value gives the
    // fallback.
    return text && std::sscanf(text, "%d", &value) == 1 ? value : otherwise;
}

entry_point find_entry_point(const char* library, const char* name) {
#ifdef _WIN32
    // Not from the working directory, which may be a folder of drawings that anyone can write to.
    const HMODULE module =
        LoadLibraryExA((std::string(library) + ".dll").c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    return module ? reinterpret_cast<entry_point>(GetProcAddress(module, name)) : nullptr;
#else
    // RTLD_NOW makes a library with unresolved functions fail here and not at a later call.
    void* module = dlopen(("lib" + std::string(library) + ".so").c_str(), RTLD_NOW);
    return module ? reinterpret_cast<entry_point>(dlsym(module, name)) : nullptr;
#endif
}

file_handle open_file(const char* name, const char* mode) {
    return file_handle(name ? std::fopen(name, mode) : nullptr);
}

double elapsed_seconds() {
    // Set by the first call, which therefore answers nearly zero.
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::optional<unsigned> floating_point_control_word() {
#ifdef _WIN32
    // A mask of zero changes nothing and only reads the word.
    if (unsigned word = 0; _controlfp_s(&word, 0, 0) == 0) return word;
#endif
    return std::nullopt;
}

const char* build_date() { return __DATE__; }
const char* build_time() { return __TIME__; }

// Clang is tested first because it defines __GNUC__ as well.
std::string compiler_name() {
#if defined(__clang__)
    return "LLVM Clang " + std::to_string(__clang_major__) + "." + std::to_string(__clang_minor__);
#elif defined(__GNUC__)
    return "GNU GCC " + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__);
#else
    return "Unknown";
#endif
}

} // namespace rkn
