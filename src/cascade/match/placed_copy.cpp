/*
 * Places a free node in three stages that place_from_constraints runs in order: the near ends are
 * moved onto the copy, the far ends go to the fixed geometry that anchor_far_end finds for them,
 * and the analysis of one, two or three edges then yields a motion. Those moves touch the graph's
 * own geometry, so they happen inside a block whose end puts the saved positions back. The motion
 * outlives that block and is applied to the copy alone.
 */
#include "cascade/match/placed_copy.h"

#include "cascade/match/links.h"
#include "curves/placement/analyse.h"
#include "curves/placement/replace.h"
#include "foundation/traversal_mark.h"
#include "geometry/relations/carry.h"
#include "graph/constraints/d_node.h"
#include "graph/constraints/d_predicates.h"
#include "graph/g_node.h"
#include "graph/half_edge.h"
#include "graph/walks/marking_walks.h"

#include <vector>

namespace rkn {
namespace {

// The positions that a placement borrows, given back in the opposite order when it ends.
class borrowed_positions {
public:
    borrowed_positions() = default;
    // A second owner of the same records would write the positions back again when it ended, over
    // whatever had moved since.
    borrowed_positions(const borrowed_positions&) = delete;
    borrowed_positions& operator=(const borrowed_positions&) = delete;
    ~borrowed_positions() {
        for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved)
            saved->node->geometry().mode_record() = saved->record;
    }
    void keep(g_node& node) {
        if (!node.is_parameter_like()) saved_.push_back({&node, node.geometry().mode_record()});
    }

private:
    struct saved {
        g_node* node;
        transform record;
    };
    std::vector<saved> saved_;
};

// The class through which a far end is held in place: a point by its location, other plain shapes whole.
relation_class holding_class(const g_node& node) {
    if (node.is_point()) return relation_class::location;
    if (node.is_line() || node.is(geometry_kind::circle) || node.is_ellipse()) return relation_class::bundle;
    return relation_class::none;
}

// Gives null for a shape that has no holding class as well as when the search finds nothing fixed.
g_node* held_by(g_node& node, const traversal_mark* avoided) {
    const relation_class through = holding_class(node);
    return through == relation_class::none ? nullptr : find_fixed_through_mask(node, through, avoided);
}

void stand_at(g_node& node, const g_node& anchor) {
    if (node.is_point())
        match_point(node.geometry(), anchor.geometry());
    else
        move_g_onto_g(node.geometry(), anchor.geometry(), true);
}

// Turns the node to the fixed direction of `anchor` by the smaller turn, as the classes relate them.
void align_with(g_node& node, g_node& anchor) {
    // A node that is neither perpendicular nor parallel to the anchor keeps its direction.
    if (perpendicular(node, anchor))
        match_perpendicular_nearer(node.geometry(), anchor.geometry());
    else if (parallel(node, anchor))
        match_direction_nearer(node.geometry(), anchor.geometry());
}

readiness place_near_ends(placement_mode mode, g_node& node, std::span<half_edge* const> edges,
                          transform& motion) {
    switch (edges.size()) {
    case 1: {
        const configuration_result which = configuration_entry_one(mode, *edges[0]);
        return which.found() ? replace_entry_one(mode, *edges[0], {}, motion) : readiness::not_placed;
    }
    case 2: {
        const configuration_result which = configuration_entry_two(mode, node, *edges[0], *edges[1]);
        return which.found() ? replace_entry_two(mode, node, *edges[0], *edges[1], which.code, {}, motion)
                             : readiness::not_placed;
    }
    default: {
        const configuration_result which =
            configuration_entry_three(mode, node, *edges[0], *edges[1], *edges[2]);
        return which.found() ? replace_entry_three(mode, node, *edges[0], *edges[1], *edges[2], which.code,
                                                   false, motion)
                             : readiness::not_placed;
    }
    }
}

} // namespace

bool place_from_constraints(g_node& node, std::span<half_edge* const> edges, copy_sense first,
                            copy_sense second, geometry_copy& placed) {
    // Copied before anything moves, because it is the target of the near ends below as well as the
    // result.
    placed.assign(node.geometry());
    if (edges.empty() || edges.size() > 3) return true;
    const placement_mode mode =
        node.is_circle() ? placement_mode::position_and_radius : placement_mode::position;
    transform motion;
    readiness result;
    {
        borrowed_positions borrowed;
        // All records are taken before the first move, so a node shared by two edges is saved
        // twice with the same original position.
        for (half_edge* edge : edges) borrowed.keep(edge->node()), borrowed.keep(edge->far_node());
        for (std::size_t i = 0; i < edges.size(); ++i) {
            const copy_sense sense = edges.size() == 3 ? copy_sense::as_is : i == 0 ? first : second;
            move_g_onto_g(edges[i]->node().geometry(), placed, sense == copy_sense::as_is);
        }
        // The answer is not used: a far end that nothing fixed holds stays where it is and still
        // takes part in the analysis.
        for (half_edge* edge : edges) anchor_far_end(edge->far_node(), edge->node(), edge->constraint());
        result = place_near_ends(mode, node, edges, motion);
    }
    if (!is_placed(result)) return false;
    placed.compose_mode_transform(motion);
    return true;
}

bool anchor_far_end(g_node& far, g_node& near, d_node& link) {
    if (far.is_parameter_like() || far.is_fixed()) return true;
    if (const g_node* anchor = find_fixed_through_bundles(far)) {
        move_g_onto_g(far.geometry(), anchor->geometry(), true);
        return true;
    }
    {
        node_set avoided;
        // A far end held only by way of `near` says nothing about where `near` must go, so these
        // searches may not cross it.
        avoided.set(near);
        if (const g_node* anchor = held_by(far, &avoided)) {
            stand_at(far, *anchor);
            return true;
        }
        if (link.merges(relation_class::direction)) {
            const relation_class through = main_relation_class(link);
            g_node* anchor = find_fixed_through_mask(far, through, &avoided);
            // A direction reached without `near` is preferred; a search that may cross it is made
            // only when there is no other.
            if (!anchor) anchor = find_fixed_through_mask(far, through);
            if (anchor) {
                align_with(far, *anchor);
                return true;
            }
        }
        if (half_edge* member_edge = mirror_member_edge(near, far, avoided)) {
            mirror_anchor(far, *member_edge);
            return true;
        }
    }
    return false;
}

half_edge* mirror_member_edge(g_node& line, g_node& point, const traversal_mark& avoided) {
    if (!line.is_line() || !point.is_point()) return nullptr;
    for (half_edge& edge : point.attached_edges()) {
        if (!edge.is(d_type::symmetry_member)) continue;
        g_node* partner = structure_partner_of_end(edge);
        g_node* axis = edge.constraint().symmetry_axis();
        // Mirroring in an axis square to the line moves a point along the line, so its distance
        // from the line equals the partner's wherever the axis lies; that is why a fixed direction
        // of the axis is enough. With the line y = 0 and the partner at (1, 5), the axis x = 3
        // gives (5, 5) and x = 4 gives (7, 5), both 5 away.
        if (!partner || !axis || !perpendicular(*axis, line) ||
            !find_fixed_through_mask(*axis, relation_class::direction, &avoided) ||
            !held_by(*partner, &avoided))
            continue;
        return &edge;
    }
    return nullptr;
}

void mirror_anchor(g_node& member, half_edge& member_edge) {
    g_node* partner = structure_partner_of_end(member_edge);
    g_node* axis = member_edge.constraint().symmetry_axis();
    const g_node* held = partner ? held_by(*partner, nullptr) : nullptr;
    g_node* direction = axis ? find_fixed_through_mask(*axis, relation_class::direction) : nullptr;
    if (!held || !direction) return;
    // The axis is turned on a copy: place_from_constraints saves only the ends of its edges, so a
    // move of the axis itself could remain in the graph.
    geometry_copy mirror(axis->geometry());
    if (perpendicular(*axis, *direction))
        match_perpendicular_nearer(mirror, direction->geometry());
    else if (parallel(*axis, *direction))
        match_direction_nearer(mirror, direction->geometry());
    match_mirror_image(member.geometry(), held->geometry(), mirror, 0);
}

} // namespace rkn
