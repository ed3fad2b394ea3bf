/*
 * Writes parametric curves and their offsets as pairs of records, one for the values and one for
 * the attributes that refer to it. A curve's values hold its range, extensions and sampled frames,
 * from which its course can be followed without evaluating it. Offsets are then written from a
 * stack, each after its parent, because it names both numbers of the parent's pair.
 */
#include "transmit/geometry_records.h"

#include "foundation/heap_sort.h"
#include "geometry/curved/extension.h"
#include "geometry/internal_geometry.h"
#include "graph/constraints/d_node.h"

#include <algorithm>

namespace rkn {
namespace {

// The layout is the same for all samples: the parameter, then the point, the first and the second
// derivative as rows.
void write_sample(transmit_writer& out, const curve_frame& frame) {
    out.break_before_next_item();
    out.item(frame.t);
    for (vec2 value : {frame.point, frame.first, frame.second}) out.row(value);
    out.end_list();
}

void write_discontinuities(transmit_writer& out, const internal_geometry& curve) {
    // The count is of discontinuities, not of samples. Each is sampled from its lower and its
    // upper side, so 3 of them give 6 samples. Their index starts at 1.
    const int count = curve.discontinuity_count();
    out.put("NO OF DISCONS", count);
    if (count > 0) out.begin_list("DISCON DATA");
    for (int i = 1; i <= count; ++i)
        for (discontinuity_side side : {discontinuity_side::lower, discontinuity_side::upper})
            write_sample(out, curve.discontinuity_data(i, side));
}

void write_help_parameters(transmit_writer& out, const g_node& node, const curve_range& range) {
    constexpr double no_parameter = -1;
    std::vector<double> parameters;
    for (half_edge& edge : node.all_edges()) {
        const dimension_data* data = edge.constraint().data();
        // A distance whose help parameter is not known still adds an entry, -1, so the count
        // equals the number of distance edges with data. Equal parameters are kept as well.
        if (data && measure_kind(data->type()) == d_type::distance)
            parameters.push_back(data->help_parameter_on(node.geometry()).value_or(no_parameter));
    }
    heap_sort(parameters);
    out.put("NO OF HELP PARAMS", static_cast<int>(parameters.size()));
    if (!parameters.empty()) out.begin_list("HELP PARAM DATA");
    for (double t : parameters) {
        // A bounded curve can be evaluated only within its range, but the entry has to show the
        // parameter as it was stored. On a range from 0 to 1, an entry of -1 is sampled at 0 and
        // written with -1.
        curve_frame frame = node.geometry().frame_at(range.bounded ? range.clamp(t) : t);
        frame.t = t;
        write_sample(out, frame);
    }
}

void write_sample_points(transmit_writer& out, const internal_geometry& curve, const curve_range& range) {
    // A setting of 4 on a range from 0 to 2 gives samples at 0, 0.5, 1 and 1.5, then one at
    // exactly 2, five in all. With 0 or less the loop does not run, nothing is divided by zero,
    // and only the upper end is written.
    const int intervals = std::max(out.settings.samples, 0);
    out.put("NO OF POINTS", intervals + 1);
    out.begin_list("SAMPLE POINTS");
    for (int i = 0; i < intervals; ++i)
        write_sample(out, curve.frame_at(range.lower + i * (range.width() / intervals)));
    write_sample(out, curve.frame_at(range.upper));
}

// As the host would describe the end now; the curve's own record stays as it is.
std::unique_ptr<parametric_extension> fresh_extension(const internal_geometry& curve, curve_end end) {
    const parametric_extension* kept =
        end == curve_end::lower ? curve.lower_extension() : curve.upper_extension();
    // The update works on a copy, or on null where the curve keeps no extension. A null result
    // means that this end has none.
    auto copy = kept ? std::make_unique<parametric_extension>(*kept) : nullptr;
    update_parametric_extension(copy, curve, end, true);
    return copy;
}

void write_extension_entry(transmit_writer& out, const parametric_extension& end) {
    // The enumerations are cast by number, so their enumerators must match those of the host's
    // types.
    out.item(static_cast<RKN_para_ext_type>(end.type));
    out.item(static_cast<RKN_para_ext_end>(end.end));
    out.item(static_cast<RKN_para_ext_start_type>(end.start_type));
    out.item(static_cast<RKN_para_ext_end_type>(end.limit_type));
    out.item(end.start);
    out.item(end.limit);
    out.item(end.type == extension_type::custom);
}

// An offset waiting for its turn, with what it needs from its parent. `parent_distance` is 0 at
// the first level, where the parent is the base curve itself.
struct pending_offset {
    g_node* node;
    record_pair parent;
    double parent_distance;
    bool first_level;
};

record_pair write_offset(transmit_writer& out, const pending_offset& offset, const g_node& root) {
    const internal_geometry& curve = offset.node->geometry();
    // The curve holds its distance from the base, the record that from its parent. Under a parent
    // at 3, an offset at 5 is written as 2 to the right and one at 1 as 2 to the left; a
    // difference of 0 counts as right.
    const double distance = curve.offset_distance() - offset.parent_distance;
    // Only a direct offset of an ellipse is written in the ellipse form; an offset of that offset
    // takes the parametric form.
    const bool of_ellipse = offset.first_level && curve.is(geometry_kind::ellipse_offset);
    const RKN_offset_side side = of_ellipse ? (distance >= 0 ? RKN_OFFSET_OUTSIDE : RKN_OFFSET_INSIDE)
                                            : (distance >= 0 ? RKN_OFFSET_RIGHT : RKN_OFFSET_LEFT);

    // The blanks that end these keys are part of the format.
    out.end_record();
    const int values = out.begin_record(of_ellipse ? "OFFSET_G_ELL " : "OFFSET_G_PARA ");
    out.put("FROM ELLIPSE ", root.is_ellipse());
    out.put("FIS_PERIODIC ", !root.geometry().parameter_range().bounded);
    write_curve_extensions(out, curve);
    out.put("OFFPARENT TAG ", offset.parent.values);
    out.put("OFFSET ", std::abs(distance));
    out.put("SIDE ", static_cast<int>(side));
    out.end_record();

    const int attributes =
        begin_attribute_record(out, of_ellipse ? "OFFSET_P_ELL " : "OFFSET_P_PARA ", *offset.node);
    out.put("FPARAMETRIC TAG ", values);
    out.put("OFFPARENT TAG ", offset.parent.attributes);
    out.end_node_record(*offset.node);
    return {values, attributes};
}

} // namespace

void write_curve_extensions(transmit_writer& out, const internal_geometry& curve) {
    const auto lower = fresh_extension(curve, curve_end::lower),
               upper = fresh_extension(curve, curve_end::upper);
    // A curve without extensions writes no key at all, not a count of 0.
    if (!lower && !upper) return;
    out.put("NO OF EXTENSIONS", lower && upper ? 2 : 1);
    out.begin_list("CURVE EXTENSION DATA");
    out.end_list();
    if (lower) write_extension_entry(out, *lower);
    if (upper) write_extension_entry(out, *upper);
    out.end_list();
    out.flag_if(out.extension && ((lower && lower->extension_owned) || (upper && upper->extension_owned)),
                "CURVE_EXTENSIONS_BXR_INTERNAL");
}

record_pair write_parametric_records(transmit_writer& out, g_node& node) {
    const internal_geometry& curve = node.geometry();
    // Held until the function returns, so the range, the samples and the extensions are all read
    // under it.
    const extensions_off bare_curve(curve);
    curve_range range = curve.parameter_range();
    // A periodic curve has no ends, so one period starting at 0 stands in for the range and gives
    // the samples finite limits.
    if (!range.bounded) range = {0, curve.parametric_period()};

    const int values = out.begin_record("DEBUG_PAR_GEOM");
    mark_if_extension_geometry(out, node);
    out.put("DP_VERSION", 2);
    out.put("FIS_PERIODIC", !range.bounded);
    write_curve_extensions(out, curve);
    out.put("MAX PARAMETER", range.upper);
    out.put("MIN PARAMETER", range.lower);
    out.put("FPERIOD", range.width());
    out.put("DIRECTION", curve.curve_direction());
    write_discontinuities(out, curve);
    write_help_parameters(out, node, range);
    write_sample_points(out, curve, range);
    out.end_record();

    const int attributes = begin_attribute_record(out, "DEBUG_PARAMETRIC", node);
    out.put("FPARAMETRIC TAG", values);
    out.end_node_record(node);
    return {values, attributes};
}

void write_offset_records(transmit_writer& out, g_node& curve, record_pair numbers) {
    stack<pending_offset> waiting;
    const auto queue_offsets_of = [&](const g_node& base, record_pair parent, bool first_level) {
        // Pushed in reverse, so that they are popped in their own order. If A and B are offsets of
        // the curve and A1 is one of A, the records come as A, A1, B.
        for (auto offset = base.offsets().rbegin(); offset != base.offsets().rend(); ++offset)
            waiting.push({*offset, parent, first_level ? 0 : base.geometry().offset_distance(), first_level});
    };
    // Queued first and therefore written last, after all offsets of the curve itself. Both groups
    // name the curve's records as their parent.
    if (const g_node* proxy = curve.sub_node_at(0)) queue_offsets_of(*proxy, numbers, true);
    queue_offsets_of(curve, numbers, true);
    while (!waiting.empty()) {
        const pending_offset offset = waiting.pop();
        queue_offsets_of(*offset.node, write_offset(out, offset, curve), false);
    }
}

} // namespace rkn
