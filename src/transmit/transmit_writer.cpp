/*
 * Writes a whole dump to one file: header, options, geometry, then constraints, radii and
 * equations, with turns for an extension in between. The transmit_writer keeps the numbers of the
 * records written so far, the indices of the variables and the running counters, which the
 * sections share. While write_transmit_file runs, the writer is also reachable through the current
 * context, which is how transmit_index and set_transmit_number find it. A failed extension section
 * does not stop the dump, but it makes the final answer false.
 */
#include "transmit/transmit_writer.h"

#include "geometry/position_mode.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/unknowns/v_node.h"
#include "host/context.h"
#include "host/journal/record.h"
#include "partition/partition.h"

namespace rkn {
namespace {

void write_header(transmit_writer& out) {
    const std::string version = engine_version;
    out.line("# RKN debug transmit file");
    out.line("# RKN version " + version + " res_linear " + dump_text(res_linear()) + " res_size " +
             dump_text(res_size()) + " sub_version " + version);
    out.line("# RKN Build Date/Time " + std::string(build_date()) + " " + build_time());
    out.put("# Number of partitions", out.contents.partition_count);
    // Zero stands for no journal, and then the line is left out.
    const int command = current_context->journaling ? static_cast<int>(journal_sequence) : 0;
    if (command >= 1) out.put("# Journal file command number", command);
}

void write_extension_version(transmit_writer& out) {
    constexpr int capacity = 20;
    // The start value reads as negative, so without an extension no version line is written. The
    // zeros that fill the rest of the array keep the text terminated even if all 20 characters are
    // used.
    char text[capacity + 1] = "-1";
    if (out.extension) out.extension->version_text(text, capacity);
    // Only the leading integer is tested, but the whole text is written: "12.3" passes as 12 and
    // prints as 12.3.
    if (int number = 0; std::sscanf(text, "%d", &number) == 1 && number >= 0) out.put("BXR_VERSION", text);
}

void write_options(transmit_writer& out) {
    const option_table& options = current_options();
    const std::pair<const char*, bool> flags[] = {
        {"FCACHEING", cache_frustum_on()},
        {"FMANAGE_CHANGING_SOFT_REFS", options.manage_changing_soft_references},
        {"FANALYSE_UNSOLVED", options.analyse_unsolved},
        {"FANALYSE_OVERDEFINED", options.analyse_overdefined},
        {"FSOLVE_NON_ALGEBRAIC", options.solve_non_algebraic},
        {"FPARTITION_MODEL", out.contents.partitioned},
        {"FUPDATE_HELP_POINTS", false},
        {"FAUTOCON_HELP_POINTS", options.autocon_help_points},
        {"FAUTOCON_MAX_CONSTRAINTS", options.autocon_max_constraints},
        {"FAUTOCON_V49", options.autocon_v49},
        {"FMINIMIZE_HELP_PARAMETER_CHANGE", options.minimize_help_parameter_change},
        {"FSPLINES_450", false},
        {"FINCREMENTAL_HP_UPDATE", options.incremental_help_point_update},
        {"FRESOLVE_NOT_CONSISTENT_EVAL", options.eval_resolve_not_consistent},
        {"FRESOLVE_NOT_CONSISTENT_DRAG", options.drag_resolve_not_consistent},
        {"FCHAIN_SOLVING", options.chain_solving},
        {"FORDER_DRAG", options.drag_consistent_behaviour},
        {"FALLOW_ZERO_RADIUS", options.allow_zero_radius},
        {"FALLOW_CIRCLE_INVERSION", options.allow_circle_inversion},
        {"FCHIRALITY_STRICT", options.chirality_strict},
        {"FSOLVE_ALL_OVER_RIGID", options.solve_all_over_rigid},
    };
    // Ends the header, which was not opened as a record. The class line below is written by hand
    // with number 0, so it takes none from the counter.
    out.end_record();
    out.line("CLASS DISPLAY_LIST 0");
    out.put("RKN_VERSION", engine_version);
    write_extension_version(out);
    out.put("RES_LINEAR", res_linear());
    out.put("RES_SIZE", res_size());
    for (const auto& [key, on] : flags) out.put(key, on);
    out.put("FVERSION_NUMBER", options.status_version);
    out.end_record();
}

bool write_extension_section(transmit_writer& out, extension_section section) {
    const auto write = [&](extension& writer, const transmit_counters& before, transmit_counters& after) {
        return writer.write_transmit_section(section, before, after);
    };
    // Having no extension counts as success here, unlike for an extension curve, which cannot be
    // written without one.
    return !out.extension || out.hand_to_extension(write);
}

// The frame of a section that the engine writes: while the dump asks the host, values are read from the host,
// and, where `original_positions` says so, geometry as the host placed it.
class section_frame {
public:
    // Unless original positions are wanted and the dump asks the host, the scope is given the mode
    // already in force and so changes nothing.
    section_frame(const transmit_writer& out, bool original_positions)
        : positions_(original_positions && out.settings.ask_host ? position_mode::original
                                                                 : current_position_mode()),
          asking_(current_context->ask_host_values, out.settings.ask_host) {}

private:
    position_mode_scope positions_;
    scoped_value<bool> asking_;
};

std::string status_text(const char* public_name, const graph_element& node) {
    return std::string(public_name) + " (" + node_status_name(node.status(), true) + ")";
}

} // namespace

bool write_transmit_file(const char* file_name, const transmit_contents& contents,
                         transmit_settings settings) {
    file_handle file = open_file(file_name, "w");
    if (!file) return false;
    transmit_writer out(std::move(file), contents, settings);
    // Set before the first section, so that calls made while writing can find the numbers.
    const scoped_value in_progress(current_context->transmit_numbers, &out);
    write_header(out);
    if (out.extension) {
        std::fflush(out.file()); // the extension may write to the file by other means
        out.extension->transmit_opened(out.file(), true);
    }
    write_options(out);

    bool complete = write_extension_section(out, extension_section::before_geometry);
    {
        // The frame ends with its block, so the extension's section after it runs outside the
        // frame.
        const section_frame frame(out, false);
        complete &= write_geometry_section(out);
    }
    complete &= write_extension_section(out, extension_section::before_constraints);
    {
        const section_frame frame(out, true);
        write_constraint_section(out);
        write_radius_section(out);
        write_equation_section(out);
    }
    complete &= write_extension_section(out, extension_section::after_equations);

    if (out.extension) {
        std::fflush(out.file());
        out.extension->transmit_closing();
    }
    out.line("# end of data");
    // The close comes first, so the file is closed even when the dump is already known to be
    // incomplete.
    return out.close() && complete;
}

transmit_writer::transmit_writer(file_handle file, const transmit_contents& contents,
                                 transmit_settings settings)
    : transmit_stream(std::move(file)), contents(contents), settings(settings),
      extension(settings.with_extension ? current_context->extension : nullptr) {
    int index = 0;
    // Indices start at 1, which leaves v0 for a variable that is not in the list.
    for (const v_node* variable : contents.variables) variable_indices_[variable] = ++index;
}

int transmit_writer::number_of(const graph_element* node) const {
    // A proxy is looked up by its original. Null, or an element without a record yet, answers 0.
    if (node && node->is_g_node()) node = &static_cast<const g_node*>(node)->proxy_original();
    const auto found = numbers_.find(node);
    return found == numbers_.end() ? 0 : found->second;
}

// Changes a number that exists and never adds one; false tells the caller that the node had none.
bool transmit_writer::renumber(const graph_element& node, int number) {
    const auto found = numbers_.find(&node);
    if (found == numbers_.end()) return false;
    found->second = number;
    return true;
}

int transmit_index(const graph_element& node) {
    const transmit_writer* writer = current_context->transmit_numbers;
    // Turns the record number into an index from 0: number 1 gives 0, and both a missing number
    // and no running dump give -1.
    return writer ? writer->number_of(&node) - 1 : -1;
}

bool set_transmit_number(const graph_element& node, int number) {
    transmit_writer* writer = current_context->transmit_numbers;
    return writer && writer->renumber(node, number);
}

int transmit_writer::place_of(const ring_member* member) const {
    const auto found = contents.places.find(member);
    return found == contents.places.end() ? 0 : found->second;
}

std::string transmit_writer::name_of_variable(const g_node& variable) const {
    const auto found = variable_indices_.find(&variable);
    return "v" + std::to_string(found == variable_indices_.end() ? 0 : found->second);
}

void transmit_writer::write_status(const g_node& node) {
    put("STATUS", status_text(short_name_of(current_options().for_host(node.public_status.current)), node));
    if (node.public_status.current == G_UNDER_DEFINED) put("UNDERDEFINED STATUS", node.under_defined.current);
}

void transmit_writer::write_status(const d_node_base& node) {
    // Of the older status versions a dump follows only the one that merges the inconsistent statuses.
    const d_node_status status = for_host(node.public_status);
    put("STATUS",
        status_text(
            name_of(current_options().for_host(status) == D_NOT_CONSISTENT ? D_NOT_CONSISTENT : status),
            node));
}

void transmit_writer::write_status(const p_node& node) {
    put("STATUS", status_text(name_of(current_options().for_host(node.public_status)), node));
}

void transmit_writer::write_text_label(const std::string& label) {
    if (label.empty()) return;
    std::string word = label;
    // Blanks and control characters become '@' so that the label stays one word: "my label" gives
    // "my@label". Without the cast, bytes above 127 would be negative where char is signed and
    // would be replaced too.
    for (char& c : word)
        if (static_cast<unsigned char>(c) <= ' ' || c == '\x7f') c = '@';
    put("TEXT_LABEL", word);
}

void transmit_writer::end_node_record(const graph_element& node) {
    put("FDEBUG_INT", place_of(&node));
    put("FPARTITION", place_of(node.owner_partition()));
    end_record();
}

void transmit_writer::take_counters(const transmit_counters& after) {
    // A negative counter brings no new value, and the current one stays.
    for (const auto counter : {&transmit_counters::lines, &transmit_counters::next_position,
                               &transmit_counters::next_picking_tag, &transmit_counters::next_object})
        if (after.*counter >= 0) counters.*counter = after.*counter;
}

} // namespace rkn
