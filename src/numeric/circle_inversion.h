// A circle whose radius passes through zero during a solve is turned inside out, where the host allows it.
#pragma once

namespace rkn {

class d_node;
class g_node;

bool is_solved_circle(const g_node& node);

// Inverts the circle and re-derives the sides of its constraints; false when that is not allowed.
bool circle_flip_inversion(g_node& circle);

// Goes back to the inversion that the host knows.
void circle_refresh_inversion(g_node& circle);
// Takes the circle out of its inversion, and re-derives the sides of its constraints.
void circle_clear_inversion(g_node& circle);

// Tells the host when the circle is inverted.
void circle_report_inversion(g_node& circle);

// For walks over node lists; both ignore nodes that are no circles.
void circle_report_if_solved(g_node& node);
void circle_report_or_refresh(g_node& node);
// A circle that is not solved comes out of its inversion.
void circle_report_or_clear(g_node& node);

// Rewrites a constraint's sign code in table form, unless a help position depends on the flagged form.
void dimension_table_sign_code(d_node& constraint);

} // namespace rkn
