// What the symmetries of a partition say about mirror images. An axis is matched by its identity cluster.
#pragma once

#include "cascade/match/links.h"

#include <optional>
#include <vector>

namespace rkn {

enum class detached_edges : bool { ignored, included };

// For a symmetry or pattern member edge: the member on the other side of its structure.
g_node* image_across(const link& member);
// For any of the three edges of a symmetry.
g_node* axis_of(constraint_ref edge);

inline link_list mirror_links(node_ref node) { return links(node, d_type::symmetry_member); }
inline link_query scan_mirror_links(node_ref node) { return {node, d_type::symmetry_member}; }
// The first member edge of `node` about `axis`.
link mirror_link(node_ref node, node_ref axis);
// The axis of the first symmetry that takes a to b.
g_node* symmetry_axis_between(node_ref a, node_ref b);

// The incidence with `other` of the point at the location of `node`.
link coincident_with_cluster(node_ref node, node_ref other, detached_edges detached);

struct self_image {
    bool holds = false;
    d_node* support = nullptr; // the incidence that puts the point or centre on the axis, if one is needed

    explicit operator bool() const { return holds; }
};
self_image self_symmetric_about(node_ref node, node_ref axis,
                                detached_edges detached = detached_edges::included);

// While one lives, `self_symmetric_about` keeps its answers for points and curves until the graph changes.
// For a pass in which identity and direction classes change only together with a constraint made or
// taken out, as they do while rules state what they find. Scopes may nest.
class self_image_memo {
public:
    self_image_memo();
    ~self_image_memo();
    self_image_memo(const self_image_memo&) = delete;
    self_image_memo& operator=(const self_image_memo&) = delete;
};

// `self_symmetric_about(node, axis, detached)` for many an axis, from one walk of what shares the node's
// location, taken at the first question that needs it. Stale once the graph changes or identity clusters
// are numbered again.
class self_images {
public:
    explicit self_images(node_ref node, detached_edges detached = detached_edges::included)
        : node_(node), detached_(detached) {}
    self_image about(node_ref axis);

private:
    node_ref node_;
    detached_edges detached_;
    std::optional<link_list> incidences_;
};

// Pruned symmetries count.
bool symmetric_about(node_ref a, node_ref b, node_ref axis);

struct mirror_image {
    g_node* node = nullptr;
    d_node* member_edge = nullptr; // none for a node that is its own image

    explicit operator bool() const { return node != nullptr; }
};
// `pruned` says whether pruned symmetries count.
mirror_image mirror_image_about(node_ref node, node_ref axis, detached_edges pruned);

// The attached member edge that makes a and b mirror images.
d_node* find_symmetry_link(node_ref a, node_ref b, node_ref axis);
inline bool has_symmetry_link(node_ref a, node_ref b, node_ref axis) {
    return find_symmetry_link(a, b, axis) != nullptr;
}

// The member edges at the node and at all that is bundled or, among points and circles, concentric with it.
link_list attached_member_edges(g_node& node);
link_list detached_member_edges(g_node& node);

// Everything that bundle edges and mirror images lead to from the node, itself included.
std::vector<g_node*> mirror_family(g_node& node);

struct mirrored_line {
    g_node* line;
    d_node* member_edge;
};
enum class line_side : bool { perpendicular, parallel };
// The lines on that side of the mirror images of the lines on that side of `line`, last found first. With an
// axis, only symmetries about lines parallel to it count.
std::vector<mirrored_line> mirrored_lines(g_node& line, line_side side, node_ref axis = {});
// Both sides: the perpendicular ones come first.
std::vector<mirrored_line> mirrored_lines(g_node& line, node_ref axis = {});

} // namespace rkn
