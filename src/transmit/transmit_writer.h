// Writes a dump: a text picture of the whole model, made of numbered records that refer to each other by
// number. Each thing has a record for its values and one for its attributes; a reference to a node names the
// second.
#pragma once

#include "graph/constraints/d_node_base.h"
#include "graph/g_node.h"
#include "transmit/transmit_stream.h"

#include <unordered_map>

namespace rkn {

struct transmit_contents {
    std::vector<g_node*> geometry;
    std::vector<v_node*> variables;
    std::vector<d_node*> constraints;
    std::vector<r_node*> radii;
    std::vector<e_node*> equations;
    // Of each partition, node and half-edge, its place in the list that holds it.
    std::unordered_map<const ring_member*, int> places;
    int partition_count = 0;
    bool partitioned = true;
    double extent = 0; // the size of the box around the geometry
};

struct transmit_settings {
    int samples = 0;            // intervals on each parametric curve
    bool ask_host = false;      // for the settings that the engine does not keep
    bool with_extension = true; // the installed extension writes its own sections
};

// Of the dump in progress in the current context: the number of a node's record less 1, so -1 for a node
// without one, or when no dump is being written.
int transmit_index(const graph_element& node);
// Gives a node that has a record in the dump in progress another number; false when it has none, or no dump
// is being written.
bool set_transmit_number(const graph_element& node, int number);

// With the model's context and a partition current. False unless the file was written in full.
bool write_transmit_file(const char* file_name, const transmit_contents& contents,
                         transmit_settings settings);

// What the sections of one dump share.
class transmit_writer : public transmit_stream {
public:
    transmit_writer(file_handle file, const transmit_contents& contents, transmit_settings settings);

    // The first number given to a node stays.
    void register_number(const graph_element& node, int number) { numbers_.emplace(&node, number); }
    // 0 for a node without a record. A copy in another partition has the number of its original.
    int number_of(const graph_element* node) const;
    // Gives a node that has a record another number; false for one without.
    bool renumber(const graph_element& node, int number);
    int place_of(const ring_member* member) const;
    // "v1", "v2", ...
    std::string name_of_variable(const g_node& variable) const;
    // Variables and equations are displayed in one column.
    vec2 next_column_position() { return {100, 128.0 - 6 * column_index_++}; }

    void write_status(const g_node& node);
    void write_status(const d_node_base& node);
    void write_status(const p_node& node);
    void write_text_label(const std::string& label);
    // The closing lines of a geometry's or an equation's record.
    void end_node_record(const graph_element& node);

    // Lets the extension write records, and takes over the numbers that it used.
    template <class Write>
    bool hand_to_extension(Write&& write) {
        std::fflush(file());
        transmit_counters after{-1, -1, -1, -1};
        const bool written = write(*extension, counters, after);
        take_counters(after);
        return written;
    }

    const transmit_contents& contents;
    const transmit_settings settings;
    rkn::extension* const extension;

private:
    void take_counters(const transmit_counters& after);

    std::unordered_map<const graph_element*, int> numbers_;
    std::unordered_map<const g_node*, int> variable_indices_;
    int column_index_ = 0;
};

// False when the extension fails to write one of its curves.
bool write_geometry_section(transmit_writer& out);
void write_constraint_section(transmit_writer& out);
void write_radius_section(transmit_writer& out);
void write_equation_section(transmit_writer& out);

} // namespace rkn
