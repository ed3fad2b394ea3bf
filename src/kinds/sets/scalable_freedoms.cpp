// How many of its four freedoms a scalable body really has: coincident points can be neither turned nor
// scaled, concentric circles not turned, lines through one point not scaled. A rigid body has the same
// turn and shifts, without the scale.
#include "foundation/small_vector.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/identity_tests.h"
#include "graph/constraints/d_node.h"
#include "kinds/offsets/offset_tree.h"
#include "kinds/sets/set_node.h"
#include "numeric/member_record.h"

#include <algorithm>

namespace rkn {

namespace {

using shapes = std::vector<const internal_geometry*>;

template <class Same>
bool all_alike(const shapes& group, Same same) {
    const auto differ = [&](const internal_geometry* a, const internal_geometry* b) { return !same(*a, *b); };
    return std::adjacent_find(group.begin(), group.end(), differ) == group.end();
}

bool same_carrier(const internal_geometry& a, const internal_geometry& b) {
    return directions_parallel(a, b) && point_on_line(a, b.line_point());
}

// As drawn, as the sizes are read below: points within the resolution of each other leave a turn and a scale
// about their spot, and a pass that grows the set must not part them by more than that and take those away.
bool all_points_coincide(const shapes& points) {
    return all_alike(points, [](const auto& a, const auto& b) {
        return distance(a.generic_point(coords::base), b.generic_point(coords::base)) < res_linear();
    });
}

// Through the given point, or else through any one.
bool lines_concurrent(const shapes& lines, std::optional<vec2> point) {
    if (lines.size() >= 2) {
        const std::optional<vec2> crossing = line_line_intersection(*lines[0], *lines[1]);
        if (!crossing || (point && distance(*crossing, *point) >= res_linear())) return false;
        point = point.value_or(*crossing);
    }
    return !point || std::all_of(lines.begin(), lines.end(),
                                 [&](const internal_geometry* line) { return point_on_line(*line, *point); });
}

template <class Counts>
body_freedoms freedoms_of(const node_list& members, Counts counts) {
    shapes centres, lines;
    bool has_radius = false;
    for (const g_node& member : members) {
        if (!counts(member)) continue;
        if (!member.is_line() && !is_point_or_circle(member.kind())) return similarity_freedoms;
        // A line that lies along another is the same line to a motion: it meets no other line in a point.
        if (member.is_line() && std::any_of(lines.begin(), lines.end(), [&](const internal_geometry* line) {
                return same_carrier(*line, member.geometry());
            }))
            continue;
        (member.is_line() ? lines : centres).push_back(&member.geometry());
        // The size is read as drawn: a set that the pass scales keeps the freedoms that it was planned with,
        // so a circle that shrinks with it below the resolution does not come to hold it still.
        has_radius = has_radius ||
                     (member.is_circle() && member.geometry().circle_radius(coords::base) >= res_linear());
    }
    if (centres.empty() && lines.empty()) return {};
    if (!all_points_coincide(centres)) return similarity_freedoms;
    if (lines.empty()) return {.scale = has_radius, .rotation = 0, .translation = 2};
    if (has_radius) return similarity_freedoms;

    const auto point = centres.empty() ? std::nullopt : std::optional(centres.front()->generic_point());
    const bool can_slide =
        !point && all_alike(lines, [](const auto& a, const auto& b) { return directions_parallel(a, b); });
    return {.scale = !lines_concurrent(lines, point), .rotation = 1, .translation = can_slide ? 1 : 2};
}

bool any_member(const g_node&) { return true; }

// What the members that `holds` counts leave a rigid body of its motion, once they stay where they lie:
// nothing to leave when none of them counts, and nothing left when what they leave moves no member, as a
// slide along the lines of a set that has only parallel lines.
//
// Holders of another kind than lines, points and circles, or points and circles about more than one centre,
// take every turn and shift. Otherwise holders with a line among them take the turn, and every shift unless
// all their lines run one way with no point among them; holders that are only points and circles about one
// centre take every shift and leave the turn about it. So whatever they leave is a slide along their first
// line, or else a turn about their first point or circle.
template <class Counts>
std::optional<motion_left> rigid_motion_left_by(const node_list& members, Counts holds) {
    const g_node *line = nullptr, *centre = nullptr;
    bool any = false;
    for (const g_node& member : members) {
        if (!holds(member)) continue;
        any = true;
        if (!line && member.is_line()) line = &member;
        if (!centre && is_point_or_circle(member.kind())) centre = &member;
    }
    if (!any) return std::nullopt;
    const body_freedoms taken = freedoms_of(members, holds), total = freedoms_of(members, any_member);
    if (taken.rotation >= total.rotation && taken.translation >= total.translation) return motion_left{};
    if (taken.translation < similarity_freedoms.translation)
        return motion_left{.turns = false, .scales = false, .pivot = {}, .slide_line = &line->geometry()};
    return motion_left{.turns = true, .scales = false, .pivot = centre->geometry().generic_point()};
}

bool stands_for(const g_node& copy, const g_node& node) {
    for (const g_node* source = copy.proxied_node(); source; source = source->proxied_node())
        if (source == &node) return true;
    return false;
}

// The ties of a stand-in can go over to free copies of the fixed geometry, when a piece of the drawing is cut
// out at that geometry to be solved apart and carried onto it afterwards: the copies that the stand-in, or a
// copy that a cluster search made of it, is tied to. The stand-in is the one that a fixed member leaves in
// its place, or a member's copy of fixed geometry, as a set keeps of a fixed control point of its spline.
small_vector<const g_node*> free_copies_tied_to(const g_node& stand_in) {
    small_vector<const g_node*> copies;
    for (const g_node* node = &stand_in; node; node = node->proxied_node()) {
        if (!node->is_a(node_class::cluster_proxy) && !node->is_a(node_class::member_proxy)) continue;
        for (half_edge& edge : node->all_edges()) {
            const g_node& other = edge.far_node();
            if (other.is_fixed_geometry() || &other.original_node() != &node->original_node() ||
                stands_for(other, *node))
                continue;
            copies.push_back(&other);
        }
    }
    return copies;
}

// Whether a carry has taken a free copy of fixed geometry off the geometry it stands for: a copy off its
// source, or a proxy that has taken over the direction of the fixed geometry turned from that direction.
bool carried_off_what_it_stands_for(const g_node& copy) {
    if (const g_node* source = copy.proxied_node())
        return !sits_on(copy.geometry(), source->geometry(), placed_by::centre);
    return copy.is_parallel_proxy() && !directions_parallel(copy.geometry(), copy.original_node().geometry());
}

// Whether the stand-in goes with the free copy: the carry brings it onto the copy, or, for a copy that the
// carry has yet to move, it lies there already and the two go together. The carry may scale the set, so of
// anything but a line it is asked to bring only the centre there. A copy that its own split has brought onto
// the fixed geometry already is bound there for the pass: no later carry brings it back, so a carry that
// takes it away takes no stand-in, and the set stays where its fixed member holds it. Nor does a carry that
// has taken the copy elsewhere than onto the geometry it stands for, as it takes the copies of a piece that
// could not be solved: the copies between the stand-in and its fixed geometry no longer line up, nothing
// brings this one onto that geometry after it, and the set would leave its fixed member. A proxy that holds
// the direction of the fixed geometry alone holds no place: a carry that would take the stand-in off that
// geometry takes it with no such proxy, which brings nothing back onto it.
bool goes_with(const g_node& stand_in, const g_node& copy, const carry_walk& carry) {
    if (copy.proxy_flag()) return false;
    const internal_geometry &at = stand_in.geometry(), &under = copy.geometry();
    const bool moved = carry.moved_already && carry.moved_already->contains(&copy);
    if (moved && carried_off_what_it_stands_for(copy)) return false;
    if (copy.is_parallel_proxy() &&
        !sits_on(at, stand_in.original_node().geometry(), placed_by::centre, &carry.motion))
        return false;
    if (sits_on(at, under, placed_by::centre, &carry.motion)) return true;
    return !moved && sits_on(at, under, placed_by::centre);
}

// Whether the stand-in's place is its own: its ties have gone over to no free copy of its geometry, or the
// solve moved the copies they have gone to and left it, and its set, where they were, so that the carry that
// reaches the set goes with none of them.
bool not_taken_by_free_copies(const g_node& stand_in, const carry_walk* carry) {
    const small_vector<const g_node*> copies = free_copies_tied_to(stand_in);
    if (copies.empty()) return true;
    return carry && std::none_of(copies.begin(), copies.end(),
                                 [&](const g_node* copy) { return goes_with(stand_in, *copy, *carry); });
}

// A tie to the fixed geometry itself that holds a curve other than a line, point or circle at its centre
// alone, as a numeric rescue ties the stand-in of such geometry, leaves the stand-in a turn about that point,
// and its set a scale: such a tie keeps the stand-in on its geometry no more than it keeps the set's other
// members, and the stand-in still holds the set as that geometry would hold it, still.
bool holds_a_centre_alone(const half_edge& tie) {
    const g_node& stand_in = tie.node();
    return tie.constraint().is(d_type::concentric) && tie.far_node().is_fixed_geometry() &&
           !stand_in.is_line() && !is_point_or_circle(stand_in.kind());
}

// The numeric solve holds the stand-in on the fixed geometry it stands for when it counts the constraint that
// ties them among its own, whether or not the tie has rows there: a tie without rows is one that the solve's
// unknowns meet already (a parallel on a turn that the set shares with that geometry), that another of its
// rows repeats, or that one attempt lets go. Each way the solve has reckoned with it, and a step that held
// the set at the stand-in would take away the shift that it counted on. A tie that the solve binds to the
// value that the others give it holds nothing: then the stand-in alone keeps the set on that geometry.
// A tie that the solve counts to a free copy of the geometry, as a piece cut out at the geometry has in its
// place, holds the stand-in on that copy, which the solve moves, bound or not: the solve gave the set its
// shifts and its turn for it, and the piece goes onto the geometry as a whole afterwards.
bool held_by_the_solve(const g_node& stand_in) {
    bool counted = false, bound = false;
    for (half_edge& edge : stand_in.all_edges()) {
        const g_node& other = edge.far_node();
        if (&other.original_node() != &stand_in.original_node() || holds_a_centre_alone(edge)) continue;
        const constraint_entry* entry = edge.constraint().solver_record();
        if (!entry) continue;
        if (!other.is_fixed_geometry()) return true;
        bound = bound || entry->state == entry_state::value_bound;
        counted = true;
    }
    return counted && !bound;
}

// Whether the solve counts any tie of the stand-in to another copy of its geometry among its constraints.
bool tied_in_the_solve(const g_node& stand_in) {
    for (half_edge& edge : stand_in.all_edges())
        if (&edge.far_node().original_node() == &stand_in.original_node() && !holds_a_centre_alone(edge) &&
            edge.constraint().solver_record())
            return true;
    return false;
}

} // namespace

bool holds_its_set(const g_node& member, stand_ins whose, const carry_walk* carry) {
    if (member.is_fixed_geometry()) return true;
    const g_node& original = member.original_node();
    if (!member.stands_in() || !original.is_fixed_geometry() || original.is_moved()) return false;
    switch (whose) {
    case stand_ins::all: return true;
    case stand_ins::tied_to_fixed_geometry:
        // A stand-in that a solve has left apart from that geometry holds no place where the carry that
        // reaches it brings it, and the set with it, back onto the geometry. A carry that reaches the set
        // another way, through a member tied to a piece, would take the stand-in elsewhere off that geometry
        // and the set's other members with it: the stand-in holds the set where it is against such a carry.
        if (!lies_where_its_original_lies(member.geometry(), original.geometry()))
            return carry &&
                   !sits_on(member.geometry(), original.geometry(), placed_by::centre, &carry->motion);
        return not_taken_by_free_copies(member, carry);
    case stand_ins::not_held_by_the_solve: return !held_by_the_solve(member);
    case stand_ins::untied_in_the_solve: return !tied_in_the_solve(member);
    case stand_ins::none: return false;
    }
    return true;
}

std::optional<motion_left> set_g_node::held_motion() const {
    return rigid_motion_left_by(members, [](const g_node& member) { return member.is_fixed_geometry(); });
}

std::optional<motion_left> set_g_node::motion_left_by_holders(stand_ins whose) const {
    return rigid_motion_left_by(members,
                                [whose](const g_node& member) { return holds_its_set(member, whose); });
}

std::optional<motion_left>
set_g_node::motion_left_by_members(const std::function<bool(const g_node&)>& holds) const {
    return rigid_motion_left_by(members, holds);
}

std::optional<motion_left> set_g_node::held_in_the_solve() const {
    return motion_left_by_holders(stand_ins::untied_in_the_solve);
}

std::optional<motion_left> set_g_node::held_in_the_steps() const {
    return motion_left_by_holders(stand_ins::not_held_by_the_solve);
}

std::optional<motion_left> set_g_node::motion_left_by_fixed_geometry() const {
    return rigid_motion_left_by(members, held_by_fixed_geometry);
}

std::optional<motion_left> set_g_node::motion_left_by_member(const g_node& holder) const {
    return rigid_motion_left_by(members, [&holder](const g_node& member) { return &member == &holder; });
}

bool set_g_node::held_by_fixed_members() const {
    if (is_fixed_geometry()) return true;
    const std::optional<motion_left> left = held_motion();
    return left && left->holds_still();
}

freedom_split set_g_node::freedoms() const {
    constexpr int of_a_body = 3;
    if (is_fixed_geometry()) return {.open = 0, .rigid = of_a_body};
    // A member that follows fixed geometry holds the set as fixed geometry would.
    const std::optional<motion_left> left = motion_left_by_fixed_geometry();
    const int open = !left ? of_a_body : int(left->turns) + int(left->slide_line != nullptr);
    return {.open = open, .rigid = of_a_body - open};
}

body_freedoms scalable_set_g_node::total_freedoms() const { return freedoms_of(members, any_member); }

body_freedoms scalable_set_g_node::fixed_freedoms() const {
    if (is_fixed_geometry()) return total_freedoms();
    return freedoms_of(members, [](const g_node& member) { return member.is_fixed_geometry(); });
}

body_freedoms scalable_set_g_node::holding_freedoms(stand_ins whose, const carry_walk* carry) const {
    if (is_fixed_geometry()) return total_freedoms();
    return freedoms_of(members, [&](const g_node& member) { return holds_its_set(member, whose, carry); });
}

body_freedoms scalable_set_g_node::freedoms_held_by(const std::function<bool(const g_node&)>& holds) const {
    if (is_fixed_geometry()) return total_freedoms();
    return freedoms_of(members, holds);
}

body_freedoms scalable_set_g_node::remaining_freedoms() const {
    const body_freedoms total = total_freedoms(), fixed = fixed_freedoms();
    return {total.scale - fixed.scale, total.rotation - fixed.rotation,
            total.translation - fixed.translation};
}

std::optional<vec2> scalable_set_g_node::pivot_left_by_fixed_members() const {
    if (fixed_level() != fixed_state::free || fixed_member_count < 2) return std::nullopt;
    const std::optional<motion_left> left = held_motion();
    return left && !left->slide_line ? left->pivot : std::nullopt;
}

bool scalable_set_g_node::size_held_by_member_left_out() const {
    return std::any_of(members.begin(), members.end(), [](const g_node& copy) {
        const g_node* source = copy.proxied_node();
        if (!source || source->parent_set()) return false;
        // A circle keeps its radius out of the set where it is fixed or a circle variant; an ellipse keeps
        // both of its radii wherever it is let out.
        if (copy.is_circle() && source->is_circle())
            return (source->is_fixed_geometry() || source->is(geometry_kind::circle_variant)) &&
                   copy.geometry().circle_radius() >= res_linear();
        return copy.is_ellipse() && source->is_ellipse() &&
               copy.geometry().ellipse_minor_radius() >= res_linear();
    });
}

freedom_split scalable_set_g_node::freedoms() const {
    return {.open = remaining_freedoms().sum(), .rigid = fixed_freedoms().sum()};
}

} // namespace rkn
