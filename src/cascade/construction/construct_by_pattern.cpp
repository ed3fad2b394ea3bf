// A member of a pattern is placed as the image of a known one, and a pattern is learnt from known members.
#include "cascade/construction/construction.h"
#include "cascade/match/mirror_queries.h"
#include "cascade/match/pattern_paths.h"
#include "curves/placement/edge_record.h"
#include "curves/placement/pattern_geometry.h"
#include "curves/placement/pattern_member.h"
#include "geometry/relations/symmetry_tests.h"
#include "kinds/patterns/pattern_node.h"
#include "resolution/internal/structure_node.h"

namespace rkn {
namespace {

// Two members, so many steps apart.
struct member_pair {
    // `first` and `second` need not be neighbours: a walk may pass unknown members between them,
    // and `steps` then counts the whole way.
    g_node *first, *second;
    // Null only for the pair that starts a walk, so `pattern()` and the tests built on it must not
    // be called on that one.
    d_node* edge; // the last member edge on the way
    int steps;

    static member_pair across(const link& member) {
        return {member.from, image_across(member), member.constraint, steps_across(member)};
    }

    const internal_geometry& pattern() const { return pattern_of(edge)->geometry(); }
    bool aligned() const {
        return pattern_alignment_test(first->geometry(), second->geometry(), pattern(), steps, res_linear(),
                                      res_angular());
    }
    bool spaced() const {
        return pattern_spacing_test(first->geometry(), second->geometry(), pattern(), steps, res_linear());
    }
    bool both_know(const knowledge& so_far, known aspect) const {
        return so_far.knows(first, aspect) && so_far.knows(second, aspect);
    }
    bool fully_known(const knowledge& so_far) const {
        return so_far.fully_knows(first) && so_far.fully_knows(second);
    }
};

// The parts that have not served to place anything are the ones that are redundant.
verdict verify_pending_parts(const member_pair& pair, const knowledge& so_far) {
    // Both tests have to pass whichever part is pending; the pending parts only choose the
    // verdict. With both pending the constraint placed nothing and is redundant. With one pending,
    // the verdict names that one.
    const verdict outcome = !so_far.direction_pending(pair.edge) ? verdict::position_verified
                            : so_far.position_pending(pair.edge) ? verdict::redundant
                                                                 : verdict::direction_verified;
    return verified_if(pair.aligned() && pair.spaced(), outcome);
}

// The record is built afresh in each call, so a second step starts from the geometry the first one
// left. The comma expression moves the node only after a successful step and then yields true.
// Recording what has become known is left to the caller.
bool move_member(const node_construction& work, const link& edge,
                 bool (*step)(const pair_problem&, transform&)) {
    transform motion;
    return step(edge_record(*edge.edge), motion) && (work.move(motion), true);
}

// The position of a point or a circle's centre takes up both parts of the constraint at once, so
// neither may have been used before, and both are marked afterwards.
verdict place_centre_by(const node_construction& work, const link& edge,
                        bool (*step)(const pair_problem&, transform&)) {
    if (!work.run.direction_pending(edge) || !work.run.position_pending(edge)) return verdict::nothing;
    if (!move_member(work, edge, step)) return verdict::conflict;
    work.run.propagate(work.node, known::position);
    work.run.use_both_parts(edge);
    return verdict::placed;
}

verdict construct_circular_pattern_member(const node_construction& work, const link& edge) {
    construction_run& run = work.run;
    const member_pair pair = member_pair::across(edge);
    // Anchored means that the centre and the partner are both settled, so the image has a definite
    // place and not just a definite direction.
    const bool anchored = run.knows(pattern_of(edge), known::position) && run.fully_knows(pair.second);
    if (anchored && run.fully_knows(work.node)) return verify(edge);
    if (work.node.is_point())
        return anchored ? place_centre_by(work, edge, circular_pattern_step_transform) : verdict::nothing;
    // A line can go ahead without a known centre, because the turn between two members depends on
    // the angle and not on where the centre is.
    if (!work.node.is_line() || !run.knows(pair.second, known::direction) || !run.direction_pending(edge) ||
        !run.position_pending(edge))
        return verdict::nothing;
    if (run.knows(work.node, known::direction))
        return verified_if(pair.aligned(), verdict::direction_verified);
    // The line knows something, but not its direction. It is not moved, and its spacing can be
    // tested only against an anchored pair.
    if (!run.knows_nothing_of(work.node))
        return anchored ? verified_if(pair.spaced(), verdict::position_verified) : verdict::nothing;
    // The rotation comes first, since the step that follows works on the line as already turned.
    if (!move_member(work, edge, circular_pattern_rotation) ||
        !move_member(work, edge, circular_pattern_step_transform))
        return verdict::conflict;
    run.propagate(work.node, known::direction);
    // Without an anchor the line has been moved too, but its offset is not announced as known,
    // because the centre or the partner may still change place.
    if (anchored) run.propagate(work.node, known::offset);
    run.use_both_parts(edge);
    return verdict::placed;
}

verdict check_circular_pattern_node(const node_construction& work, const link& edge) {
    // The pattern node is not itself a member, so the pair to test is taken from the first edge of
    // the structure.
    const member_pair pair = member_pair::across(first_link(edge.constraint->structure()->first_edge()));
    if (work.run.knows(work.node, known::position))
        return pair.fully_known(work.run) && is_a(pair.first, kinds::point | kinds::line)
                   ? verify_pending_parts(pair, work.run)
                   : verdict::nothing;
    // While the centre is unknown, only the directions of two lines can be compared, as these do
    // not depend on it.
    if (!pair.first->is_line() || !pair.both_know(work.run, known::direction) ||
        !work.run.direction_pending(edge))
        return verdict::nothing;
    return verified_if(pair.aligned(), verdict::direction_verified);
}

verdict construct_linear_pattern_member(const node_construction& work, const link& edge) {
    construction_run& run = work.run;
    const member_pair pair = member_pair::across(edge);
    // Points and circles need the pattern's direction and step as well as the partner's position,
    // since their image is the partner moved along a vector.
    if (is_a(work.node, kinds::point | kinds::circle)) {
        if (!run.knows(pair.second, known::position) || !run.fully_knows(pattern_of(edge)))
            return verdict::nothing;
        return run.knows(work.node, known::position)
                   ? verify_pending_parts(pair, run)
                   : place_centre_by(work, edge, linear_pattern_step_transform);
    }
    // For a line the position part alone is at stake: the move settles its offset, and
    // `position_used` is the only mark set.
    if (!work.node.is_line() || !run.knows(pattern_of(edge), known::value) || !run.fully_knows(pair.second) ||
        !run.position_pending(edge))
        return verdict::nothing;
    if (run.knows(work.node, known::offset)) return verified_if(pair.spaced(), verdict::position_verified);
    if (!move_member(work, edge, linear_pattern_step_transform)) return verdict::conflict;
    run.propagate(work.node, known::offset);
    run.use(edge).position_used = true;
    return verdict::placed;
}

// ---- A linear pattern from its members

// The pair as a patterned constraint between them would present it.
class stated_pair {
public:
    // `problem_` holds the address of this object's own `data_`, and pointers to the geometry of
    // both members. The object must therefore stay where it was built and not outlive them. The
    // solver calls below use it as a temporary, which lasts until the call has returned.
    explicit stated_pair(const member_pair& pair)
        : data_(d_type::patterned, nullptr, holder_of(pair.steps), &pair.first->geometry(),
                &pair.second->geometry()),
          problem_{.placed = &pair.pattern(),
                   .given = &pair.first->geometry(),
                   .dimension = &data_,
                   .auxiliary = &pair.second->geometry()} {
        // The refresh comes after the holder has been given its step count, so the data is read
        // with the multiplier in place.
        data_.refresh();
    }

    operator const pair_problem&() const { return problem_; }

private:
    // The multiplier tells the solver how many steps lie between the two members, so that a pair
    // three apart is not taken for neighbours.
    static std::unique_ptr<value_holder> holder_of(int steps) {
        auto holder = std::make_unique<value_holder>(d_type::patterned);
        holder->pattern_multiplier = steps;
        return holder;
    }

    dimension_data data_;
    pair_problem problem_;
};

// Learns the direction and the step of a linear pattern from members already placed. `solve` takes
// directions first, then steps, and last tries two pairs of lines together. Whatever it places is
// recorded through `run_`, so the later pairs verify against it instead of solving again. It
// returns false as soon as `note` refuses an outcome; finding too little to solve is not a
// failure.
class linear_pattern_solve {
public:
    explicit linear_pattern_solve(node_construction& work)
        : work_(work), run_(work.run), pattern_(work.node) {}

    bool solve() {
        // Directions go first because a pair of lines can give the step only when the pattern's
        // direction is known.
        for (const member_pair& pair : known_pairs(&knowledge::direction_pending))
            if (!note(direction_from(pair), pair)) return false;
        std::vector<member_pair> rest;
        // The pairs are walked anew with the position part pending, as this can give other pairs
        // than the first walk did.
        for (const member_pair& pair : known_pairs(&knowledge::position_pending)) {
            const verdict outcome = step_from(pair);
            if (!note(outcome, pair)) return false;
            // Pairs that could say nothing alone are kept. Two of them may still fix the pattern
            // together.
            if (outcome == verdict::nothing) rest.push_back(pair);
        }
        return run_.fully_knows(pattern_) || solve_from_two_line_pairs(rest);
    }

private:
    bool note(verdict outcome, const member_pair& pair) {
        if (outcome == verdict::placed) run_.used.push_back(pair.edge);
        return work_.found.note(outcome, pair.edge);
    }

    // Each known member with the known one before it on a walk along the pattern, the last found first.
    std::vector<member_pair> known_pairs(bool (knowledge::*pending)(constraint_ref) const) const {
        std::vector<member_pair> pairs;
        visited_nodes reached;
        const auto steps = [&](const member_pair& at) {
            // Counting restarts at each known member. With A, C and D known and B unknown in a row
            // of single steps, the walk gives A to C with 2 steps and then C to D with 1.
            const bool restarts = run_.knows(at.second, known::position);
            std::vector<member_pair> next;
            // A link whose part has already been used is not crossed, so the same statement is not
            // counted twice.
            for (link member : links(at.second, d_type::pattern_member))
                if (pattern_of(member) == &pattern_ && image_across(member) && (run_.*pending)(member))
                    next.push_back({restarts ? at.second : at.first, image_across(member), member.constraint,
                                    (restarts ? 0 : at.steps) + steps_across(member)});
            return next;
        };
        const auto arrive = [&](const member_pair& at) {
            // Each member is reached once, which ends the walk on closed chains and keeps a member
            // from being paired twice.
            if (!reached.add(at.second)) return walk::skip;
            if (run_.knows(at.second, known::position)) pairs.push_back(at);
            return walk::descend;
        };
        // One start is not enough where the members fall into groups with no pending link between
        // them, so every known member not yet reached starts a walk of its own.
        for (link edge : links(pattern_, d_type::pattern_member))
            for (g_node* member :
                 {edge.constraint->structure_member_1(), edge.constraint->structure_member_2()})
                if (run_.knows(member, known::position) && reached.add(member))
                    depth_first(member_pair{member, member, nullptr, 0}, steps, arrive);
        // The order is reversed here, so `back()` in the list of remaining pairs is the one found
        // earliest.
        return {pairs.rbegin(), pairs.rend()};
    }

    verdict direction_from(const member_pair& pair) {
        // Two lines are left out, because sliding a line along itself changes nothing and their
        // gap does not show which way the pattern runs.
        if (!is_a(pair.first, kinds::point | kinds::circle)) return verdict::nothing;
        if (run_.knows(pattern_, known::direction))
            return verified_if(pair.aligned(), verdict::direction_verified);
        transform motion;
        if (!is_placed(replace_linear_step_from_points(stated_pair(pair), motion))) return verdict::conflict;
        // The solver also finds the step, held in `offset0`. It is cleared so that only the
        // direction changes, which is all that is recorded here; `step_from` supplies the step.
        motion.offset0 = 0;
        work_.place(motion, known::direction);
        run_.use(pair.edge).direction_used = true;
        return verdict::placed;
    }

    verdict step_from(const member_pair& pair) {
        const bool lines = pair.first->is_line();
        if (lines ? !run_.knows(pattern_, known::direction) : !is_a(pair.first, kinds::point | kinds::circle))
            return verdict::nothing;
        if (run_.knows(pattern_, known::value)) {
            // The places of points and circles are all that their pair states, so a pair that gave the
            // direction has to stay for it.
            const bool gave_direction = !lines && run_.use_of(pair.edge).direction_used;
            return verified_if(pair.spaced(), gave_direction ? verdict::nothing : verdict::position_verified);
        }
        transform motion;
        if (!is_placed((lines ? replace_linear_step_from_lines
                              : replace_linear_step_from_points)(stated_pair(pair), motion)))
            return verdict::conflict;
        // Only the step is passed on. The rest of the motion could turn a direction that is
        // already settled.
        work_.move({.offset0 = motion.offset0});
        run_.add(pattern_, known::value);
        run_.use(pair.edge).position_used = true;
        return verdict::placed;
    }

    bool solve_from_two_line_pairs(std::vector<member_pair>& pairs) {
        // Having fewer than two pairs to combine is no conflict, so the answer is true and the
        // pattern just stays unsolved.
        if (pairs.size() < 2 || !pairs.back().first->is_line()) return true;
        // Copied before `pop_back`, which would end the life of the element.
        const member_pair one = pairs.back();
        pairs.pop_back();
        for (auto other = pairs.rbegin(); other != pairs.rend(); ++other) {
            transform motion;
            if (!other->first->is_line() || parallel(other->first, one.first) ||
                !is_placed(replace_linear_step_from_two_pairs(stated_pair(one), stated_pair(*other), motion)))
                continue;
            // Unlike in `direction_from`, the motion keeps its `offset0`, so direction and step
            // are both set by this one call and the value only has to be added as known.
            work_.place(motion, known::direction);
            run_.add(pattern_, known::value);
            for (d_node* edge : {one.edge, other->edge})
                run_.use(edge).position_used = true, run_.used.push_back(edge);
            // The pattern is now settled, so each remaining pair is checked against it. The one
            // just used is told apart by its address, which holds because the list no longer
            // changes.
            for (const member_pair& pair : pairs)
                if (&pair != &*other && !note(step_from(pair), pair)) return false;
            break;
        }
        return true;
    }

    node_construction& work_;
    construction_run& run_;
    g_node& pattern_;
};

// ---- The centre of a circular pattern from two of its members

bool place_pattern_centre(circular_pattern_node& pattern, g_node& member, visited_nodes& reached,
                          knowledge& so_far) {
    // The first member stays fixed for the whole walk and `steps` adds up from it. Only edges that
    // relate both positions and directions are crossed.
    const auto steps = [&](const member_pair& at) {
        std::vector<member_pair> next;
        for (link edge : links(at.second, d_type::pattern_member))
            if (pattern_of(edge) == &pattern && image_across(edge) && edge.constraint->relates_positions() &&
                edge.constraint->relates_directions())
                next.push_back({&member, image_across(edge), edge.constraint, at.steps + steps_across(edge)});
        return next;
    };
    // The walk stops at the first other member whose position is known. The starting member is in
    // `reached` already, so the walk cannot come back and pair it with itself.
    const auto path =
        depth_first(member_pair{&member, &member, nullptr, 0}, steps, [&](const member_pair& at) {
            return reached.contains(at.second)                ? walk::skip
                   : so_far.knows(at.second, known::position) ? walk::stop
                                                              : (reached.add(at.second), walk::descend);
        });
    transform motion;
    // Two places and the angle between them give the centre. With a quarter turn per step and
    // members two steps apart, that is a half turn, and the centre lies midway between them.
    if (!path || !is_placed(circular_centre_from_two_points(pattern.geometry(), member.geometry(),
                                                            path->back().second->geometry(),
                                                            path->back().steps, motion)))
        return false;
    // All movable twins get the same motion, so that nodes sharing this place stay together.
    for (g_node* twin : movable_bundle(*pattern.reference())) twin->geometry().compose_mode_transform(motion);
    so_far.propagate(*pattern.reference(), known::position);
    // Every edge on the path helped to fix the centre, those between unknown members included, so
    // none of them can serve again.
    for (const member_pair& step : *path) so_far.use_both_parts(step.edge);
    return true;
}

} // namespace

verdict construct_pattern_member_edge(const node_construction& work, const link& edge) {
    g_node& pattern = *pattern_of(edge);
    const bool is_pattern = edge.from == &pattern;
    // A linear pattern is not learnt from a single edge. Its node defers here, and
    // `solve_linear_pattern_locally` looks at all its pairs together.
    if (pattern.is(geometry_kind::linear_pattern))
        return is_pattern ? verdict::defer : construct_linear_pattern_member(work, edge);
    // With no steps per turn there is no angle to place or verify by.
    if (steps_per_turn(pattern) == 0) return verdict::nothing;
    return is_pattern ? check_circular_pattern_node(work, edge)
                      : construct_circular_pattern_member(work, edge);
}

bool solve_linear_pattern_locally(node_construction& work) { return linear_pattern_solve(work).solve(); }

// Places the centres of circular patterns that two known members already determine. Patterns
// without a divisor or a reference, and those whose centre is known, are passed over.
void circular_pattern_centre_step(node_list& nodes, knowledge& so_far) {
    for (g_node* node : current_counts().patterned > 0 ? nodes_of(nodes) : node_snapshot()) {
        auto* pattern = node_cast<circular_pattern_node>(node);
        if (!pattern || pattern->step_divisor() == 0 || !pattern->reference() ||
            so_far.knows(pattern->reference(), known::position))
            continue;
        // Shared by all attempts for this pattern, so a member passed in a failed walk is not
        // walked through again.
        visited_nodes reached;
        for (link edge : links(pattern, d_type::pattern_member)) {
            g_node& member = *edge.constraint->structure_member_1();
            // Lines are no starting point, because the centre is computed from two positions.
            if (edge.constraint->structure()->all_edges_attached() && !member.is_line() &&
                so_far.knows(member, known::position) && reached.add(member) &&
                place_pattern_centre(*pattern, member, reached, so_far))
                break;
        }
    }
}

} // namespace rkn
