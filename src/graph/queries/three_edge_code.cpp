// A circle placed from three constraints, some of which hold its centre, is better taken early or late.
#include "geometry/internal_geometry.h"
#include "graph/constraints/d_node.h"
#include "graph/queries/configuration_tests.h"
#include "resolution/cluster_recogniser.h"

namespace rkn {
namespace {

// Answered for each arrangement that has no code of its own below.
constexpr int ordinary = 1;

edge_stack edges_leaving_cluster(g_node& node) {
    edge_stack edges;
    // Without a free circle cluster the stack stays empty, and `three_edge_code` answers
    // `ordinary`.
    if (!free_circle_cluster_test(node, node.reason)) return edges;
    node_set inside;
    node_stack cluster;
    collect_rigid_cluster(node, node.reason, inside, cluster);
    for (const g_node* member : cluster)
        for (half_edge& edge : member->attached_edges())
            if (!edge.holder().is(d_type::equal_radius) && !inside.is_set(edge.far_node())) edges.push(&edge);
    return edges;
}

edge_stack edges_leaving_mirror_pair(const g_node& node) {
    edge_stack edges;
    const g_node* image = nullptr;
    for (half_edge& edge : node.attached_edges()) {
        if (edge.holder().is(d_type::symmetry_member))
            image = structure_partner_of_end(edge);
        else if (!edge.holder().is(d_type::equal_radius))
            edges.push(&edge);
    }
    if (!image) return edges;
    // The edges of the image follow the node's own. One that leads back to the node is left out,
    // as it was met from the other side.
    for (half_edge& edge : image->attached_edges())
        if (!edge.holder().is(d_type::symmetry_member) && !edge.holder().is(d_type::equal_radius) &&
            &edge.far_node() != &node)
            edges.push(&edge);
    return edges;
}

} // namespace

int three_edge_code(g_node& node) {
    const edge_stack edges = node.code == solve_code::rigid_cluster ? edges_leaving_cluster(node)
                             : node.code == solve_code::mirror_pair ? edges_leaving_mirror_pair(node)
                                                                    : edge_stack();
    // Other solve codes arrive here with no edges. Of a longer list only the first three are
    // judged, so the order of gathering matters.
    if (edges.size() < 3) return ordinary;
    int centre_edges = 0, lines_at_centre = 0, lines_at_rim = 0;
    for (int i = 0; i < 3; ++i) {
        const half_edge& edge = *edges[i];
        const bool mid_centre = edge.holder().is(d_type::midpoint_centre),
                   mid_end = edge.holder().is(d_type::midpoint_end);
        // A midpoint constraint is judged by the node's part in it, not by the far node: its
        // centre counts as held by a line, its end as held by a point.
        const shape_class shape = mid_centre ? shape_class::line
                                  : mid_end  ? shape_class::point
                                             : edge.far_node().geometry().shape();
        if (shape > shape_class::line) return ordinary;
        const bool at_centre = mid_end ? node.is_circle() : !mid_centre && is_circle_end_fixed(edge, node);
        centre_edges += at_centre;
        (at_centre ? lines_at_centre : lines_at_rim) += shape == shape_class::line;
    }
    // One hold is on the centre, two on the rim. A centre point with one rim line and one rim
    // point gives -5. A centre line gives 0 with two rim points and -3 with two rim lines, but
    // with one of each it stays ordinary.
    if (centre_edges != 1) return ordinary;
    if (lines_at_centre == 0 && lines_at_rim == 1) return -5;
    if (lines_at_centre == 1 && lines_at_rim == 0) return 0;
    return lines_at_centre == 1 && lines_at_rim == 2 ? -3 : ordinary;
}

} // namespace rkn
