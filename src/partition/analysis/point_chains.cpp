/*
 * Finds runs of points joined one to the next by distance constraints and turns the longer ones
 * into chain nodes, which then join the partition's unknowns. A walk starts from points that are
 * not inner and goes on through inner ones: those with two links left to follow, whose other
 * constraints can be solved after them. That test detaches half-edges for a trial and attaches
 * them again. The runs are all recorded before the first chain is made, so no walk meets a new
 * chain.
 */
#include "partition/analysis/point_chains.h"

#include "graph/class_ids.h"
#include "graph/constraints/d_node.h"
#include "graph/incident_queries.h"
#include "host/context.h"
#include "kinds/chains/chain_node.h"
#include "partition/partition.h"

#include <algorithm>

namespace rkn {
namespace {

constexpr std::size_t fewest_points = 4;

bool is_link(const half_edge& edge) {
    return edge.constraint().is(d_type::distance) && edge.far_node().is_point();
}

bool has_closed_form(g_node& node) { return node.solvability() == solve_code::closed_form; }

// Takes the half-edge's node, and if need be what lies behind it, out of the graph as the loop would.
bool detach_solvable_branch(half_edge& edge, edge_stack& detached, int depth) {
    // Depth starts at 0, so a branch is followed through at most five nodes.
    constexpr int deepest = 4;
    if (depth > deepest) return false;
    g_node& node = edge.node();
    if (g_node* set = node.parent_set()) {
        if (set->solvability() == solve_code::none) return false;
    } else if (!has_closed_form(node)) {
        edge_stack onward;
        for (half_edge& other : node.attached_edges())
            if (&other != &edge) onward.push(&other);
        // The recursion detaches half-edges, so they are gathered beforehand; where branches meet
        // again, one may already be detached when its turn comes.
        for (half_edge* other : onward.oldest_first())
            if (other->is_attached() && !detach_solvable_branch(other->partner(), detached, depth + 1))
                return false;
        if (!has_closed_form(node)) return false;
    }
    // This frees the nearer node of the constraint, which may give it a closed form in turn.
    edge.partner().detach();
    detached.push(&edge.partner());
    return true;
}

// All that hangs on the point besides its links can be placed after it.
bool side_branches_follow(const g_node& point) {
    edge_stack branches;
    for (half_edge& edge : point.attached_edges())
        if (!is_link(edge)) branches.push(&edge);
    // A failed trial also leaves half-edges detached, so they are attached again either way, and
    // each branch is tried on the whole graph.
    return std::all_of(branches.begin(), branches.end(), [](half_edge* branch) {
        edge_stack detached;
        const bool follows = detach_solvable_branch(branch->partner(), detached, 0);
        for (half_edge* edge : detached) edge->attach();
        return follows;
    });
}

bool is_loose_end(const g_node& point) {
    const edge_range edges = point.attached_edges();
    return !point.is_fixed_geometry() && std::count_if(edges.begin(), edges.end(), is_link) == 1 &&
           side_branches_follow(point);
}

struct chain_point {
    chain_point(g_node& point, const half_edge* arrived_from) {
        // Such a point keeps its links but is never inner, so a run can end at it but not pass
        // through.
        if (point.is_fixed_geometry() || point.parent_set() || point.bias().code == bias_code::dont_change ||
            point.flags.moved) {
            for (half_edge* edge : incident_edges(point, d_type::distance))
                if (is_link(*edge)) links.push(edge);
            return;
        }
        edge_stack all;
        for (half_edge& edge : point.attached_edges())
            if (is_link(edge)) all.push(&edge);
        // With three links, one to a loose end, the other two remain and the point can be inner.
        // The link arrived by always stays, so a walk coming from the loose end stops here.
        for (half_edge* edge : all)
            if (all.size() < 3 || &edge->partner() == arrived_from || !is_loose_end(edge->far_node()))
                links.push(edge);
        is_inner = links.size() == 2 && side_branches_follow(point);
    }

    edge_stack links;
    bool is_inner = false;
};

// Counted from the end at which the walk stopped.
struct point_run {
    // There is one link fewer than points: links[i] joins points[i] and points[i + 1].
    std::vector<d_node*> links;
    std::vector<g_node*> points;
};

point_run follow_run(half_edge& first, node_set& taken) {
    point_run run{{}, {&first.node()}};
    // A first link that is already taken leaves a run of one point, which make_chains drops.
    for (half_edge* edge = &first; edge && taken.set(edge->holder());) {
        run.links.push_back(&edge->constraint());
        run.points.push_back(&edge->far_node());
        const chain_point next(edge->far_node(), edge);
        if (!next.is_inner) break;
        edge = next.links[&next.links[0]->partner() == edge ? 1 : 0];
    }
    std::reverse(run.links.begin(), run.links.end());
    std::reverse(run.points.begin(), run.points.end());
    return run;
}

void make_chain(std::span<d_node* const> links, std::span<g_node* const> points, node_list& list) {
    (new chain_node(list))->fill(links, points);
    current_statistics().add(counter::number_of_chains);
}

// The inner point that halves the length best.
std::size_t halfway_point(const std::vector<d_node*>& links) {
    // Lengths 1, 1, 4, 1 have half 3.5; the sums 1, 2, 6 miss it by 2.5, 1.5, 2.5, so the answer
    // is 2.
    double total = 0;
    for (d_node* link : links) total += link->current_value();
    std::size_t best = 1;
    double run = 0, least_error = total;
    for (std::size_t point = 1; point < links.size(); ++point) {
        run += links[point - 1]->current_value();
        if (const double error = std::abs(run - total / 2); error < least_error)
            best = point, least_error = error;
    }
    return best;
}

void make_chains(const point_run& run, node_list& list) {
    const std::span links(run.links);
    const std::span points(run.points);
    if (points.size() < fewest_points) return;
    if (!same_cluster(*points.front(), *points.back())) return make_chain(links, points, list);
    // Ends in one cluster close the run, so it is split into two chains that share the middle
    // point; three links are too few for that.
    if (points.size() == fewest_points) return;
    const std::size_t middle = halfway_point(run.links);
    make_chain(links.first(middle), points.first(middle + 1), list);
    make_chain(links.subspan(middle), points.subspan(middle), list);
}

} // namespace

void build_point_chains(partition& p) {
    node_set taken;
    std::vector<point_run> runs;
    for (g_node& point : p.unknown_list) {
        if (!point.is_point()) continue;
        const chain_point end(point, nullptr);
        // A ring of inner points alone therefore starts no walk and gets no chain.
        if (end.is_inner) continue;
        for (half_edge* link : end.links) runs.push_back(follow_run(*link, taken));
    }
    for (const point_run& run : runs) make_chains(run, p.chain_list);
    p.chain_list.move_all(&p.unknown_list);
}

} // namespace rkn
