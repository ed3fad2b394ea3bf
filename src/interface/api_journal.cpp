#include "core/transmit_driver.h"
#include "host/journal/composite_forms.h"
#include "interface/call_frame.h"

#include <cstring>

namespace rkn {
namespace {

void write_header(journal_writer& out) {
    out.verbatim("# RKN journal file. Each call has a line before it runs and a line after.\n"
                 "# RKN2 version " +
                 std::string(engine_version) +
                 "\n"
                 "# RKN2 Build Date/Time " +
                 build_date() + " " + build_time() + "\n");
}

void write_platform(journal_writer& out) {
    if (environment_integer("RKN_NO_PROCID", 0) == 0)
        out.verbatim("# CPU Vendor is \n# CPU Brand is \n# CPU Frequency is 0.00\n# CPU Class is Unknown\n# "
                     "CPU FPU is None\n");
    out.verbatim("# Platform is " + compiler_name() + "\n");
    if (const std::optional<unsigned> word = floating_point_control_word()) {
        char line[64];
        std::snprintf(line, sizeof line, "# Win32: _controlfp is 0x%x\n", *word);
        out.verbatim(line);
    }
}

// Answers whether there is anything in the model.
bool write_model_size(journal_writer& out, engine_core& core) {
    int geometry = 0, dimensions = 0, radii = 0, equations = 0;
    for (const partition& part : core.partition_ring) {
        geometry += part.unknown_list.size() + part.unresolved_list.size() + part.level_1_list.size() +
                    part.resolved_list.size();
        dimensions += part.constraint_list.size() + part.internal_constraint_list.size();
        radii += part.radius_list.size() + part.internal_radius_list.size();
        equations += part.equation_list.size() + part.internal_equation_list.size();
    }
    if (geometry + dimensions + radii + equations == 0) return false;
    out.verbatim("# The initial state of this RKN is non-empty.\n");
    for (const auto& [kind, count] : {std::pair{"geometry", geometry},
                                      {"dimension", dimensions},
                                      {"radius", radii},
                                      {"equation", equations}})
        out.verbatim("# Number of " + std::string(kind) + " nodes: " + std::to_string(count) + "\n");
    return true;
}

unsigned effective_options(const char* file_name, unsigned options) {
    if (!file_name) return RKN_JOU_OPT_OFF;
    if (options & RKN_JOU_OPT_XMIT_INC) options |= RKN_JOU_OPT_XMIT;
    if (options & (RKN_JOU_OPT_XMIT | RKN_JOU_OPT_XMIT_START)) options |= RKN_JOU_OPT_ON;
    return options;
}

} // namespace

// A journal that is opened late begins with calls that would have brought the model's settings to what they
// are.
bool dimension_system::start_journal(const char* file_name, bool with_dump) {
    engine_context& context = core_->context;
    if (!open_journal_file(file_name, context)) return false;
    context.journal_frustum_calls = !core_->journal.has(RKN_JOU_OPT_FRU_OFF);
    const std::shared_ptr<journal_writer> out = current_journal();
    write_header(*out);
    if (context.extension) context.extension->journal_opened(file_name);

    write_platform(*out);
    call(
        "RKN_dimension_system", [] {}, res_linear(), res_linear() / res_angular(),
        context.application == this ? nullptr : context.application);
    if (write_model_size(*out, *core_) && with_dump)
        write_transmit_for_journal(*core_, dump_moment::start_journal);

    call(
        "RKN_register_frustum_functions0", [] { return true; },
        form::frustum_table{&context.frustum_functions});
    for (RKN_option option : context.options.changes_to_replay())
        call(
            "RKN_set_option", [] {}, option);
    if (context.extension) context.extension->journal_started();
    return true;
}

void dimension_system::stop_journal() {
    if (core_->context.extension) core_->context.extension->journal_closing();
    leave_journal_file(core_->context);
}

int dimension_system::journal(const char* file_name) {
    const call_scope scope(*core_);
    const bool opening = !core_->context.journaling;
    if (opening && !start_journal(file_name, false)) return 0;
    const auto result = [&] { return opening; };
    const bool own_name = file_name && *file_name && std::strcmp(file_name, "rkn.jou") != 0;
    own_name ? call("RKN_journal2", result, form::text{file_name}) : call("RKN_journal", result);
    if (!opening) stop_journal();
    return opening;
}

int dimension_system::journal_by_name(const char* file_name, unsigned options, int samples) {
    const call_scope scope(*core_);
    core_->journal = {effective_options(file_name, options), samples};
    const bool on = core_->journal.has(RKN_JOU_OPT_ON);
    if (on && !start_journal(file_name, options & RKN_JOU_OPT_XMIT_START)) return 0;
    call(
        "RKN_journal_by_name", [&] { return on; }, form::text{file_name},
        form::journal_options{core_->journal.options}, samples);
    if (!on) stop_journal();
    return on;
}

} // namespace rkn
