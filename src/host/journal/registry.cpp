#include "host/journal/registry.h"

#include <set>
#include <utility>

namespace rkn {
namespace {

struct journal_file_registry {
    std::shared_ptr<journal_writer> writer;
    std::string open_name;
    std::set<std::string> used_names;
    int users = 0;

    void close() {
        if (writer) writer->close();
        writer.reset();
    }
};

// Never destroyed: a host may keep a model in a static object that outlives ours. Every line is flushed as it
// ends.
journal_file_registry& registry() {
    static auto& instance = *new journal_file_registry;
    return instance;
}

} // namespace

bool open_journal_file(const char* name, engine_context& user) {
    if (!name) return false;
    journal_file_registry& files = registry();
    if (!files.writer || files.open_name != name) {
        file_handle file = open_file(name, files.used_names.contains(name) ? "a" : "w");
        if (!file) return false;
        files.close();
        files.writer = std::make_shared<journal_writer>(std::move(file));
        files.used_names.insert(files.open_name = name);
    }
    if (!std::exchange(user.journaling, true)) ++files.users;
    return true;
}

void leave_journal_file(engine_context& user) {
    if (std::exchange(user.journaling, false) && --registry().users == 0) registry().close();
}

const std::shared_ptr<journal_writer>& shared_journal_writer() { return registry().writer; }

} // namespace rkn
