/*
 * Gives each object its own path in the temporary folder, and reads back what a test had written
 * there.
 */
#include "support/text_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace rkn::test {

text_file::text_file() {
    static int made = 0;
    // The process number keeps parallel test runs apart, the counter the objects within one run.
    // No file is created yet.
    name_ = testing::TempDir() + "rkn_" + std::to_string(getpid()) + "_" + std::to_string(++made);
}

text_file::~text_file() { std::remove(name()); }

std::string text_file::raw() const {
    std::ostringstream text;
    // A file that was never written reads as an empty string.
    text << std::ifstream(name_).rdbuf();
    return text.str();
}

std::string text_file::masked() const {
    // The order matters: wrapped lines are joined first so that no later pattern is split, and
    // pointers are masked before the call numbers, whose pattern looks for "%P -> ".
    const std::pair<const char*, const char*> masks[] = {{R"(\\\n)", ""},
                                                         {R"(%[0-9A-F]{16})", "%P"},
                                                         {R"(\(\d+\.\d{6}\))", "(T)"},
                                                         {R"((^|\n)( *)\d+ (%P -> )?RKN_)", "$1$2N $3RKN_"},
                                                         {" +\n", "\n"}};
    std::string text = raw();
    for (const auto& [pattern, mask] : masks) text = std::regex_replace(text, std::regex(pattern), mask);
    return text;
}

} // namespace rkn::test
