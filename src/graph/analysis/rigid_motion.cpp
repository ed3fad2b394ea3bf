/*
 * Compares where geometry stands after the solved pass and after the trial pass, and derives from
 * that why a node is not consistent. moved_rigidly asks whether a group kept its shape: sizes
 * first, then places relative to a shared frame. For a dependent curve the question passes to the
 * geometry and variables that drive it, so these functions call each other recursively. diagnose
 * turns the answer into a status, which mark_not_consistent spreads before it takes unchanged
 * nodes back. The remaining tests use partition marks and ties to fixed geometry to tell how a
 * node was left.
 */
#include "graph/analysis/rigid_motion.h"

#include "curves/measure/dependence.h"
#include "geometry/position_mode.h"
#include "geometry/relations/identity_tests.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_node.h"
#include "graph/constraints/d_predicates.h"
#include "graph/node_predicates.h"
#include "graph/queries/relation_queries.h"
#include "graph/unknowns/v_node.h"
#include "graph/walks/marking_walks.h"
#include "graph/walks/relation_regions.h"
#include "graph/walks/status_visitors.h"
#include "partition/partition.h"

#include <algorithm>

namespace rkn {
namespace {

enum class pair_relation { identical, parallel, general };

pair_relation relation_between(const g_node& a, const g_node& b) {
    // Centred geometries are compared by centre alone, so concentric circles of radius 2 and 5
    // count as identical. Like two coinciding points, they give no direction from which a frame
    // could be built.
    const bool both_centred = is_point_or_circle(a.kind()) && is_point_or_circle(b.kind());
    if (both_centred ? points_coincide(a.geometry(), b.geometry())
                     : geometries_identical(a.geometry(), b.geometry()))
        return pair_relation::identical;
    const bool parallel = a.is_line() && b.is_line() && directions_parallel(a.geometry(), b.geometry());
    return parallel ? pair_relation::parallel : pair_relation::general;
}

// Nothing when the two passes disagree.
std::optional<pair_relation> unchanged_relation(const g_node& a, const g_node& b) {
    // The geometry tests read positions in the current mode, so the same question is put twice,
    // once under each mode.
    const position_mode_scope scope(position_mode::solved);
    const pair_relation solved = relation_between(a, b);
    set_position_mode(position_mode::trial);
    return relation_between(a, b) == solved ? std::optional(solved) : std::nullopt;
}

// Two geometries that are neither identical nor parallel make a frame.
pose combine_poses(const pose& a, const pose& b) {
    // A general pose is a frame by itself, so the other geometry adds nothing. Two points give the
    // first point and the direction to the second; a point and a line give the point and the
    // line's direction.
    if (a.form == pose_form::general) return a;
    if (b.form == pose_form::general) return b;
    if (a.form == pose_form::point_like)
        return {a.point, b.form == pose_form::point_like ? b.point - a.point : b.direction};
    if (b.form == pose_form::point_like) return {b.point, a.direction};
    // Two lines meet at the frame's origin. With a through (0,0) along (1,0) and b through (3,5)
    // along (0,1), the quotient is 3/1 and the origin is (3,0). Parallel lines would make the
    // divisor zero, which is why callers combine only pairs whose relation is general.
    return {a.point + a.direction * (cross(b.point - a.point, b.direction) / cross(a.direction, b.direction)),
            a.direction};
}

struct pose_pair {
    pose solved, trial;

    // Whether a measure of this geometry against another is the same in both passes.
    template <class Measure>
    bool keeps(const pose_pair& other, double tolerance, Measure measure) const {
        return std::abs(measure(solved, other.solved) - measure(trial, other.trial)) <= tolerance;
    }
};

// Nothing unless both passes yield a pose, so a caller never compares a half-filled pair.
std::optional<pose_pair> poses_of(g_node& node) {
    pose_pair poses;
    if (!node.get_change_record(poses.solved, record_slot::solved) ||
        !node.get_change_record(poses.trial, record_slot::trial))
        return std::nullopt;
    return poses;
}

// The distance is signed: a point that goes from 5 on one side of the line to 5 on the other has
// changed by 10, not by 0.
double side_distance(const pose& line, const pose& other) {
    return cross(other.point - line.point, unit(line.direction));
}
double cosine_between(const pose& a, const pose& b) { return dot(unit(a.direction), unit(b.direction)); }

bool pair_moved_rigidly(const pose_pair& a, const pose_pair& b) {
    const bool a_is_point = a.solved.form == pose_form::point_like,
               b_is_point = b.solved.form == pose_form::point_like;
    if (a_is_point && b_is_point)
        return a.keeps(b, res_linear(),
                       [](const pose& p, const pose& q) { return distance(p.point, q.point); });
    if (a_is_point || b_is_point)
        return a_is_point ? b.keeps(a, res_linear(), side_distance) : a.keeps(b, res_linear(), side_distance);
    // The tolerance for two lines shrinks with the cosine: at a cosine of 0.5 it equals
    // res_linear(). The larger cosine of the two passes is taken, and res_linear() is the floor,
    // so that perpendicular lines do not end up with a tolerance of zero.
    const double size = std::max({std::abs(cosine_between(a.solved, b.solved)),
                                  std::abs(cosine_between(a.trial, b.trial)), res_linear()});
    return a.keeps(b, 2 * res_linear() * size, cosine_between);
}

// For a line the part of the offset along the line is dropped, because any point of the line may
// stand in its record. From a frame at (0,0), a line along (1,0) recorded at (7,3) or at (2,3)
// gives the same offset (0,3).
vec2 offset_from_frame(const pose& frame, const pose& other) {
    const vec2 offset = other.point - frame.point;
    if (other.form != pose_form::line_like) return offset;
    const vec2 along = unit(other.direction);
    return offset - dot(offset, along) * along;
}

bool stays_in_frame(const pose_pair& frame, const pose_pair& other) {
    if (other.solved.form != pose_form::point_like && !frame.keeps(other, res_angular(), cosine_between))
        return false;
    // Length alone would let a geometry swing round the frame's origin, so the part along the
    // frame's direction is compared as well. With the direction (1,0), offsets (3,4) and (5,0)
    // both have length 5, but their parts along it are 3 and 5.
    return frame.keeps(other, res_linear(), [](const pose& f, const pose& p) {
        return length(offset_from_frame(f, p));
    }) && frame.keeps(other, res_linear(), [](const pose& f, const pose& p) {
        return dot(offset_from_frame(f, p), unit(f.direction));
    });
}

template <class Test>
bool all_poses(const std::vector<g_node*>& nodes, Test test) {
    // A node that lacks a pose in either pass fails the test; an empty list passes.
    return std::all_of(nodes.begin(), nodes.end(), [&](g_node* node) {
        const std::optional<pose_pair> poses = poses_of(*node);
        return poses && test(*poses);
    });
}

bool all_stay_in_frame(const pose_pair& frame, const std::vector<g_node*>& nodes) {
    return all_poses(nodes, [&](const pose_pair& other) { return stays_in_frame(frame, other); });
}

// Pairs are examined until one is general. That pair must keep its own measure, and its frame then
// judges the whole list, so later pairs need no look of their own. The poses are dereferenced
// unchecked, which relies on moved_rigidly having turned away nodes without a position.
bool simple_geometry_moved_rigidly(const std::vector<g_node*>& nodes) {
    bool any_parallel = false;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        for (std::size_t j = i + 1; j < nodes.size(); ++j) {
            const std::optional<pair_relation> relation = unchanged_relation(*nodes[i], *nodes[j]);
            if (!relation) return false;
            any_parallel = any_parallel || relation == pair_relation::parallel;
            if (relation != pair_relation::general) continue;
            const pose_pair a = *poses_of(*nodes[i]), b = *poses_of(*nodes[j]);
            return pair_moved_rigidly(a, b) &&
                   all_stay_in_frame({combine_poses(a.solved, b.solved), combine_poses(a.trial, b.trial)},
                                     nodes);
        }
    // Without a general pair, the nodes are all identical to each other or are parallel lines.
    // Identical ones have kept their relation already; parallel lines must also keep their signed
    // distances from the first line.
    if (!any_parallel) return true;
    const pose_pair line = *poses_of(*nodes.front());
    return all_poses(nodes,
                     [&](const pose_pair& other) { return line.keeps(other, res_linear(), side_distance); });
}

// Gathers what a curve depends on. Only dependences in which the curve holds the first edge count;
// where it holds another edge, the far node is not one of its drivers.
struct curve_drivers {
    explicit curve_drivers(const g_node& curve) {
        for (half_edge& edge : curve.all_edges())
            if (edge.constraint().is_dependence() && &edge.constraint().first_edge() == &edge)
                (edge.far_node().is_variable() ? variables : geometry).push(&edge.far_node());
    }
    node_stack geometry, variables;
};

// Looks first for one driver with a complete frame, then for two that make one together. It fails
// when there are no drivers or when they are all identical or parallel, and out may then still
// hold a driver's partial pose, so callers must heed the result.
bool pose_of_drivers(const node_stack& drivers, pose& out, record_slot slot) {
    for (g_node* driver : drivers)
        if (driver->get_change_record(out, slot) && out.form == pose_form::general) return true;
    for (g_node* a : drivers)
        for (g_node* b : drivers) {
            pose first, second;
            if (a == b || relation_between(*a, *b) != pair_relation::general) continue;
            if (!a->get_change_record(first, slot) || !b->get_change_record(second, slot)) continue;
            out = combine_poses(first, second);
            return true;
        }
    return false;
}

bool has_position(const g_node& node) {
    return !node.is(geometry_kind::structure) && !node.is(geometry_kind::internal) &&
           !node.is(geometry_kind::profile);
}

// Gives a specific verdict only when the trial result can be compared: the node and every known
// node that the search found must have been solved in the trial, and the current mode must not
// itself be a trial mode.
node_status diagnose(g_node& node) {
    const position_mode mode = current_position_mode();
    if (node.is_subproblem_node() || mode == position_mode::trial ||
        mode == position_mode::trial_from_solved || !node.flags.solved_in_trial)
        return node_status::not_consistent_unknown;
    node_stack known;
    edge_stack crossed;
    if (!component_search(node, known, nullptr, &crossed) || known.empty())
        return node_status::not_consistent_unknown;
    for (const g_node* source : known)
        if (!source->flags.solved_in_trial) return node_status::not_consistent_unknown;
    // Known geometry that changed its shape between the passes explains the failure by itself.
    // Dimensions are blamed only after this is ruled out, and only if no crossed constraint is one
    // to walk through.
    if (!moved_rigidly(known)) return node_status::not_consistent_other;
    for (const half_edge* edge : crossed)
        if (edge->holder().walk_through()) return node_status::not_consistent_unknown;
    return node_status::not_consistent_dimensions;
}

// The nodes at which the chains behind the half-edges come together, when they stand rigidly to each other.
struct loop_base {
    explicit loop_base(const edge_stack& edges) {
        if (edges.size() == 2) {
            const chain_ends ends = chain_meet(*edges[0], *edges[1]);
            nodes = {ends.first, ends.second};
        } else if (edges.size() == 3) {
            nodes.resize(3);
            // Each index is written twice and the later pair wins: nodes[0] and nodes[1] come from
            // the pair (0,1), and nodes[2] from (1,2).
            for (const auto& [i, j] : {std::pair{2, 0}, {1, 2}, {0, 1}}) {
                const chain_ends ends = chain_meet(*edges[i], *edges[j]);
                nodes[i] = ends.first, nodes[j] = ends.second;
            }
        }
        // Two nodes have one joint to test, three have 0-1, 1-2 and 2-0. One joint that is not
        // rigid empties both lists, which also ends the loop, so a base is either complete or
        // absent. Other edge counts leave it empty from the start.
        for (int i = 0; i < (nodes.size() == 2 ? 1 : nodes.size()); ++i) {
            d_node* joining = nullptr;
            if (!nodes_joined_rigidly(*nodes[i], *nodes[(i + 1) % nodes.size()], &joining))
                nodes.clear(), links.clear();
            else if (joining)
                links.push_back(joining);
        }
    }
    small_vector<g_node*, 3> nodes;
    small_vector<d_node*, 3> links;
};

} // namespace

// Every node, parameter-like ones included, must pass its own test first; those are then left out
// of the comparison of places. With fewer than two shapes there is nothing to compare, so an empty
// stack counts as rigid.
bool moved_rigidly(const node_stack& nodes) {
    if (!std::all_of(nodes.begin(), nodes.end(),
                     [](g_node* node) { return node->unchanged_between_modes(); }))
        return false;
    std::vector<g_node*> shapes;
    for (g_node* node : nodes.oldest_first())
        if (!node->is_parameter_like()) shapes.push_back(node);
    if (shapes.size() < 2) return true;
    // A geometry that is not simple supplies the frame by itself, which saves the search for a
    // general pair. If its pose is missing in either pass, the answer is no.
    const auto framed =
        std::find_if(shapes.begin(), shapes.end(), [](g_node* node) { return !is_simple_geometry(*node); });
    if (framed == shapes.end()) return simple_geometry_moved_rigidly(shapes);
    const std::optional<pose_pair> frame = poses_of(**framed);
    return frame && all_stay_in_frame(*frame, shapes);
}

bool values_unchanged(const node_stack& geometry, const node_stack& variables) {
    return moved_rigidly(geometry) && std::all_of(variables.begin(), variables.end(), [](g_node* node) {
               const v_node& variable = *node_cast<v_node>(node);
               const double change = variable.record().value_in(position_mode::solved) -
                                     variable.record().value_in(position_mode::trial);
               return std::abs(change) <= (variable.is_distance_like() ? res_linear() : res_angular());
           });
}

// For geometry that is not a dependent curve this compares size, not place: a circle that moved
// but kept its radius passes, and moved_rigidly checks the places afterwards. A dependent curve is
// judged by its drivers, which may be dependent curves themselves, so the recursion ends only if
// dependences form no loop.
bool g_node::unchanged_between_modes() {
    if (!has_position(*this)) return false;
    if (!is_dependent_curve(*this)) return geometry().same_size_in_records();
    const curve_drivers drivers(*this);
    return values_unchanged(drivers.geometry, drivers.variables);
}

// A dependent curve has its pose worked out from its drivers instead of read from its own
// geometry, and can therefore fail even though it has a position.
bool g_node::get_change_record(pose& out, record_slot slot) {
    if (!has_position(*this)) return false;
    if (is_dependent_curve(*this)) return pose_of_drivers(curve_drivers(*this).geometry, out, slot);
    out = geometry().transformed_value(slot);
    return true;
}

// Diagnoses only when given unknown. The sets above the node's proxies receive the verdict already
// reached, so they are lowered with the same reason and not diagnosed anew.
node_status g_node::classify_not_consistent(node_status verdict) {
    if (verdict == node_status::unknown) verdict = diagnose(*this);
    lower_status(verdict);
    for (half_edge& edge : radius_edges.attached()) edge.holder().lower_status(verdict);
    for (const g_node* proxy : sub_nodes())
        if (g_node* set = proxy->parent_set()) set->classify_not_consistent(verdict);
    return verdict;
}

bool left_where_a_failure_put_it(const g_node& node) {
    // A sub-problem that could be solved only in part keeps its members where they were, those whose rows it
    // found over defined as much as those it reports not changed.
    const bool put_back =
        node.is(node_status::not_changed) ||
        (node.resolving_node && node.resolving_kind() == internal_node_kind::kept_subproblem);
    if (!put_back || in_trial_mode()) return false;
    const partition* part = node.owner_partition();
    return part && part->solved_mark;
}

// Records nothing unless the partition carries a list. A node may be entered twice, which does not
// disturb the lookup, as that stops at the first match.
void note_taken_back_by_a_failure(const g_node& node) {
    partition* part = node.owner_partition();
    if (part && part->taken_back_by_failures && !in_trial_mode())
        part->taken_back_by_failures->push_back(&node);
}

bool taken_back_by_a_failure(const g_node& node) {
    const partition* part = node.owner_partition();
    return part && part->taken_back_by_failures && !in_trial_mode() &&
           std::ranges::find(*part->taken_back_by_failures, &node) != part->taken_back_by_failures->end();
}

bool left_unplaced(const g_node& node) {
    if (status_is_solved(node.status()) || in_trial_mode()) return false;
    const partition* part = node.owner_partition();
    return part && part->solved_mark;
}

namespace {

// A point, or a circle's centre, that sits at the very place of the fixed member it is tied to: a point, or a
// centre. A circle coincident with a point runs through it, and is tied by its rim, not its centre.
bool at_fixed_place(const g_node& node, const d_node& tie, const g_node& twin) {
    const bool coincide = tie.is(d_type::coincident) && node.is_point() && twin.is_point();
    return (tie.is(d_type::concentric) || coincide) && same_location_id(node, twin);
}

// Whether the motion takes a line off the fixed line it lies on, by the resolution: turns it, or moves it
// across.
bool carried_off_the_fixed_line(const g_node& line, const g_node& twin, const transform& motion) {
    // The second cross product measures distance across the fixed line. With that line through
    // (0,0) along (1,0), a point moved to (9,2) gives 2: sliding along the line does not count.
    // Neither does reversing the direction, since opposite directions also have a cross product of
    // zero.
    const vec2 direction = twin.geometry().line_direction();
    const vec2 moved_point = motion.apply_point(line.geometry().line_point());
    const vec2 moved_direction = motion.apply_direction(line.geometry().line_direction());
    return std::abs(cross(moved_direction, direction)) > res_angular() ||
           std::abs(cross(moved_point - twin.geometry().line_point(), direction)) > res_linear();
}

// A line out of its set tied onto a fixed line that lies on it, to the rounding: one that the resolution
// alone puts there goes where the motion takes the piece, onto the line, but not off it, where it would part
// from the fixed line and from its copy in the set. The stand-in that a set keeps for its fixed line is tied
// to the line in the same way, but it is the set's hold on that line, and goes where the set goes.
bool on_fixed_line(const g_node& line, const d_node& tie, const g_node& twin, const transform* motion) {
    if (line.parent_set() || !tie.is(d_type::coincident) || !twin.is_line() ||
        !same_geometry_by_ids(line, twin))
        return false;
    // Without a motion only the close match counts. With one, a line that fails the close match
    // still counts as tied if the motion would take it off.
    return geometries_identical(line.geometry(), twin.geometry(), length_tolerance()) ||
           (motion && carried_off_the_fixed_line(line, twin, *motion));
}

} // namespace

// One qualifying tie is enough. Retired ties, constraints that are not internal and far nodes that
// are not fixed are passed over; the motion matters for lines alone.
bool tied_to_fixed_twin(const g_node& node, const transform* motion) {
    if (!node.is_point() && !node.is_circle() && !node.is_line()) return false;
    for (const half_edge& edge : node.attached_edges()) {
        const d_node& tie = edge.constraint();
        const g_node& twin = edge.far_node();
        if (tie.retired || !is_internal_constraint(tie) || !twin.is_fixed_geometry()) continue;
        if (node.is_line() ? on_fixed_line(node, tie, twin, motion) : at_fixed_place(node, tie, twin))
            return true;
    }
    return false;
}

namespace {

// The walk that takes the unchanged nodes back need not reach all that the walk that found them reached
// through sets, sub-nodes and fixed members. What it misses goes back here: a node reported not changed is
// where the pass found it.
void put_back_unreached(node_set& left_unchanged) {
    for (ring_member* member : left_unchanged.visited())
        put_back_if_marked(static_cast<g_node&>(*member), left_unchanged);
}

} // namespace

// The order matters: the verdict must exist before it can be spread, and walk_parameters must fill
// the set before the two steps that use it. An unresolved node still has its own status lowered by
// the classification, but passes nothing on to its neighbours.
void g_node::mark_not_consistent() {
    const node_status verdict = classify_not_consistent(node_status::unknown);
    node_set left_unchanged;
    walk_parameters(false, nullptr, false, &left_unchanged);
    if (!is(node_status::unresolved)) spread_status(verdict);
    refresh_marked_component(left_unchanged);
    put_back_unreached(left_unchanged);
}

void g_node::spread_status(node_status verdict) {
    edge_stack edges;
    for (half_edge& edge : attached_edges()) edges.push(&edge);
    propagate_over_cycle(*this, edges, verdict);
}

// With a single edge there is no loop to close, so the far node is classified directly, along with
// its radius constraints and the sets above it.
void propagate_over_cycle(g_node&, const edge_stack& edges, node_status code) {
    if (edges.size() == 1) edges[0]->far_node().classify_not_consistent(code);
    const loop_base base(edges);
    status_propagate_visitor visitor(code);
    // The base nodes are marked before any walk begins, and one visitor serves all the edges, so
    // its marks carry over from one walk to the next. The constraints joining the base are lowered
    // here by hand.
    for (g_node* node : base.nodes) visitor.mark().set(*node);
    for (d_node* joining : base.links) joining->lower_status(code);
    for (half_edge* edge : edges) visit_component(edge->node(), visitor);
}

} // namespace rkn
