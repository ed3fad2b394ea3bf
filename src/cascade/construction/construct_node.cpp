// Works out as much of one node as its known neighbours determine.
#include "cascade/construction/construction.h"
#include "cascade/match/geometry_sides.h"
#include "cascade/match/image_pruning.h"
#include "curves/placement/analyse.h"
#include "curves/placement/replace.h"
#include "geometry/relations/identity_tests.h"
#include "numeric/subproblem.h"
#include "resolution/internal/structure_node.h"

#include <algorithm>
#include <tuple>

namespace rkn {
namespace {

int coincidence_weight(const link& edge, incidence_memo& incidences) {
    g_node &own = *edge.from, &other = *edge.to;
    if (own.is_point())
        return 10 - other.offset_root_node().is_parametric_or_spline() + (other.is_line() && own.is_fixed());
    if (!own.is_line()) return 10;
    // Looks for a circle through the other end that also touches this line; one is enough to raise
    // the weight.
    const bool at_tangency =
        static_cast<bool>(incidences.incidences(other, kinds::circle).first_where([&](link circle) {
            return touches(circle, own);
        }));
    return 10 + at_tangency + other.is_fixed();
}

// The heavier constraints are used first, so the lighter ones are those found redundant.
int constraint_order_weight(const link& edge, incidence_memo& incidences) {
    switch (edge.constraint->type()) {
    case d_type::angle:
    case d_type::concentric:
    case d_type::parallel: return 20;
    case d_type::equal_radius: return 19;
    case d_type::equal_major_radius: return 18;
    case d_type::equal_minor_radius: return 17;
    case d_type::perpendicular: return 12;
    case d_type::coincident: return coincidence_weight(edge, incidences);
    case d_type::tangent: return 5;
    case d_type::distance: return 4;
    case d_type::symmetry_member: return 2;
    case d_type::symmetry_axis: return 1;
    default: return 0;
    }
}

bool is_point_of_line(const link& edge) {
    return edge.from->is_line() && edge.is(d_type::coincident) && edge->is_point();
}

// A line is best placed by the two of its points that lie farthest apart. They are the extremes along it.
void promote_farthest_points(std::span<link> edges) {
    // Only acts when the two front links are both points of a line. With a heavier constraint such
    // as a parallel in front, the order stays as sorted.
    if (edges.size() < 3 || !is_point_of_line(edges[0]) || !is_point_of_line(edges[1])) return;
    const auto farthest_from = [&](link from) {
        link best = from;
        for (link edge : edges)
            if (is_point_of_line(edge) && distance(position_of(edge), position_of(from)) >
                                              distance(position_of(best), position_of(from)))
                best = edge;
        return best;
    };
    // Two sweeps suffice, since the point farthest from any point of a line is an extreme. With
    // points at 0, 3, -5 and 10 along it, the first sweep from 0 finds 10, and the second from 10
    // finds -5.
    const link one = farthest_from(edges[0]), other = farthest_from(one);
    std::stable_partition(edges.begin(), edges.end(),
                          [&](link edge) { return edge == one || edge == other; });
}

// Heaviest first, then by the numbers of the two ends; ties keep the order in which the links came.
void order_constraints(std::span<link> edges, incidence_memo& incidences) {
    struct keyed_link {
        int weight, from, to, place;
        link edge;
    };
    small_vector<keyed_link, 8> keyed;
    // The weight is negated so that an ascending sort puts the heaviest first: a parallel gets -20
    // and comes before a tangency at -5.
    for (std::size_t i = 0; i < edges.size(); ++i)
        keyed.push_back({-constraint_order_weight(edges[i], incidences), edges[i].from->get_number(),
                         edges[i]->get_number(), static_cast<int>(i), edges[i]});
    // `place` differs for each link, so no two keys are equal and the result does not depend on
    // std::sort, which is not stable.
    std::sort(keyed.begin(), keyed.end(), [](const keyed_link& a, const keyed_link& b) {
        return std::tie(a.weight, a.from, a.to, a.place) < std::tie(b.weight, b.from, b.to, b.place);
    });
    for (std::size_t i = 0; i < edges.size(); ++i) edges[i] = keyed[static_cast<int>(i)].edge;
    promote_farthest_points(edges);
}

// Without a structure the far end is the only other member. With one, its parts give the members,
// and the node that the link starts from is left out.
void add_far_members(const link& edge, construction_nodes& nodes) {
    const structure_node* structure = edge.constraint->structure();
    if (!structure) return nodes.push_back(edge.to);
    for (const d_node* part : structure->edges())
        if (&part->first() != edge.from) nodes.push_back(&part->first());
}

// The freedoms that several constraints may take at once; none for a node that is placed aspect by aspect.
int freedoms_to_solve(g_node& node, const knowledge& so_far) {
    if (is_a(node, kinds::curve) ||
        (is_a(node, kinds::point | kinds::line) && !so_far.knows_nothing_of(node)))
        return 0;
    // A circle is solved as a whole only while its position is unknown: a known radius leaves the
    // two freedoms of its centre, otherwise there are three.
    if (!node.is(geometry_kind::circle)) return node.freedom_count;
    return so_far.knows(node, known::position) ? 0 : so_far.knows(node, known::radius) ? 2 : 3;
}

// While it lives the placements take the shared values of the constraints as found.
class values_taken_as_resolved {
public:
    explicit values_taken_as_resolved(std::span<const link> edges) {
        for (link edge : edges)
            if (g_node* unknown = length_class(edge))
                saved_.emplace_back(unknown, unknown->status()), unknown->set_status(node_status::resolved);
    }
    ~values_taken_as_resolved() {
        // Restores from the back because two constraints may share one unknown. Its second entry
        // then holds `resolved`, and its first, undone last, brings back the status it really had.
        for (; !saved_.empty(); saved_.pop_back()) saved_.back().first->set_status(saved_.back().second);
    }

private:
    std::vector<std::pair<g_node*, node_status>> saved_;
};

bool solve_circle_numerically(g_node& circle, half_edge& a, half_edge& b, half_edge& c) {
    subproblem problem(&circle, gather_scope::restricted);
    if (!subproblem_add_bundle(problem, &a, &b, &c)) return false;
    subproblem_prepare(problem);
    return is_solved(subdiagram_solve(problem, {.realign = true, .restore_first = true}));
}

} // namespace

// Without symmetries, patterns or equal distances there is nothing to repeat a contact, so the
// links are not read.
void construction_run::prune_images_of_contacts(g_node& node) {
    const kind_counts& counts = current_counts();
    if (counts.symmetries == 0 && counts.patterned == 0 && counts.equal_distances == 0) return;
    for (d_type type : {d_type::coincident, d_type::tangent})
        for (link contact : links(node, type))
            if (contact.attached() && fully_knows(contact)) {
                prune_images(*contact.constraint, used);
                prune_offset_copies(*contact.constraint, used);
            }
}

// Only records. Constraints stay untouched until `apply`, so a conflict found later in the same
// construction can still drop what was noted. Placed, deferred and idle verdicts pass through as
// true.
bool findings::note(verdict found, constraint_ref constraint) {
    if (found == verdict::redundant) redundant.push_back(constraint.get());
    if (found == verdict::direction_verified) direction_verified.push_back(constraint.get());
    if (found == verdict::position_verified) position_verified.push_back(constraint.get());
    return found != verdict::conflict;
}

// The constraints noted as verified must have a structure, since it is used here without a test.
void findings::apply() const {
    for (d_node* constraint : redundant) prune(constraint);
    for (d_node* edge : direction_verified) edge->structure()->release_direction();
    for (d_node* edge : position_verified) edge->structure()->release_position();
}

void node_construction::move(const transform& motion) const {
    for (g_node* twin : bundle_) twin->geometry().compose_mode_transform(motion);
}

// Runs while the constructor still initialises members. It may read `run`, which is declared ahead
// of `offered_`, but not the members declared after that one.
bool node_construction::is_offered(const node_stack& bundle) const {
    return std::any_of(bundle.begin(), bundle.end(), [&](const g_node* twin) { return run.offered(*twin); });
}

// A conflict leaves the bundle unknown, but for its fixed geometry: that is known where it stands, and a
// construction that took it for unknown would move it.
void node_construction::forget() const {
    for (g_node* twin : bundle_)
        if (!is_anchor(twin)) run.replace(twin, known::nothing);
}

void node_construction::construct() {
    // Read before the propagation, so that whatever the node gains from its twins also counts as a
    // change and wakes the neighbours below.
    const known before = run.of(node);
    if (bundle_.size() > 1 && !run.fully_knows(node)) run.propagate(node, known::nothing);
    construction_links edges;
    // Most nodes are offered nothing, and their constraints are not read.
    if (offered_)
        for (link edge : all_links(node))
            if (!is_adjustable_dimension(edge)) edges.push_back(edge);
    // Where none of them can act, they need no order either.
    if (std::any_of(edges.begin(), edges.end(), [&](const link& edge) { return may_act(edge); })) {
        order_constraints(edges, run.incidences);
        // The second pass retries what the first deferred, now that other constraints may have
        // placed something. `exchange` empties the list, so it ends up with only those deferred
        // twice; the temporary it returns lives until the condition is evaluated.
        if (!classify_all(edges, true) || !classify_all(std::exchange(deferred_, {}), false)) return forget();
        // No `forget` here: `solve_locally` calls it itself when a conflict shows after the node
        // has moved. Either way the findings are not applied.
        if (!solve_locally()) return;
        found.apply();
    }
    // Neighbours are woken only if the node's knowledge changed. They go in backwards and the
    // worklist reverses them again, so of A, B and C it takes up C first.
    for (int next = waiting_.size(); run.of(node) != before && next-- > 0;)
        run.revisit.push_back(&waiting_[next]->containing_set_or_self());
    if (run.fully_knows(node)) run.prune_images_of_contacts(node);
}

bool node_construction::classify_all(std::span<const link> edges, bool first_pass) {
    for (link edge : edges) {
        if (first_pass && (edge.constraint->retired || run.is_used_up(edge))) continue;
        const verdict outcome = classify(edge);
        if (!found.note(outcome, edge)) return false;
        if (outcome == verdict::defer) deferred_.push_back(edge);
        if (outcome == verdict::placed) run.used.push_back(edge);
        const bool idle = first_pass && outcome == verdict::nothing;
        // The far ends wait if the constraint did nothing on the first pass, or placed this node
        // and still has something left to say.
        if (idle || (outcome == verdict::placed && !run.is_used_up(edge))) add_far_members(edge, waiting_);
        if (idle && length_class(edge)) waiting_.push_back(length_class(edge));
    }
    return true;
}

// The shared values count as resolved until this returns, the numeric attempt included. That
// attempt does not write `motion`, which stays as the caller made it.
bool node_construction::place_by(std::span<const link> edges, transform& motion) {
    const values_taken_as_resolved values(edges);
    if (edges.size() != 2 && edges.size() != 3) return false;
    half_edge &a = *edges[0].edge, &b = *edges[1].edge;
    if (edges.size() == 2) {
        const configuration_result which = configuration_of_constraint_pair(a, b);
        return which.found() && is_placed(replace_geometry_two(a, b, which.code, {}, motion));
    }
    half_edge& c = *edges[2].edge;
    const configuration_result which = configuration_of_three_geometries(node, a, b, c, nullptr, false);
    if (which.found()) return is_placed(replace_geometry_three(node, a, b, c, which.code, false, motion));
    return node.is_circle() && solve_circle_numerically(node, a, b, c);
}

// False when the attempt fails, or leaves a constraint in conflict.
bool node_construction::solve_locally() {
    if (deferred_.empty()) return true;
    if (node.is(geometry_kind::linear_pattern)) return solve_linear_pattern_locally(*this);
    const int open = freedoms_to_solve(node, run);
    // With too few constraints the node is left for a later visit. That is no failure, so what was
    // found so far still takes effect.
    if (open == 0 || deferred_.size() < open) return true;
    // With a surplus the heaviest place the node and the rest are checked against it. For a circle
    // with three freedoms and five constraints, numbers 2, 1 and 0 place it, then 3 and 4 are
    // classified.
    if (deferred_.size() > open) order_constraints(deferred_, run.incidences);
    // The first that were deferred, the last of them first.
    construction_links placing;
    for (int next = open; next-- > 0;) placing.push_back(deferred_[next]);
    transform motion;
    if (!place_by(placing, motion)) return false;

    const auto is_line_through = [](const link& edge) {
        return edge.is(d_type::coincident) && edge->is_line();
    };
    // Two placing lines that are one and the same say the same thing. The first is noted as
    // redundant and dropped before the loop below would mark it as used.
    if (is_line_through(placing[0]) && is_line_through(placing[1]) &&
        geometries_identical(placing[0]->geometry(), placing[1]->geometry())) {
        found.note(verdict::redundant, placing[0]);
        placing.erase_at(0);
    }
    // The move comes before the remaining constraints are classified, as they have to be tested
    // against the node where it now stands.
    move(motion);
    for (g_node* turned : run.propagate_all_aspects(node))
        if (!identical(turned, node)) run.revisit.push_back(turned);
    for (link edge : placing) run.use(edge).spent = true, run.used.push_back(edge);
    // What took no part in the placing must agree with the result. A conflict takes the knowledge
    // back from the bundle.
    for (int i = open; i < deferred_.size(); ++i)
        if (!found.note(classify(deferred_[i]), deferred_[i])) return forget(), false;
    return true;
}

} // namespace rkn
