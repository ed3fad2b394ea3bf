// The order of a model's proxies. One that is taken off the graph early is snapped late, onto the neighbours
// that it had then.
#include "curves/measure/dependence.h"
#include "graph/constraints/d_node.h"
#include "kinds/offsets/offset_tree.h"
#include "numeric/subproblem.h"
#include "partition/partition.h"
#include "resolution/internal/subproblem_node.h"
#include "resolution/proxy/proxy_builder.h"

#include <algorithm>

namespace rkn {
namespace {

// From the least disturbing way of placing a proxy to the most.
enum class placement {
    // The queue compares these values, so their order is significant. The last one marks a proxy
    // that must wait and is not queued.
    stays,
    through_points, // a point onto a point, or a line through two
    point_onto_curve,
    slides,
    circle_through_points,
    numeric,
    point_at_crossing,
    not_yet,
};

// The driver is the second node of a dependence. It has to wait until the curve is peeled, which
// detaches the driver's half of the edge.
bool drives_a_curve(const g_node& node) {
    const edge_range edges = node.attached_edges();
    return std::any_of(edges.begin(), edges.end(), [&](const half_edge& edge) {
        return edge.constraint().is_dependence() && &edge.constraint().second() == &node;
    });
}

// Judges by the edges still attached, so the answer changes as neighbours are peeled. A point on
// one circle gives point_onto_curve. A point on two circles gives point_at_crossing for a profile
// and has to wait otherwise.
placement proxy_placement(const g_node& node, bool profile) {
    if (any_offset_unresolved(node) || drives_a_curve(node)) return placement::not_yet;
    const std::vector<half_edge*> edges = snapping_edges(node);
    if (edges.empty()) return placement::stays;
    // Tested after the empty case: a fixed proxy without edges simply stays, but one with edges
    // waits for its neighbours to go first.
    if (node.is_fixed_geometry() || edges.size() > 2) return placement::not_yet;
    // With a single edge, front and back are the same one.
    const bool onto_point = edges.front()->far_node().is_point() || edges.back()->far_node().is_point();
    if (edges.size() == 1) {
        if (node.is_point()) return onto_point ? placement::through_points : placement::point_onto_curve;
        return node.is_line() || node.is_circle() || node.offset_root_node().is_ellipse()
                   ? placement::slides
                   : placement::numeric;
    }
    if (node.is_line()) return placement::through_points;
    if (node.is_circle()) return placement::circle_through_points;
    if (node.is_point()) return profile && !onto_point ? placement::point_at_crossing : placement::not_yet;
    return node.is(geometry_kind::parametric) && !is_dependent_curve(node) ? placement::not_yet
                                                                           : placement::numeric;
}

class proxy_peeling {
public:
    proxy_peeling(partition& workspace, bool profile) : part_(workspace), profile_(profile) {}

    // Classifies again after each placement, since taking one proxy away can free its neighbours.
    // The remaining nodes are solved numerically only when the queue offers nothing.
    void run() {
        do classify();
        while (place_next() || place_rest_numerically());
    }

private:
    struct candidate {
        g_node* node;
        placement way;
    };

    void classify() {
        for (g_node* node : part_.unknown_list.snapshot()) {
            const placement way = proxy_placement(*node, profile_);
            node->move_to(way == placement::not_yet ? part_.unresolved_list : part_.level_1_list);
            if (way != placement::not_yet) queue_.push({node, way});
        }
    }

    bool place_next() {
        while (!queue_.empty()) {
            g_node& node = *queue_.pop().node;
            // A node can be queued twice, say first as circle_through_points and, after losing a
            // neighbour, as slides. Once it is placed or sent back, the leftover entry is dropped
            // here.
            if (!node.is_in(part_.level_1_list)) continue;
            // The way is worked out anew, because the queued one may date from before a neighbour
            // was peeled.
            if (proxy_placement(node, profile_) == placement::numeric)
                place_between_points(node);
            else
                peel(node);
            return true;
        }
        return false;
    }

    void settle(g_node& node) {
        node.move_to(part_.resolved_list);
        node.set_status(node_status::resolved);
    }

    // Detaches the neighbours' halves of the edges and keeps the node's own. The node thus
    // remembers what it is snapped onto, while the neighbours no longer count it and are
    // classified again.
    void peel(g_node& node) {
        settle(node);
        for (half_edge& edge : node.attached_edges()) {
            edge.partner().detach();
            edge.far_node().move_to_list(part_.unknown_list);
        }
        // A root waits while one of its offsets is unresolved, so it is looked at again now.
        node.offset_root_node().move_to_list(part_.unknown_list);
    }

    // The points are held while the sub-problem is gathered, so that they stay outside it.
    void place_between_points(g_node& curve) {
        std::vector<g_node*> held;
        // Points that are already fixed are not listed, since the release below would set them
        // free.
        for (half_edge* edge : snapping_edges(curve))
            if (edge->constraint().is(d_type::coincident) && !edge->far_node().is_fixed_geometry())
                held.push_back(&edge->far_node());
        auto problem = std::make_unique<subproblem>(&curve, gather_scope::restricted);
        for (g_node* point : held) point->set_fixity(fixed_state::fixed);
        problem->gather();
        for (g_node* point : held) point->set_fixity(fixed_state::free);
        enter(std::move(problem), curve);
    }

    bool place_rest_numerically() {
        node_list& rest = part_.unresolved_list;
        if (rest.empty()) return false;
        const auto movable =
            std::find_if(rest.begin(), rest.end(), [](g_node& node) { return !node.is_fixed_geometry(); });
        // With nothing but fixed nodes left, one is peeled to break the deadlock. Without an
        // orientation it is passed over in snapping.
        if (movable == rest.end()) {
            rest.first()->orientation = no_orientation;
            peel(*rest.first());
            return true;
        }
        auto problem = std::make_unique<subproblem>(&*movable, gather_scope::restricted);
        problem->gather();
        enter(std::move(problem), *movable);
        return true;
    }

    // The reference stays good after the move, which hands over the pointer and leaves the
    // sub-problem in place.
    void enter(std::unique_ptr<subproblem> gathered, g_node& owner) {
        subproblem& problem = *gathered;
        subproblem_collect_members(problem);
        new subproblem_node(std::move(gathered), part_.resolved_list);
        settle(owner);
        for (const member_record& member : problem.members) {
            // The sub-problem places its members, so clearing the orientation makes
            // snap_to_neighbours leave them alone.
            member.node->orientation = no_orientation;
            settle(*member.node);
        }
        // Nodes outside the sub-problem go back to be classified, now that they have lost the
        // edges to its members.
        for (const member_record& outside : problem.fixed_members)
            outside.node->move_to_list(part_.unknown_list);
        for (const constraint_entry& entry : problem.entries) entry.node->detach_outside(problem);
        subproblem_prepare(problem);
    }

    partition& part_;
    bool profile_;
    ordered_queue<candidate> queue_{[](const candidate& a, const candidate& b) { return a.way >= b.way; }};
};

} // namespace

// Before a node is peeled these are its remaining neighbours; afterwards they are the ones it is
// placed from.
std::vector<half_edge*> snapping_edges(const g_node& node) {
    std::vector<half_edge*> edges;
    for (half_edge& edge : node.attached_edges())
        if (!edge.constraint().is_dependence()) edges.push_back(&edge);
    return edges;
}

void place_proxy_nodes(partition& workspace, bool profile) { proxy_peeling(workspace, profile).run(); }

} // namespace rkn
