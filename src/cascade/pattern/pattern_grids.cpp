// Patterns that make grids with each other: four translations round a rectangle, of which the far side
// repeats the near one, and a circular pattern that turns one translation onto another.
#include "cascade/pattern/pattern_view.h"
#include "curves/placement/pattern_step_search.h"
#include "graph/implied_constraints.h"

#include <array>
#include <cstdlib>

namespace rkn {
namespace {

// ---- Rectangles

// The sides of a walk round a rectangle: the start pattern, the side opposite it, the first turn and the
// side opposite that.
struct rectangle_sides {
    // Sides 0 and 1 are opposite each other, and so are 2 and 3. A walk meets them in the order 0,
    // 2, 1, 3 and ends on 3 or back on 0.
    std::array<linear_pattern_node*, 4> patterns{};
    std::array<int, 4> steps{};

    // Opposite sides are walked in opposite directions, and their patterns may count in opposite
    // senses too, so only the sizes are compared. Steps of 3, -3, 2 and 2 close a rectangle, while
    // 3, -2, 2 and -2 do not.
    bool closed() const {
        return patterns[0] && patterns[1] && patterns[2] && patterns[3] &&
               std::abs(steps[0]) == std::abs(steps[1]) && std::abs(steps[2]) == std::abs(steps[3]);
    }
};

enum class parallel_by : bool { patterns, references };

// A walk along bundles and the member edges of linear patterns, from a member of one pattern back to its
// identity cluster. Whether two patterns run alike is judged by their own direction classes, or by those of
// their reference lines.
class rectangle_search {
public:
    rectangle_search(linear_pattern_node& start, parallel_by judged, constraint_ring& implied)
        : start_pattern_(start), reference_(start.reference()), judged_(judged), implied_(implied) {}

    // `marked_` is kept from one start to the next, so a pair that an earlier walk has crossed is
    // not tried again as a start. `act` reads `closed_`, which describes a rectangle only when
    // `walk` has just returned true.
    bool run() {
        bool acted = false;
        link_list members = member_links(start_pattern_);
        members.reverse();
        for (link member : members) {
            structure_node* pair = member.constraint->structure();
            if (!pair || marked_.contains(pair)) continue;
            start_ = &pair->first();
            rectangle_sides sides;
            sides.patterns[0] = &start_pattern_;
            if (walk(sides) && act()) acted = true;
        }
        return acted;
    }

private:
    // Each frame holds its own copy of the sides and its own position in its edges. Dropping a
    // frame thus restores the steps and patterns as they were before it, with nothing to undo.
    struct frame {
        g_node* node;
        half_edge* came_by;
        rectangle_sides sides;
        int side;
        link_list edges;
        std::size_t next = 0;
    };

    // By patterns, the direction must be known to be parallel. By references it is enough that the
    // lines are not known to be perpendicular, and the closed rectangle then supplies the
    // parallel.
    bool accept_parallel(linear_pattern_node& pattern) const {
        return judged_ == parallel_by::patterns ? parallel(pattern, reference_)
                                                : !perpendicular(reference_, pattern.reference());
    }
    bool accept_perpendicular(linear_pattern_node& pattern, const rectangle_sides& sides) const {
        if (judged_ == parallel_by::patterns) return perpendicular(pattern, reference_);
        // By references, sides 2 and 3 must belong to one pattern, so once the first turn is taken
        // only that pattern may make the second.
        return perpendicular(reference_, pattern.reference()) &&
               (!sides.patterns[2] || sides.patterns[2] == &pattern);
    }

    // The side that a step of the pattern takes from side `side`, if it may take one.
    std::optional<int> side_for(linear_pattern_node& pattern, const rectangle_sides& sides, int side) const {
        // A step either goes on along the present side or turns to the next one, if no pattern has
        // taken that side yet. Any other step is refused.
        const auto& on = sides.patterns;
        switch (side) {
        case 0:
            if (&pattern == on[0]) return 0;
            if (accept_perpendicular(pattern, sides) && !on[2]) return 2;
            return std::nullopt;
        case 1:
            if (&pattern == on[1]) return 1;
            if (accept_perpendicular(pattern, sides) && !on[3]) return 3;
            return std::nullopt;
        case 2:
            if (&pattern == on[2]) return 2;
            // The opposite side must be on a pattern other than the start's, since otherwise there
            // would be nothing to merge.
            if (accept_parallel(pattern) && !on[1] && &pattern != on[0]) return 1;
            return std::nullopt;
        default:
            // A start in the middle of a side is allowed. The walk may go 1 step along side 0,
            // turn, go 3 back along side 1, turn again and finish side 0 with 2 more steps, which
            // makes 3 against -3.
            if (&pattern == on[3] || &pattern == on[0]) return &pattern == on[3] ? 3 : 0;
            return std::nullopt;
        }
    }

    bool enter(g_node& node, half_edge* came_by, const rectangle_sides& sides, int side,
               std::vector<frame>& way) {
        // A node is entered once in the whole search, and its mark stays when the walk backs out
        // of it. This bounds the walk and keeps it from circling.
        if (!marked_.add(node)) return false;
        way.push_back({&node, came_by, sides, side, own_links(node)});
        return true;
    }

    bool walk(const rectangle_sides& from) {
        std::vector<frame> way;
        enter(*start_, nullptr, from, 0, way);
        while (!way.empty()) {
            frame& at = way.back();
            if (at.next == at.edges.size()) {
                way.pop_back();
                continue;
            }
            // The position moves on before the edge is looked at, so that this frame goes on with
            // the next edge when the walk comes back to it.
            const link edge = at.edges[at.next++];
            if (edge.constraint->bundle) {
                // A bundle edge leads to the same geometry under another node, so it changes
                // neither side nor steps. The edge by which the walk arrived is not taken back.
                if (edge.edge != at.came_by) {
                    // `enter` may make `way` grow and move its frames, after which `at` refers to
                    // nothing. What the new frame needs is copied out beforehand, and `at` is not
                    // read after the call.
                    const rectangle_sides sides = at.sides;
                    const int side = at.side;
                    enter(*edge.to, &edge.edge->partner(), sides, side, way);
                }
                continue;
            }
            auto* pattern = node_cast<linear_pattern_node>(pattern_of(edge));
            structure_node* pair = edge.constraint->structure();
            // The mark is set last, so that only pairs of linear patterns use it up. A pair that
            // gets this far is spent even if no side will take it.
            if (!pattern || !edge.is(d_type::pattern_member) || !pair || !marked_.add(pair)) continue;
            g_node* image = image_across(edge);
            const std::optional<int> side = image ? side_for(*pattern, at.sides, at.side) : std::nullopt;
            if (!side) continue;
            rectangle_sides sides = at.sides;
            sides.patterns[*side] = pattern;
            sides.steps[*side] += steps_across(edge);
            // An id below 1 stands for no cluster, and two nodes without one must not pass for the
            // same place.
            if (image->cluster_id() >= 1 && image->cluster_id() == start_->cluster_id()) {
                closed_ = sides;
                // Coming back is not enough, as the way may have missed a side or have unequal
                // ones. The search then goes on with the other edges, and the next return
                // overwrites `closed_`.
                if (closed_.closed()) return true;
                continue;
            }
            enter(*image, &edge.edge->partner(), sides, *side, way);
        }
        return false;
    }

    // The far side repeats the near one: its pairs are re-made on the near side's pattern.
    static bool replace_pattern(linear_pattern_node* old_pattern, linear_pattern_node* kept,
                                bool same_sense) {
        // A pattern without pairs has nothing left to move, which also keeps an already emptied
        // one from counting as a new change.
        if (!old_pattern || !kept || old_pattern == kept || pairs_of(*old_pattern).empty()) return false;
        old_pattern->merge_pattern_into(*kept, same_sense ? 1 : -1);
        return true;
    }

    bool act() {
        const auto& on = closed_.patterns;
        const auto& steps = closed_.steps;
        if (judged_ == parallel_by::patterns) {
            // The walk goes along opposite sides in opposite directions. Steps of 3 and -3
            // therefore mean that both patterns count the same way, and 3 and 3 that they count
            // against each other, so that the steps change sign in the merge.
            const bool first = replace_pattern(on[1], on[0], steps[0] != steps[1]);
            // Both merges are done before the results are combined, since `||` on the calls
            // themselves would skip the second when the first succeeds.
            const bool second = replace_pattern(on[3], on[2], steps[2] != steps[3]);
            return first || second;
        }
        // Here the two directions were not known to be parallel, so that is implied between the
        // reference lines, and it is done before the merge. Sides 2 and 3 need no merge, as they
        // are already one pattern.
        g_node *far_reference = on[1]->reference(), *near_reference = on[0]->reference();
        if (far_reference && near_reference && may_be_joined(far_reference, near_reference))
            add_internal_d_node(*far_reference, d_type::parallel, *near_reference, implied_);
        replace_pattern(on[1], on[0], steps[0] != steps[1]);
        return true;
    }

    linear_pattern_node& start_pattern_;
    g_node* reference_;
    parallel_by judged_;
    constraint_ring& implied_;
    g_node* start_ = nullptr;
    rectangle_sides closed_;
    // This holds the nodes entered as well as the pairs crossed.
    visited_nodes marked_;
};

// ---- Translations turned by a rotation

pattern_step_filter aspect_filter(bool directions, const d_node* excluded = nullptr) {
    // Exactly one aspect is asked for, so a direction is never argued from pairs that give only
    // positions, or the other way round.
    return {.needs_directions = directions, .needs_positions = !directions, .excluded = excluded};
}

bool keeps_aspect(const d_node& member, bool directions) {
    return directions ? member.relates_directions() : member.relates_positions();
}

// The member turns x onto y by s steps. When a translation of x is turned likewise onto a translation of y,
// by the same steps of another pattern, and so are all the pairs of the first translation, the member's
// direction or position follows from the two translations.
void release_rotated_linear_patterns(const std::vector<linear_pattern_node*>& linear,
                                     circular_pattern_node& turn, d_node& member, bool directions) {
    structure_node& parts = *member.structure();
    g_node &x = parts.first(), &y = parts.second();
    const int s = steps_of(parts);
    // The member's own edge is left out of every search along the rotation. Otherwise the member
    // could serve as proof of itself and be released with nothing left to replace it.
    const pattern_step_filter turned = aspect_filter(directions, &parts.reference_edge());
    for (linear_pattern_node* along : linear) {
        const std::vector<structure_node*> pairs = pairs_of(*along);
        for (structure_node* pair : pairs) {
            if (!keeps_aspect(pair->reference_edge(), directions)) continue;
            // The pair may hold `x` at either end. `near` is that end and `far` the other, and the
            // steps are counted from `near` to `far` to suit.
            g_node* near = identical(pair->first(), x)    ? &pair->first()
                           : identical(pair->second(), x) ? &pair->second()
                                                          : nullptr;
            if (!near) continue;
            g_node& far = *pair->other_end(*near);
            g_node* turned_far = pattern_image_of(turn, far, s, turned);
            if (!turned_far) continue;
            const int t = pair->reference_edge().pattern_multiplier(*near, far);
            for (linear_pattern_node* other : linear) {
                if (other == along) continue;
                // Two routes lead from `x`: by t steps of `along` and then the turn, or by the
                // turn to `y` and then t steps of `other`. Only if both end on the same geometry
                // does the rotation carry the one translation onto the other, as when x moved by 2
                // and turned meets y moved by 2.
                g_node* carried = pattern_image_of(*other, y, t, aspect_filter(directions));
                if (!carried || !identical(carried, turned_far)) continue;
                // If the reference lines are also tied by the same turn through s steps, that tie
                // repeats what the translations show. The first step on its path that still gives
                // a direction loses it, and the loop ends there so that the rest keep theirs.
                if (directions && along->reference() && other->reference())
                    if (const std::optional<pattern_path> path =
                            find_link_through(*along->reference(), *other->reference(), turn);
                        path && path->steps == s)
                        for (g_node* step : path->structures)
                            if (auto* step_parts = node_cast<structure_node>(step);
                                step_parts && step_parts->relates_directions()) {
                                step_parts->release_direction();
                                break;
                            }
                // A second pair of `along` has to confirm the turn before the member gives
                // anything up. One that matches is enough.
                for (structure_node* second : pairs) {
                    if (second == pair || !keeps_aspect(second->reference_edge(), directions)) continue;
                    g_node &a = second->first(), &b = second->second();
                    g_node* a_turned = pattern_image_of(turn, a, s, turned);
                    g_node* b_turned = pattern_image_of(turn, b, s, turned);
                    if (!a_turned || !b_turned) continue;
                    // The turned `a`, carried by the steps of the second pair, must meet the
                    // turned `b`. Neither turn may use the member, so the match holds without it.
                    g_node* a_carried =
                        pattern_image_of(*other, *a_turned, steps_of(*second), aspect_filter(directions));
                    if (a_carried && identical(a_carried, b_turned))
                        directions ? parts.release_direction() : parts.release_position();
                }
            }
        }
    }
}

} // namespace

bool step_linear_pattern_rectangles(partition& part) {
    if (part.counts.patterned < 3) return false;
    bool acted = false;
    for (parallel_by judged : {parallel_by::patterns, parallel_by::references}) {
        // The list is fetched again for each way of judging, because merges in the first pass may
        // have changed the patterns. The stricter judgement by patterns goes first.
        const std::vector<linear_pattern_node*> last_first = patterns_of<linear_pattern_node>(part);
        for (auto pattern = last_first.rbegin(); pattern != last_first.rend(); ++pattern)
            if (rectangle_search(**pattern, judged, part.internal_constraint_list).run()) acted = true;
    }
    return acted;
}

void step_linear_in_circular_patterns(partition& part) {
    if (part.counts.patterned < 3) return;
    const std::vector<linear_pattern_node*> last_first = patterns_of<linear_pattern_node>(part);
    const std::vector<linear_pattern_node*> linear(last_first.rbegin(), last_first.rend());
    const std::vector<circular_pattern_node*> circular = patterns_of<circular_pattern_node>(part);
    // A rotation is compared with one translation turned onto another, so two different linear
    // patterns are needed.
    if (linear.size() < 2 || circular.empty()) return;
    for (auto turn = circular.rbegin(); turn != circular.rend(); ++turn) {
        const std::vector<structure_node*> pairs = pairs_of(**turn);
        if (pairs.size() < 3) continue;
        for (structure_node* pair : pairs) {
            d_node& member = pair->reference_edge();
            // Direction and position are argued separately, each from pairs that give that same
            // aspect, so a member may lose one and keep the other.
            if (member.relates_directions()) release_rotated_linear_patterns(linear, **turn, member, true);
            if (member.relates_positions()) release_rotated_linear_patterns(linear, **turn, member, false);
        }
    }
}

} // namespace rkn
