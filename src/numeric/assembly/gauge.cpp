/*
 * Marks freedoms of a sub-problem's members as held, so that motions of the whole do not stay
 * behind as spare unknowns. The pins for shift, turn and size first ask whether something already
 * settles that motion, then take the first fitting member in list order and mark it through one
 * shared helper that writes into the member records. The marks belong before the unknowns are
 * numbered; the scale tie and the overdetermination test read columns and counts that exist only
 * afterwards. Because the first fit wins, the order of the members decides which node stays put.
 */
#include "numeric/assembly/gauge.h"

#include "graph/queries/relation_queries.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "graph/unknowns/v_node.h"
#include "kinds/offsets/offset_tree.h"
#include "kinds/sets/set_node.h"
#include "kinds/splines/spline_node.h"
#include "numeric/assembly/freedom_layout.h"
#include "numeric/entries.h"
#include "resolution/proxy/internal_unknown.h"

#include <algorithm>
#include <set>
#include <utility>

namespace rkn {
namespace {

// An index outside the member's freedoms is ignored, so callers may pass no_freedom from an index
// lookup, or a freedom that this member lacks, without testing first. A state set earlier is
// overwritten.
void hold(member_record& member, int freedom) {
    if (freedom >= 0 && freedom < member.freedom_count) member.freedoms[freedom].state = freedom_state::gauge;
}

// A set that its fixed members, or its stand-ins for fixed geometry, hold in the solve holds the sub-problem
// as fixed members do, where a constraint of the sub-problem reaches it. One that none reaches holds only
// itself: the rest moves as a whole as though the set were not there.
bool holds_the_subproblem(const subproblem& sub, const member_record& member) {
    const auto* set = node_cast<set_g_node>(*member.node);
    return set && an_entry_reaches(sub, *set) && set->held_in_the_solve();
}

// One fixed member is enough, even one that leaves some motion open, as a line leaves the slide
// along itself. Both pin_translation and pin_rotation then hold nothing.
bool held_from_outside(const subproblem& sub) {
    return !sub.fixed_members.empty() || sub.is_anchored() ||
           any_of(sub.members,
                  [&](const member_record& member) { return holds_the_subproblem(sub, member); });
}

// A scalable set whose stand-ins for fixed geometry hold it in every step, though its unknowns say less,
// where a constraint of the sub-problem reaches it: the sub-problem moves as a whole only as those steps let
// the set.
struct step_held_set {
    const g_node* set;
    motion_left left;
};

// The first set in member order that its steps hold is the answer; later ones are not looked at.
// An empty result from held_in_the_steps means that the steps do not hold the set, while a
// motion_left says what they still allow it.
std::optional<step_held_set> set_held_in_the_steps(const subproblem& sub) {
    for (const member_record& member : sub.members) {
        const auto* set = node_cast<scalable_set_g_node>(*member.node);
        if (!set || !an_entry_reaches(sub, *set)) continue;
        if (std::optional<motion_left> left = set->held_in_the_steps()) return step_held_set{set, *left};
    }
    return std::nullopt;
}

// The pointer leads into sub.members itself, so that hold changes the real record; it must not
// outlive a change to that list.
template <class Test>
member_record* first_member(subproblem& sub, Test test) {
    for (member_record& member : sub.members)
        if (test(*member.node)) return &member;
    return nullptr;
}

// Splines among the fixed members are left out: only moving members are searched.
std::vector<interpolation_condition*> spline_conditions(const subproblem& sub) {
    std::vector<interpolation_condition*> conditions;
    for (const member_record& member : sub.members)
        if (const spline_g_node* spline = node_cast<spline_g_node>(member.node))
            conditions.insert(conditions.end(), spline->conditions().begin(), spline->conditions().end());
    return conditions;
}

// A second derivative of zero has no direction, so it cannot stop the sub-problem from turning,
// while any other second derivative can.
bool gives_direction(const interpolation_condition* condition) {
    if (!condition->holds_always() && !condition->has_detached_variable()) return false;
    return condition->type == condition_type::first_derivative ||
           condition->type == condition_type::tangent_direction ||
           (condition->type == condition_type::second_derivative && !condition->zero_second_derivative);
}

// ---- Scale

bool fixed_members_give_scale(const subproblem& sub) {
    const std::vector<member_record>& fixed = sub.fixed_members;
    // With one fixed member the answer rests on its kind, with none the scale is open, and three
    // or more always give it.
    if (fixed.size() == 1) return !is_free_movable_node(*fixed[0].node);
    if (fixed.size() != 2) return !fixed.empty();
    const g_node &a = *fixed[0].node, &b = *fixed[1].node;
    // Two lines that cross can be scaled about their crossing and stay where they are, so they
    // give no scale. Two parallel lines in different clusters do: the gap between them would grow
    // with the scale.
    return !a.is_line() || !b.is_line() || (same_direction_id(a, b) && !same_cluster(a, b));
}

bool is_angular_entry(const constraint_entry& entry) {
    const e_node* equation = entry.node->as_e_node();
    return equation ? equation->is_linear() && equation->has_angular_unknown()
                    : is_angular_d_node(*entry.node);
}

bool gives_length(const subproblem& sub, const constraint_entry& entry) {
    // The first test settles most of the question; past it, only a shared distance can still give
    // a length. It does so when the unknown that it shares is no member here, since the solve then
    // cannot change that length. The order matters, as shared_unknown is dereferenced only once
    // is_shared_distance has passed.
    if (!entry.node->is_not_plain_length()) return true;
    const d_node* constraint = entry.node->as_d_node();
    return constraint && is_shared_distance(*constraint) &&
           !subproblem_has_member(sub, *constraint->shared_unknown());
}

// One point with lines through it in different directions looks the same at every size.
bool has_no_size(const subproblem& sub) {
    const g_node* point = nullptr;
    std::set<int> directions;
    // The directions of fixed members go in first, so a moving line parallel to a fixed one
    // already counts as a repeat.
    for (const member_record& fixed : sub.fixed_members) directions.insert(fixed.node->direction_id());
    for (const member_record& member : sub.members) {
        const g_node& node = *member.node;
        if (node.is_point()) {
            // Two points in different clusters have a distance between them, and so a size.
            if (point && !same_cluster(*point, node)) return false;
            point = &node;
        } else if (node.is_line()) {
            // A line with direction id 0 is not compared with others. For ids 4, 7, 4 the third
            // insertion fails, and the two parallel lines mean that there is a size.
            if (node.direction_id() != 0 && !directions.insert(node.direction_id()).second) return false;
        } else if (!node.is(geometry_kind::structure) && !(node.is_variable() && node.has_orientation())) {
            return false;
        }
    }
    return true;
}

bool scale_is_free(const subproblem& sub) {
    // Every condition must hold for the scale to be free. An empty entry list passes the
    // all-angular test, so a sub-problem with no entries, like one with angles alone, is reported
    // as not free and pin_scale leaves it as it is.
    return sub.has_geometry && !fixed_members_give_scale(sub) &&
           !any_of(sub.entries, [&](const constraint_entry& entry) { return gives_length(sub, entry); }) &&
           !all_of(sub.entries, is_angular_entry) &&
           all_of(sub.members,
                  [](const member_record& member) { return is_free_movable_node(*member.node); }) &&
           !has_no_size(sub);
}

// A point on a line of fixed direction slides along it, which says nothing about scale.
bool line_freedom_follows_axis(const subproblem& sub, int point_freedom, g_node& line) {
    const g_node* reference = find_fixed_direction_reference(line, nullptr, true);
    if (!reference || !subproblem_has_fixed_member(sub, *reference) ||
        !same_or_opposite_direction_id(line, *reference))
        return false;
    // For a reference along (1, 0) and a line of the same direction, the y freedom gives 0 and the
    // answer is true: the point moves in y just as the line shifts across itself. The x freedom
    // gives 1 and the answer is false. For the opposite class the direction is turned by a right
    // angle first, which swaps the two answers; its sign does not matter.
    vec2 direction = reference->geometry().generic_direction();
    if (opposite_direction_id(line, *reference)) direction = perp(direction);
    return std::abs(point_freedom == 0 ? direction.x : direction.y) < length_tolerance();
}

std::optional<std::array<int, 2>> two_translation_unknowns(const subproblem& sub) {
    const member_record* first = nullptr;
    int first_freedom = 0;
    bool met_scalable_set = false;
    for (const member_record& member : sub.members) {
        g_node& node = *member.node;
        // The exchange lets the first scalable set through and sets the flag, so that each later
        // one is skipped.
        if (node.is(geometry_kind::scalable_set) && std::exchange(met_scalable_set, true)) continue;
        for (int i = 0; i < 2; ++i) {
            if (!member.has_unknown(i) || !is_translation_freedom(node, i)) continue;
            if (!first) {
                first = &member;
                first_freedom = i;
                // Leaving the member here makes the second unknown come from another member: two
                // shifts of one node would say nothing about size.
                break;
            }
            if (first->node->is_point() && node.is_line() &&
                line_freedom_follows_axis(sub, first_freedom, node))
                continue;
            // Only this axis of the point is passed over; its other axis may still complete the
            // pair.
            if (first->node->is_line() && node.is_point() && line_freedom_follows_axis(sub, i, *first->node))
                continue;
            return std::array{first->column(first_freedom), member.column(i)};
        }
    }
    return std::nullopt;
}

// Three points on a line, one midway between the others, are solved without a scale row.
bool is_bare_midpoint(const subproblem& sub) {
    // Counts moving and fixed nodes together, so the pattern is recognised whichever of its nodes
    // are held.
    const auto nodes = [&](auto test) {
        const auto passes = [&](const member_record& record) { return test(*record.node); };
        return std::count_if(sub.members.begin(), sub.members.end(), passes) +
               std::count_if(sub.fixed_members.begin(), sub.fixed_members.end(), passes);
    };
    if (sub.members.size() + sub.fixed_members.size() != 5 ||
        nodes([](g_node& n) { return n.is_point(); }) != 3 ||
        nodes([](g_node& n) { return n.is_line(); }) != 1)
        return false;

    const std::vector<d_node*> constraints = constraints_of(sub);
    const auto count = [&](auto test) { return std::count_if(constraints.begin(), constraints.end(), test); };
    if (count([](d_node* c) { return c->is(d_type::coincident); }) != 3) return false;
    // Three coincidences and two shared distances make the 5 entries here, and three coincidences
    // with three midpoint constraints make the 6 below. As the totals must match exactly, any
    // further entry, such as an equation, rules the pattern out.
    if (nodes([](g_node& n) { return n.is_a(node_class::internal_unknown); }) == 1)
        return sub.entries.size() == 5 && count([](d_node* c) { return is_shared_distance(*c); }) == 2;
    return nodes([](g_node& n) { return n.is_midpoint_node(); }) == 1 && sub.entries.size() == 6 &&
           count([](d_node* c) { return c->is(d_type::midpoint_end) || c->is(d_type::midpoint_centre); }) ==
               3;
}

// What the entries of a sub-problem around one curve ask of it.
struct curve_demands {
    curve_demands(const subproblem& sub, const member_record& curve) {
        // Freedoms 0 and 1 are the shifts, so counting starts at 2. A freedom that is no longer an
        // unknown counts as a demand already met.
        for (int i = 2; i < curve.freedom_count; ++i) count += curve.has_unknown(i) ? 0 : 1;
        direction = curve.freedom_count > 2 && !curve.has_unknown(2);
        for (const constraint_entry& entry : sub.entries) {
            if (entry.node->as_r_node()) {
                ++count;
                (entry.node->is(d_type::major_radius) ? major_radius : minor_radius) = true;
            }
            d_node* constraint = entry.node->as_d_node();
            if (!constraint) continue;
            direction |= constraint->is_angular();
            count += constraint->is_angular() ? 1 : constraint->configuration();
            // Offsets that a dimension reaches are remembered here, so that pin_extra_freedoms
            // does not hold a distance that the dimension has to set.
            if (constraint->related_ends)
                for (const half_edge* end : ends_of(*constraint)) dimensioned_offsets.set(end->node());
        }
    }

    int count = 0;
    bool direction = false, major_radius = false, minor_radius = false;
    node_set dimensioned_offsets;
};

} // namespace

void pin_translation(subproblem& sub) {
    if (held_from_outside(sub)) return;
    const std::optional<step_held_set> stepped = set_held_in_the_steps(sub);
    // Steps that keep the set in place keep the sub-problem there, as a fixed member would.
    if (stepped && !stepped->left.slide_line) return;
    const auto placed = [](const g_node& node) { return shape_has_centre(node) || node.is_set(); };
    member_record* member = nullptr;
    // With inequalities present, a node that is_moved accepts is preferred as the one to hold; if
    // there is none, the first node with a place is taken as usual.
    if (any_of(sub.entries, is_inequality_entry))
        member = first_member(sub, [&](const g_node& node) { return node.is_moved() && placed(node); });
    if (!member) member = first_member(sub, placed);
    if (!member) return;
    // Only the slide along the line that holds the set moves the sub-problem as a whole: the freedom across
    // it is no gauge, and held at another member it would leave the rows that need it unmet. The set itself
    // is held both ways, as its steps drop the freedom across the line anyway.
    if (stepped && member->node != stepped->set) {
        // The axis nearer to the line is held: for a direction of (0.6, 0.8) that is y, and on a
        // tie it is x. hold_what_fixed_members_take makes the reverse choice, as it holds the
        // motion across the line.
        const vec2 along = stepped->left.slide_line->line_direction();
        return hold(*member, std::abs(along.x) < std::abs(along.y) ? 1 : 0);
    }
    hold(*member, 0);
    hold(*member, 1);
}

void pin_rotation(subproblem& sub) {
    if (held_from_outside(sub) || any_of(spline_conditions(sub), gives_direction)) return;
    // Parameter-like nodes may have an orientation too, but holding one would not stop the
    // geometry from turning. A curve driven by other nodes has no unknown of its own to hold.
    member_record* member = first_member(sub, [&](const g_node& node) {
        return node.has_orientation() && !node.is_parameter_like() && !is_dependence_driven(sub, node);
    });
    if (member) hold(*member, rotation_freedom_index(sub, *member->node));
}

void hold_owner_direction(subproblem& sub) {
    // Unlike the pins above, this does not ask whether the sub-problem is held from outside. An
    // owner that is not among the moving members changes nothing.
    if (!sub.owner_direction_known || !sub.owner) return;
    for (member_record& member : sub.members)
        if (member.node == sub.owner) hold(member, rotation_freedom_index(sub, *member.node));
}

bool pin_scale(subproblem& sub) {
    // True means that nothing is left to do, either because the scale was never free or because a
    // radius now holds it.
    if (!scale_is_free(sub)) return true;
    // A circle gives the scale while no known radius holds it. A radius that a variable carries is not
    // known; a shared radius is known once it takes a freedom within the owner's own graph, and otherwise
    // when a dimension or fixed geometry of the share gives it.
    const bool own_graph = sub.scope == gather_scope::restricted;
    for (member_record& member : sub.members) {
        const g_node& node = *member.node;
        if (!node.is_ellipse() &&
            !(node.is_circle() && open_freedoms_against(node, own_graph) == freedoms(geometry_kind::circle)))
            continue;
        // One size is enough. For an ellipse the major radius is tried first, then the minor; the
        // other stays an unknown, so the ellipse can still change its shape.
        for (int i = 0; i < member.freedom_count; ++i)
            if (is_size_freedom(node, i) && member.has_unknown(i)) return hold(member, i), true;
    }
    return false;
}

void pin_spline_condition_lines(subproblem& sub, bool directions_too) {
    for (const interpolation_condition* condition : spline_conditions(sub)) {
        const bool given = directions_too && condition->holds_always() && !condition->has_detached_variable();
        // The shift of the line is held whether or not its direction is given; the turn is held
        // only when it is.
        if (const g_node* line = condition->geometry(); line && line->is_line() && is_moving_member(*line)) {
            hold(*line->member, 0);
            if (given) hold(*line->member, line_rotation_freedom);
        }
        // An attached constraint still has its say over the condition's variables, so they are
        // left free for it.
        if (!given || (condition->constraint() && condition->constraint()->is_attached())) continue;
        for (const v_node* value : {condition->variable_b(), condition->variable_a()})
            if (value && is_moving_member(*value)) hold(*value->member, 0);
    }
}

g_node* subproblem_single_group(const subproblem& sub) {
    g_node* root = nullptr;
    for (const member_record& member : sub.members) {
        // Reading the front inside the loop keeps an empty member list from touching it; the
        // result is then null.
        const g_node& first = *sub.members.front().node;
        if (member.node != &first && !same_offset_family(first, *member.node)) return nullptr;
        if (!member.node->is_offset_node()) root = member.node;
    }
    return root;
}

bool pin_extra_freedoms(subproblem& sub, g_node& node) {
    // Needs the member link that setup_members makes.
    member_record& record = *node.member;
    if (node.is(geometry_kind::circle) && radius_freedom_count(node) == 0 && constrained_freedoms(node) < 3)
        return hold(record, circle_radius_freedom), true;
    if (!is_curve_node(node)) return false;

    // Each other member is an offset that adds one freedom of its own. A curve with 5 freedoms and
    // two offsets gives 5 + 3 - 1 = 7.
    const int own = record.freedom_count, all = own + static_cast<int>(sub.members.size()) - 1;
    curve_demands asked(sub, record);
    if (asked.count >= all) return false;

    const bool hold_direction = asked.count < own && !asked.direction;
    if (hold_direction) {
        hold(record, rotation_freedom_index(sub, node));
        ++asked.count;
    }
    const bool open_major = own >= 4 && !asked.major_radius, open_minor = own >= 4 && !asked.minor_radius;
    const int open_radii = open_major + open_minor;
    // The open radii are held together or not at all. With 5 freedoms and both radii open, a count
    // of 3 lets them be held, as 3 + 2 = 5, while a count of 4 does not.
    const bool hold_radii = asked.count + open_radii <= own;
    if (hold_radii && open_major) hold(record, major_radius_freedom);
    if (hold_radii && open_minor) hold(record, minor_radius_freedom);
    asked.count += (hold_radii ? 2 : 1) * open_radii;

    for (member_record& offset : sub.members) {
        if (offset.node == &node || asked.count >= all) continue;
        // An offset has its root's freedoms first, so index own is the first that belongs to the
        // offset itself.
        if (!asked.dimensioned_offsets.is_set(*offset.node)) hold(offset, own);
        ++asked.count;
    }
    return hold_direction || hold_radii;
}

std::optional<std::array<int, 2>> scale_tie_columns(const subproblem& sub) {
    return is_bare_midpoint(sub) ? std::nullopt : two_translation_unknowns(sub);
}

bool overdetermined_modulo_rigid(const subproblem& sub) {
    // The count of bodies starts at 1 and is only ever compared with 1. The first class met adds
    // nothing to it, while each curve or set adds one; key 0 means that no class has been met yet.
    int translations = 0, rotations = 0, bodies = 1, key = 0;
    for (const member_record& member : sub.members) {
        const g_node& node = *member.node;
        if (node.is_parameter_like() || is_offset(node.kind())) continue;
        if (is_curve_node(node) || node.is_set()) {
            ++bodies;
        } else {
            // Nodes of one class move as one, and are counted once.
            const int id = shape_has_centre(node) ? node.location_id() : node.direction_id();
            if (key != 0 && id == key) continue;
            if (key != 0)
                ++bodies;
            else
                key = id;
        }
        for (int i = 0; i < member.freedom_count; ++i) {
            if (!member.has_unknown(i)) continue;
            if (is_translation_freedom(node, i))
                ++translations;
            else if (i == rotation_freedom_index(sub, node) || node.is(geometry_kind::scalable_set))
                ++rotations;
        }
    }
    // The turn of the whole can hide in the shifts, hence up to three of them count. Two points
    // have 4 shifts and no turn, so rigid is 3: with one row 4 < 3 + 1 is false, and with two rows
    // 4 < 3 + 2 is true. A single body needs one less.
    const int rigid = std::min(std::min(rotations, 1) + std::min(translations, 3), 3);
    return sub.unknown_count < rigid - (bodies == 1 ? 1 : 0) + sub.row_count;
}

} // namespace rkn
