#include "resolution/order/far_ends.h"

#include "cascade/match/mirror_queries.h"
#include "graph/class_ids.h"
#include "graph/edge_walk.h"
#include "graph/node_predicates.h"
#include "resolution/edge_tests.h"

namespace rkn {
namespace {

// What is rigidly joined to a far end, without passing through the nodes being placed.
class rigid_surroundings {
public:
    rigid_surroundings(g_node& start, const g_node& placed_a, const g_node& placed_b)
        : start_(start), own_cluster_only_(start.is(geometry_kind::circle) && open_freedoms(start) == 3) {
        reach(start);
        if (start.is_held_geometry()) return;
        for (edge_walk walk(start.attached_edges()); const half_edge* edge = walk.next();) {
            g_node& other = edge->far_node();
            if (!edge->constraint().merging || &other == &placed_a || &other == &placed_b) continue;
            if (reach(other) && !other.is_held_geometry()) walk.descend(other.attached_edges());
        }
    }

    bool contains(const g_node& node) const { return reached_.is_set(node) && counts(node); }

    node_stack nodes;
    bool anchored = false;

private:
    // Being concentric with something does not hold the rim of a circle whose radius is free.
    bool counts(const g_node& node) const {
        return !own_cluster_only_ || &node == &start_ || same_cluster(node, start_);
    }

    bool reach(g_node& node) {
        if (!reached_.set(node)) return false;
        if (counts(node)) {
            nodes.push(&node);
            anchored = anchored || node.is_held_geometry();
        }
        return true;
    }

    g_node& start_;
    bool own_cluster_only_;
    node_set reached_;
};

} // namespace

far_end_link::far_end_link(const half_edge& a, const half_edge& b, g_node* axis)
    : first(a.far_node()), second(b.far_node()) {
    const rigid_surroundings around_first(first, a.node(), b.node()),
        around_second(second, a.node(), b.node());
    both_anchored = around_first.anchored && around_second.anchored;

    // A link shows from either side, so the side with fewer constraints is searched.
    const bool from_second = !axis && around_second.nodes.size() == 1 &&
                             second.incident.attached_count() < first.incident.attached_count();
    const rigid_surroundings& to = from_second ? around_first : around_second;
    for (const g_node* node : (from_second ? around_second : around_first).nodes.oldest_first()) {
        for (const half_edge& edge : node->attached_edges()) {
            if (edge.constraint().is_angular()) continue;
            const g_node* other = &edge.far_node();
            if (axis) other = mirror_image_about(edge.far_node(), *axis, detached_edges::included).node;
            if (other && !other->is_resolved() && to.contains(*other)) links.push(&edge.constraint());
        }
    }
}

d_node* far_end_link::given_link() const {
    for (d_node* link : links)
        if (!has_unknown_value(*link)) return link;
    return nullptr;
}

bool far_end_link::keeps_distance() const {
    if (first.is_held_geometry() && second.is_held_geometry()) return true;
    if (const d_node* link = given_link())
        if (!circle_radius_open(link->first()) && !circle_radius_open(link->second())) return true;
    return both_anchored && !circle_radius_open(first) && !circle_radius_open(second);
}

bool far_end_is_solvable(const half_edge& edge) { return is_solvable(edge.far_node_or_set()); }

} // namespace rkn
