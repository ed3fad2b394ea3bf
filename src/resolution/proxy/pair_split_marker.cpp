// A split at a pair of nodes, joined inside and outside by a relation: the piece is carried so that the
// copies land on the nodes they stand for, and a scalable set holding both grows onto them.
#include "resolution/proxy/split_marker.h"

#include "geometry/relations/carry.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/identity_tests.h"
#include "graph/analysis/rigid_motion.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/kinds/relation.h"
#include "graph/walks/status_visitors.h"
#include "kinds/sets/set_node.h"
#include "partition/cluster/presearch.h"
#include "partition/partition.h"
#include "resolution/internal/part_proxies.h"
#include "resolution/proxy/growth_onto_copies.h"
#include "resolution/proxy/member_proxy.h"
#include "resolution/proxy/piece_carry.h"
#include "resolution/resolve.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <vector>

namespace rkn {
namespace {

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

// Whether the pass places the node later than what it has solved so far: in its own place in the order, or
// with the node that resolves it.
bool still_to_be_placed(const g_node& node) {
    const g_node& placed = node.resolving_node && !ordered_in_this_pass(node) ? *node.resolving_node : node;
    const partition* part = placed.owner_partition();
    return ordered_in_this_pass(placed) && part && part->solved_mark && !part->solved_mark->is_set(placed);
}

// Whether a split that the pass has yet to carry takes the scalable set back onto the fixed point that its
// copy stands for: the split of the point itself, which the pass places later, whether a copy or a stand-in
// takes its place in the set.
bool a_later_split_brings_back(const g_node& set, const g_node& copy, const g_node& fixed) {
    return std::any_of(set.member_list()->begin(), set.member_list()->end(), [&](const g_node& member) {
        const g_node* source = member.proxied_node();
        if (const auto* stand_in = node_cast<cluster_proxy>(&member); stand_in && !source)
            source = &stand_in->source();
        return source == &fixed && same_geometry_by_ids(member, copy) && still_to_be_placed(*source);
    });
}

// The copies in a scalable set of fixed points that the host leaves where they are. A copy of a piece's own
// stand-in goes where the split of that piece takes it, which judges it there.
template <class Visit>
bool any_copy_of_a_fixed_point(const g_node& set, Visit visit) {
    return std::any_of(set.member_list()->begin(), set.member_list()->end(), [&](const g_node& member) {
        const g_node& original = member.original_node();
        const g_node* source = member.proxied_node();
        return &original != &member && source && !source->is_internal() && member.is_point() &&
               original.is_point() && original.is_fixed_geometry() && !original.is_moved() &&
               visit(member, original);
    });
}

// The scalable set of a copy, when it holds copies of fixed points.
const g_node* scalable_set_held_by_fixed_points(const g_node& copy) {
    const g_node* set = copy.parent_set();
    if (!set || !set->is(geometry_kind::scalable_set) || set->stands_in() || !set->member_list())
        return nullptr;
    return any_copy_of_a_fixed_point(*set, [](const g_node&, const g_node&) { return true; }) ? set : nullptr;
}

// Whether the copy's scalable set stands where a fixed point of it does not let it: the copy that stands for
// that point lies off it by more than the resolution and the rounding of their numbers. A carry that has
// brought the copies of the split onto their geometry leaves the set and that geometry one body, which the
// split of the fixed point, where the pass is yet to place that point, takes back onto it.
bool scalable_set_left_off_fixed_point(const g_node& set, bool copies_landed) {
    return any_copy_of_a_fixed_point(set, [&](const g_node& member, const g_node& original) {
        return !sits_on(member.geometry(), original.geometry(), placed_by::kind) &&
               apart_beyond_rounding(member.geometry(), original.geometry()) &&
               !(copies_landed && a_later_split_brings_back(set, member, original));
    });
}

// Whether a point's copy lies off the point by more than the resolution and the rounding of their numbers.
bool point_copy_missed(const g_node& copy, const g_node& source) {
    return copy.is_point() && source.is_point() && !copy.is_resolved() && !source.is_resolved() &&
           !sits_on(copy.geometry(), source.geometry(), placed_by::kind) &&
           apart_beyond_rounding(copy.geometry(), source.geometry());
}

// Whether a copy in the set lies off the point that it stands for, as `point_copy_missed` tells.
bool point_copy_in_set_missed(const g_node& set, const g_node& copy, const g_node& source) {
    return copy.parent_set() == &set && point_copy_missed(copy, source);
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
// less holds the set. Nothing unless both are free geometry that the set holds at least the resolution apart:
// the pass may well have put the members themselves nearer, meeting the tie between them only to the
// resolution, and the set's other members are no less far from them for that.
std::optional<members_out> members_taken_out(g_node& a, g_node& a_source, g_node& b, g_node& b_source) {
    const g_node* set = a.parent_set();
    if (!set || set != b.parent_set() || set->is(geometry_kind::scalable_set)) return std::nullopt;
    const auto taken_out = [](const g_node& copy, const g_node& source) {
        return copy.proxied_node() == &source && !source.parent_set() && copy.kind() == source.kind() &&
               !copy.is_resolved() && !source.is_resolved() && !source.is_fixed_or_frozen() &&
               !source.is(node_status::not_changed);
    };
    if (!taken_out(a, a_source) || !taken_out(b, b_source) ||
        closer_than_the_resolution(a.geometry(), b.geometry()))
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

// A rigid set that a split holds at a line of its own and at the copy of a member that left it goes onto that
// member by a motion that the partition may take for none: its length tolerance grows with its box, which a
// line whose point lies far out along it makes far wider than the set. Left there, the copy would stay off
// its member by that much while the host keeps the member where the pass put it, and the set would lose its
// shape at the host: so the set follows whenever the copy lies off its member beyond the rounding of their
// own numbers.
bool rigid_copy_left_off(const g_node& copy, const g_node& source) {
    const g_node* set = copy.parent_set();
    return set && !set->is(geometry_kind::scalable_set) && copy.proxied_node() == &source &&
           !source.parent_set() && apart_beyond_rounding(copy.geometry(), source.geometry());
}

// A copy in a set of geometry that a failure took back in this pass, together with the set, and that still
// sits on that geometry: the failure, not the piece, answers for where the copy is.
bool on_what_a_failure_took_back(const g_node& copy) {
    const g_node& original = copy.original_node();
    return copy.stands_in() && taken_back_by_a_failure(original) &&
           sits_on(copy.geometry(), original.geometry(), placed_by::kind);
}

// A copy in a set that a failure took back whole in this pass: the set holds a copy that still sits on
// geometry that the failure took back. The failure answers for where every copy of that set is, and a carry
// held back there leaves nothing of the split unlanded.
bool stays_where_a_failure_took_it_back(const g_node& copy) {
    const g_node* set = copy.parent_set();
    if (!set || !set->member_list()) return false;
    return std::any_of(set->member_list()->begin(), set->member_list()->end(),
                       [](const g_node& member) { return on_what_a_failure_took_back(member); });
}

} // namespace

pair_split_marker::pair_split_marker(relation_d_node& between_copies, g_node& first, bool first_is_copy,
                                     g_node& second, bool second_is_copy, node_list& list,
                                     bool keep_direction)
    : split_marker(list, keep_direction, &between_copies), first_(first), second_(second),
      first_is_copy_(first_is_copy), second_is_copy_(second_is_copy) {
    add_class(class_tag);
    if (first_is_copy_) bind(first_);
    if (second_is_copy_) bind(second_);
}

g_node* pair_split_marker::bound_node() const {
    return first_is_copy_ ? &first_ : second_is_copy_ ? &second_ : nullptr;
}

g_node* pair_split_marker::bound_node_at(int i) const {
    if (i == 0) return first_is_copy_ ? &first_ : &relation->first();
    return i != 1 ? nullptr : second_is_copy_ ? &second_ : &relation->second();
}

node_stack pair_split_marker::held_apart() const {
    node_stack copies;
    const relation_d_node &inside = *relation, &outside = *inside.next_relation;
    if (&inside.first() != &outside.first()) copies.push(&inside.first());
    if (&inside.second() != &outside.second()) copies.push(&inside.second());
    return copies;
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
        if (first_is_copy_ && second_is_copy_ && !keeps_direction)
            grow_rigid_motion_onto_copies(a, b, motion);
        return true;
    }
    if (!first_is_copy_ || !second_is_copy_ || keeps_direction) return false;
    const std::optional<transform> grown = similarity_onto_copies(a, b);
    if (grown) motion = *grown;
    return grown.has_value();
}

bool pair_split_marker::left_behind() {
    transform motion;
    return motion_onto_sources(motion) && !motion.is_identity(precision::rounding);
}

namespace {

// Whether a copy of a point or circle that keeps its place through a drag lies on its source to the rounding
// of numbers of their size. Such a copy starts each call where its step back leads it from the host's
// numbers, and that step back, applied far from the origin, lands a unit or two of the last place off the
// source.
bool on_its_source_to_rounding(const g_node& copy, const g_node& source) {
    if ((!copy.is_point() && !copy.is_circle()) || copy.is_circle() != source.is_circle() ||
        !copy.keeps_place_through_drag())
        return false;
    const vec2 at = copy.geometry().generic_point(), held = source.geometry().generic_point();
    if (copy.is_circle() && copy.geometry().circle_radius() != source.geometry().circle_radius())
        return false;
    return length(at - held) <= start_rounding * std::numeric_limits<double>::epsilon() *
                                    std::max(reach_of_place(at), reach_of_place(held));
}

} // namespace

bool pair_split_marker::bound_transform(const solve_request& request, transform* out) {
    g_node &a = *bound_node_at(0), &a_source = *proxied_at(0), &b = *bound_node_at(1),
           &b_source = *proxied_at(1);
    transform motion;
    const bool found = motion_onto_sources(motion);
    if (out) *out = motion;
    carried_sets carried;
    const bool one_copy = first_is_copy_ != second_is_copy_;
    // Copies that both lie on their sources to the rounding are left where they are: carried onto them, the
    // set would take that rounding into its records at every call of a drag that asks nothing of it, and
    // walk, while a line of its own that starts each call from the host's numbers would not.
    const bool on_sources = first_is_copy_ && second_is_copy_ && on_its_source_to_rounding(a, a_source) &&
                            on_its_source_to_rounding(b, b_source);
    const bool moves = !on_sources && (!motion.is_identity(precision::rounding) ||
                                       (first_is_copy_ && apart_from_its_copy(a, a_source)) ||
                                       (second_is_copy_ && apart_from_its_copy(b, b_source)) ||
                                       (one_copy && (first_is_copy_ ? rigid_copy_left_off(a, a_source)
                                                                    : rigid_copy_left_off(b, b_source))));
    const piece_motion how = piece_carried_by(motion, request);
    if (found && moves) {
        carried = carry_piece(how, {first_is_copy_ ? &a : nullptr, second_is_copy_ ? &b : nullptr});
        if (!carried.held_back && request.mark_changed) mark_changed();
        if (carried.slid && !carried.held_back) bring_sources_onto_slid_copies(motion, *carried.slid);
    }
    // A source that has changed, though it came back to its place, may move again in a later pass of the
    // drag, which must then carry the set with it.
    if (request.mark_changed && (a_source.flags.changed || b_source.flags.changed)) mark_changed();
    distrust_the_side_that_failed();
    const bool landed = found && copies_have_landed(moves, carried);
    if (landed && !carried.held_back && first_is_copy_ && second_is_copy_)
        if (const std::optional<members_out> members = members_taken_out(a, a_source, b, b_source))
            keep_set_shape(*members, how);
    demote_resolved();
    return landed;
}

// A drag's carry that kept only the slide along the fixed lines holding the set has left each copy short of
// its source by the part across them, less than the resolution. The free source follows its copy: left
// where the drag put it, it would start the next call's copy off the set's shape by that much, and the calls
// would walk it off the set.
void pair_split_marker::bring_sources_onto_slid_copies(const transform& motion, const transform& slide) {
    if (!motion.is_translation(precision::rounding) || !slide.is_translation(precision::rounding)) return;
    const transform back = transform::translation_by(slide.translation() - motion.translation());
    for (int i = 0; i < 2; ++i) {
        if (!(i == 0 ? first_is_copy_ : second_is_copy_)) continue;
        g_node& source = *proxied_at(i);
        if (!source.is_held_geometry()) source.compose_transform(back, true);
    }
}

const g_node* pair_split_marker::shared_node() const {
    return !first_is_copy_ ? bound_node_at(0) : !second_is_copy_ ? bound_node_at(1) : nullptr;
}

// The walk brings the copies onto the geometry they stand for, which is solved already: the walk from either
// copy may reach both through the set and the copies, and carrying one would leave the set where its copy
// was.
piece_motion pair_split_marker::piece_carried_by(const transform& motion,
                                                 const solve_request& request) const {
    const g_node &a = *bound_node_at(0), &a_source = *proxied_at(0), &b = *bound_node_at(1),
                 &b_source = *proxied_at(1);
    return {motion,
            keeps_direction,
            shared_node(),
            !request.move,
            std::min({a.current_mode_word(), a_source.current_mode_word(), b.current_mode_word(),
                      b_source.current_mode_word()}),
            {first_is_copy_ ? &a_source : nullptr, second_is_copy_ ? &b_source : nullptr}};
}

// What one side could not solve by construction, the other cannot be trusted with.
void pair_split_marker::distrust_the_side_that_failed() {
    const bool copies_failed = relation->is(node_status::non_algebraic);
    if (copies_failed == relation->next_relation->is(node_status::non_algebraic)) return;
    status_reset_visitor reset(shared_node(), true);
    visit_component(copies_failed ? *proxied_at(0) : *bound_node_at(0), reset);
    visit_component(copies_failed ? *proxied_at(1) : *bound_node_at(1), reset);
}

// A scalable set is not held by the fixed points among its members as a rigid set is by its fixed members: a
// carry that has taken it off such a point has not landed, though the copies that the set holds say nothing
// against it. The set judged is the first copy's, or the second's where the first is in none that fixed
// points hold.
bool pair_split_marker::carried_off_fixed_points() const {
    const g_node &a = *bound_node_at(0), &a_source = *proxied_at(0), &b = *bound_node_at(1),
                 &b_source = *proxied_at(1);
    const g_node* set = first_is_copy_ ? scalable_set_held_by_fixed_points(a) : nullptr;
    if (!set && second_is_copy_) set = scalable_set_held_by_fixed_points(b);
    if (!set) return false;
    const bool copies_missed = (first_is_copy_ && point_copy_in_set_missed(*set, a, a_source)) ||
                               (second_is_copy_ && point_copy_in_set_missed(*set, b, b_source));
    return scalable_set_left_off_fixed_point(*set, !copies_missed);
}

bool pair_split_marker::copies_have_landed(bool moved, const carried_sets& carried) {
    g_node &a = *bound_node_at(0), &a_source = *proxied_at(0), &b = *bound_node_at(1),
           &b_source = *proxied_at(1);
    // A piece held back keeps each copy where its geometry still is; one carried keeps the members that left
    // with a bound copy on their own copies.
    const auto side_holds = [&](bool is_copy, const g_node& copy, const g_node& source) {
        if (!is_copy) return true;
        if (!carried.held_back) return placed_members_on_their_copies(copy);
        return stays_on_its_source(copy, source) || stays_where_a_failure_took_it_back(copy);
    };
    // With nothing to carry, no carry has judged the sets of the copies: one that stands where its fixed
    // geometry does not let it, as a carry that failed earlier in the pass may have left it, has not landed,
    // though its copies lie on their geometry.
    const bool left_off = !moved && ((first_is_copy_ && set_left_off_fixed_geometry(a)) ||
                                     (second_is_copy_ && set_left_off_fixed_geometry(b)));
    const bool carried_off = moved && !carried.held_back && carried_off_fixed_points();
    return check_split_copies(*this, {{&a, &a_source}, {&b, &b_source}}, carried) &&
           side_holds(first_is_copy_, a, a_source) && side_holds(second_is_copy_, b, b_source) && !left_off &&
           !carried_off;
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

// The set that the copies of a split lie in.
g_node* set_of_copies(const relation_d_node& inside) {
    g_node* set = inside.first().parent_set();
    return set ? set : inside.second().parent_set();
}

// The members that left a set beside an end of the split, at that end's place, tied to it outside: their
// copies, in the set. The split ties the members that leave at one place to one of them, which need not be
// the end: a member tied to one that has come back already (a member now that was none before the merge)
// comes back too, while it is yet to be placed outside. One placed there already keeps its place, which the
// tie it was placed by holds. Those that were members before are only compared: a merge may have erased some.
std::vector<g_node*> copies_that_left_beside(const relation_d_node& outside, const relation_d_node& inside,
                                             const std::vector<const g_node*>& members_before) {
    std::vector<g_node*> found;
    const g_node* set = set_of_copies(inside);
    if (!set) return found;
    const std::array<const g_node*, 4> ends{&outside.first(), &outside.second(), &inside.first(),
                                            &inside.second()};
    std::vector<const g_node*> back;
    for (const g_node& member : *set->member_list())
        if (std::find(members_before.begin(), members_before.end(), &member) == members_before.end())
            back.push_back(&member);
    for (g_node& member : *set->member_list()) {
        const g_node* source = member.proxied_node();
        if (!source || source == &member || source->parent_set() ||
            std::find(ends.begin(), ends.end(), &member) != ends.end())
            continue;
        const auto beside = [&](const g_node* end) {
            return end != source && !end->parent_set() && end->kind() == source->kind() &&
                   same_geometry_by_ids(*end, *source) && tied_outside(*end, *source);
        };
        // What came back may be a copy of a node outside itself: its link to that node is no tie of the
        // split.
        const auto beside_one_back = [&](const g_node* returned) {
            return returned != &member && !source->is_resolved() && returned->kind() == source->kind() &&
                   same_geometry_by_ids(*returned, *source) && tied_outside(*returned, *source);
        };
        if (beside(&outside.first()) || beside(&outside.second()) ||
            std::any_of(back.begin(), back.end(), beside_one_back))
            found.push_back(&member);
    }
    return found;
}

} // namespace

// The split took out of the set, with each end, the members at that end's place; merged, the relation brings
// back only its ends. The others come back as well: left outside, each would be placed alone by its own
// constraints while its copy held the set, and the set would lose its shape.
// Merging one copy merges what it is tied to as well, which may take the next copies with it: they are
// looked for again after each merge.
void pair_split_marker::merge_split() {
    release(first_);
    release(second_);
    std::vector<const g_node*> members_before;
    if (const g_node* set = set_of_copies(*relation))
        for (const g_node& member : *set->member_list()) members_before.push_back(&member);
    for (std::vector<g_node*> copies;
         !(copies = copies_that_left_beside(*relation->next_relation, *relation, members_before)).empty();) {
        g_node& copy = *copies.front();
        g_node& source = *copy.proxied_node();
        if (g_node* set = copy.parent_set()) source.move_to(*set->member_list());
        copy.merge_into(source);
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
    demote_if_resolved();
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
