// A temporary file for a journal or a dump, read back with what varies from run to run masked.
#pragma once

#include <string>

namespace rkn::test {

class text_file {
public:
    text_file();
    ~text_file();

    const char* name() const { return name_.c_str(); }
    std::string raw() const;
    // Wrapped lines are joined, and blanks at line ends dropped. A pointer reads "%P", a call's number "N",
    // its time "(T)".
    std::string masked() const;

private:
    std::string name_;
};

} // namespace rkn::test
