// What the records of the different kinds of geometry share.
#pragma once

#include "transmit/transmit_writer.h"

namespace rkn {

class spline_g_node;

// The numbers of a geometry's two records.
struct record_pair {
    int values;
    int attributes;
};

void mark_if_extension_geometry(transmit_writer& out, const g_node& node);
// Opens the node's second record with the lines that all shapes have, and answers its number.
int begin_attribute_record(transmit_writer& out, const char* class_name, const g_node& node);

void write_curve_extensions(transmit_writer& out, const internal_geometry& curve);
record_pair write_parametric_records(transmit_writer& out, g_node& node);
record_pair write_spline_records(transmit_writer& out, spline_g_node& spline);
// The offsets of a curve follow it.
void write_offset_records(transmit_writer& out, g_node& curve, record_pair numbers);

// The conditions that the host gave, each of which has a record between the spline's two.
int written_condition_count(const spline_g_node& spline);

} // namespace rkn
