#include "resolution/proxy/split_marker.h"

#include "curves/measure/dependence.h"
#include "curves/pairs/moved_copy.h"
#include "geometry/geometry_copy.h"
#include "geometry/relations/carry.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/identity_tests.h"
#include "geometry/relations/jig.h"
#include "graph/analysis/rigid_motion.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/kinds/relation.h"
#include "graph/edge_walk.h"
#include "graph/unknowns/r_node.h"
#include "graph/walks/marking_walks.h"
#include "graph/walks/move_visitors.h"
#include "graph/walks/status_visitors.h"
#include "host/context.h"
#include "kinds/sets/set_node.h"
#include "partition/cluster/presearch.h"
#include "resolution/internal/part_proxies.h"
#include "resolution/proxy/member_proxy.h"
#include "resolution/resolve.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

namespace rkn {
namespace {

// Whether the pass has given the node its place in the order of resolution.
bool ordered_in_this_pass(const g_node& node) { return node.serial != -1; }

// Whether the pass places the node: in its own place in the order, or with the node that resolves it, as a
// sub-problem does its members.
bool has_a_place_in_this_pass(const g_node& node) {
    return ordered_in_this_pass(node) || (node.resolving_node && ordered_in_this_pass(*node.resolving_node));
}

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

// Whether a line or its copy carries a direction alone, and no place.
bool either_carries_direction_alone(const g_node& copy, const g_node& source) {
    return copy.is_parallel_proxy() || source.is_parallel_proxy();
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

// Whether each copy of a piece outside sets has landed on the geometry it stands for. A copy in a set, or
// one standing for a member of a set, goes where its set goes, and is judged with the sets that the motion
// carried.
bool pieces_have_landed(const g_node& marker, g_node& copy, g_node& source) {
    if (&copy == &source || copy.parent_set() || source.parent_set()) return true;
    std::unordered_map<const g_node*, const g_node*> sources;
    for (const g_node* node : solved_component(source, marker))
        sources.try_emplace(&node->original_node(), node);
    for (const g_node* node : solved_component(copy, marker)) {
        const auto found = sources.find(&node->original_node());
        if (found != sources.end() && !copy_on_its_source(*node, *found->second)) return false;
    }
    return true;
}

// A piece that stays where a failure left it keeps its copy in the set where it was: the geometry the copy
// stands for must not have been placed elsewhere, in this pass or by the host's move of it, or the set has
// lost it. Nor may the copy itself have been placed in this pass, by the part of its piece that the failure
// left free: then it is not where the failure left it, and must meet what it stands for where it is. A line
// of a set holds its place in the set as much as its direction, so its copy there meets it only along it,
// unless one of the two carries a direction alone.
bool stays_on_its_source(const g_node& copy, const g_node& source) {
    const bool both_where_the_pass_found_them =
        !ordered_in_this_pass(source) && !source.is_moved() && !ordered_in_this_pass(copy);
    if (both_where_the_pass_found_them) return true;
    if (copy.parent_set() && copy.is_line() && !either_carries_direction_alone(copy, source))
        return copy_sits_on(copy, source);
    return copy_matches(copy, source);
}

// A line that carries only a direction has no place to be carried to, so it turns where it started: in a
// trial that neither writes nor composes after the previous record, where it started jigged.
void turn_in_place(const internal_geometry& line, transform& motion) {
    geometry_copy start(line);
    start.refresh_mode_transform();
    if (is_trial_without_previous(current_position_mode())) jig_geometry(start, 1.0, 1.0);
    motion.tx = motion.ty = 0;
    motion.translate(start.line_point() - motion.apply_point(line.line_point()));
}

// While it lives, the radii that a component shares with other pieces are settled as if it were solved first.
class shared_radius_trial {
public:
    explicit shared_radius_trial(g_node& node) {
        for (const g_node* member : marked_component(node))
            for (half_edge& edge : member->radius_edges.attached())
                if (edge.holder().walk_through()) records_.push(&edge.constraint<r_node>());
        for (r_node* record : records_.oldest_first()) record->decide_driver();
    }
    ~shared_radius_trial() {
        for (r_node* record : records_) record->forget_driver();
    }

private:
    stack<r_node*> records_;
};

struct piece_motion {
    transform motion;
    bool keeps_direction;
    const g_node* pivot;
    bool spare_invariant;
    mode_result quality;
    std::array<const g_node*, 2> left_alone;
};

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

// A copy in a set must lie on the geometry it stands for once that geometry is left where it was, outside any
// set, by a pass that could not place it: nothing will bring the two together after this. The carry that
// took the copy off it while it was still to be solved counted on its own solve to follow the copy, as a
// line that takes its direction from its copy does, until that solve finds the direction over defined.
// (A set whose fixed member a drag has taken out and moved is put back whole by the drag.)
bool meets_geometry_left_unplaced(const g_node& copy, const g_node& source) {
    if (!in_set_for_geometry_outside(copy, source) || !left_unplaced(source) ||
        dragged_by_a_fixed_member(*copy.parent_set()))
        return true;
    return copy_matches(copy, source);
}

// Whether a copy in a set ties the set to the geometry it stands for, so that it must sit on it once the
// piece is carried: a split has carried it there in this pass, or that geometry has been placed in this pass
// and the copy has been on it since, or the motion carries the copy onto it, as a motion that brings one set
// onto its geometry does to the copies in another set that shares members with it (`onto`, where the walk
// reached that set through a copy of its own). Fixed geometry that the host leaves where it is ties the set
// wherever it has been, placed or not, if the copy sits on it. Geometry that the pass leaves unplaced,
// outside any set, ties the set wherever the copy lies, for nothing else will bring the two together.
bool holds_its_set_there(const g_node& copy, const g_node& source, const transform* onto) {
    if (copy.is_resolved()) return false;
    if (source.is_fixed_geometry() && !source.is_moved()) return copy_sits_on(copy, source);
    if (source.is_resolved()) return false;
    if (!source.parent_set() && left_unplaced(source) && !dragged_by_a_fixed_member(*copy.parent_set()))
        return true;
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

// Whether the copy's set is a rigid set of the host's that stands where its fixed geometry does not let it:
// its copy of fixed geometry that the host leaves where it is lies off that geometry.
bool set_left_off_fixed_geometry(const g_node& copy) {
    const g_node* set = copy.parent_set();
    if (!set || set->is(geometry_kind::scalable_set) || set->stands_in() || !set->member_list()) return false;
    return std::any_of(set->member_list()->begin(), set->member_list()->end(), [](const g_node& member) {
        const g_node& original = member.original_node();
        return &original != &member && !member.is_resolved() && original.is_fixed_geometry() &&
               !original.is_moved() && !copy_sits_on(member, original);
    });
}

// A rigid set that a constraint ties the copy to, standing where its fixed geometry does not let it: a carry
// of the copy's piece may have turned it off that geometry.
bool ties_a_set_left_off_fixed_geometry(const g_node& copy) {
    for (const half_edge& edge : copy.incident.all())
        if (set_left_off_fixed_geometry(edge.far_node())) return true;
    return false;
}

// The geometry that a copy ties its set to, if it ties it anywhere once the motion `onto` has carried it.
std::optional<tied_copy> tie_of(const g_node& copy, const transform* onto) {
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
    if (holds_its_set_there(copy, *source, onto)) return tied_copy{&copy, source};
    return std::nullopt;
}

// What the motion of a split did to the sets it carried, as the check of its copies judges it.
struct carried_sets {
    // The walk met a member that a failure put back, which holds its set where it is: nothing has moved.
    bool held_back = false;
    // Each set that the motion carried has kept its place against the geometry that its copies stand for.
    bool kept_in_place = true;
};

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

// Carries the piece from `starts`, unless a failure has put back a member of a set that the walk would carry
// the set away from: then nothing moves. The copies in sets that the walk meets are judged as soon as it has
// moved them, before anything else touches what it carried.
carried_sets carry_piece(const piece_motion& how, std::initializer_list<g_node*> starts) {
    const auto walk = [&](keyed_walk_visitor& mover) {
        mover.leave_alone(how.left_alone[0], how.left_alone[1]);
        for (g_node* start : starts)
            if (start) visit_component(*start, mover);
    };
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
        sets.held_back = probe.met_set_member_left_unchanged();
        if (sets.held_back) return sets;
        // The sets of the piece's own go where their splits take them.
        const auto set_of_the_piece = [&](const g_node& set) {
            return std::any_of(starts.begin(), starts.end(), [&](const g_node* start) {
                return start && (start == &set || start->parent_set() == &set);
            });
        };
        for (const g_node* copy : probe.set_copies_met()) {
            const transform* onto = set_of_the_piece(*copy->parent_set()) ? nullptr : &how.motion;
            if (const std::optional<tied_copy> tie = tie_of(*copy, onto)) tied.push_back(*tie);
        }
        carried = probe.carried_sets();
    }
    keyed_walk_visitor mover(how.motion, how.keeps_direction, how.pivot, how.spare_invariant, how.quality);
    mover.carry_members_with(carried);
    walk(mover);
    sets.kept_in_place = sets_kept_in_place(tied, mover.set_copies_met());
    return sets;
}

// The members that left a set at the place of one of its copies left with that copy, and the pass places them
// on their own. Each that it has placed already must lie where its copy in the set lies: else the set has
// been placed apart from a member of its own, and has lost its shape. A motion that brought the bound copy
// onto its geometry says nothing of the others at its place, so each is judged.
bool placed_members_on_their_copies(const g_node& copy) {
    const g_node* set = copy.parent_set();
    if (!set || !set->member_list()) return true;
    return std::none_of(set->member_list()->begin(), set->member_list()->end(), [&](const g_node& member) {
        const g_node* source = member.proxied_node();
        if (&member == &copy || !source || source == &member || source->parent_set()) return false;
        if (source->is(node_status::unresolved) || !same_geometry_by_ids(member, copy)) return false;
        return !copy_on_its_source(member, *source);
    });
}

// A copy that a split binds, and the geometry it stands for.
struct bound_copy {
    g_node* copy;
    g_node* source;
};

// The copy check of a split, once its motion is carried: whether the copies have landed on the geometry they
// stand for. A piece that a failure held back as a whole has landed where it is, so far as the sets go (each
// marker still asks whether its copies meet their geometry there); else every set the motion carried has kept
// its place against its copies' geometry, and each copy outside sets matches what it stands for.
bool check_split_copies(const g_node& marker, std::initializer_list<bound_copy> copies,
                        const carried_sets& sets) {
    if (sets.held_back) return true;
    if (!sets.kept_in_place) return false;
    return std::all_of(copies.begin(), copies.end(), [&](const bound_copy& bound) {
        return pieces_have_landed(marker, *bound.copy, *bound.source);
    });
}

// A copy in a set of geometry that has left it, lying apart from that geometry by the resolution or more.
// The motion that brings it there may be below the rounding of a large drawing, yet the set is judged by the
// sizes of its own members, and would part from the geometry. A line carried by its direction alone is apart
// only when it has turned; a circle or an ellipse is apart when its centre is, a copy of a circle whose
// radius is kept elsewhere standing for the centre alone.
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

// A line of a set that a split may not turn, left turned away from the line it stands for: the motion that
// keeps directions cannot bring it there, and the set stands at another angle to that line than its shape.
bool left_turned_from(const g_node& copy, const g_node& source, bool keeps_direction) {
    if (!keeps_direction || !in_set_for_geometry_outside(copy, source)) return false;
    if (!copy.is_line() || !source.is_line() || copy.is_resolved() || source.is_resolved()) return false;
    return !directions_parallel(copy.geometry(), source.geometry());
}

void demote(g_node& marker) {
    if (marker.is_resolved()) marker.set_status(node_status::under_defined);
}

} // namespace

bool copies_stay_apart(g_node& a, g_node& b) {
    if ((is_dependent_curve(a) || is_dependent_curve(b)) && (a.is_fixed_geometry() || b.is_fixed_geometry()))
        return false;
    const shared_radius_trial trial(a);
    if (!is_level_zero_not_centre(a) && !is_level_zero_not_centre(b)) return false;
    if (!a.is_offset_node()) return true;
    if (is_dependent_curve(a.offset_root_node()))
        return b.offset_root_node().solvability() != solve_code::none;
    return !is_dependent_curve(b.offset_root_node()) ||
           a.offset_root_node().solvability() != solve_code::none;
}

split_marker::split_marker(node_list& list, bool keep_direction, relation_d_node* between_copies)
    : g_node(list, geometry_kind::internal), keeps_direction(keep_direction), relation(between_copies) {
    add_class(class_tag);
    serial = -1;
    if (relation) relation->split_marker = relation->next_relation->split_marker = this;
}

void split_marker::record_statistics() { current_statistics().add(counter::n_split_marker_g_nodes); }

// ---- One copy

single_split_marker::single_split_marker(g_node& copy, node_list& list, bool keep_direction,
                                         relation_d_node* between_copies)
    : split_marker(list, keep_direction, between_copies), copy_(copy) {}

transform single_split_marker::motion_onto_source() const {
    const g_node& source = *copy_.proxied_node();
    transform motion;
    transform_between_g(motion, copy_.geometry(), source.geometry(), nullptr, nullptr, !keeps_direction);
    if (copy_.is_line() && source.original_node().is_line() && either_carries_direction_alone(copy_, source))
        turn_in_place(copy_.geometry(), motion);
    return motion;
}

bool single_split_marker::left_behind() { return !motion_onto_source().is_identity(precision::rounding); }

bool single_split_marker::bound_transform(const solve_request& request, transform* out) {
    g_node& source = *copy_.proxied_node();
    const transform motion = motion_onto_source();
    if (out) *out = motion;
    carried_sets carried;
    if (!motion.is_identity(precision::rounding) || apart_from_its_copy(copy_, source)) {
        // The walk brings the copy onto the geometry it stands for, which is solved already: through the set
        // it may reach that geometry by a constraint to another member, and carry it on by the same motion.
        const piece_motion how{motion,
                               keeps_direction,
                               nullptr,
                               !request.move,
                               std::min(copy_.current_mode_word(), source.current_mode_word()),
                               {&source, nullptr}};
        carried = carry_piece(how, {&copy_});
        if (!carried.held_back && request.mark_changed) mark_changed();
    }
    if (request.mark_changed && source.flags.changed) mark_changed(); // as for a pair
    const bool landed = check_split_copies(*this, {{&copy_, &source}}, carried) &&
                        (!carried.held_back || stays_on_its_source(copy_, source)) &&
                        meets_geometry_left_unplaced(copy_, source) &&
                        !left_turned_from(copy_, source, keeps_direction) &&
                        !ties_a_set_left_off_fixed_geometry(copy_);
    demote_resolved();
    return landed;
}

bool single_split_marker::keeps_split(node_list* revisit) {
    if (!copies_stay_apart(copy_, *copy_.proxied_node())) return false;
    if (!revisit) return true;
    for (g_node* copy : {&copy_, copy_.is_offset_node() ? &copy_.offset_root_node() : nullptr}) {
        if (!copy) continue;
        move_component_to_list(*copy, *revisit);
        move_component_to_list(*copy->proxied_node(), *revisit);
    }
    return true;
}

void single_split_marker::merge_split() {
    g_node* root = copy_.is_offset_node() ? &copy_.offset_root_node() : nullptr;
    copy_.merge_into(*copy_.proxied_node());
    if (root) root->merge_into(*root->proxied_node());
    if (relation) {
        relation->next_relation->unlink();
        relation->unlink();
    }
    unlink();
}

void single_split_marker::demote_resolved() {
    copy_.set_proxy_flag(true);
    demote(*this);
}

void single_split_marker::walk_parameters(bool move_back, g_node* second, bool strict, traversal_mark* mark) {
    copy_.walk_parameters(move_back, second, strict, mark);
}

void single_split_marker::refresh_marked_component(traversal_mark& mark) {
    copy_.refresh_marked_component(mark);
    copy_.proxied_node()->refresh_marked_component(mark);
}

void single_split_marker::spread_status(node_status verdict) {
    copy_.spread_status(verdict);
    copy_.proxied_node()->spread_status(verdict);
}

// ---- A pair

namespace {

// The scalable set that holds both copies, when it may still grow.
const scalable_set_g_node* growing_set_of(const g_node& a, const g_node& b) {
    const auto* set = node_cast<scalable_set_g_node>(a.parent_set());
    return set && set == b.parent_set() && set->remaining_freedoms().scale > 0 ? set : nullptr;
}

// The copies of two points that a scalable set was split at, when the set may still grow: it is carried onto
// them at the size that they now ask of it, for the split kept their distance only as where to start.
const scalable_set_g_node* may_grow_onto(const g_node& a, const g_node& b) {
    if (a.geometry().shape() != shape_class::point || b.geometry().shape() != shape_class::point)
        return nullptr;
    return growing_set_of(a, b);
}

// The copies of a line and a point that a scalable set was split at, when the set may still grow.
const scalable_set_g_node* may_grow_onto_line_and_point(const g_node& line, const g_node& point) {
    if (line.geometry().shape() != shape_class::line || point.geometry().shape() != shape_class::point)
        return nullptr;
    return growing_set_of(line, point);
}

// A motion that carries the line's copy onto the line may leave the point's copy across the line from its
// point, nearer than the resolution but farther than the rounding of that place, where the two now lie a
// little nearer or farther apart than the copies: the set then grows onto the point about the point's foot
// on the line, which keeps the line where the motion put it. The point and its copy hold the rounding of
// where the pass took them from as well: a set that the pass shrank from far away brings its copy back off
// the point by that much, which is no miss to grow onto.
std::optional<transform> grown_onto_line_and_point(const scalable_set_g_node& set, const transform& rigid,
                                                   const g_node& line_source, const g_node& point,
                                                   const g_node& point_source) {
    const vec2 carried = rigid.apply_point(point.geometry().generic_point());
    const vec2 to = point_source.geometry().generic_point();
    const double reach = std::max({extent_of(to), extent_of(point.geometry().generic_point(coords::base)),
                                   extent_of(point_source.geometry().generic_point(coords::base))});
    if (length(carried - to) <= start_rounding * res_epsilon * reach) return std::nullopt;
    const vec2 origin = line_source.geometry().line_point(), along = line_source.geometry().line_direction();
    const vec2 normal = left_of(along);
    const double from_height = dot(normal, carried - origin), to_height = dot(normal, to - origin);
    if (std::abs(from_height) < res_linear() || std::abs(to_height) < res_linear()) return std::nullopt;
    transform grown = rigid;
    grown.scale_about(origin + dot(along, to - origin) * along, to_height / from_height);
    const transform taken = set.carried_motion(grown);
    if (length(taken.apply_point(point.geometry().generic_point()) - to) >= length(carried - to))
        return std::nullopt;
    return grown;
}

// Copies of a line and of a point, in either order, that a rigid motion carries onto their sources.
void grow_onto_line_and_point(const g_node& a, const g_node& b, transform& motion) {
    const bool line_first = a.geometry().shape() == shape_class::line;
    const g_node &line = line_first ? a : b, &point = line_first ? b : a;
    const scalable_set_g_node* growing = may_grow_onto_line_and_point(line, point);
    if (!growing) return;
    if (const std::optional<transform> grown =
            grown_onto_line_and_point(*growing, motion, *line.proxied_node(), point, *point.proxied_node()))
        motion = *grown;
}

// Only a motion that the set takes as it is asked brings the copies onto their sources: one that would shrink
// it to nothing, or move what holds it, leaves them apart. Each copy lands to the resolution and to the
// rounding of the numbers at its place, which far out can no longer tell the resolution.
std::optional<transform> grown_onto(const scalable_set_g_node& set, const g_node& a, const g_node& a_source,
                                    const g_node& b, const g_node& b_source) {
    const vec2 p = a.geometry().generic_point(), to_p = a_source.geometry().generic_point();
    const vec2 q = b.geometry().generic_point(), to_q = b_source.geometry().generic_point();
    const vec2 u = q - p, w = to_q - to_p;
    if (length(u) < res_linear() || length(w) < res_linear()) return std::nullopt;
    transform motion = transform::rotation_about(p, -cross(u, w), dot(u, w));
    motion.translate(to_p - p);
    motion.scale_about(to_p, length(w) / length(u));
    const transform taken = set.carried_motion(motion);
    const auto lands = [&](vec2 from, vec2 to) {
        const double reach = std::max({extent_of(from), extent_of(to), extent_of(taken.translation())});
        return length(taken.apply_point(from) - to) < res_linear() + res_epsilon * reach;
    };
    if (!lands(p, to_p) || !lands(q, to_q)) return std::nullopt;
    return motion;
}

// Units in the last place that carrying a set onto its members leaves in numbers of their size.
constexpr double carried_rounding_units = 4;

// The rounding that numbers of the size of a geometry and its copy leave between the two.
double rounding_between(const internal_geometry& copy, const internal_geometry& source) {
    double reach = std::max(extent_of(copy.generic_point()), extent_of(source.generic_point()));
    if (copy.is_circle())
        reach = std::max({reach, std::abs(copy.circle_radius()), std::abs(source.circle_radius())});
    return carried_rounding_units * std::numeric_limits<double>::epsilon() * reach;
}

// Whether a copy lies apart from its geometry by more than the rounding of their numbers: a point or a circle
// by its centre, a line by its direction or its place across itself.
bool apart_beyond_rounding(const internal_geometry& copy, const internal_geometry& source) {
    const double rounding = rounding_between(copy, source);
    if (is_point_or_circle(copy.kind()))
        return distance(copy.generic_point(), source.generic_point()) > rounding;
    if (!copy.is_line()) return false;
    const vec2 along = source.line_direction();
    return std::abs(cross(copy.line_direction(), along)) > carried_rounding_units * res_epsilon ||
           std::abs(cross(copy.line_point() - source.line_point(), along)) > rounding;
}

// Whether two members lie closer than the resolution, and count as one, with no distance between them for
// their set to keep: two points or centres, a point or a centre and a line, or two parallel lines.
bool closer_than_the_resolution(const internal_geometry& a, const internal_geometry& b) {
    if (a.is_line() && b.is_line()) {
        const std::optional<double> apart = parallel_lines_distance(a, b);
        return apart && std::abs(*apart) < res_linear();
    }
    if (a.is_line() != b.is_line()) {
        const internal_geometry &line = a.is_line() ? a : b, &other = a.is_line() ? b : a;
        return is_point_or_circle(other.kind()) &&
               std::abs(signed_distance_from_line(other.generic_point(), line)) < res_linear();
    }
    return is_point_or_circle(a.kind()) && is_point_or_circle(b.kind()) &&
           distance(a.generic_point(), b.generic_point()) < res_linear();
}

// How far the pass has carried a geometry from where the host has it.
double moved_in_this_pass(const g_node& node) {
    const internal_geometry& shape = node.geometry();
    return distance(shape.generic_point(), shape.generic_point(coords::base));
}

// The two members that a rigid set's split took out at its anchors, with their copies in the set: the one
// that holds the set, and the other, which the pass placed.
struct members_out {
    g_node* holding_copy;
    g_node* holding;
    g_node* other_copy;
    g_node* other;
};

// The members out of a rigid set whose split is at the copies `a` and `b`: the one that the pass moved the
// less holds the set. Nothing unless both are free geometry at least the resolution apart.
std::optional<members_out> members_taken_out(g_node& a, g_node& a_source, g_node& b, g_node& b_source) {
    const g_node* set = a.parent_set();
    if (!set || set != b.parent_set() || set->is(geometry_kind::scalable_set)) return std::nullopt;
    const auto taken_out = [](const g_node& copy, const g_node& source) {
        return copy.proxied_node() == &source && !source.parent_set() && copy.kind() == source.kind() &&
               !copy.is_resolved() && !source.is_resolved() && !source.is_fixed_or_frozen() &&
               !source.is(node_status::not_changed);
    };
    if (!taken_out(a, a_source) || !taken_out(b, b_source) ||
        closer_than_the_resolution(a_source.geometry(), b_source.geometry()))
        return std::nullopt;
    const members_out members = moved_in_this_pass(a_source) <= moved_in_this_pass(b_source)
                                    ? members_out{&a, &a_source, &b, &b_source}
                                    : members_out{&b, &b_source, &a, &a_source};
    if (!has_a_place_in_this_pass(*members.other)) return std::nullopt;
    return members;
}

// The split carries the set onto both members, but the pass meets the tie between them only to the
// resolution: where two circles all but touch, the member placed at a small distance from the other takes the
// whole of what the touch leaves. A rigid set keeps its distances to the rounding, and the host keeps a
// member where it has it unless the motion is worth telling: so the set goes onto the member that the pass
// moved the less, and the other goes where its copy then lies, within the resolution of where the pass put
// it. Else the set would lose its shape at the host.
void keep_set_shape(const members_out& members, piece_motion how) {
    if (apart_beyond_rounding(members.holding_copy->geometry(), members.holding->geometry())) {
        how.motion = {};
        transform_between_g(how.motion, members.holding_copy->geometry(), members.holding->geometry(),
                            nullptr, nullptr, /*may_rotate=*/false);
        if (carry_piece(how, {members.holding_copy, members.other_copy}).held_back) return;
    }
    if (!apart_beyond_rounding(members.other_copy->geometry(), members.other->geometry())) return;
    transform onto_copy;
    if (transform_between_g(onto_copy, members.other->geometry(), members.other_copy->geometry(), nullptr,
                            nullptr, members.other->is_line()))
        members.other->compose_transform(onto_copy, true);
}

} // namespace

pair_split_marker::pair_split_marker(relation_d_node& between_copies, g_node& first, bool first_is_copy,
                                     g_node& second, bool second_is_copy, node_list& list,
                                     bool keep_direction)
    : split_marker(list, keep_direction, &between_copies), first_(first), second_(second),
      first_is_copy_(first_is_copy), second_is_copy_(second_is_copy) {
    add_class(class_tag);
}

g_node* pair_split_marker::bound_node() const {
    return first_is_copy_ ? &first_ : second_is_copy_ ? &second_ : nullptr;
}

g_node* pair_split_marker::bound_node_at(int i) const {
    if (i == 0) return first_is_copy_ ? &first_ : &relation->first();
    return i != 1 ? nullptr : second_is_copy_ ? &second_ : &relation->second();
}

g_node* pair_split_marker::proxied_at(int i) const {
    g_node* node = bound_node_at(i);
    return node && (i == 0 ? first_is_copy_ : second_is_copy_) ? node->proxied_node() : node;
}

bool pair_split_marker::motion_onto_sources(transform& motion) {
    const g_node &a = *bound_node_at(0), &a_source = *proxied_at(0), &b = *bound_node_at(1),
                 &b_source = *proxied_at(1);
    if (transform_between_g(motion, a.geometry(), a_source.geometry(), &b.geometry(), &b_source.geometry(),
                            !keeps_direction)) {
        if (first_is_copy_ && second_is_copy_ && !keeps_direction) grow_onto_line_and_point(a, b, motion);
        return true;
    }
    const scalable_set_g_node* growing =
        first_is_copy_ && second_is_copy_ && !keeps_direction ? may_grow_onto(a, b) : nullptr;
    if (!growing) return false;
    const std::optional<transform> grown = grown_onto(*growing, a, a_source, b, b_source);
    if (grown) motion = *grown;
    return grown.has_value();
}

bool pair_split_marker::left_behind() {
    transform motion;
    return motion_onto_sources(motion) && !motion.is_identity(precision::rounding);
}

bool pair_split_marker::bound_transform(const solve_request& request, transform* out) {
    g_node &a = *bound_node_at(0), &a_source = *proxied_at(0), &b = *bound_node_at(1),
           &b_source = *proxied_at(1);
    const g_node* shared = !first_is_copy_ ? &a : !second_is_copy_ ? &b : nullptr;
    transform motion;
    const bool found = motion_onto_sources(motion);
    if (out) *out = motion;
    carried_sets carried;
    const bool moves = !motion.is_identity(precision::rounding) ||
                       (first_is_copy_ && apart_from_its_copy(a, a_source)) ||
                       (second_is_copy_ && apart_from_its_copy(b, b_source));
    // The walk brings the copies onto the geometry they stand for, which is solved already: the walk from
    // either copy may reach both through the set and the copies, and carrying one would leave the set where
    // its copy was.
    const piece_motion how{motion,
                           keeps_direction,
                           shared,
                           !request.move,
                           std::min({a.current_mode_word(), a_source.current_mode_word(),
                                     b.current_mode_word(), b_source.current_mode_word()}),
                           {first_is_copy_ ? &a_source : nullptr, second_is_copy_ ? &b_source : nullptr}};
    if (found && moves) {
        carried = carry_piece(how, {first_is_copy_ ? &a : nullptr, second_is_copy_ ? &b : nullptr});
        if (!carried.held_back && request.mark_changed) mark_changed();
    }
    // A source that has changed, though it came back to its place, may move again in a later pass of the
    // drag, which must then carry the set with it.
    if (request.mark_changed && (a_source.flags.changed || b_source.flags.changed)) mark_changed();

    // What one side could not solve by construction, the other cannot be trusted with.
    const bool copies_failed = relation->is(node_status::non_algebraic);
    if (copies_failed != relation->next_relation->is(node_status::non_algebraic)) {
        status_reset_visitor reset(shared, true);
        visit_component(copies_failed ? a_source : a, reset);
        visit_component(copies_failed ? b_source : b, reset);
    }
    // A piece held back keeps each copy where its geometry still is; one carried keeps the members that left
    // with a bound copy on their own copies.
    const auto side_holds = [&](bool is_copy, const g_node& copy, const g_node& source) {
        if (!is_copy) return true;
        return carried.held_back ? stays_on_its_source(copy, source) : placed_members_on_their_copies(copy);
    };
    // With nothing to carry, no carry has judged the sets of the copies: one that stands where its fixed
    // geometry does not let it, as a carry that failed earlier in the pass may have left it, has not landed,
    // though its copies lie on their geometry.
    const bool left_off = !moves && ((first_is_copy_ && set_left_off_fixed_geometry(a)) ||
                                     (second_is_copy_ && set_left_off_fixed_geometry(b)));
    const bool landed = found && check_split_copies(*this, {{&a, &a_source}, {&b, &b_source}}, carried) &&
                        side_holds(first_is_copy_, a, a_source) && side_holds(second_is_copy_, b, b_source) &&
                        !left_off;
    if (landed && !carried.held_back && first_is_copy_ && second_is_copy_)
        if (const std::optional<members_out> members = members_taken_out(a, a_source, b, b_source))
            keep_set_shape(*members, how);
    demote_resolved();
    return landed;
}

bool pair_split_marker::keeps_split(node_list* revisit) {
    g_node &a1 = relation->first(), &a2 = relation->second();
    g_node &b1 = relation->next_relation->first(), &b2 = relation->next_relation->second();
    bool helps = (a1.is_line() && a2.is_line()) ||
                 (first_is_copy_ && &a1 != &b1 && copies_stay_apart(a1, b1)) ||
                 (second_is_copy_ && &a2 != &b2 && copies_stay_apart(a2, b2));
    if (!helps) {
        const shared_radius_trial at_first(a1), at_second(a2);
        helps = presearch_finds_piece({&a1, &b1, &a2, &b2});
    }
    // A copy that has been split again since cannot be merged before that later split is.
    const auto split_again = [&](const g_node& copy) { return &copy != &a1 && &copy != &a2; };
    if (!helps) return (first_is_copy_ && split_again(first_)) || (second_is_copy_ && split_again(second_));
    if (revisit && first_is_copy_) move_component_to_list(a1, *revisit), move_component_to_list(b1, *revisit);
    if (revisit && second_is_copy_)
        move_component_to_list(a2, *revisit), move_component_to_list(b2, *revisit);
    return true;
}

split_verdict pair_split_marker::split_state() {
    if (relation->freedoms_removed != 2) return split_verdict::undecided;
    g_node &copy = relation->first(), &source = relation->next_relation->first();
    const shared_radius_trial trial(copy);
    const bool helps = is_level_zero_not_centre(copy) || is_level_zero_not_centre(source) ||
                       presearch_finds_piece({&copy, &source});
    return helps ? split_verdict::stay_apart : split_verdict::merge;
}

namespace {

// The tie that keeps a member that left its set at the place of another that left with it.
bool tied_outside(const g_node& end, const g_node& member) {
    for (const half_edge& edge : member.attached_edges()) {
        const d_node& tie = edge.constraint();
        if (&edge.far_node() == &end && !tie.retired && is_internal_constraint(tie) &&
            (tie.is(d_type::concentric) || tie.is(d_type::coincident)))
            return true;
    }
    return false;
}

// The members that left a set beside an end of the split, at that end's place, tied to it outside: their
// copies, in the set.
std::vector<g_node*> copies_that_left_beside(const relation_d_node& outside, const relation_d_node& inside) {
    std::vector<g_node*> found;
    const g_node* set = inside.first().parent_set();
    if (!set) set = inside.second().parent_set();
    if (!set) return found;
    const std::array<const g_node*, 4> ends{&outside.first(), &outside.second(), &inside.first(),
                                            &inside.second()};
    for (g_node& member : *set->member_list()) {
        const g_node* source = member.proxied_node();
        if (!source || source == &member || source->parent_set() ||
            std::find(ends.begin(), ends.end(), &member) != ends.end())
            continue;
        const auto beside = [&](const g_node* end) {
            return end != source && !end->parent_set() && end->kind() == source->kind() &&
                   same_geometry_by_ids(*end, *source) && tied_outside(*end, *source);
        };
        if (beside(&outside.first()) || beside(&outside.second())) found.push_back(&member);
    }
    return found;
}

} // namespace

// The split took out of the set, with each end, the members at that end's place; merged, the relation brings
// back only its ends. The others come back as well: left outside, each would be placed alone by its own
// constraints while its copy held the set, and the set would lose its shape.
void pair_split_marker::merge_split() {
    for (g_node* copy : copies_that_left_beside(*relation->next_relation, *relation)) {
        g_node& source = *copy->proxied_node();
        if (g_node* set = copy->parent_set()) source.move_to(*set->member_list());
        copy->merge_into(source);
    }
    merge_relation_ring(*relation);
    unlink();
}

void pair_split_marker::clear_bound_flags() {
    relation->first().set_proxy_flag(false);
    relation->second().set_proxy_flag(false);
}

void pair_split_marker::demote_resolved() {
    if (first_is_copy_) first_.set_proxy_flag(true);
    if (second_is_copy_) second_.set_proxy_flag(true);
    demote(*this);
}

void pair_split_marker::detach_constraints() {
    if (relation_d_node* measuring = relation->carrier()) measuring->detach_halves();
}

node_stack pair_split_marker::ends_of_both_sides() const {
    node_stack ends;
    for (const relation_d_node* side : {relation, relation->next_relation})
        for (g_node* end : {&side->first(), &side->second()})
            if (!ends.contains(end)) ends.push(end);
    return ends;
}

void pair_split_marker::walk_parameters(bool move_back, g_node* second, bool strict, traversal_mark* mark) {
    const node_stack ends = ends_of_both_sides();
    for (g_node* end : ends.oldest_first()) end->walk_parameters(move_back, second, strict, mark);
}

void pair_split_marker::refresh_marked_component(traversal_mark& mark) {
    for (g_node* end : ends_of_both_sides()) end->refresh_marked_component(mark);
}

void pair_split_marker::spread_status(node_status verdict) {
    const relation_d_node& measuring = relation->active ? *relation : *relation->next_relation;
    propagate_status_code(measuring.first(), measuring.second(), verdict);
}

} // namespace rkn
