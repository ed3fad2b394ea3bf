// A small host of the library: reads a sketch script and prints where the geometry went.
#include "report.h"

#include <cstdio>

namespace {

// The exit status for wrong arguments, a faulty script line, and a file that cannot be opened or
// read.
constexpr int bad_input = 2;

constexpr const char* usage = R"(usage: sketch [--journal FILE] SCRIPT

Solves the sketch in SCRIPT (- is standard input) and, after each action, prints the status
and the position of every node. --journal records every call of the library in FILE.

  point N X Y        line N X Y DX DY        circle N X Y R        fix G...
  distance N A B VALUE        angle N A B DEGREES        radius N C VALUE
  coincident N A B        tangent N A B        parallel N A B        symmetric N A B AXIS
  evaluate        change N VALUE        re_evaluate        drag G DX DY STEPS        undo
  autodimension        autoconstrain LINEAR ANGULAR        deduce LINEAR ANGULAR [KIND]        check KIND G...

tests/acceptance/README.md has the whole language, and examples/sketches/ some sketches.
)";

// Tells a blank line from the end of the file: a blank line ends on its newline and answers true
// with an empty string. A last line without a newline still counts, so "a\nb" gives two lines.
bool read_line(std::FILE* file, std::string& line) {
    line.clear();
    int c = 0;
    while ((c = std::getc(file)) != EOF && c != '\n') line += static_cast<char>(c);
    return c != EOF || !line.empty();
}

int run_script(std::FILE* file, const char* name, sketch::model& model) {
    std::string line;
    // Blank lines are counted too, so the number in a message is the line's place in the file. The
    // first fault ends the run; reports of earlier actions are already printed.
    for (int number = 1; read_line(file, line); ++number) {
        const sketch::line_outcome outcome = sketch::run_line(model, line);
        if (!outcome.fault.empty())
            return std::fprintf(stderr, "%s:%d: %s\n", name, number, outcome.fault.c_str()), bad_input;
        if (outcome.action) sketch::print_report(stdout, model, *outcome.action);
    }
    // read_line also stops on a read error, which only ferror can tell from the end of the file.
    return std::ferror(file) ? std::perror(name), bad_input : 0;
}

} // namespace

int main(int argc, char** argv) {
    const char *script = nullptr, *journal = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help") return std::fputs(usage, stdout), 0;
        // A --journal with no file after it falls through to the usage message, since the next
        // test turns away whatever starts with two dashes. A single "-" passes that test as the
        // script.
        if (argument == "--journal" && i + 1 < argc)
            journal = argv[++i];
        else if (!script && !argument.starts_with("--"))
            script = argv[i];
        else
            return std::fputs(usage, stderr), bad_input;
    }
    if (!script) return std::fputs(usage, stderr), bad_input;

    sketch::model model;
    // Opened before the first line of the script runs, so that the calls made for the script are
    // recorded.
    if (journal && !model.solver().journal(journal))
        return std::fprintf(stderr, "%s: cannot be written\n", journal), bad_input;
    if (script == std::string_view("-")) return run_script(stdin, script, model);
    std::FILE* file = std::fopen(script, "r");
    if (!file) return std::perror(script), bad_input;
    const int status = run_script(file, script, model);
    std::fclose(file);
    return status;
}
