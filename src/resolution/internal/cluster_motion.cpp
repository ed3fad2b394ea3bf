#include "resolution/internal/cluster_motion.h"

#include "foundation/transform.h"
#include "graph/class_ids.h"
#include "graph/component_walk.h"
#include "graph/walks/relation_regions.h"
#include "resolution/cluster_recogniser.h"
#include "resolution/edge_tests.h"

#include <algorithm>

namespace rkn {
namespace {

class cluster_mover final : public component_visitor {
public:
    cluster_mover(cluster_relation relation, const transform& motion, mode_result quality,
                  const g_node* sized_circle)
        : relation_(relation), motion_(motion), rigid_motion_(motion), quality_(quality),
          sized_circle_(sized_circle) {
        rigid_motion_.offset0 = rigid_motion_.offset1 = 0;
        rule_out(never_taken);
        decline_detached_constraints();
    }

    bool visit_node(g_node& node) override {
        if (node.is_resolved() || node.is_held_geometry()) return false;
        if (node.parent_set()) return true;
        const bool resized = node.is(geometry_kind::circular_pattern) || &node == sized_circle_ ||
                             (sized_circle_ && same_cluster(node, *sized_circle_));
        node.compose_transform(resized ? motion_ : rigid_motion_, true);
        node.lower_mode_value(quality_);
        return true;
    }

    bool accept_constraint(half_edge& edge) override {
        return !edge.both_detached() &&
               (joins_by(edge.constraint(), relation_) || edge.far_node().proxy_source() == &edge.node());
    }

    bool accept_second_edge(half_edge&) override { return false; }
    bool accept_sub_node(g_node& proxy) override { return !proxy.is_resolved(); }

private:
    // A cluster is moved over its own constraints and proxies only.
    static constexpr std::uint32_t never_taken = walk_steps(
        {walk_step::proxy_source, walk_step::resolving_node, walk_step::set, walk_step::radius_edge,
         walk_step::behind_constraint, walk_step::behind_radius, walk_step::term});

    cluster_relation relation_;
    transform motion_;
    transform rigid_motion_;
    mode_result quality_;
    const g_node* sized_circle_;
};

} // namespace

void move_cluster(g_node& start, cluster_relation relation, const transform& motion, mode_result quality,
                  const g_node* sized_circle) {
    cluster_mover mover(relation, motion, quality, sized_circle);
    visit_component(start, mover);
}

void start_cluster_from_last_solve(g_node& start, cluster_relation relation) {
    node_set seen;
    node_stack nodes;
    collect_by_end_test(start, nodes, relation, seen);
    for (g_node* node : nodes) node->refresh_geometry(false, false, true);
}

void take_over_constraints(std::span<half_edge* const> edges) {
    for (half_edge* edge : edges) {
        edge->constraint().set_status(node_status::resolved);
        edge->partner().detach();
        edge->constraint().release_unknown();
    }
}

mode_result far_end_quality(std::span<half_edge* const> edges) {
    const bool degenerate = std::any_of(edges.begin(), edges.end(), [](const half_edge* edge) {
        return edge->far_node().current_mode_word() == mode_result::partial;
    });
    return degenerate ? mode_result::partial : mode_result::full;
}

edge_stack as_stack(std::span<half_edge* const> edges) {
    edge_stack stacked;
    for (half_edge* edge : edges) stacked.push(edge);
    return stacked;
}

} // namespace rkn
