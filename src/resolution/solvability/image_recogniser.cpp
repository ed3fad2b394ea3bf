#include "resolution/solvability/image_recogniser.h"

#include "foundation/stack.h"
#include "graph/class_ids.h"
#include "graph/edge_walk.h"
#include "graph/node_predicates.h"
#include "graph/queries/relation_queries.h"
#include "graph/walks/marking_walks.h"
#include "graph/walks/relation_regions.h"
#include "partition/counts.h"
#include "resolution/cluster_recogniser.h"
#include "resolution/edge_tests.h"
#include "resolution/internal/structure_node.h"

#include <algorithm>
#include <optional>

namespace rkn {
namespace {

// Two points on parallel lines that run nearly along the axis: their mirror images would hardly cross.
bool parallel_point_pairs_test(const d_node& member_edge, const edge_stack& edges) {
    constexpr double least_sound_sine = 0.2;
    const auto point_on_line = [](const half_edge* edge) {
        return edge->constraint().is(d_type::coincident) && edge->node().is_point() &&
               edge->far_node().is_line();
    };
    g_node* axis = member_edge.symmetry_axis();
    if (!axis->is_line() || std::count_if(edges.begin(), edges.end(), point_on_line) < 2) return false;
    const std::optional<vec2> along_axis = fixed_direction_of_line(*axis);
    if (!along_axis) return false;

    for (const half_edge* first : edges) {
        if (!point_on_line(first)) continue;
        const std::optional<vec2> along = fixed_direction_of_line(first->far_node());
        if (!along || std::abs(cross(*along_axis, *along)) > least_sound_sine) continue;
        for (const half_edge* second : edges)
            if (second != first && point_on_line(second) && !same_cluster(first->node(), second->node()) &&
                same_direction_id(first->far_node(), second->far_node()))
                return true;
    }
    return false;
}

bool touches_curve(const d_node& constraint) {
    return (is_curve_node(constraint.first()) || is_curve_node(constraint.second())) &&
           constraint.data()->help_position_count() > 0;
}

bool can_be_mirrored(const d_node& constraint) {
    return !constraint.is(d_type::symmetry_member) && !constraint.is(d_type::symmetry_axis) &&
           !constraint.is_dependence() && !constraint.bundle && !is_midpoint_edge(constraint) &&
           !constraint.bounded_by_inequality && !touches_curve(constraint);
}

bool is_free_to_follow(const g_node& node) {
    return !node.is_held_geometry() && !has_attached_terms(node) && !node.parent_set();
}

// The radius a circle has before anything is solved: a fixed circle's, the one a rigid set keeps, or the
// value of its one radius dimension.
std::optional<double> known_radius(const g_node& circle) {
    const g_node* set = set_giving_radius(circle);
    if (circle.is_fixed_geometry() || (set && !set->is(geometry_kind::scalable_set)))
        return circle.geometry().circle_radius();
    if (circle.radius_edges.total_count() == 1) return circle.radius_edges.first()->holder().target_value();
    return std::nullopt;
}

// An equal radius from one of a mirrored pair to a third circle, where a set gives one of the pair its
// radius.
bool equal_radius_agrees_with_set(const g_node& node, const g_node& partner, const edge_stack& placing) {
    const g_node& holder = radius_given_by_a_set(node) ? node : partner;
    const std::optional<double> radius = known_radius(holder);
    if (!radius) return false;
    for (const half_edge* edge : placing) {
        const g_node& far_node = edge->far_node();
        if (!edge->constraint().is(d_type::equal_radius) || &far_node == &partner || &far_node == &node)
            continue;
        const std::optional<double> far = known_radius(far_node);
        if (!far || std::abs(*far - *radius) >= res_linear()) return false;
    }
    return true;
}

bool is_mirror_candidate(const g_node& node) {
    if (!find_attached_edge(node, d_type::symmetry_member) || node.incident.attached_count() > 5)
        return false;
    const mirror_pair_edges pair(node, true);
    if (!pair.partner || pair.partner == &node || !is_free_to_follow(*pair.partner)) return false;

    int count = 0, equations = 0, angular = 0, equal_radii = 0;
    for (const half_edge* edge : pair.placing) {
        d_node& constraint = edge->constraint();
        if (constraint.is(d_type::equal_radius) && &edge->far_node() == pair.partner) continue;
        if (!can_be_mirrored(constraint)) return false;
        ++count;
        equations += constraint.configuration();
        angular += constraint.is_angular();
        equal_radii += constraint.is(d_type::equal_radius);
    }
    d_node& member_edge = pair.member->constraint();
    if (has_shared_variable_or_unknown(pair.placing) || parallel_point_pairs_test(member_edge, pair.placing))
        return false;

    // A symmetry of positions alone leaves one angular constraint to say what it does not.
    if (node.is_line() && member_edge.configuration() == 1 && member_edge.relates_positions())
        --count, --equations, --angular;
    if (angular > 1 || equal_radii > 1 || count != equations || equations > node.freedom_count) return false;
    if (!node.is_circle()) return true;
    // The pair has one freedom of size. The members' radius dimensions take it, and so does a set that gives
    // either member its radius, as a dimension would, or an equal radius to a third circle; a dimension
    // beside an equal radius claims it twice. A set's radius beside a dimension is not taken twice, as the
    // placement reads whether the two agree; beside an equal radius it is not taken twice where the third
    // circle's radius is known to be the set's, and the placement reads that it still is.
    const bool set_radius = radius_given_by_a_set(node) || radius_given_by_a_set(*pair.partner);
    const int radii = node.removed_freedoms() + pair.partner->removed_freedoms();
    if (radii + equal_radii > 1) return false;
    if (set_radius && equal_radii > 0 && !equal_radius_agrees_with_set(node, *pair.partner, pair.placing))
        return false;
    const int size_taken = std::max({radii, static_cast<int>(set_radius), equal_radii});
    return size_taken + equations - equal_radii <= 3;
}

cluster_relation chain_relation(const g_node& node) {
    return node.is_line() ? cluster_relation::parallel_lines : cluster_relation::concentric;
}

// What leads out of one link of a chain.
struct link_boundary {
    link_boundary(g_node& node, cluster_relation relation) {
        edge_stack boundary;
        collect_region_boundary(node, link_region(relation), boundary);
        for (half_edge* edge : boundary.oldest_first()) {
            const d_node& constraint = edge->constraint();
            if (is_step_edge(*edge))
                steps.push(edge);
            else if (!constraint.is(d_type::equal_radius) && !d_pair_relation_test(constraint, relation))
                leaving.push(edge);
        }
    }

    edge_stack steps;
    edge_stack leaving;
};

// For lines, several symmetries about one axis are one step.
int distinct_steps(const g_node& node, const edge_stack& steps) {
    if (!node.is_line()) return steps.size();
    node_set axes;
    int count = 0;
    for (const half_edge* step : steps) {
        const d_node& constraint = step->constraint();
        if (constraint.is(d_type::pattern_member)) {
            ++count;
        } else if (!axes.is_set(*constraint.symmetry_axis())) {
            mark_component(*constraint.symmetry_axis(), axes);
            ++count;
        }
    }
    return count;
}

// The end of the chain that a node belongs to, with what leads out of the end's link.
struct chain_end {
    g_node& node;
    link_boundary link;
};

// Depth first from the node, the steps out of each link taken as a range-for reads them (the last collected
// first), the first end found wins. A branch gives up at fixed geometry, at a link met before, and once more
// than two constraints have left the links on its way.
std::optional<chain_end> find_chain_end(g_node& start) {
    constexpr int most_leaving = 2;
    struct arrival {
        g_node* node;
        const structure_node* came_by;
        int leaving; // on the way from the start, before this link
    };
    const cluster_relation relation = chain_relation(start);
    node_set seen;
    stack<arrival> pending;
    pending.push({&start, nullptr, 0});
    while (!pending.empty()) {
        const arrival at = pending.pop();
        g_node& node = *at.node;
        if (!seen.set(node) || find_fixed_through_bundles(node)) continue;
        link_boundary link(node, relation);
        const int leaving = at.leaving + link.leaving.size();
        if (leaving > most_leaving) continue;
        if (distinct_steps(node, link.steps) == 1) return chain_end{node, std::move(link)};
        // Pushed in reverse, so that the branch of the step read first is followed to its end before the next
        // one is begun.
        for (const half_edge* step : link.steps.oldest_first()) {
            const structure_node& structure = *step->constraint().structure();
            if (&structure != at.came_by && structure.all_edges_attached())
                pending.push({structure_partner_of_end(*step), &structure, leaving});
        }
    }
    return std::nullopt;
}

// Marks the link; false when something holds it, or it has a loop.
bool link_is_free(g_node& node, cluster_relation relation, node_set& chain) {
    if (!chain.set(node) || !is_free_to_follow(node)) return false;
    for (edge_walk walk(node.attached_edges()); const half_edge* edge = walk.next();) {
        if (walk.is_way_back() || !joins_by(edge->constraint(), relation)) continue;
        if (!chain.set(edge->far_node()) || !is_free_to_follow(edge->far_node())) return false;
        walk.descend(edge->far_node().attached_edges());
    }
    return !find_fixed_through_mask(node, link_region(relation));
}

bool can_place_chain(const half_edge& edge, const node_set& chain) {
    const d_node& constraint = edge.constraint();
    const bool plain = is_angular_d_type(constraint.type()) ||
                       (measures_distance(constraint) && !constraint.is(d_type::normal));
    return plain && !chain.is_set(edge.far_node()) && !constraint.bounded_by_inequality &&
           !touches_curve(constraint);
}

// A point on a line that runs along the pattern says nothing about where along it the chain stands.
bool slides_along_pattern(const chain_edges& chain) {
    for (const half_edge* edge : chain.leaving)
        if (!edge->node().is_point() || !edge->far_node().is_line()) return false;
    for (const half_edge* step : chain.steps) {
        const g_node* pattern = pattern_member_node(*step);
        for (const half_edge* edge : chain.leaving)
            if (pattern && same_direction_id(*pattern, edge->far_node())) return true;
    }
    return false;
}

// `first` is what leads out of the node's own link.
bool is_chain_candidate(g_node& node, const link_boundary& first) {
    const cluster_relation relation = chain_relation(node);
    if (first.steps.size() != 1 || first.leaving.size() != 1) return false;
    const chain_edges chain(node, relation, first.steps, first.leaving);
    if (chain.leaving.size() != 2 || &chain.leaving[0]->holder() == &chain.leaving[1]->holder()) return false;
    // With no more than two constraints leaving it, the chain was followed to its end.
    if (chain.most_link_steps > 2) return false;

    node_set members;
    for (g_node* link : chain.nodes)
        if (!link_is_free(*link, relation, members)) return false;
    const g_node& end = *chain.nodes.top();
    const g_node& held_at_end = chain.leaving.top()->node();
    if (&end != &held_at_end && !related_by_ids(end, held_at_end, relation)) return false;
    if (has_shared_variable_or_unknown(chain.leaving) || slides_along_pattern(chain) ||
        parallel_point_pairs_test(chain.steps.top()->constraint(), chain.leaving))
        return false;

    int angular = 0, others = 0;
    for (const half_edge* edge : chain.leaving) {
        if (!can_place_chain(*edge, members)) return false;
        (edge->constraint().is_angular() ? angular : others) += edge->constraint().configuration();
    }
    if (angular + others != 2 || angular > (node.is_line() ? 1 : 0)) return false;
    node.reason = relation;
    return true;
}

} // namespace

bool is_step_edge(const half_edge& edge) {
    const d_node& constraint = edge.constraint();
    if (constraint.is(d_type::symmetry_member)) return true;
    return constraint.is(d_type::pattern_member) && structure_partner_of_end(edge) &&
           !constraint.pattern_node()->is(geometry_kind::circular_pattern);
}

relation_class link_region(cluster_relation relation) {
    switch (relation) {
    case cluster_relation::concentric: return relation_class::location;
    case cluster_relation::identical: return relation_class::bundle;
    case cluster_relation::parallel_lines: return relation_class::rigid_pair;
    default: return relation_class::none;
    }
}

mirror_pair_edges::mirror_pair_edges(const g_node& node, bool with_equal_radii)
    : member(find_attached_edge(node, d_type::symmetry_member)) {
    if (!member) return;
    partner = structure_partner_of_end(*member);
    const auto wanted = [&](const half_edge& edge) {
        return &edge.far_node() != &member->far_node() &&
               (with_equal_radii || !edge.constraint().is(d_type::equal_radius));
    };
    for (half_edge& edge : node.attached_edges()) {
        if (!wanted(edge)) continue;
        placing.push(&edge);
        partner_is_constrained = partner_is_constrained || &edge.far_node() == partner;
    }
    for (half_edge& edge : partner->attached_edges()) {
        if (!wanted(edge) || &edge.far_node() == &node) continue;
        placing.push(&edge);
        partner_is_constrained = true;
    }
}

chain_edges::chain_edges(g_node& start, cluster_relation relation) {
    follow(start, relation, nullptr, nullptr);
}

chain_edges::chain_edges(g_node& start, cluster_relation relation, const edge_stack& start_steps,
                         const edge_stack& start_leaving) {
    follow(start, relation, &start_steps, &start_leaving);
}

void chain_edges::follow(g_node& start, cluster_relation relation, const edge_stack* start_steps,
                         const edge_stack* start_leaving) {
    node_set structures;
    nodes.push(&start);
    for (int visited = 0; visited < nodes.size() && leaving.size() <= 2; ++visited) {
        const bool given = visited == 0 && start_steps;
        std::optional<link_boundary> found;
        if (!given) found.emplace(*nodes.oldest_first()[visited], relation);
        const edge_stack& link_steps = given ? *start_steps : found->steps;
        const edge_stack& link_leaving = given ? *start_leaving : found->leaving;
        most_link_steps = std::max(most_link_steps, static_cast<int>(link_steps.size()));
        for (half_edge* edge : link_leaving.oldest_first()) leaving.push(edge);
        for (half_edge* step : link_steps.oldest_first()) {
            if (!structures.set(step->far_node())) continue;
            steps.push(step);
            nodes.push(structure_partner_of_end(*step));
        }
    }
}

solve_code mirror_or_chain_candidate(g_node& node, g_node** representative) {
    const partition_counts& counts = current_counts();
    if (counts.symmetries == 0 && counts.patterned == 0) return solve_code::none;
    if (!is_free_to_follow(node) || !(is_point_or_circle(node.kind()) || node.is_line()))
        return solve_code::none;
    if (representative) *representative = &node;
    if (is_mirror_candidate(node)) return solve_code::mirror_pair;

    if (!representative)
        return is_chain_candidate(node, link_boundary(node, chain_relation(node))) ? solve_code::step_chain
                                                                                   : solve_code::none;
    const std::optional<chain_end> end = find_chain_end(node);
    if (!end || !is_chain_candidate(end->node, end->link)) return solve_code::none;
    *representative = &end->node;
    return solve_code::step_chain;
}

} // namespace rkn
