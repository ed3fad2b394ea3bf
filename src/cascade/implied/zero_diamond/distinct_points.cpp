// Proofs that two points cannot be in one place.
#include "cascade/implied/zero_diamond/diamond.h"
#include "cascade/match/match.h"
#include "cascade/match/mirror_queries.h"
#include "geometry/relations/identity_tests.h"
#include "graph/class_ids.h"
#include "graph/queries/relation_queries.h"

namespace rkn {
namespace {

// The points and the lines of the diamond, or their images in a sequence of mirrors.
struct question {
    // In an image question x and y can be null where a line of the diamond has no image; a and b
    // are set in each question.
    g_node *a, *b;
    g_node *x, *y;
    link a_mirror = {}; // the member edges that led here; none for a point that is its own image
    link b_mirror = {};
};

// Empty links are dropped, so a point that stayed in place under a mirror adds nothing to the
// evidence.
link_list list_of(std::initializer_list<link> items) {
    link_list list;
    for (link item : items)
        if (item) list.push_back(item);
    return list;
}

// One point is at a distance from a line that the other is on, or that is fixed as the other is.
bool parted_by_a_line(g_node& a, g_node& b) {
    // If just one of the points is fixed, it becomes `other`, and the lines walked are those of
    // the free one.
    g_node &start = anchor_of(b) ? a : b, &other = anchor_of(b) ? b : a;
    for (link line : links(start, d_type::coincident, d_type::distance).of_kind(kinds::line)) {
        if (find_incident_edge(other, d_type::distance, line, true)) return true;
        if (line.is(d_type::distance) &&
            (lies_on(other, line) || ((anchor_of(a) || anchor_of(b)) && anchor_of(line))))
            return true;
    }
    return false;
}

// `rim` runs from a point to a circle or ellipse; `centre` is at its centre.
std::optional<link_list> centre_and_rim(const link& rim, g_node& centre) {
    // Nothing when the point is not at the centre. When it is, the rim is named even if no path of
    // constraints explains why, as with a centre that is there by fixed geometry alone.
    if (!is_a(rim, kinds::circle | kinds::ellipse) || !concentric(centre, rim)) return std::nullopt;
    link_list proof = list_of({rim});
    const auto locates = [](link step) {
        return !step.constraint->walk_through() && step.constraint->merges(relation_class::location);
    };
    if (const auto path =
            find_path(centre, locates, [&](g_node& reached) { return identical(reached, rim); }))
        proof.append(newest_first(*path));
    return proof;
}

// The lines of the diamond are passed over here: whether they are one line is the open question,
// so they cannot testify about the points.
bool fixed_point_misses(g_node& point, g_node& carrier, const question& asked) {
    g_node* fixed_point = anchor_of(point);
    g_node* fixed_carrier =
        fixed_point && !identical_to_any(carrier, asked.x, asked.y) ? anchor_of(carrier) : nullptr;
    return fixed_carrier && !point_coincides_with_g(fixed_point->geometry(), fixed_carrier->geometry());
}

// `a` may be any carrier of a point, a circle too, so its kind is tested here; the caller has
// tested `b`.
bool distinct_parallels(g_node& a, g_node& b) {
    if (identical(a, b) || !a.is_line()) return false;
    if (same_offset_group(a, b)) return true;
    g_node *first = anchor_of(a), *second = first ? anchor_of(b) : nullptr;
    return second && directions_parallel(first->geometry(), second->geometry()) &&
           !geometries_identical(first->geometry(), second->geometry());
}

// An empty list means proved with no constraint to name, as by fixed geometry; nullopt means not
// proved. Callers must keep the two apart.
std::optional<link_list> direct_proof(const question& asked) {
    g_node &a = *asked.a, &b = *asked.b;
    const link_list at_a =
        links(a, d_type::coincident, d_type::distance).where([](link edge) { return !is_span(edge); });
    for (link edge : at_a) {
        if (identical(edge, b)) return list_of({edge});
        if (!edge.is(d_type::coincident)) continue;
        if (auto proof = centre_and_rim(edge, b)) return proof;
        if (fixed_point_misses(b, edge, asked)) return link_list();
    }
    for (link carrier : incidences(b)) {
        if (auto proof = centre_and_rim(carrier, a)) return proof;
        if (!carrier->is_line()) continue;
        for (link other : at_a)
            if (other.is(d_type::coincident) && distinct_parallels(other, carrier))
                return list_of({carrier, other});
        if (asked.x && asked.y && fixed_point_misses(a, carrier, asked)) return link_list();
    }
    return std::nullopt;
}

// A reflection keeps distinct points distinct, so a proof for the images serves for the points.
// Both must be reflected in one axis, or one of them be its own image in it.
std::vector<question> mirrored_questions(const question& asked) {
    std::vector<question> images;
    const auto add = [&](link a_mirror, link b_mirror) {
        g_node* axis = axis_of(a_mirror ? a_mirror : b_mirror);
        const auto reflected = [&](g_node* line) {
            return mirror_image_about(line, axis, detached_edges::included).node;
        };
        images.push_back({a_mirror ? image_across(a_mirror) : asked.a,
                          b_mirror ? image_across(b_mirror) : asked.b, reflected(asked.x), reflected(asked.y),
                          a_mirror, b_mirror});
    };
    const link_list of_b = mirror_links(asked.b);
    for (link mirror : mirror_links(asked.a)) {
        // b stays where it is, so a alone moves, and b's own mirrors need not be paired with this
        // one.
        if (self_symmetric_about(asked.b, axis_of(mirror))) {
            add(mirror, {});
            continue;
        }
        for (link other : of_b)
            if (identical(axis_of(other), axis_of(mirror))) add(mirror, other);
    }
    for (link mirror : of_b)
        if (self_symmetric_about(asked.a, axis_of(mirror))) add({}, mirror);
    return images;
}

} // namespace

std::optional<link_list> prove_points_distinct(const diamond_nodes& nodes) {
    if (parted_by_a_line(nodes.p, nodes.q)) return link_list();
    const question start{&nodes.p, &nodes.q, &nodes.x, &nodes.y};
    std::optional<link_list> proof = direct_proof(start);
    if (proof) return proof;

    visited_nodes asked;
    asked.add_bundle(start.a);
    asked.add_bundle(start.b);
    const auto mirrors = depth_first(start, mirrored_questions, [&](const question& image) {
        // Only a point that moved is looked up: one that is its own image is in `asked` already
        // and would end the walk at once. Without this test two mirrors could lead back and forth
        // for ever.
        if ((image.a_mirror && asked.contains(image.a)) || (image.b_mirror && asked.contains(image.b)))
            return walk::skip;
        asked.add_bundle(image.a);
        asked.add_bundle(image.b);
        proof = direct_proof(image);
        return proof ? walk::stop : walk::descend;
    });
    if (mirrors)
        for (const question& image : *mirrors) proof->append(list_of({image.a_mirror, image.b_mirror}));
    return proof;
}

} // namespace rkn
