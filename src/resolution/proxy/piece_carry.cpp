#include "resolution/proxy/piece_carry.h"

#include "curves/pairs/moved_copy.h"
#include "geometry/relations/identity_tests.h"
#include "graph/analysis/rigid_motion.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_predicates.h"
#include "graph/edge_walk.h"
#include "graph/g_node_update.h"
#include "graph/walks/move_visitors.h"
#include "host/context.h"
#include "kinds/sets/set_ties.h"
#include "partition/partition.h"
#include "resolution/internal/part_proxies.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rkn {
namespace {

// The nodes at the same place as `start` that are solved before the marker.
node_stack solved_component(g_node& start, const g_node& marker) {
    node_set reached;
    node_stack nodes;
    reached.set(start);
    nodes.push(&start);
    for (edge_walk walk(start.all_edges()); half_edge* edge = walk.next();) {
        g_node& other = edge->far_node();
        if (edge->both_detached() || !d_node_clusterable(edge->constraint())) continue;
        if ((ordered_in_this_pass(other) && other.serial < marker.serial) || !reached.set(other)) continue;
        nodes.push(&other);
        walk.descend(other.all_edges());
    }
    return nodes;
}

// Whether a copy sits on the geometry it stands for: a line along it, not only beside it.
bool copy_sits_on(const g_node& copy, const g_node& source) {
    return sits_on(copy.geometry(), source.geometry(), placed_by::kind);
}

// Whether the copy stands in a set for geometry that is in none.
bool in_set_for_geometry_outside(const g_node& copy, const g_node& source) {
    return copy.parent_set() && !source.parent_set();
}

// A line matches its copy when the two are parallel, wherever they lie, for many a line is carried by its
// direction alone. Fixed geometry stays where it is, and a copy of it has landed only on it.
bool copy_matches(const g_node& copy, const g_node& source) {
    if (source.is_fixed_geometry() && source.is_line() && !copy.is_parallel_proxy())
        return copy_sits_on(copy, source);
    return geometries_match_by_kind(copy.geometry(), source.geometry());
}

// Whether a copy lies on the geometry it stands for, so far as the two can be compared yet: a set has no
// place of its own, and a node that has its place in the plan but is not solved yet has none so far.
bool copy_on_its_source(const g_node& copy, const g_node& source) {
    if (copy.is_set() || copy.is_resolved() || source.is_resolved()) return true;
    return copy_matches(copy, source);
}

// Whether fixed geometry holds the set: a member is that geometry, or stands for it in the set. The set goes
// where that geometry goes, and the host's drag of it moves the set with it.
bool held_by_fixed_geometry(const g_node& set) {
    return std::any_of(set.member_list()->begin(), set.member_list()->end(),
                       [](const g_node& member) { return member.original_node().is_fixed_geometry(); });
}

// A copy of the piece standing for a member of another set that fixed geometry holds, which the walk from the
// source does not reach: a later cut at the source has moved the welds between the two onto copies of its
// own. Nothing will bring that set to the piece, so the copy must lie on the member already. (A set that is
// free may yet be placed where the piece went, through what else it shares with the piece.)
bool parted_from_a_held_set(const g_node& copy, const g_node& original, const g_node& marker,
                            const node_stack& piece) {
    const g_node* set = original.parent_set();
    if (&original == &copy || !set || set == copy.parent_set() || !set->member_list() ||
        (ordered_in_this_pass(original) && original.serial < marker.serial))
        return false;
    return held_by_fixed_geometry(*set) && std::find(piece.begin(), piece.end(), &original) == piece.end();
}

// Whether each copy of a piece outside sets has landed on the geometry it stands for. A copy in a set, or
// one standing for a member of a set, goes where its set goes, and is judged with the sets that the motion
// carried, but for one that a later cut has parted from the member of a held set that it stands for.
bool pieces_have_landed(const g_node& marker, g_node& copy, g_node& source) {
    if (&copy == &source || copy.parent_set() || source.parent_set()) return true;
    std::unordered_map<const g_node*, const g_node*> sources;
    for (const g_node* node : solved_component(source, marker))
        sources.try_emplace(&node->original_node(), node);
    const node_stack copies = solved_component(copy, marker);
    for (const g_node* node : copies) {
        const g_node& original = node->original_node();
        const auto found = sources.find(&original);
        if (found != sources.end()) {
            if (!copy_on_its_source(*node, *found->second)) return false;
        } else if (parted_from_a_held_set(*node, original, marker, copies) &&
                   !copy_on_its_source(*node, original)) {
            return false;
        }
    }
    return true;
}

// The geometry that a copy in a set stands for: a member proxy's source, or the fixed member whose place a
// stand-in has taken.
const g_node& stood_for(const g_node& copy) {
    if (const g_node* source = copy.proxied_node()) return *source;
    return node_cast<cluster_proxy>(copy)->source();
}

bool lines_opposed(const internal_geometry& a, const internal_geometry& b) {
    return directions_parallel(a, b) && dot(a.line_direction(), b.line_direction()) < 0;
}

// A line of a set that lies along the line it stands for, but points the other way, has been turned by half a
// turn more or less than its set.
bool points_against(const g_node& copy, const g_node& source) {
    if (copy.is_resolved() || source.is_resolved() || !copy.is_line() || !source.is_line()) return false;
    return lines_opposed(copy.geometry(), source.geometry());
}

// Fixed geometry keeps its place in the plan and never turns, so a line of a set that stands for a fixed line
// and points against it has been turned over with its set, whatever the copies between the two did.
bool points_against_fixed_original(const g_node& copy) {
    const g_node& original = copy.original_node();
    if (copy.is_resolved() || !copy.is_line() || !original.is_line() || !original.is_fixed_geometry() ||
        original.is_moved())
        return false;
    return lines_opposed(copy.geometry(), original.geometry());
}

// A set whose fixed member a drag has taken out of it and moved goes back whole after the pass if its members
// have parted from it: the drag sees to that.
bool dragged_by_a_fixed_member(const g_node& set) {
    return std::any_of(set.member_list()->begin(), set.member_list()->end(), [](const g_node& copy) {
        const g_node& original = copy.original_node();
        return &original != &copy && !original.parent_set() && original.is_fixed_geometry() &&
               original.is_moved();
    });
}

// Whether a cut has handed all the ties of a copy in a set to the copy it made of it in a piece: the piece's
// own split then brings that copy onto the set wherever the set goes, and with it the geometry it is tied to,
// where no set of that geometry's own holds it elsewhere.
bool ties_handed_to_a_piece(const g_node& copy) {
    if (!copy.has_sub_nodes() || has_live_constraint(copy)) return false;
    return std::any_of(copy.sub_nodes().begin(), copy.sub_nodes().end(),
                       [&](const g_node* piece_copy) { return piece_copy->proxied_node() == &copy; });
}

// Whether a copy in a set ties the set to the geometry it stands for, so that it must sit on it once the
// piece is carried: a split has carried it there in this pass, or that geometry has been placed in this pass
// and the copy has been on it since, or the motion carries the copy onto it, as a motion that brings one set
// onto its geometry does to the copies in another set that shares members with it (`onto`, where the walk
// reached that set through a copy of its own). Fixed geometry that the host leaves where it is ties the set
// wherever it has been, placed or not, if the copy sits on it. Geometry that the pass leaves unplaced,
// outside any set, ties the set wherever the copy lies, for nothing else will bring the two together. A copy
// whose ties went to a piece ties nothing to geometry in no set: that geometry may lie where the piece was
// placed, to be carried with it later.
bool holds_its_set_there(const g_node& copy, const g_node& source, const transform* onto) {
    if (copy.is_resolved()) return false;
    if (source.is_fixed_geometry() && !source.is_moved()) return copy_sits_on(copy, source);
    if (source.is_resolved()) return false;
    if (!source.parent_set() && left_unplaced(source) && !dragged_by_a_fixed_member(*copy.parent_set()))
        return true;
    if (!source.home_set() && ties_handed_to_a_piece(copy)) return false;
    if (copy_sits_on(copy, source)) return copy.proxy_flag() || ordered_in_this_pass(source);
    return onto && sits_on(moved_copy(copy.geometry(), *onto), source.geometry(), placed_by::kind);
}

// A copy in a set and the geometry that it must sit on once the piece is carried.
struct tied_copy {
    const g_node* copy;
    const g_node* holder;
};

// Whether a copy in a rigid set, which is no copy itself, sits on the fixed geometry at the end of its copies
// that the host leaves where it is. Such a set goes only where that geometry lets it, whatever the free
// copies between have done or are yet to do: a motion that carries the copy off it has carried the set where
// it cannot be. (A scalable set's carry keeps such a copy in place by itself, or lets it go with a free copy
// that a later carry brings back; a copy of a set goes where its own split takes it.)
bool sits_on_fixed_original(const g_node& copy) {
    const g_node& original = copy.original_node();
    const g_node& set = *copy.parent_set();
    if (copy.is_resolved() || set.is(geometry_kind::scalable_set) || set.stands_in()) return false;
    return original.is_fixed_geometry() && !original.is_moved() && copy_sits_on(copy, original);
}

// How far the motion takes a line across itself, and by how much it turns it.
struct line_moved {
    double across, turn;
};

line_moved across_and_turn(const internal_geometry& line, const transform& motion) {
    const vec2 at = line.line_point(), direction = line.line_direction();
    return {std::abs(cross(motion.apply_point(at) - at, direction)),
            std::abs(cross(motion.apply_direction(direction), direction))};
}

// The part of a drag's carry that a rigid set, held on fixed lines by copies of them that sit there, can
// take, where the carry would take a copy across its line, or turn it, by less than the resolution and past
// the rounding of its place: a slide along those lines, or nothing where two of them cross. Each call of a
// drag starts such a copy on its line again while the rest of the set keeps the carry, so calls that each
// carried the set so little across would walk it off its line by that much at every call. A carry past the
// resolution is left whole, for the checks of the copies to judge.
std::optional<transform> slide_along_fixed_lines(const std::vector<g_node*>& met, const transform& motion) {
    const internal_geometry* first = nullptr;
    bool across = false, crossing = false;
    for (const g_node* copy : met) {
        if (!copy->is_line() || !sits_on_fixed_original(*copy)) continue;
        const partition* part = copy->owner_partition();
        if (!part || !is_drag(part->kind)) continue;
        const internal_geometry& line = copy->geometry();
        const line_moved moved = across_and_turn(line, motion);
        if (moved.across > res_linear() || moved.turn > res_angular()) return std::nullopt;
        const double unit = start_rounding * res_epsilon;
        across = across || moved.turn > unit ||
                 moved.across >
                     unit * std::max(reach_of_place(line.line_point()), extent_of(motion.translation()));
        if (!first)
            first = &line;
        else if (!directions_parallel(*first, line))
            crossing = true;
    }
    if (!across) return std::nullopt;
    if (crossing) return transform{};
    const vec2 at = first->line_point(), along = first->line_direction();
    return transform::translation_by(dot(motion.apply_point(at) - at, along) * along);
}

// A copy outside any set that stands for geometry the walk leaves where it is, as a set's copy of a control
// point of its spline that another set owns: the walk may carry the copy, but not what it stands for, and the
// set that the copy holds must stay on that.
const g_node* stays_with(const g_node& holder, const std::array<const g_node*, 2>& left_alone) {
    const g_node* further = holder.parent_set() ? nullptr : holder.proxied_node();
    if (further && (further == left_alone[0] || further == left_alone[1])) return further;
    return &holder;
}

// The geometry that a copy ties its set to, if it ties it anywhere once the motion `onto` has carried it.
std::optional<tied_copy> tie_of(const g_node& copy, const transform* onto,
                                const std::array<const g_node*, 2>& left_alone) {
    const g_node& original = copy.original_node();
    if (sits_on_fixed_original(copy)) return tied_copy{&copy, &original};
    const g_node* source = &stood_for(copy);
    // In a set of the host's own, a copy that stands for a copy that the pass leaves unplaced, outside any
    // set, stands in the end for the geometry that copy is of: the host reads the member there. (A copy of a
    // set goes where its own split takes it.)
    if (!copy.parent_set()->stands_in())
        for (const g_node* further = source->proxied_node();
             further && further != source && !source->parent_set() && !source->is_resolved() &&
             !further->parent_set() && left_unplaced(*further);
             further = source->proxied_node())
            source = further;
    if (holds_its_set_there(copy, *source, onto)) return tied_copy{&copy, stays_with(*source, left_alone)};
    return std::nullopt;
}

// The member of another set that a copy which the walk carries sits on, where the pass leaves that set
// unplaced and the walk leaves it where it is: nothing in the carry keeps the two sets together there.
const g_node* member_left_behind(const g_node& copy, const pointer_set<g_node>& carried) {
    const g_node* member = copy.is_resolved() ? nullptr : copy.proxied_node();
    const g_node* home = member ? member->parent_set() : nullptr;
    if (!home || home == copy.parent_set() || carried.contains(home) || !left_unplaced(*home)) return nullptr;
    return copy_sits_on(copy, *member) ? member : nullptr;
}

// Notes, for the step after the pass, each copy that the walk will carry off a member of a set left unplaced
// without a tie that holds it there.
void note_copies_carried_off_members(const std::vector<g_node*>& met, const std::vector<tied_copy>& tied,
                                     const pointer_set<g_node>& carried) {
    for (g_node* copy : met) {
        const partition* part = copy->owner_partition();
        if (!part || !part->carried_off_members) continue;
        const auto tie_holds_it = [&](const tied_copy& tie) { return tie.copy == copy; };
        if (std::any_of(tied.begin(), tied.end(), tie_holds_it)) continue;
        if (const g_node* member = member_left_behind(*copy, carried))
            part->carried_off_members->push_back({copy, member});
    }
}

// A copy that held its set at its geometry before the motion must sit there still, and no copy
// of a line that the motion met may point against the line it stands for, nor against the fixed line at the
// end of its copies: else the motion has carried the one without the other, and the set has lost its shape.
bool sets_kept_in_place(const std::vector<tied_copy>& tied, const std::vector<g_node*>& met) {
    const auto on_source = [](const tied_copy& tie) { return copy_sits_on(*tie.copy, *tie.holder); };
    const auto against_source = [](const g_node* copy) {
        return points_against(*copy, stood_for(*copy)) || points_against_fixed_original(*copy);
    };
    return std::all_of(tied.begin(), tied.end(), on_source) &&
           std::none_of(met.begin(), met.end(), against_source);
}

// A copy outside any set that its own split has placed on a member of a set stays on that member when a later
// carry takes it along, unless the carry takes the set too: else the piece hangs on the set at two places,
// and the carry has parted it from the one that placed it.
bool placed_copies_kept_on_members(const std::vector<g_node*>& copies, const pointer_set<g_node>& carried) {
    return std::all_of(copies.begin(), copies.end(), [&](const g_node* copy) {
        const g_node& member = *copy->proxied_node();
        return carried.contains(member.parent_set()) || copy_sits_on(*copy, member);
    });
}

// A copy, in another set, of the geometry that a bound copy of the piece stands for, lying where that bound
// copy lies.
struct copy_beside {
    g_node* copy;
    const g_node* bound;
};

// A copy within the resolution of both the bound copy and the geometry they stand for lies beside the bound
// copy only as that geometry does: nearer the geometry, it has been put there already, and the motion that
// brings the bound copy onto it would carry it off.
bool on_the_source_already(const g_node& copy, const g_node& bound_copy, const g_node& source) {
    const vec2 at = copy.geometry().point_point();
    return distance(at, source.geometry().point_point()) < distance(at, bound_copy.geometry().point_point());
}

void add_copies_beside(const g_node& bound_copy, std::vector<copy_beside>& found) {
    const g_node* own_set = bound_copy.parent_set();
    const g_node* source = bound_copy.proxied_node();
    if (!own_set || !source || !bound_copy.is_point()) return;
    for_each_copy_of(*source, [&](g_node& copy) {
        const g_node* set = copy.parent_set();
        if (!set || set == own_set || !copy.is_point() || set->is_fixed_or_frozen()) return;
        if (points_coincide(copy.geometry(), bound_copy.geometry()) &&
            !on_the_source_already(copy, bound_copy, *source))
            found.push_back({&copy, &bound_copy});
    });
}

// The copies in other sets placed already that hold the geometry of bound copies of the piece through copies
// of their own: such a set is one rigid body with the sets of the piece, whether or not it shares a member
// with them, and must go where the motion takes the piece, or the two part. It goes when it holds the piece
// at two places, or at one that the motion moves, as a translation does, for then it cannot stay. (Held at
// one place that a turn leaves where it is, it may as well turn about that place, and is left to what places
// it.)
void add_sets_holding_the_piece(std::initializer_list<g_node*> bound, const transform& motion,
                                std::vector<g_node*>& starts) {
    std::vector<copy_beside> found;
    for (const g_node* copy : bound)
        if (copy) add_copies_beside(*copy, found);
    const bool translation = motion.is_translation(precision::rounding) && motion.cos > 0;
    const auto moves_the_place = [&](const g_node* held_at) {
        return held_at && !points_coincide(moved_copy(held_at->geometry(), motion), held_at->geometry());
    };
    // The set stands where a split of its own has put it, and the motion carries it with the piece.
    const auto goes_with_the_piece = [&](const g_node* set) {
        const g_node* first = nullptr;
        bool placed = false, apart = false;
        for (const copy_beside& beside : found) {
            if (beside.copy->parent_set() != set) continue;
            placed = placed || beside.copy->proxy_flag();
            if (!first)
                first = beside.bound;
            else if (!points_coincide(first->geometry(), beside.bound->geometry()))
                apart = true;
        }
        return placed && (apart || translation || moves_the_place(first));
    };
    for (const copy_beside& beside : found)
        if (goes_with_the_piece(beside.copy->parent_set()) &&
            std::find(starts.begin(), starts.end(), beside.copy) == starts.end())
            starts.push_back(beside.copy);
}

// Whether fixed geometry that the host leaves where it is holds the set where the motion would take it: a
// member is that geometry, or stands for it in the set, and the motion moves it. A set held only where the
// motion leaves things, as a turn does its centre, could follow the motion whole.
bool held_against_the_motion(const g_node& set, const transform& motion) {
    return set.member_list() &&
           std::any_of(set.member_list()->begin(), set.member_list()->end(), [&](const g_node& member) {
               const g_node& original = member.original_node();
               return original.is_fixed_geometry() && !original.is_moved() &&
                      !unmoved_by(member.geometry(), motion);
           });
}

// Whether a set that the walk carries whole has a member that another rigid set holds through a copy lying
// on it, which the motion would take the member off, where fixed geometry that stays holds that other set
// at a place the motion moves, the whole walk leaves it where it is and the pass gives it no place of its
// own: nothing could bring the other set after the member. A copy of the carried set goes where its own split
// takes it, and a scalable set may still follow. So may a set whose fixed geometry the motion leaves where it
// is, as a turn about it does: a later carry through another split may take it the same way.
bool tears_a_held_set(const std::vector<const g_node*>& whole, const pointer_set<g_node>& carried,
                      const transform& motion) {
    const auto left_held = [&](const g_node& set, const g_node& other) {
        return &other != &set && other.proxied_node() != &set && !carried.contains(&other) &&
               !has_a_place_in_this_pass(other) && !other.is(geometry_kind::scalable_set) &&
               held_against_the_motion(other, motion);
    };
    const auto taken_off = [&](const g_node& member, const g_node& copy) {
        return copy_sits_on(copy, member) &&
               !sits_on(moved_copy(member.geometry(), motion), copy.geometry(), placed_by::kind);
    };
    return std::any_of(whole.begin(), whole.end(), [&](const g_node* set) {
        return set->member_list() &&
               std::any_of(set->member_list()->begin(), set->member_list()->end(), [&](const g_node& member) {
                   return !member.stands_in() && any_copy_of(member, [&](const g_node& copy) {
                       const g_node* other = copy.parent_set();
                       return other && left_held(*set, *other) && taken_off(member, copy);
                   });
               });
    });
}

} // namespace

carried_sets carry_piece(const piece_motion& how, std::initializer_list<g_node*> bound) {
    std::vector<g_node*> starts(bound.begin(), bound.end());
    add_sets_holding_the_piece(bound, how.motion, starts);
    bool carries_failures = how.carries_failures;
    const auto walk = [&](keyed_walk_visitor& mover) {
        mover.leave_alone(how.left_alone[0], how.left_alone[1]);
        if (carries_failures) mover.carry_what_failures_left();
        for (g_node* start : starts)
            if (start) visit_component(*start, mover);
    };
    // What a failure left follows the host's move only as one body: where fixed geometry holds a part of it,
    // the whole stays.
    if (carries_failures) {
        keyed_walk_visitor probe(how.motion, how.keeps_direction, how.pivot, how.spare_invariant,
                                 how.quality);
        probe.only_look();
        walk(probe);
        carries_failures = !probe.met_fixed_geometry_it_would_leave();
    }
    carried_sets sets;
    if (!sets_live()) {
        keyed_walk_visitor mover(how.motion, how.keeps_direction, how.pivot, how.spare_invariant,
                                 how.quality);
        walk(mover);
        return sets;
    }
    std::vector<tied_copy> tied;
    pointer_set<g_node> carried;
    {
        keyed_walk_visitor probe(how.motion, how.keeps_direction, how.pivot, how.spare_invariant,
                                 how.quality);
        probe.only_look();
        walk(probe);
        if (const std::optional<transform> slide =
                slide_along_fixed_lines(probe.set_copies_met(), how.motion)) {
            piece_motion along = how;
            along.motion = *slide;
            carried_sets slid = carry_piece(along, bound);
            slid.slid = *slide;
            return slid;
        }
        sets.held_back = probe.met_set_member_left_unchanged();
        if (sets.held_back) return sets;
        // A set carried whole would take a member away from the copy by which another set, held where it
        // is, keeps it. The piece has not landed.
        if (tears_a_held_set(probe.whole_sets_carried(), probe.carried_sets(), how.motion)) {
            sets.kept_in_place = false;
            return sets;
        }
        // A rigid set cannot take the scale: carried, it would lose its shape, and left, it would part from
        // the piece. The piece has not landed.
        if (probe.met_rigid_set_it_would_scale()) {
            sets.kept_in_place = false;
            return sets;
        }
        // The sets of the piece's own go where their splits take them.
        const auto set_of_the_piece = [&](const g_node& set) {
            return std::any_of(bound.begin(), bound.end(), [&](const g_node* start) {
                return start && (start == &set || start->parent_set() == &set);
            });
        };
        for (const g_node* copy : probe.set_copies_met()) {
            const transform* onto = set_of_the_piece(*copy->parent_set()) ? nullptr : &how.motion;
            if (const std::optional<tied_copy> tie = tie_of(*copy, onto, how.left_alone))
                tied.push_back(*tie);
        }
        carried = probe.carried_sets();
        note_copies_carried_off_members(probe.set_copies_met(), tied, carried);
    }
    keyed_walk_visitor mover(how.motion, how.keeps_direction, how.pivot, how.spare_invariant, how.quality);
    mover.carry_members_with(carried);
    walk(mover);
    sets.kept_in_place = sets_kept_in_place(tied, mover.set_copies_met()) &&
                         placed_copies_kept_on_members(mover.placed_copies_carried(), carried);
    return sets;
}

carries_off_members::carries_off_members(partition& p)
    : partition_(p), outer_(std::exchange(p.carried_off_members, &noted_)) {}

carries_off_members::~carries_off_members() { partition_.carried_off_members = outer_; }

// Only where the member is still where the pass found it has the other set stayed: one that the pass placed
// after all, elsewhere, is not brought back by taking back the carried set. The copy takes its whole set back
// with it, the members that left the set for the solve, and the sets that hold what the set's copies stand
// for. A move that solves leaves this to its own look for sets left apart, which takes the whole move back,
// and a pass cut short leaves it to what follows the abort.
void carries_off_members::take_back_sets_left_apart() const {
    if (noted_.empty() || abort_requested()) return;
    if (partition_.kind == evaluation_kind::move && !partition_.status_done) return;
    for (const copy_carried_off_a_member& noted : noted_) {
        g_node* set = noted.copy->parent_set();
        const bool left_apart =
            !copy_sits_on(*noted.copy, *noted.member) && noted.member->mode_transform_negligible();
        if (!set || !left_apart) continue;
        put_back_with_the_sets_holding_it(*noted.copy);
        set->set_not_changed(false);
    }
}

bool check_split_copies(const g_node& marker, std::initializer_list<bound_copy> copies,
                        const carried_sets& sets) {
    if (sets.held_back) return true;
    if (!sets.kept_in_place) return false;
    return std::all_of(copies.begin(), copies.end(), [&](const bound_copy& bound) {
        return pieces_have_landed(marker, *bound.copy, *bound.source);
    });
}

bool stays_on_its_source(const g_node& copy, const g_node& source) {
    const bool both_where_the_pass_found_them =
        !has_a_place_in_this_pass(source) && !source.is_moved() && !ordered_in_this_pass(copy);
    if (both_where_the_pass_found_them) return true;
    if (points_against(copy, source)) return false;
    if (copy.parent_set() && copy.is_line() && !either_carries_direction_alone(copy, source))
        return copy_sits_on(copy, source);
    return copy_matches(copy, source);
}

bool placed_members_on_their_copies(const g_node& copy) {
    const g_node* set = copy.parent_set();
    if (!set || !set->member_list() || set->stands_in()) return true;
    return std::none_of(set->member_list()->begin(), set->member_list()->end(), [&](const g_node& member) {
        const g_node* source = member.proxied_node();
        if (&member == &copy || !source || source == &member || source->parent_set()) return false;
        if (source->is(node_status::unresolved) || !same_geometry_by_ids(member, copy)) return false;
        return !copy_on_its_source(member, *source);
    });
}

bool apart_from_its_copy(const g_node& copy, const g_node& source) {
    if (&copy == &source || !in_set_for_geometry_outside(copy, source)) return false;
    if ((copy.is_circle() && source.is_circle()) || (copy.is_ellipse() && source.is_ellipse()))
        return !points_coincide(copy.geometry(), source.geometry());
    if (copy.kind() != source.kind()) return false;
    if (copy.is_point()) return !points_coincide(copy.geometry(), source.geometry());
    if (!copy.is_line()) return false;
    if (either_carries_direction_alone(copy, source))
        return !directions_parallel(copy.geometry(), source.geometry());
    return !copy_sits_on(copy, source);
}

bool either_carries_direction_alone(const g_node& copy, const g_node& source) {
    return copy.is_parallel_proxy() || source.is_parallel_proxy();
}

bool meets_geometry_left_unplaced(const g_node& copy, const g_node& source) {
    if (copy.is_set() && source.is_set() && source.member_list())
        return std::all_of(source.member_list()->begin(), source.member_list()->end(),
                           [](const g_node& member) {
                               const g_node* outside = member.proxied_node();
                               return !outside || meets_geometry_left_unplaced(member, *outside);
                           });
    if (!in_set_for_geometry_outside(copy, source) || !left_unplaced(source) ||
        dragged_by_a_fixed_member(*copy.parent_set()))
        return true;
    return copy_matches(copy, source);
}

bool left_turned_from(const g_node& copy, const g_node& source, bool keeps_direction) {
    if (!keeps_direction || !in_set_for_geometry_outside(copy, source)) return false;
    if (!copy.is_line() || !source.is_line() || copy.is_resolved() || source.is_resolved()) return false;
    return !directions_parallel(copy.geometry(), source.geometry());
}

bool set_left_off_fixed_geometry(const g_node& copy) {
    const g_node* set = copy.parent_set();
    if (!set || set->is(geometry_kind::scalable_set) || set->stands_in() || !set->member_list()) return false;
    return std::any_of(set->member_list()->begin(), set->member_list()->end(), [](const g_node& member) {
        const g_node& original = member.original_node();
        return &original != &member && !member.is_resolved() && original.is_fixed_geometry() &&
               !original.is_moved() && !copy_sits_on(member, original);
    });
}

bool ties_a_set_left_off_fixed_geometry(const g_node& copy) {
    for (const half_edge& edge : copy.incident.all())
        if (set_left_off_fixed_geometry(edge.far_node())) return true;
    return false;
}

} // namespace rkn
