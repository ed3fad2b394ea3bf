#include "cascade/implied/ellipses/quadrants.h"
#include "cascade/match/match.h"
#include "cascade/match/mirror_queries.h"

namespace rkn {
namespace {

// A concentric circle through the end of an axis touches there.
void circle_at_axis_end(const ellipse_quadrants& q, g_node& end) {
    for (link circle : tangents_of(q.ellipse, kinds::circle).concentric_with(q.root))
        if (lies_on(end, circle)) prune_with_images(circle);
}

// A length along the tangent at an axis end is carried by a perpendicular to the parallel through the centre.
void axis_end_normal(const ellipse_quadrants& q, g_node& end) {
    for (link line : lines_through(end))
        for (link diameter :
             aligned(line, q.ellipse) ? lines_through(q.centre).parallel_to(line) : link_list())
            for (link point : points_on(line).outside(end)) {
                const link copy = span_like(q.centre, span(end, point));
                if (is_a(copy, kinds::point) && lies_on(copy, diameter) &&
                    perpendicular(line_through(point, copy), line))
                    prune_with_images(copy);
            }
}

// The parallel to one axis through an end of the other is a tangent.
void parallel_tangent(const ellipse_quadrants& q, std::size_t end) {
    g_node* other_axis = line_through(q.ends[(end + 1) % 4], q.ends[(end + 3) % 4]);
    for (link tangent : tangents_of(q.ellipse, kinds::line).parallel_to(other_axis))
        if (lies_on(q.ends[end], tangent)) prune_with_images(tangent);
}

// The four sides of the rhombus are equal.
void prune_equal_sides(const ellipse_quadrants& q) {
    link sides[4];
    for (std::size_t i = 0; i < 4; ++i) sides[i] = span(q.ends[i], q.ends[(i + 1) % 4]);
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = i + 1; j < 4; ++j)
            if (sides[i].attached() && same_length(sides[i], sides[j])) prune_with_images(sides[j]);
}

// Two opposite sides of the rhombus of the axis ends, which a half turn about the centre exchanges.
struct opposite_sides {
    g_node* centre;
    g_node *first, *second;
    g_node *first_bisector, *second_bisector;

    opposite_sides(const ellipse_quadrants& q, std::size_t beside_start)
        : centre(q.centre), first(line_through(q.ends[0], q.ends[beside_start])),
          second(line_through(q.ends[2], q.ends[(beside_start + 2) % 4])),
          first_bisector(symmetry_axis_between(q.ends[0], q.ends[beside_start])),
          second_bisector(symmetry_axis_between(q.ends[2], q.ends[(beside_start + 2) % 4])) {}
};

void prune_parallel_sides(const opposite_sides& sides) {
    prune(link_between(sides.first, d_type::parallel, sides.second));
}

// The line through their midpoints passes through the centre.
void prune_centre_line(const opposite_sides& sides) {
    prune_with_images(scan_lines_through(sides.centre).first_where([&](link line) {
        return lies_on(meet(line, sides.first), sides.first_bisector) &&
               lies_on(meet(line, sides.second), sides.second_bisector);
    }));
}

// A diameter cuts them in points that are mirror images about a line through the centre.
void prune_centre_chord(const opposite_sides& sides) {
    for (link diameter : active_links(sides.centre, d_type::coincident, kinds::line)) {
        g_node* cut = meet(diameter, sides.first);
        if (lies_on(sides.centre, symmetry_axis_between(cut, meet(diameter, sides.second))))
            return void(prune_with_images(lies_on(cut, sides.first)));
    }
}

// An axis that mirrors a point of one bisector onto the other passes through the centre.
void prune_axis_symmetry(const opposite_sides& sides) {
    for (link point : points_on(sides.first_bisector))
        for (link mirror : line_through(point, sides.centre) ? mirror_links(point) : link_list())
            if (const link through = lies_on(sides.centre, axis_of(mirror));
                through && lies_on(image_across(mirror), sides.second_bisector))
                return void(prune_with_images(through));
}

} // namespace

void prune_around_axis_ends(const ellipse_quadrants& q) {
    for (link end : q.ends) {
        if (!end) continue;
        circle_at_axis_end(q, end);
        axis_end_normal(q, end);
    }
    for (std::size_t end : {1u, 3u, 0u, 2u}) parallel_tangent(q, end);
    if (!q.complete()) return;
    const auto on_both_pairs = [&](void (*rule)(const opposite_sides&)) {
        rule({q, 1});
        rule({q, 3});
    };
    on_both_pairs(prune_parallel_sides);
    prune_equal_sides(q);
    on_both_pairs(prune_centre_line);
    on_both_pairs(prune_centre_chord);
    on_both_pairs(prune_axis_symmetry);
}

} // namespace rkn
