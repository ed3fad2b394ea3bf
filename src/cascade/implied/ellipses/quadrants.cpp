/*
 * Finds the points held at the four axis ends of an ellipse, or of an offset of one, and uses them
 * to imply or prune constraints on the lines, circles and concentric ellipses there. The
 * constructor sorts the points on the curve by quarter turn, and the entry rule hands each
 * non-empty set to the quadrant rules under one shared rule context. When adding, a rule looks for
 * a relation that is not yet held and implies it; when pruning, it looks for one that holds and
 * takes out a constraint that follows.
 */
#include "cascade/implied/ellipses/quadrants.h"

#include "cascade/implied/curves/attachments.h"
#include "cascade/implied/rules.h"
#include "geometry/internal_geometry.h"
#include "graph/class_ids.h"

#include <algorithm>
#include <utility>

namespace rkn {
namespace {

// The tangent at the end of an axis is perpendicular to it.
void axis_end_tangent(const ellipse_quadrants& q, std::size_t end, rule_context& rule) {
    for (link line : lines_through(q.ends[end])) {
        const link tangency = touches(q.ellipse, line);
        // One comparison serves both passes: when adding it skips a line already aligned with the
        // root, when pruning one that is not aligned.
        if (!tangency || aligned(line, q.root) == rule.adding()) continue;
        // Even ends lie on the major axis, so a tangent there is perpendicular to the root; at
        // ends 1 and 3 it is parallel.
        if (rule.adding())
            rule.imply(end % 2 == 0 ? d_type::perpendicular : d_type::parallel, line, q.root);
        else
            prune_with_images(tangency);
        return;
    }
}

// A line through two points of an axis is that axis.
void axis_line(const ellipse_quadrants& q, std::size_t end, node_ref other, rule_context& rule) {
    for (link line : lines_through(q.ends[end])) {
        const link second = lies_on(other, line);
        if (!second || aligned(line, q.root) == rule.adding()) continue;
        // The parity is the reverse of the tangent's: a line through ends 0 and 2 runs along the
        // major axis itself.
        if (rule.adding())
            rule.imply(end % 2 == 0 ? d_type::parallel : d_type::perpendicular, line, q.root);
        else
            prune_with_images(line, {second});
        return;
    }
}

// A circle through both ends of an axis that touches the ellipse is concentric with it.
void axis_circle(const ellipse_quadrants& q, std::size_t end, rule_context& rule) {
    for (link circle : circles_through(q.ends[end])) {
        // `end` must be 0 or 1 here, since end + 2 indexes an array of four.
        const link second = lies_on(q.ends[end + 2], circle);
        if (!second || concentric(circle, q.root) == rule.adding()) continue;
        if (rule.pruning()) return void(prune_with_images(second));
        // Two ends alone do not fix the circle's centre, which may slide along the bisector of
        // that axis; the tangency is what allows the implication.
        if (touches(q.ellipse, circle)) return void(rule.imply(d_type::concentric, circle, q.root));
    }
}

std::vector<g_node*> ellipses_on_same_centre(g_node& ellipse) {
    std::vector<g_node*> found = bundle_of(ellipse);
    found.erase(found.begin());
    for (link other : links(ellipse, d_type::concentric)) {
        if (other->is_ellipse()) found.push_back(other.to);
        for (link beyond : other->is_point()
                               ? links(other, d_type::concentric, kinds::ellipse).outside(ellipse)
                               : link_list())
            found.push_back(beyond.to);
    }
    std::reverse(found.begin(), found.end());
    return found;
}

// Concentric ellipses that share the end of an axis are parallel, and have that radius in common.
void share_axis_ends(const ellipse_quadrants& own, ellipse_quadrants other, rule_context& rule) {
    const auto shared = [&](std::size_t end) { return identical(own.ends[end], other.ends[end]); };
    const auto any_shared = [&] { return shared(0) || shared(1) || shared(2) || shared(3); };
    // End 0 of one ellipse may be end 2 of the other. Rotating {0, 1, 2, 3} to {2, 3, 0, 1}
    // matches them and keeps the even indices on the major axis.
    if (!any_shared()) std::rotate(other.ends.begin(), other.ends.begin() + 2, other.ends.end());
    if (!any_shared()) return;
    const bool same = identical(own.ellipse, other.ellipse);
    if (!same && !parallel(own.ellipse, other.ellipse)) {
        // Pruning may not rest on a parallel that is not held, so it stops here.
        if (rule.pruning()) return;
        rule.imply(d_type::parallel, own.ellipse, other.ellipse);
    }
    const auto stated = [&](d_type type) { return same || link_between(own.ellipse, type, other.ellipse); };
    bool radius_known[] = {stated(d_type::equal_major_radius) || same_radius(own.ellipse, other.ellipse),
                           stated(d_type::equal_minor_radius) ||
                               same_minor_radius_id(own.ellipse, other.ellipse)};
    for (std::size_t end = 0; end < 4; ++end) {
        if (!shared(end)) continue;
        if (rule.pruning() && radius_known[end % 2]) prune(other.ends[end]);
        // The exchange marks the radius as known: if ends 0 and 2 are both shared, end 0 implies
        // the equal major radius and end 2 adds nothing.
        if (rule.adding() && !std::exchange(radius_known[end % 2], true))
            rule.imply(end % 2 == 0 ? d_type::equal_major_radius : d_type::equal_minor_radius, own.ellipse,
                       other.ellipse);
    }
}

void ellipse_quadrant_rules(const ellipse_quadrants& q, rule_context& rule) {
    if (rule.pruning()) prune_around_axis_ends(q);
    for (std::size_t end = 0; end < 4; ++end) axis_end_tangent(q, end, rule);
    for (std::size_t end = 0; end < 2; ++end) {
        axis_line(q, end, q.ends[end + 2], rule);
        axis_circle(q, end, rule);
        axis_line(q, end, q.centre, rule);
        axis_line(q, end + 2, q.centre, rule);
    }
    if (!q.ellipse.is_ellipse()) return;
    for (g_node* other : ellipses_on_same_centre(q.ellipse))
        if (other->is_ellipse()) share_axis_ends(q, ellipse_quadrants(*other), rule);
}

} // namespace

ellipse_quadrants::ellipse_quadrants(g_node& node)
    : ellipse(node), root(node.offset_root_node()), centre(centre_of(root)) {
    for (link point : points_on(ellipse))
        for (std::size_t end = 0; end < 4; ++end)
            if (!ends[end] && same_place(ellipse, fixed_parameter(point), half_pi * static_cast<double>(end)))
                ends[end] = point;
    // A held end also counts itself, so only a count above one means a second identical end.
    // Emptying the set makes the entry rule skip this curve.
    const auto collides = [&](link end) {
        return identical(end, centre) ||
               std::count_if(ends.begin(), ends.end(), [&](link other) { return identical(end, other); }) > 1;
    };
    if (std::any_of(ends.begin(), ends.end(), collides)) ends = {};
}

bool rule_ellipse_quadrants(node_list& nodes, constraint_ring* implied) {
    if (current_counts().ellipses == 0) return false;
    rule_context rule(implied);
    for (g_node* node : nodes_of(nodes, kinds::ellipse | kinds::offset)) {
        if (!is_ellipse_or_its_offset(node->kind()) || node->geometry().has_extension()) continue;
        if (const ellipse_quadrants quadrants(*node); !quadrants.empty())
            ellipse_quadrant_rules(quadrants, rule);
    }
    return rule.changed();
}

} // namespace rkn
