#include "numeric/circle_inversion.h"

#include "geometry/internal_geometry.h"
#include "graph/constraints/sides.h"
#include "graph/g_node.h"
#include "host/context.h"
#include "host/routed_calls.h"
#include "partition/chirality.h"

#include <cassert>

namespace rkn {
namespace {

void set_inversion(g_node& circle, bool inverted) {
    // Only what is placed with a free radius turns inside out. The chirality update relies on it, and reads
    // no geometry to ask it of a point or a line.
    assert(!circle.is_point() && !circle.is_line());
    circle.geometry().inversion.now = inverted;
    for (half_edge& edge : circle.all_edges()) update_dimension_chirality(edge.constraint());
}

} // namespace

bool is_solved_circle(const g_node& node) { return node.is_circle() && status_is_defined(node.status()); }

bool circle_flip_inversion(g_node& circle) {
    if (!circle.geometry().circle_allow_inversion()) return false;
    set_inversion(circle, !circle.geometry().inversion.now);
    return true;
}

void circle_refresh_inversion(g_node& circle) { set_inversion(circle, circle.geometry().inversion.settled); }

void circle_clear_inversion(g_node& circle) { set_inversion(circle, false); }

void circle_report_inversion(g_node& circle) {
    const internal_geometry& shape = circle.geometry();
    if (!shape.inversion.now || current_context->snapshot_mode) return;
    if (shape.is_application_item()) routed_circle_inverted(item_ref::of(shape.application_pointer()));
    if (shape.is_extension_item()) routed_circle_inverted(item_ref::of(shape.extension_item(), true));
}

void circle_report_if_solved(g_node& node) {
    if (is_solved_circle(node)) circle_report_inversion(node);
}

void circle_report_or_clear(g_node& node) {
    if (is_solved_circle(node))
        circle_report_inversion(node);
    else if (node.is_circle())
        circle_clear_inversion(node);
}

void circle_report_or_refresh(g_node& node) {
    if (is_solved_circle(node))
        circle_report_inversion(node);
    else if (node.is_circle())
        circle_refresh_inversion(node);
}

// A constraint whose code is in table form already, as most are, is passed by without a read of its data.
void dimension_table_sign_code(d_node& constraint) {
    if (constraint.sign.is_table()) return;
    const dimension_data* data = constraint.data();
    if (!data || data->is_one_sided()) return;
    for (const g_node* end : {&constraint.first(), &constraint.second()})
        if (data->has_help_position_on(end->geometry())) return;
    set_current_sign(constraint, sign_code::table(constraint.sign.signs()));
}

} // namespace rkn
