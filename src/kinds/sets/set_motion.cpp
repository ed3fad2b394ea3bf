// Whatever moves a set moves each of its members by the same transform, and the set's own geometry with them.
#include "automation/drag/moves.h"
#include "curves/measure/dependence.h"
#include "foundation/box.h"
#include "geometry/relations/carry.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/identity_tests.h"
#include "geometry/relations/jig.h"
#include "graph/constraints/d_predicates.h"
#include "graph/g_node_update.h"
#include "graph/records/iteration_limit.h"
#include "host/context.h"
#include "kinds/offsets/offset_tree.h"
#include "kinds/sets/set_node.h"
#include "kinds/sets/set_ties.h"
#include "numeric/member_record.h"

#include <algorithm>

namespace rkn {

namespace {

// The jig that leaves the members that hold a set where they are: a slide along the line that they leave
// it, or a turn about the centre that they keep.
std::optional<transform> jig_within(const motion_left& left, double amount) {
    if (const internal_geometry* line = left.slide_line) {
        const double unit = std::sqrt(res_linear() * length_tolerance() / res_epsilon);
        return transform::translation_by(1.1235349 * unit * amount * line->line_direction());
    }
    if (!left.pivot) return std::nullopt;
    const double angle = 1.435782123 * amount / 21959.04834;
    return transform::rotation_about(*left.pivot, std::sin(angle), std::cos(angle));
}

// The size of a set where the host holds it.
double held_size(const g_node& set) {
    const auto* holder = node_cast<set_g_node>(set);
    if (!holder) return 0.0;
    const position_mode_scope as_held(position_mode::original);
    box bounds;
    for (const g_node& member : holder->members) member.add_to_box(bounds, false);
    return bounds.empty ? 0.0 : bounds.size();
}

// The least that a scale may reach, where `scale` is measured from a place of the set that is `frame` across:
// a hundred times the angular resolution, of the set's size or, where the set is larger, of the model's. A
// set that the host holds grown far beyond the model must shrink by as much more to come back, and a step
// takes it no nearer nothing than one that shrinks a set of the model's size to its least.
double least_scale(double frame) {
    const double least = 100 * res_angular();
    return frame > res_size() ? least * (res_size() / frame) : least;
}

// One step must not shrink a set to nothing. Answers whether it had to hold this one.
bool limit_scale_step(const g_node& set, transform& t) {
    const double ordinary_least = 100 * res_angular(), asked = t.scale;
    // An incremental pass's motion begins with the step back to where the last pass began, which takes a set
    // that the last pass grew far back down by as much: that is no shrink of this pass, and the set's record
    // alone, which holds what the pass adds after the step back, says how near nothing the step takes it.
    const double recorded = set.geometry().mode_record().scale;
    const double moved = set.geometry().mode_transform().scale;
    const double present = in_incremental_mode() ? recorded : moved;
    if (present < res_angular()) return false;
    const bool records_scale = recorded >= res_angular();
    if (present * asked >= ordinary_least && (!records_scale || recorded * asked >= ordinary_least))
        return false;
    // Each scale is measured from where the set stood when it was one: the host's place, less what the
    // motion had done by then.
    const double now = held_size(set) * moved;
    bool held = false;
    if (const double least = least_scale(now / present); present * asked < least) {
        t.scale = least / present;
        held = true;
    }
    if (const double least = least_scale(now / recorded); records_scale && recorded * asked < least) {
        t.scale = least / recorded;
        held = true;
    }
    return held;
}

// The point that the members that hold a set keep, where they hold all its shift: the centre of a point or a
// circle, else where two of the lines cross, else a point of the one line. A scale about it leaves each of
// them on itself.
template <class Holds>
std::optional<vec2> kept_point(const set_g_node& set, Holds holds) {
    const internal_geometry* first_line = nullptr;
    std::optional<vec2> crossing;
    for (const g_node& member : set.members) {
        if (!holds(member)) continue;
        if (!member.is_line()) return member.geometry().generic_point();
        if (!first_line)
            first_line = &member.geometry();
        else if (!crossing)
            crossing = line_line_intersection(*first_line, member.geometry());
    }
    if (crossing) return crossing;
    return first_line ? std::optional(first_line->generic_point()) : std::nullopt;
}

// How the members that `holds` counts hold a scalable set.
struct holding {
    body_freedoms fixed, total;
    const internal_geometry* first = nullptr; // the first member that holds it
    // What they leave of its shift: a slide along this line, or none about this point.
    const internal_geometry* slide_line = nullptr;
    std::optional<vec2> pivot;

    bool holds() const { return fixed.sum() > 0; }
    bool holds_all() const { return total == fixed; }
};

template <class Holds>
holding holding_of(const scalable_set_g_node& set, const body_freedoms& fixed, Holds holds) {
    holding found;
    found.fixed = fixed;
    if (!found.holds()) return found;
    found.total = set.total_freedoms();
    if (found.holds_all()) return found;
    for (const g_node& member : set.members) {
        if (!holds(member)) continue;
        if (!found.first) found.first = &member.geometry();
        if (!found.slide_line && member.is_line()) found.slide_line = &member.geometry();
    }
    // Fixed members that take one shift of two are lines that all run one way.
    if (found.fixed.translation == 1 && found.total.translation == 2) return found;
    found.slide_line = nullptr;
    found.pivot = kept_point(set, holds);
    return found;
}

holding holding_of(const scalable_set_g_node& set, stand_ins whose, const carry_walk* carry) {
    return holding_of(set, set.holding_freedoms(whose, carry),
                      [whose, carry](const g_node& member) { return holds_its_set(member, whose, carry); });
}

// Takes from t what would carry the other members away from the fixed ones.
void restrict_to_fixed_members(const scalable_set_g_node& set, transform& t, stand_ins whose,
                               const carry_walk* carry = nullptr) {
    const holding held = holding_of(set, whose, carry);
    if (!held.holds()) return;
    if (held.holds_all()) return void(t = {});

    // A turn or a size that the holding members keep is kept for the whole set, about a point of theirs that
    // goes where the motion takes it; what is left of the motion is then made to leave them in place.
    if (held.first && (held.fixed.rotation > 0 || held.fixed.scale > 0)) {
        const vec2 at = held.first->generic_point(), taken_to = t.apply_point(at);
        if (held.fixed.rotation > 0) t.cos = 1, t.sin = 0;
        if (held.fixed.scale > 0) t.scale = 1;
        t.translate(taken_to - t.apply_point(at));
    }
    if (const internal_geometry* line = held.slide_line) {
        const vec2 at = line->generic_point(), normal = perp(line->line_direction());
        t.translate(-dot(t.apply_point(at) - at, normal) * normal);
    } else if (held.pivot) {
        t.translate(*held.pivot - t.apply_point(*held.pivot));
    }
}

// The motions that `restrict_to_fixed_members` keeps while the members `held` counts hold the set: a turn, a
// scale or both about the point that they keep, or a slide along their lines with a scale about a point of
// them; or nothing, where what they leave moves none of the members.
std::optional<motion_left> motion_left_by(const holding& held) {
    if (!held.holds()) return std::nullopt;
    if (held.holds_all()) return motion_left{};
    return motion_left{.turns = held.total.rotation > held.fixed.rotation,
                       .scales = held.total.scale > held.fixed.scale,
                       .pivot = held.pivot,
                       .slide_line = held.slide_line};
}

std::optional<motion_left> held_motion_of(const scalable_set_g_node& set) {
    return motion_left_by(holding_of(set, set.fixed_freedoms(),
                                     [](const g_node& member) { return member.is_fixed_geometry(); }));
}

// Takes from t what would carry the members that hold a rigid set away.
void keep_within(const std::optional<motion_left>& left, transform& t) {
    if (!left) return;
    if (const internal_geometry* line = left->slide_line) {
        const vec2 at = line->generic_point(), along = line->line_direction();
        t = transform::translation_by(dot(t.apply_point(at) - at, along) * along);
    } else if (left->pivot) {
        t.translate(*left->pivot - t.apply_point(*left->pivot));
    } else {
        t = {};
    }
}

bool follows_scaling(const g_node& member) {
    return !member.is_fixed_geometry() && !is_dependent_curve(member);
}

// The increments are a shift and an arc at the frame's rotation scale; the pivot goes with the shift.
transform take_step(derivative_record& frame, std::span<const double> increments, double scale) {
    const vec2 shift = frame.shift_by(vec2{increments[0], increments[1]});
    transform t = transform::rotation(increments[2] / frame.rotation_scale);
    t.scale = scale;
    t.translate(frame.origin + shift - t.apply_point(frame.origin));
    frame.origin += shift;
    return t;
}

// A control point of a spline of another set belongs to that set as much as to this one: the spline's set
// keeps a copy of it, tied to it by an identity that stands for the spline's shape. Where the members that
// hold that set (its fixed members, and the copies that stand on the fixed geometry they stand for, such as
// its spline's copy of a fixed control point) leave the point, or the copy, no motion that reaches it, this
// set cannot take it along; nor where that set is fixed itself, which holds all it keeps. A holder that goes
// along with the motion asked holds nothing against it.
bool left_in_place_by(const g_node& point, const set_g_node& self, const goes_along& along) {
    const auto* set = node_cast<set_g_node>(point.parent_set());
    if (!set || set == &self) return false;
    if (set->is_held_geometry()) return true;
    const auto* scalable = node_cast<scalable_set_g_node>(set);
    const auto holds = [&along](const g_node& member) {
        return holds_its_set(member, stand_ins::tied_to_fixed_geometry) && !(along && along(member));
    };
    const std::optional<motion_left> left =
        scalable ? motion_left_by(holding_of(*scalable, scalable->freedoms_held_by(holds), holds))
                 : set->motion_left_by_members(holds);
    if (!left) return false;
    if (left->holds_still()) return true;
    return !left->slide_line && left->pivot &&
           distance(point.geometry().generic_point(), *left->pivot) < res_linear();
}

// A member that holds its set where it lies: fixed geometry or the base of a fixed offset, as in
// `held_by_fixed_geometry`, and besides a copy inside that stands in for a fixed geometry outside.
bool holds_its_set_in_place(const g_node& member) {
    return holds_its_set(member) || depends_on_fixed_node(member);
}

} // namespace

bool held_by_a_set_of_its_spline(const g_node& member, const set_g_node& self, const goes_along& along) {
    const g_node* point = member.proxied_node();
    if (!point || !point->is_point()) return false;
    if (left_in_place_by(*point, self, along)) return true;
    for (const half_edge& edge : point->all_edges()) {
        const d_node& tie = edge.constraint();
        const g_node& copy = edge.far_node();
        if (is_internal_constraint(tie) && (tie.is(d_type::identical) || tie.is(d_type::coincident)) &&
            &copy.original_node() == &point->original_node() && left_in_place_by(copy, self, along))
            return true;
    }
    return false;
}

void set_g_node::apply_transform(move_kind kind, const transform* motion, const double*, bool) {
    if (!motion || move().state != move_state::released) return;
    // A fixed set goes where the host puts it, unless a member holds it in place.
    const bool held_by_a_member = std::any_of(members.begin(), members.end(), holds_its_set_in_place);
    if (is_held_geometry() && !held_by_a_member)
        return current_context->snapshot_mode ? apply_snapshot_transform(*motion)
                                              : compose_transform(*motion, false);

    // A set that its fixed members hold goes as far as they let it, and its anchor with it, so that the
    // drag asks of the set only what it can reach: between two fixed parallel lines, the part of the pull
    // that runs along them. A pull too small to move them by the resolution is no freer: the members that
    // they hold would leave them by it.
    const transform t = held_by_a_member && !is_fixed_or_frozen() ? followed_motion(*motion) : *motion;

    const move_record& record = move();
    const bool anchor_follows = record.may_turn || t.is_translation(precision::resolution);
    // The anchor's copies in the plan stand for it in the solve, so they go where it goes: onto it, for the
    // motion runs from where the drag began and a copy stands where the last step left it.
    if (record.anchor && anchor_follows) {
        store_dragged_transform(*record.anchor, t);
        for (g_node* copy : record.anchor->sub_nodes())
            move_g_onto_g(copy->geometry(), record.anchor->geometry(), true);
    }
    if (record.helper_line && (kind == move_kind::general || kind == move_kind::old_general))
        store_dragged_transform(*record.helper_line, t);

    if (!is_fixed_or_frozen() && (anchor_follows || !record.anchor || in_trial_mode())) {
        // A copy that stands in for a fixed member holds the set as that member would.
        if (std::any_of(members.begin(), members.end(), [&](const g_node& member) {
                return (holds_its_set_in_place(member) || held_by_a_set_of_its_spline(member, *this)) &&
                       !unmoved_by(member.geometry(), t);
            }))
            return;
        // What leaves the members that hold the set where they are leaves a fixed member's numbers too.
        for (g_node& node : members) {
            if (node.is_fixed_geometry()) continue;
            store_dragged_transform(node, t);
            node.flags.moved = true;
        }
        geometry().snapshot ? g_node::apply_snapshot_transform(t) : store_dragged_transform(*this, t);
        // A member that a failure has put back and reported not changed stays where it is, while the copy
        // that stands for it in the set moves with the set. So does one that another set holds: that set
        // follows the copy in the solve and takes it along, and moved here as well it would move twice.
        for (const g_node& node : members)
            if (g_node* source = node.proxied_node(); source && !source->is_fixed_geometry() &&
                                                      !source->is(node_status::not_changed) &&
                                                      !source->parent_set()) {
                apply_transform_to_geometry(*source, t);
                source->flags.moved = true;
            }
    }
    ensure_move_record().state = move_state::applied;
}

void set_g_node::compose_transform(const transform& asked, bool account) {
    transform t = asked;
    // A member that a numeric solve has freed, while a fixed copy identical to it stands in for it, is held
    // by its tie to the copy and holds nothing. The base of a fixed offset holds the set where it lies.
    keep_within(motion_left_by_fixed_geometry(), t);
    for (g_node& node : members)
        if (!node.is_fixed_geometry()) node.compose_transform(t, account);
    g_node::compose_transform(t, account);
}

void set_g_node::apply_snapshot_transform(const transform& t) {
    for (g_node& node : members) node.apply_snapshot_transform(t);
    g_node::apply_snapshot_transform(t);
}

void set_g_node::refresh_mode_transform(bool keep) {
    for (g_node& node : members) node.refresh_mode_transform(keep);
    g_node::refresh_mode_transform(keep);
}

bool set_g_node::jig(iteration_limit& counter, double size) {
    if (is_fixed_or_frozen()) return false;
    // The one fixed member that a numeric solve has freed, while a fixed copy holds its place, still says
    // where the set may go.
    const std::optional<motion_left> left =
        single_fixed_member ? motion_left_by_member(*single_fixed_member) : held_motion();
    if (left && left->holds_still()) return false;
    const double ratio = counter.ratio();
    counter.next();
    const std::optional<transform> within = left ? jig_within(*left, ratio * size) : std::nullopt;
    compose_transform(within.value_or(make_jig_transform({}, ratio, size, true, true).motion), false);
    return true;
}

void set_g_node::add_step(std::span<const double> increments) {
    // A stand-in for fixed geometry that no tie of the solve holds there keeps the set on that geometry.
    transform step = take_step(member->derivatives, increments, 1);
    keep_within(held_in_the_steps(), step);
    compose_transform(step, false);
}

void set_g_node::share_pivot_with(g_node& node) const {
    if (member && node.member) node.member->derivatives.origin = member->derivatives.origin;
}

transform set_g_node::followed_motion(const transform& asked) const {
    transform t = asked;
    keep_within(motion_left_by_holders(), t);
    return t;
}

transform set_g_node::motion_held_by_copies_of_fixed_members(const transform& asked) const {
    transform t = asked;
    for (const g_node& member : members)
        if (holds_for_its_source(member)) keep_within(motion_left_by_member(member), t);
    return t;
}

transform scalable_set_g_node::followed_motion(const transform& asked) const {
    return motion_held_by(asked, stand_ins::all);
}

std::optional<motion_left> scalable_set_g_node::held_motion() const { return held_motion_of(*this); }

std::optional<motion_left> scalable_set_g_node::held_in_the_steps() const {
    return motion_left_by(holding_of(*this, stand_ins::not_held_by_the_solve, nullptr));
}

transform scalable_set_g_node::motion_held_by(const transform& asked, stand_ins whose,
                                              const carry_walk* carry) const {
    transform t = asked;
    limit_scale_step(*this, t);
    restrict_to_fixed_members(*this, t, whose, carry);
    return t;
}

void scalable_set_g_node::compose_transform(const transform& asked, bool account) {
    move_members(followed_motion(asked), account);
}

// The free copies that hold some stand-ins go along, and the set with them.
transform scalable_set_g_node::carried_motion(const transform& asked,
                                              const pointer_set<g_node>* moved_already) const {
    const carry_walk carry{asked, moved_already};
    return motion_held_by(asked, stand_ins::tied_to_fixed_geometry, &carry);
}

void scalable_set_g_node::carry(const transform& asked, const pointer_set<g_node>& moved_already) {
    move_members(carried_motion(asked, &moved_already), true);
}

void scalable_set_g_node::shake(const transform& t) {
    move_members(motion_held_by(t, stand_ins::none), false);
}

void scalable_set_g_node::move_members(const transform& t, bool account) {
    for (g_node& node : members) {
        if (!follows_scaling(node)) continue;
        if (!node.is_parameter_like()) node.geometry().compose_motion_of_set(t, geometry(), account);
        if (node.is_ellipse()) share_pivot_with(node);
    }
    g_node::compose_transform(t, account);
    reevaluate_dependent_members();
}

void scalable_set_g_node::settle_on_fixed_point() {
    for (const g_node& member : members) {
        const g_node& original = member.original_node();
        if (!member.stands_in() || !member.is_point() || !original.is_point() ||
            !original.is_fixed_geometry())
            continue;
        const vec2 miss = original.geometry().point_point() - member.geometry().point_point();
        const double missed = length(miss);
        if (missed >= res_linear() || missed < std::abs(geometry().mode_transform().scale) * res_linear())
            return;
        move_members(transform::translation_by(miss), false);
        return;
    }
}

bool scalable_set_g_node::jig(iteration_limit& counter, double size) {
    const body_freedoms open = remaining_freedoms();
    if (fixed_level() != fixed_state::free || open.sum() == 0) return false;
    jig_amounts amounts =
        make_jig_transform({}, counter.ratio(), size, open.rotation > 0, open.translation > 0);
    if (open.scale > 0 && !is_translated()) amounts.motion.scale_about({}, 1 + amounts.angle);
    counter.next();
    compose_transform(amounts.motion, false);
    return true;
}

void scalable_set_g_node::add_step(std::span<const double> increments) {
    derivative_record& frame = member->derivatives;
    // The unknowns of the set leave a stand-in whose tie is one of the solve's constraints to that tie.
    const transform step = take_step(frame, increments, 1 + increments[3] / frame.rotation_scale);
    // A solve that heads for a set of no size has found no place for it; it is told so. The step is held
    // once, with the rest of what holds the set: held again from where the first hold left it, a scale
    // held by the record would be held by the present scale instead.
    if (transform held = step; limit_scale_step(*this, held)) member->held_at_least_scale = true;
    move_members(motion_held_by(step, stand_ins::not_held_by_the_solve), false);
}

} // namespace rkn
