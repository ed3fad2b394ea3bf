// Two geometries that are placed by like constraints from mirror images, and are drawn as mirror images, are
// mirror images.
#include "cascade/implied/curves/attachments.h"
#include "cascade/match/geometry_sides.h"
#include "cascade/symmetry/implying/side_tests.h"
#include "cascade/symmetry/symmetry_steps.h"
#include "cascade/symmetry/symmetry_view.h"
#include "graph/class_ids.h"
#include "graph/node_predicates.h"
#include "graph/walks/marking_walks.h"
#include "host/context.h"
#include "partition/partition.h"

#include <cmath>

namespace rkn {
namespace {

// Where all four are fixed, the join of one pair must be parallel to that of the other, or have no length.
bool joins_parallel(node_ref a, node_ref a_image, node_ref b, node_ref b_image) {
    // If any of the four is free, nothing can be disproved yet, so the answer is yes.
    if (!anchor_of(a) || !anchor_of(a_image) || !anchor_of(b) || !anchor_of(b_image)) return true;
    const vec2 u = position_of(anchor_of(a)) - position_of(anchor_of(a_image)),
               v = position_of(anchor_of(b)) - position_of(anchor_of(b_image));
    // The last two tests measure how far one join strays across the other as a length. A join (0,
    // 0) therefore passes, although it has no direction to compare.
    return std::abs(cross(unit(u), unit(v))) < res_angular() || std::abs(cross(v, unit(u))) < res_linear() ||
           std::abs(cross(u, unit(v))) < res_linear();
}

// Contacts count as different only when both have a parameter and these lie at different places; a
// missing one leaves the question open.
bool contacts_at_same_parameter(const link& a, const link& b) {
    const std::optional<double> own = attached_parameter(a), other = attached_parameter(b);
    return !own || !other || same_place(a.from, own, other);
}

// Besides the two plain cases, a line turned over in an axis perpendicular to this one may give a
// parallel of the other. With the line at 0 degrees, one at 30 mirrored about 90 comes to 150,
// which is the direction of its image at -30.
bool equal_angles_to_line(g_node& a, g_node& b, g_node& line) {
    const auto turned_onto = [&](g_node& from, g_node& onto) {
        return mirror_links(from).first_where([&](link member) {
            return perpendicular(axis_of(member), line) && parallel(image_across(member), onto);
        });
    };
    return (parallel(a, line) && parallel(b, line)) || (perpendicular(a, line) && perpendicular(b, line)) ||
           turned_onto(a, b) || turned_onto(b, a);
}

bool fixes_direction(const link& edge) {
    return shape_has_direction(*edge.from, true) &&
           (edge.is(d_type::parallel) || edge.is(d_type::perpendicular));
}

// Mirror images from which the candidates hang, and what holds each to its own.
struct support {
    g_node &first, &second;
    twin_contacts contacts;
    // The freedoms are those that the constraint takes from a candidate; judge subtracts them from
    // what is still open. The directional flag keeps a second angular constraint from being
    // counted for the same direction.
    int freedoms;
    bool directional;

    // The two links of a like pair stand for like constraints, so the first one's freedoms and
    // direction serve for both.
    explicit support(const like_pair& pair)
        : first(pair.first), second(pair.second), contacts(pair.first, pair.second),
          freedoms(pair.first.constraint->freedoms_removed), directional(fixes_direction(pair.first)) {}
    // The candidates make equal angles with the axis.
    support(g_node& a, g_node& b, g_node& axis)
        : first(axis), second(axis), contacts(a.geometry(), axis.geometry(), b.geometry(), axis.geometry()),
          freedoms(1), directional(true) {}

    bool holds(node_ref node) const { return identical_to_any(node, first, second); }
};

other_ends relation_of(const support& a, const support& b) {
    return {same_position_by_ids(a.first, b.first) || same_position_by_ids(a.second, b.second)};
}

// After mirrored or give_up the caller stops looking for a partner for the same neighbour;
// try_another lets it go on to the next.
enum class verdict { mirrored, try_another, give_up };

// Decides for two nodes that hang alike on the members of a symmetry.
class candidate_pair {
public:
    // The links arrive running from a member to a candidate. Reversed, they make the support name
    // the members, while the candidates are taken from the far ends as they came.
    candidate_pair(const like_pair& from_members, g_node& axis)
        : a_(from_members.first), b_(from_members.second), axis_(axis),
          members_({from_members.first.reversed(), from_members.second.reversed()}),
          angle_used_(fixes_direction(from_members.first)) {}

    // Counts down the freedoms of a candidate until its supports leave none. If 3 remain after the
    // members and the second support removes 1, judge_by_three receives 2; if the second removes
    // 3, the drawn test decides at once; if it removes more, this partner is dropped.
    verdict judge() const {
        const int open = freedoms(a_.kind()) - members_.freedoms - same_radius(a_, b_);
        // At exactly zero the members alone settle the candidates, and no second support is
        // sought. Below zero the count does not fit and another partner is tried.
        if (open <= 0) return open == 0 ? unless_held() : verdict::try_another;
        const std::optional<support> second = second_support();
        if (!second || !joins_parallel(second->first, second->second, a_, b_)) return verdict::try_another;
        if (open > second->freedoms) return judge_by_three(*second, open - second->freedoms);
        return open == second->freedoms && drawn_as_images(*second) ? verdict::mirrored
                                                                    : verdict::try_another;
    }

private:
    // A refusal here ends the search for this neighbour instead of passing on to another partner.
    verdict unless_held() const {
        return may_be_joined(a_, b_, axis_) ? verdict::mirrored : verdict::give_up;
    }

    // Looks for like links from the two candidates to a further pair mirrored in the same axis.
    // The candidates themselves, the members and the given support are left out, so that no
    // support is counted twice. Angular links are admitted only on request, since one direction
    // can be fixed once.
    like_pair further_pair(bool may_be_angular, const support& also_avoided) const {
        return find_mirrored_pair(a_, b_, axis_, [&](link own, link other) {
            return (may_be_angular || !own.constraint->is_angular()) && !identical(own, b_) &&
                   !identical(other, a_) && !members_.holds(own) && !members_.holds(other) &&
                   !also_avoided.holds(own) && !also_avoided.holds(other);
        });
    }

    std::optional<support> second_support() const {
        // The axis itself can be the second support, which is tried before any search: equal
        // angles to it fix the direction, and count for one freedom.
        if (shape_has_direction(a_, true) && !angle_used_ && equal_angles_to_line(a_, b_, axis_))
            return support(a_, b_, axis_);
        // Passing the members as the support to avoid adds no restriction, for they are excluded
        // already.
        const like_pair found = further_pair(!angle_used_, members_);
        return found ? std::optional(support(found)) : std::nullopt;
    }

    bool drawn_as_images(const support& second) const {
        // A contact between the supports is looked for on the first side and, failing that, on the
        // second, because the graph may state it on one side alone.
        const d_node* between = component_link(members_.first, second.first, false);
        if (!between) between = component_link(members_.second, second.second, false);
        other_ends relation = relation_of(members_, second);
        relation.tangent = between && between->is(d_type::tangent);
        return two_pair_mirror_test(members_.contacts, second.contacts, axis_.geometry(), relation);
    }

    // The open count is what the second support left over. With 2 left, a third support that
    // removes 2 goes to the drawn test, one that removes 3 gives up, and one that removes 1 must
    // be helped by a touching image.
    verdict judge_by_three(const support& second, int open) const {
        const like_pair found = further_pair(!angle_used_ && !second.directional, second);
        if (!found) return verdict::try_another;
        const support third(found);
        if (open < third.freedoms) return verdict::give_up;
        if (open > third.freedoms) {
            // Supplies the freedom that three supports leave open: an ellipse that mirrors one
            // candidate in this axis and touches the other. It must not be one of the supports,
            // whose contact has been counted.
            const auto image_touches = [&](g_node& node, g_node& other) {
                return mirror_links(node).first_where([&](link member) {
                    g_node* image = image_across(member);
                    return identical(axis_of(member), axis_) && image->is_ellipse() &&
                           !members_.holds(image) && !second.holds(image) && !third.holds(image) &&
                           touches(image, other);
                });
            };
            return image_touches(a_, b_) || image_touches(b_, a_) ? verdict::mirrored : verdict::try_another;
        }
        return three_pair_mirror_test(members_.contacts, second.contacts, third.contacts, axis_.geometry(),
                                      relation_of(members_, second), relation_of(members_, third),
                                      relation_of(second, third))
                   ? unless_held()
                   : verdict::try_another;
    }

    g_node &a_, &b_, &axis_;
    support members_;
    bool angle_used_;
};

// The nodes that hang on a member and might yet be paired.
link_list unpaired_neighbours(g_node& member, const symmetry& pair) {
    // Drops the members of the pair and whatever is its own image in the axis, which needs no
    // partner.
    return all_links(member).where([&](link node) {
        return !identical_to_any(node, pair.first, pair.second) && is_mirrorable(node) &&
               !node->is_offset_node() && !self_symmetric_about(node, pair.axis);
    });
}

// Tries every neighbour of the first member against those of the second, until one is settled. A
// new symmetry goes onto the waiting list, so the step later searches from its members too, and a
// deduction can spread along a chain.
void deduce_mirrored_symmetries(const symmetry& pair, rule_context& rule, std::vector<d_node*>& waiting) {
    const link_list of_second = unpaired_neighbours(pair.second, pair);
    for (link own : unpaired_neighbours(pair.first, pair))
        for (link other : of_second) {
            // The cheaper tests of kind, identity, contact and existing symmetry come before the
            // judgement, which searches the graph. Skipping pairs already symmetric about this
            // axis also keeps the chain from stating the same one again.
            if (!are_alike(own, other) || own->kind() != other->kind() || identical(own, other) ||
                !contacts_at_same_parameter(own, other) || symmetric_about(own, other, pair.axis) ||
                !joins_parallel(pair.first, pair.second, own, other))
                continue;
            const verdict found = candidate_pair({own, other}, pair.axis).judge();
            if (found == verdict::mirrored)
                waiting.push_back(
                    &rule.state(d_type::symmetric, own, other, pair.axis)->decomposition()->reference_edge());
            if (found != verdict::try_another) break;
        }
}

bool is_relation(const link& edge) {
    return is_mirrorable(edge) && !edge.is(d_type::distance) && !edge.is(d_type::concentric);
}

// The two hang alike on further mirror images, which are concentric with the members or parallel to them.
bool hang_beside_members(node_ref a, node_ref b, const symmetry& pair) {
    return static_cast<bool>(find_mirrored_pair(a, b, pair.axis, [&](link own, link other) {
        // Each link must end beside its own member, the first at the first and the second at the
        // second. The members themselves prove nothing new, since the circles are known to hang on
        // them.
        return is_relation(own) && !identical_to_any(own, b, pair.first, pair.second) &&
               !identical_to_any(other, a, pair.first, pair.second) &&
               same_position_by_ids(own, pair.first) && same_position_by_ids(other, pair.second);
    }));
}

// Circles between mirrored rails are equal, which then says what one of their contacts did.
void deduce_mirrored_circle_radii(const symmetry& pair, rule_context& rule) {
    // Circles that belong to a set, or that are their own images in the axis, are left out.
    const auto circles_on = [&](g_node& member) {
        return all_links(member).where([&](link circle) {
            return is_a(circle, kinds::circle) && is_relation(circle) && !set_of(circle) &&
                   !self_symmetric_about(circle, pair.axis);
        });
    };
    const link_list of_second = circles_on(pair.second);
    for (link own : circles_on(pair.first)) {
        // Takes the first alike circle whose radius is not yet known to be equal, and accepts the
        // further support either on the circles or on their centres.
        const link other = of_second.first_where([&](link circle) {
            return are_alike(own, circle) && !same_radius(own, circle) && !identical(own, circle) &&
                   (hang_beside_members(own, circle, pair) ||
                    hang_beside_members(centre_of(own), centre_of(circle), pair));
        });
        if (!other || !may_be_joined(own, other, pair.axis)) continue;
        rule.imply(d_type::equal_radius, own, other);
        // The contact of the second circle goes once the equal radius is stated, while the first
        // circle keeps its own, from which the radius still follows.
        prune(other);
    }
}

} // namespace

bool symmetry_deduction_step(partition& part) {
    if (part.counts.symmetries == 0) return false;
    rule_context rule(part.internal_constraint_list);
    const typed_constraints axes = constraints_of(rule.implied(), d_type::symmetry_axis);
    // The list starts as a copy of the present axis edges and is used as a stack, so that
    // symmetries found on the way can be added during the loop. An abort request ends it early,
    // with what was stated so far kept.
    for (std::vector<d_node*> waiting(axes.begin(), axes.end()); !waiting.empty() && !abort_requested();) {
        const symmetry pair(waiting.back());
        waiting.pop_back();
        // A symmetry may have lost its attachment since it was put on the list.
        if (!pair.attached()) continue;
        // Radii come first because an equal radius lowers the open count in judge, and so can
        // settle a pair of circles in the very next call.
        deduce_mirrored_circle_radii(pair, rule);
        deduce_mirrored_symmetries(pair, rule, waiting);
    }
    return rule.changed();
}

} // namespace rkn
