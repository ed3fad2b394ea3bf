// Places a set by several constraints at once: in closed form where there is one, else numerically.
#include "cascade/construction/set_construction.h"
#include "cascade/match/geometry_sides.h"
#include "curves/measure/dependence.h"
#include "curves/pairs/distance_angle.h"
#include "curves/pairs/match.h"
#include "curves/pairs/moved_copy.h"
#include "curves/placement/analyse.h"
#include "curves/placement/edge_record.h"
#include "curves/placement/replace.h"
#include "geometry/relations/identity_tests.h"
#include "geometry/relations/jig.h"
#include "graph/edge_walk.h"
#include "graph/node_predicates.h"
#include "host/context.h"
#include "kinds/sets/set_node.h"
#include "numeric/subproblem.h"
#include "resolution/apply_solution.h"

#include <algorithm>

namespace rkn {
namespace {

// Whether a constraint other than a tie joins two geometries on the way, leaving out the copy, and is not
// met.
bool unmet_constraint_on_the_way(const std::vector<g_node*>& way, const g_node& copy) {
    const auto on_the_way = [&](const g_node& node) {
        return &node != &copy && std::find(way.begin(), way.end(), &node) != way.end();
    };
    for (g_node* node : way)
        for (half_edge& side : node->attached_edges()) {
            d_node& constraint = side.constraint();
            if (!constraint.bundle && !constraint.retired && on_the_way(side.far_node()) &&
                !constraint.check_satisfied())
                return true;
        }
    return false;
}

// Whether the set of the copy holds, on the copy's spot, another point that stands for fixed geometry. The
// spot then stays, and so does every copy on it.
bool keeps_fixed_geometry_on_the_spot_of(const g_node& copy) {
    return std::ranges::any_of(*copy.parent_set()->member_list(), [&](const g_node& member) {
        return &member != &copy && member.original_node().is_fixed() && member.is_point() &&
               points_coincide(member.geometry(), copy.geometry());
    });
}

// The rigid sets that hold the geometry or a copy that an identity ties to it.
small_vector<const g_node*, 4> rigid_sets_holding(const g_node& geometry) {
    small_vector<const g_node*, 4> sets;
    const auto add = [&](const g_node& node) {
        const g_node* set = node.parent_set();
        if (set && set->is(geometry_kind::set) && std::find(sets.begin(), sets.end(), set) == sets.end())
            sets.push_back(set);
    };
    add(geometry);
    for (const half_edge& tie : geometry.attached_edges())
        if (tie.constraint().bundle && !tie.constraint().retired) add(tie.far_node());
    return sets;
}

// Whether one of the given rigid sets holds the geometry.
bool held_by_one_of(const g_node& geometry, const small_vector<const g_node*, 4>& sets) {
    return std::ranges::any_of(rigid_sets_holding(geometry), [&](const g_node* set) {
        return std::find(sets.begin(), sets.end(), set) != sets.end();
    });
}

// Whether a constraint other than a tie that is not met joins geometry of the way, leaving out the copy, to
// geometry that one rigid set holds with it. The set cannot give way to it, so the analysis finds that set
// over-defined and leaves it where it stands, and the way's geometry with it: what the way makes one with
// the copy then holds no longer. Where the copy's spot is held by fixed geometry, it stays all the same.
bool unmet_within_a_rigid_set_on_the_way(const std::vector<g_node*>& way, const g_node& copy) {
    if (keeps_fixed_geometry_on_the_spot_of(copy)) return false;
    for (g_node* node : way) {
        if (node == &copy) continue;
        const small_vector<const g_node*, 4> holding = rigid_sets_holding(*node);
        if (holding.empty()) continue;
        for (half_edge& side : node->attached_edges()) {
            d_node& constraint = side.constraint();
            if (constraint.bundle || constraint.retired || constraint.check_satisfied()) continue;
            if (held_by_one_of(side.far_node(), holding)) return true;
        }
    }
    return false;
}

// Whether a point that an identity ties to another copy on the copy's spot has a distance to a point on the
// way. The set cannot part copies on one spot, and the way makes that point one with the spot as well: the
// distance then asks apart what the set holds together, or repeats it, and either way the analysis finds the
// loop over defined there, as it would for a conflict on the way itself.
bool holds_apart_what_the_set_keeps_on_one_spot(const std::vector<g_node*>& way, const g_node& copy) {
    const auto on_the_spot = [&](const g_node& twin) {
        return &twin != &copy && twin.parent_set() == copy.parent_set() && twin.is_point() &&
               points_coincide(twin.geometry(), copy.geometry());
    };
    const auto tied_to_the_spot = [&](const g_node& point) {
        return std::ranges::any_of(point.attached_edges(), [&](const half_edge& tie) {
            return tie.constraint().bundle && !tie.constraint().retired && on_the_spot(tie.far_node());
        });
    };
    if (keeps_fixed_geometry_on_the_spot_of(copy)) return false;
    for (g_node* node : way) {
        if (!node->is_point()) continue;
        for (half_edge& side : node->attached_edges()) {
            d_node& length = side.constraint();
            g_node& far = side.far_node();
            if (!length.is(d_type::distance) || length.retired || !far.is_point() ||
                std::find(way.begin(), way.end(), &far) != way.end())
                continue;
            if (tied_to_the_spot(far)) return true;
        }
    }
    return false;
}

// Whether the identity joins the set's copy of a point, such as a control point of its spline, to the point
// that the copy stands for, where the coincidences of the host lead from that point back into the set, to a
// member or another copy, through geometry that a constraint between two of them does not let lie together.
// The copy lies on the point then only as that over defined bundle was put, and the identity closes a loop
// through the set and that conflict which the analysis must see: pruned, it would let the point go its own
// way from the set. Where the way back into the set passes by the conflict, the loop takes no part in it.
bool ties_copy_to_an_over_defined_bundle(const link& identity) {
    g_node& copy = *identity.from;
    if (!identity.constraint->bundle || !copy.stands_in() || &copy.original_node() != identity.to)
        return false;
    node_set entered;
    entered.set(copy);
    entered.set(*identity.to);
    for (edge_walk walk(identity.to->attached_edges()); half_edge* edge = walk.next();) {
        const d_node& tie = edge->constraint();
        g_node& twin = edge->far_node();
        if (!tie.bundle || tie.retired || !entered.set(twin)) continue;
        if (twin.parent_set() == copy.parent_set()) {
            std::vector<g_node*> way{identity.to};
            walk.for_each_step([&](half_edge& step) { way.push_back(&step.far_node()); });
            if (unmet_constraint_on_the_way(way, copy) || unmet_within_a_rigid_set_on_the_way(way, copy) ||
                holds_apart_what_the_set_keeps_on_one_spot(way, copy))
                return true;
        }
        walk.descend(twin.attached_edges());
    }
    return false;
}

// A set keeps the radii of its circles.
int freedoms_taken(const link& edge) {
    return edge.constraint->configuration() - (edge.constraint->bundle && edge.from->is_circle());
}

transform onto_line(const link& edge) {
    edge_record pair(*edge.edge);
    transform motion;
    if (edge.constraint->bundle) return transform_by_kind(*pair.placed, *pair.given, motion), motion;
    transform_match_direction_nearer(*pair.placed, *pair.given, motion);
    pair.value = edge.constraint->current_value();
    move_line_to_line(pair.on(moved_copy(*pair.placed, motion)), motion);
    return motion;
}

bool is_point_identity(const link& edge) { return edge.constraint->bundle && edge.from->is_point(); }

// Whether a turn of the set about the spot would move none of its members: its points all lie there and its
// circles are centred there, so the turn that ties on that spot leave open changes nothing.
bool turn_moves_nothing_about(set_g_node& set, vec2 centre) {
    const transform quarter_turn = transform::rotation_about(centre, 1, 0);
    for (g_node* member : members_of_set(set))
        if (!unmoved_by(member->geometry(), quarter_turn)) return false;
    return true;
}

// Whether a point identity adds nothing to the ties already taken to place the set. One of them ties a
// point of the set that lies on the same spot as this one's, or is this very point tied to another twin, and
// once that tie has put the spot in place this one can fix no turn of the set: together the two take the
// freedoms of one. Where a turn about the spot moves no member at all, the set has no turn left to fix, and
// the two place it as fully as any other pair. Whether the twins meet on one spot too is left to the
// classification that follows the placement, which checks the tie: it holds where they do, and conflicts
// where they do not.
bool repeats_a_place(const link& edge, const std::vector<link>& placing, set_g_node& set) {
    if (!is_point_identity(edge)) return false;
    const g_node& point = *edge.from;
    const auto ties_the_same_spot = [&](const link& taken) {
        return is_point_identity(taken) && points_coincide(taken.from->geometry(), point.geometry());
    };
    if (std::none_of(placing.begin(), placing.end(), ties_the_same_spot)) return false;
    return !turn_moves_nothing_about(set, position_of(edge.from));
}

// Where a set and its members stand, so that a trial the placement turns down leaves nothing behind: a
// constraint that holds only where that trial put the set is not held by what the placement took.
class set_position {
public:
    explicit set_position(set_g_node& set) {
        keep(set);
        for (g_node* member : members_of_set(set)) keep(*member);
    }

    void restore() const {
        for (const auto& [geometry, record] : records_) geometry->mode_record() = record;
        for (g_node* node : dependent_) node_reevaluate(*node, false);
    }

private:
    void keep(g_node& node) {
        if (node.is_parameter_like()) return;
        records_.emplace_back(&node.geometry(), node.geometry().mode_record());
        if (is_dependence_first_end(node)) dependent_.push_back(&node);
    }

    std::vector<std::pair<internal_geometry*, transform>> records_;
    std::vector<g_node*> dependent_;
};

} // namespace

// One line of the set is put onto a known line. Those of its parallels that then hold are redundant.
void set_construction::preplace_on_lines() {
    const bool keeps_anchor = !run_.trial_set || run_.trial_set == &set_;
    g_node* reference =
        keeps_anchor && is_a(set_.single_fixed_member, kinds::line) ? set_.single_fixed_member : nullptr;
    for (std::size_t i = deferred_.size(); i-- > 0;) {
        const link edge = deferred_[i];
        if (!edge.from->is_line() || !edge->is_line() || !run_.fully_knows(edge) ||
            !(edge.constraint->bundle || edge.is(d_type::distance)))
            continue;
        if (!reference) {
            reference = edge.to;
            if (!set_.is_fixed() || !keeps_anchor) move(onto_line(edge));
        } else if (parallel(edge, reference) &&
                   directions_parallel(edge.from->geometry(), reference->geometry()) &&
                   edge.constraint->check_satisfied()) {
            found_.note(verdict::redundant, edge);
            deferred_.erase(deferred_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// Two points of the set lie on a line of which only the direction is known.
void set_construction::take_direction_from_points() {
    const auto is_directed_only = [&](const link& edge) {
        return run_.knows(edge, known::direction) && !run_.fully_knows(edge);
    };
    link_list on_lines;
    for (link edge : deferred_)
        if (is_directed_only(edge) && edge.from->is_point() && edge->is_line()) on_lines.push_back(edge);
    std::erase_if(deferred_, is_directed_only);
    const link first = on_lines.first();
    const link second = on_lines.inside(first).first_where(
        [&](link edge) { return distance(position_of(edge.from), position_of(first.from)) > res_linear(); });
    if (!second || run_.fully_knows(set_)) return;
    transform turn;
    transform_match_direction_nearer(
        internal_line(position_of(first.from), position_of(second.from) - position_of(first.from)),
        first->geometry(), turn);
    move(turn);
    run_.add(set_, known::direction);
    for (g_node* member : members_of_set(set_))
        if (is_oriented(member->kind()) && !run_.knows(member, known::direction))
            run_.propagate(*member, known::direction);
    spend(first);
    spend(second);
}

// Those that take the most freedoms are used first; last come those that are likely to repeat others.
void set_construction::order_by_freedoms() {
    enum group { spare, single, single_tangency, pair, triple };
    std::unordered_map<const g_node*, int> open;
    std::vector<std::pair<group, link>> grouped;
    link_list tangencies;
    for (auto next = deferred_.rbegin(); next != deferred_.rend(); ++next) {
        const link edge = *next;
        int& left = open.try_emplace(edge.from, edge.from->freedom_count).first->second;
        const int taken = edge.constraint->configuration();
        const bool counts = left > 0 && !edge.is(d_type::symmetry_member) && !edge.is(d_type::pattern_member);
        if (counts) left -= taken;
        const group found = !counts || !tangencies.parallel_to(edge).empty() ? spare
                            : taken > 2                                      ? triple
                            : taken == 2                                     ? pair
                            : edge.is(d_type::tangent)                       ? single_tangency
                                                                             : single;
        if (found == single_tangency && tangencies.size() < 3) tangencies.push_back(edge);
        grouped.emplace_back(found, edge);
    }
    std::stable_sort(grouped.begin(), grouped.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::transform(grouped.rbegin(), grouped.rend(), deferred_.begin(),
                   [](const auto& entry) { return entry.second; });
}

// With its direction known, a set that has points on two parallels needs only the first.
bool set_construction::place_on_parallel_lines(const std::vector<link>& edges) {
    const auto is_point_on_line = [](const link& edge) {
        return edge.is(d_type::coincident) && edge.from->is_point() && edge->is_line();
    };
    if (edges.size() != 2 || !run_.knows(set_, known::direction) || !is_point_on_line(edges[0]) ||
        !is_point_on_line(edges[1]) || !parallel(edges[0], edges[1]))
        return false;
    transform motion;
    configuration_of_shape_pair(*edges[0].edge);
    replace_geometry_one(*edges[0].edge, {.translate_only = true}, motion);
    move(motion);
    if (!edges[1].constraint->check_satisfied()) return false;
    spend(edges[0]);
    return found_.note(verdict::redundant, edges[1]);
}

// One identical point or line places the members that share its centre, or its direction.
void set_construction::place_by_one_identity(const link& edge) {
    g_node& member = *edge.from;
    if (!edge.constraint->bundle || !run_.fully_knows(edge) || !is_a(edge, kinds::point | kinds::line))
        return;
    transform motion;
    transform_by_kind(member.geometry(), edge->geometry(), motion);
    move(motion);
    run_.use(edge).spent = true;
    const relation_class shared = member.is_line() ? relation_class::direction : relation_class::location;
    std::vector<g_node*> fellows{&member};
    find_path(
        member, [&](link step) { return set_of(step) == &set_ && step.constraint->merges(shared); },
        [&](g_node& fellow) { return fellows.push_back(&fellow), false; });
    for (g_node* fellow : fellows)
        if (member.is_point())
            run_.add(fellow, known::position);
        else if (fellow == &member || (fellow->is_line() && parallel(fellow, member)))
            run_.add(fellow, known::all), run_.propagate_all_aspects(*fellow);
    if (!member.is_point()) return;
    run_.propagate(member, known::position);
    run_.add(set_, known::offset);
}

set_construction::closed_form set_construction::place_in_closed_form(const std::vector<link>& edges) {
    if (run_.knows(set_, known::offset) || edges.size() > 2) return closed_form::none;
    const replace_options options{.translate_only = run_.knows(set_, known::direction)};
    const internal_geometry& member = edges[0].from->geometry();
    half_edge& first = *edges[0].edge;
    transform motion;
    if (edges.size() == 2) {
        if (member.shape() != edges[1].from->geometry().shape()) return closed_form::none;
        const configuration_result which =
            configuration_of_constraint_pair(first, *edges[1].edge, options.translate_only);
        if (!which.found() ||
            !is_placed(replace_geometry_two(first, *edges[1].edge, which.code, options, motion)))
            return closed_form::none;
    } else if (edges[0].constraint->bundle) {
        transform_by_kind(member, edges[0]->geometry(), motion);
        if (edges[0].from->offset_root_node().is_parametric_or_spline() &&
            !geometries_identical(moved_copy(member, motion), edges[0]->geometry()))
            return closed_form::impossible;
    } else if (!configuration_of_shape_pair(first).found() ||
               !is_placed(replace_geometry_one(first, options, motion))) {
        return closed_form::none;
    }
    motion.offset0 = motion.offset1 = 0;
    move(motion);
    return closed_form::placed;
}

bool set_construction::solve_numerically(const std::vector<link>& edges) {
    subproblem problem(&set_, gather_scope::restricted);
    const auto edge_at = [&](std::size_t i) { return i < edges.size() ? edges[i].edge : nullptr; };
    subproblem_add_members(problem, set_, edge_at(0), edge_at(1), edge_at(2), !run_.trial_set);
    if (edge_at(3)) {
        problem.add_entry(*edges[3].constraint);
        if (!subproblem_has_fixed_member(problem, edges[3])) problem.add_fixed_member(edges[3]);
    }
    subproblem_prepare(problem);
    problem.owner_direction_known = run_.knows(set_, known::direction);
    return subdiagram_solve(problem, {.realign = true, .restore_first = true}) == solve_result::solved;
}

bool set_construction::place_rigid_set() {
    if (!current_options().solve_all_over_rigid) return true;
    preplace_on_lines();
    take_direction_from_points();
    if (deferred_.empty()) return true;
    const int needed = 3 - run_.knows(set_, known::direction) - 2 * run_.knows(set_, known::offset);
    order_by_freedoms();
    // The ties are taken from the back of `deferred_`, where `order_by_freedoms` puts those that take the
    // most. A tie that repeats a place is set aside and put back as it stood: `deferred_` keeps its order,
    // less the ties that place the set, for the classification that follows.
    std::vector<link> placing, repeating;
    int taken = 0;
    do {
        const link next = deferred_.back();
        deferred_.pop_back();
        if (repeats_a_place(next, placing, set_)) {
            repeating.push_back(next);
            continue;
        }
        placing.push_back(next);
        taken += freedoms_taken(next);
    } while (taken < needed && placing.size() < 3 && !deferred_.empty());
    deferred_.insert(deferred_.end(), repeating.rbegin(), repeating.rend());
    if (taken < needed && placing.size() == 1) place_by_one_identity(placing[0]);
    if (taken < needed || place_on_parallel_lines(placing)) return true;

    const closed_form attempt = place_in_closed_form(placing);
    if (attempt == closed_form::impossible ||
        (attempt == closed_form::none && (taken != needed || !solve_numerically(placing))))
        return false;
    run_.add(set_, known::all);
    for (link edge : placing) {
        if (!edge.constraint->check_satisfied()) return false;
        spend(edge);
    }
    for (auto next = deferred_.rbegin(); next != deferred_.rend(); ++next)
        if (!found_.note(classify(*next), *next)) return forget(), false;
    return true;
}

// The set is shaken, and then solved for more and more constraints. Any other that comes to hold is
// redundant.
void set_construction::place_scalable_set() {
    if (run_.trial_set || (deferred_.size() == 1 && !run_.knows(set_, known::direction | known::offset)))
        return;
    take_direction_from_points();
    if (deferred_.empty() || run_.knows(set_, known::offset)) return;
    const bool directed = run_.knows(set_, known::direction);
    order_by_freedoms();
    jig_amounts jig = make_jig_transform({}, 0.5, 1.0, !directed, true);
    jig.motion.scale_about({}, 1 + jig.size);
    node_cast<scalable_set_g_node>(set_)->shake(jig.motion);

    node_set settled;
    std::vector<link> placing;
    // A scalable set has a translation, a scale and, unless its direction is known, a turn to take.
    const int freedoms_with_direction_known = 3;
    int open = directed ? freedoms_with_direction_known : freedoms_with_direction_known + 1;
    for (auto next = deferred_.rbegin(); next != deferred_.rend() && open > 0; ++next) {
        d_node& constraint = *next->constraint;
        if (settled.is_set(constraint) || constraint.structure() || constraint.configuration() > open)
            continue;
        placing.push_back(*next);
        const set_position before(set_);
        // A point of a set with its direction known is put on its twin by a translation, which is exact where
        // a numeric solve may not reach the tolerances on a set that spans far more than the point's place.
        if (directed && open == freedoms_with_direction_known && is_point_identity(*next) &&
            run_.fully_knows(*next))
            move(transform::translation_by(position_of(*next) - position_of(*next->from)));
        if (!solve_numerically(placing)) {
            before.restore();
            placing.pop_back();
            continue;
        }
        spend(*next);
        settled.set(constraint);
        open -= constraint.configuration();
        // A tie between the two copies of a control point stays: while this set is still free to move, the
        // solve that placed it may have undone the shake through a point that barely reaches the freedom
        // left; once it is placed, the other set may still grow or turn in a solve of its own.
        for (link other : deferred_)
            if (!settled.is_set(*other.constraint) && !joins_copies_in_two_sets(other) &&
                !ties_copy_to_an_over_defined_bundle(other) && verify(other) == verdict::redundant)
                settled.set(*other.constraint), found_.note(verdict::redundant, other);
    }
}

} // namespace rkn
