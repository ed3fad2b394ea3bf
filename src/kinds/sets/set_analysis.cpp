// Whether a set can be placed yet, and how. Its ties are reduced to at most two anchors and a number of
// angular constraints.
#include "curves/measure/dependence.h"
#include "geometry/relations/identity_tests.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/kinds/relation.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/unknowns/v_node.h"
#include "kinds/offsets/offset_tree.h"
#include "kinds/sets/set_node.h"
#include "kinds/sets/set_ties.h"
#include "partition/counts.h"
#include "resolution/proxy/member_proxy.h"
#include "resolution/proxy/split_marker.h"

#include <algorithm>
#include <cmath>

namespace rkn {

half_edge* first_live_edge(const g_node& member) {
    for (half_edge& edge : member.attached_edges())
        if (!edge.constraint().retired) return &edge;
    return nullptr;
}

half_edge* first_live_edge_of_members(const set_g_node& set) {
    for (const g_node& member : set.members)
        if (half_edge* edge = first_live_edge(member)) return edge;
    return nullptr;
}

bool drawn_on_a_fixed_member(const set_g_node& set, const g_node& member) {
    for (const g_node& other : set.members)
        if (other.is_fixed_geometry() && same_geometry_by_ids(other, member)) return true;
    return false;
}

bool is_member_internal(const d_node& constraint) { return walk_through_same_parent_set(constraint, true); }

bool holds_for_its_source(const g_node& member) {
    return member.is_a(node_class::cluster_proxy) && holds_its_set(member) && !first_live_edge(member);
}

int set_anchors::index_at(const g_node& member) const {
    for (int i = 0; i < 2; ++i)
        if (kept[i] && same_geometry_by_ids(*kept[i], member)) return i;
    return -1;
}

bool set_anchors::lies_apart_from_its_place(const g_node& member) const {
    const int i = index_at(member);
    if (i < 0) return false;
    if (member.is_line()) return !geometries_identical(member.geometry(), kept[i]->geometry());
    if (!shape_has_centre(member) || !shape_has_centre(*kept[i])) return false;
    return !points_coincide(member.geometry(), kept[i]->geometry());
}

void set_anchors::add(g_node& tied, bool held) {
    int i = index_at(tied);
    if (i < 0) {
        i = count++;
        fixed += held;
        if (i >= 2) return;
        kept[i] = &tied;
    } else if (held) {
        fixed += is_effectively_free(*kept[i]);
        kept[i] = &tied;
    }
    // A circle of no size holds the set at its centre, as a point does, and gives it no size to keep.
    const bool sizeless_circle = tied.is_circle() && tied.geometry().circle_radius() < res_linear();
    if (!tied.is_point() && !tied.is_line() && !sizeless_circle) sized[i] = true;
}

bool set_anchors::recount_angular_holds(const set_g_node& set) {
    if (angular == 0 || count >= 3) return true;
    angular = 0;
    lines_only = true;
    for (g_node& member : set.members)
        for (half_edge& edge : member.attached_edges()) {
            const d_node& constraint = edge.constraint();
            if (constraint.retired) continue;
            axis_edges += constraint.is(d_type::symmetry_axis);
            if (!constraint.is_angular()) continue;
            if (is_effectively_free(member) && index_at(member) >= 0) {
                if (lies_apart_from_its_place(member)) return false;
                ++angular_on_anchor;
            } else if (is_effectively_free(member) && member.is_line() && count == 1) {
                kept[count++] = &member;
                ++angular_on_anchor;
            } else {
                ++angular;
                lines_only = lines_only && member.is_line();
            }
        }
    return true;
}

bool set_anchors::first_allows_turning() const {
    return first().is_line() || usable_as_help_base(first(), true);
}

bool set_anchors::two_at_one_place() const {
    if (count != 2) return false;
    const internal_geometry &a = first().geometry(), &b = second().geometry();
    return a.shape() == shape_class::point && b.shape() == shape_class::point && points_coincide(a, b);
}

namespace {

solve_code code_if(bool possible, solve_code code) { return possible ? code : solve_code::none; }

bool is_curvature_condition(const d_node& constraint) {
    return constraint.is(d_type::curvature) || constraint.is(d_type::second_derivative);
}

bool is_untied(const g_node& member) {
    return is_effectively_free(member) && member.attached_edges().empty() &&
           member.radius_edges.attached().empty();
}

// The answer that needs no look at the ties, if there is one.
std::optional<solve_code> early_verdict(const set_g_node& set) {
    if (set.is(node_status::not_resolvable)) return solve_code::none;
    if (set.members.empty()) return solve_code::closed_form;
    if (current_counts().profiles > 0)
        for (const g_node& member : set.members)
            if (has_idle_profile_companion(member)) return solve_code::none;
    return std::nullopt;
}

// Whether two members that the classes put at one place lie there as the set holds them. The set keeps the
// gap between two that lie apart, so the classes ask of it what it cannot give.
bool held_at_one_place(const g_node& a, const g_node& b) {
    if (!shape_has_centre(a) || !shape_has_centre(b)) return true;
    return points_coincide(a.geometry(), b.geometry());
}

bool is_tied_member(const g_node& member) {
    return member.is_fixed_geometry() || has_live_constraint(member);
}

// The split at tied lines takes them to stay where they lie while the set slides along them. A fixed one
// among them is the line of the slide itself: another that runs off it is carried across itself by the
// slide, by that angle times the length slid, which a long drag makes more than the resolution even for an
// angle within the angular resolution. So the others must run along it to the rounding of a direction.
bool tied_lines_run_along_the_fixed_one(const set_g_node& set) {
    const auto fixed = std::find_if(set.members.begin(), set.members.end(), [](const g_node& member) {
        return member.is_line() && member.is_fixed_geometry();
    });
    if (fixed == set.members.end()) return true;
    const vec2 along = fixed->geometry().line_direction();
    return std::all_of(set.members.begin(), set.members.end(), [&](const g_node& member) {
        return !member.is_line() || !is_tied_member(member) ||
               std::abs(cross(along, member.geometry().line_direction())) < res_epsilon;
    });
}

// The tied members are parallel lines, and others that all lie at one place, by their ids and where the set
// holds them.
bool all_tied_members_coincide(const set_g_node& set) {
    const g_node* place = nullptr;
    const g_node* line = nullptr;
    for (const g_node& member : set.members) {
        if (member.is_fixed_geometry() && !member.is_line()) return false;
        if (!is_tied_member(member)) continue;
        const g_node*& first = member.is_line() ? line : place;
        if (!first)
            first = &member;
        else if (!(member.is_line()
                       ? same_direction_id(*first, member) &&
                             directions_parallel(first->geometry(), member.geometry())
                       : same_geometry_by_ids(*first, member) && held_at_one_place(*first, member)))
            return false;
    }
    return place && line && tied_lines_run_along_the_fixed_one(set);
}

bool has_live_tie_other_than_an_angle(const g_node& member) {
    for (const half_edge& edge : member.attached_edges())
        if (!edge.constraint().retired && !edge.constraint().is_angular()) return true;
    return false;
}

// A free line or point drawn at the place of a fixed member of its set is held wholly by it. A split at that
// place lets the member's other constraints move it off the fixed member, and the split carries the set with
// it, so the set is not split there. Counting `but_angles`, a member whose only constraints are angles is not
// held so: an angle cannot carry it off the fixed member, to which the split ties it, so that the angle is
// met there or found over defined.
enum class ties_counted { all, but_angles };

bool member_held_at_a_fixed_members_place(const set_g_node& set, ties_counted counted = ties_counted::all) {
    for (const g_node& member : set.members) {
        const bool holdable = member.is_line() || member.is_point();
        const bool tied = counted == ties_counted::all ? has_live_constraint(member)
                                                       : has_live_tie_other_than_an_angle(member);
        if (holdable && is_effectively_free(member) && tied && drawn_on_a_fixed_member(set, member))
            return true;
    }
    return false;
}

class rigid_set_analysis {
public:
    explicit rigid_set_analysis(const set_g_node& set) : set_(set), free_(set.fixity == fixed_state::free) {}

    solve_code run() {
        for (g_node& member : set_.members) {
            if (!take_member(member)) return solve_code::none;
            if (anchors_.count > 2 && equations_ > 0) break;
        }
        if ((!free_ && anchors_.count > 0) || anchors_.two_at_one_place()) return solve_code::none;
        anchors_before_ = anchors_.count;
        if (!anchors_.recount_angular_holds(set_)) return solve_code::none;
        return decide();
    }

private:
    // These two answer false for what keeps the set from being placed.
    bool take_member(g_node& member) {
        if (any_offset_unresolved(member, &set_)) return false;
        if (is_dependent_curve(member) && !structure_resolved(member)) dependent_open_ = true;
        if (is_untied(member)) return true;

        bool tied = free_ && !is_effectively_free(member);
        for (half_edge& edge : member.attached_edges())
            if (!edge.constraint().retired && !take_constraint(edge, tied)) return false;
        if (member.removed_freedoms() > 0) return false;
        if (tied && anchors_.lies_apart_from_its_place(member)) return false;
        if (tied) anchors_.add(member, !is_effectively_free(member));
        return true;
    }

    bool take_constraint(half_edge& edge, bool& tied) {
        d_node& constraint = edge.constraint();
        g_node& member = edge.node();
        if (!free_ || is_curvature_condition(constraint) || has_idle_profile_companion(edge.far_node()))
            return false;
        if (is_member_internal(constraint)) {
            const auto* marker = node_cast<split_marker>(constraint.relation()->split_marker);
            ++internal_;
            return marker && marker->keeps_direction;
        }
        if (&edge.far_node() == &member) return false;
        if (constraint.is_angular()) {
            ++anchors_.angular;
            anchors_.last_angular = &constraint;
            anchors_.lines_only = anchors_.lines_only && member.is_line();
            return true;
        }
        if (radius_tie_of(edge) == radius_tie::follows) return true;
        tied = true;
        equations_ += constraint.freedoms_removed;
        return usable_as_help_base(member, false) && !member.is_offset_node();
    }

    solve_code decide() const {
        const int angular = anchors_.angular;
        if (internal_ > 0)
            return code_if(internal_ == 2 && angular == 0 && anchors_.count < 2,
                           solve_code::set_member_pairs);
        if (!dependent_open_) {
            if (angular == 0 &&
                (anchors_.count == 0 || (equations_ == 0 && anchors_.count <= anchors_.fixed)))
                return solve_code::closed_form;
            if (angular == 1 && anchors_.count == 0 && anchors_.axis_edges == 0)
                return code_if(!anchors_.last_angular->bounded_by_inequality, solve_code::closed_form);
        }
        if (anchors_.count == 1) return by_one_anchor();
        if (anchors_.count == 2) return by_two_anchors();
        // Members at one place with parallel lines leave the set a slide along them, which a set that its
        // fixed members hold does not have.
        return code_if(anchors_.lines_only && !set_.is_fixed_or_frozen() && all_tied_members_coincide(set_),
                       solve_code::set_coincident_members);
    }

    solve_code by_one_anchor() const {
        if (member_held_at_a_fixed_members_place(set_)) return solve_code::none;
        if (anchors_.angular > 0)
            return code_if(anchors_.first_allows_turning(), solve_code::set_one_anchor_angular);
        return code_if(usable_as_help_base(anchors_.first(), false), solve_code::set_one_anchor);
    }

    solve_code by_two_anchors() const {
        const bool angular = anchors_.angular > 0;
        if (anchors_.both_held()) return code_if(equations_ == 0 && !angular, solve_code::closed_form);
        if (may_join_as_parallel(anchors_.first(), anchors_.second(), angular, true))
            return angular ? solve_code::set_two_anchors_angular : solve_code::set_two_anchors;
        return code_if(!angular && anchors_before_ == 1 && anchors_.first_allows_turning(),
                       solve_code::set_one_anchor_angular);
    }

    const set_g_node& set_;
    const bool free_;
    set_anchors anchors_;
    int anchors_before_ = 0; // the angular constraints were counted again
    int equations_ = 0;
    int internal_ = 0;
    bool dependent_open_ = false;
};

// Another set's copy of the member, as the set of a spline keeps of the spline's control point. That set is
// placed from its own ties before this one, which must then meet the copy where that set has put it.
bool is_copy_in_another_set(const g_node& far, const g_node& member) {
    return far.parent_set() && far.proxied_node() == &member;
}

// A point at `at`, or a line through it.
bool passes_through(const g_node& geometry, vec2 at) {
    if (geometry.is_point()) return distance(geometry.geometry().point_point(), at) < res_linear();
    return geometry.is_line() && point_on_line(geometry.geometry(), at);
}

// Whether the motion that its fixed members leave a set, its scale aside, leaves the member where it is: no
// motion leaves any member, a turn about a point leaves a point or circle member whose centre is there, and
// a slide leaves none.
bool left_where_it_is(const motion_left& left, const g_node& member) {
    if (left.slide_line) return false;
    if (!left.turns) return true;
    return is_point_or_circle(member.kind()) && left.pivot &&
           distance(member.geometry().generic_point(), *left.pivot) < res_linear();
}

class scalable_set_analysis {
public:
    explicit scalable_set_analysis(const scalable_set_g_node& set)
        : set_(set), free_(set.fixity == fixed_state::free) {}

    solve_code run() {
        for (g_node& member : set_.members)
            if (!take_member(member)) return solve_code::none;
        if ((!free_ && anchors_.count > 0) || anchors_.two_at_one_place()) return solve_code::none;
        anchors_before_ = anchors_.count;
        if (!anchors_.recount_angular_holds(set_)) return solve_code::none;

        const int open_scales = set_.remaining_freedoms().scale;
        const int allowance = anchors_.fixed + scales_;
        if (blocked_ && (scales_ > open_scales || equations_ + anchors_.angular > allowance))
            return solve_code::none;
        if (anchors_.last_angular && anchors_.last_angular->bounded_by_inequality) return solve_code::none;
        // A set that its fixed members hold wholly is fixed geometry to what its free members are tied to:
        // that is placed from it, so the set waits for it, whatever anchors it counts. The angles of a member
        // that lies on a fixed one do not keep it waiting: the split at the fixed members ties the member
        // there, and what the angles reach takes its direction from it as from fixed geometry.
        if (ties_to_movable_count_ > 0 && set_.held_by_fixed_members()) return solve_code::none;
        // So it does where what they leave it once its size is given cannot move a member that is tied to
        // such geometry: the set cannot meet the tie, and the geometry is placed from the member.
        if (keeps_still_a_member_tied_to_movable_geometry()) return solve_code::none;
        if (const std::optional<solve_code> code = blocked_ ? std::nullopt : by_anchors()) return *code;

        const int ties = anchors_.angular + anchors_.angular_on_anchor + equations_;
        const bool balanced = scales_ > 0 ? ties < allowance : ties <= allowance;
        // Each fixed member counts as room for one tie, but what geometry that stays, or another set's copy
        // of a member, asks of the set must also fit in the freedoms that the fixed members leave it: more
        // cannot all be met.
        const bool room_for_held = equations_to_held_ <= set_.remaining_freedoms().sum();
        // The numeric solve holds such a set as its fixed members make it, and finds the tie over defined.
        if (collapse_only_) return solve_code::none;
        return code_if(scales_ <= open_scales && balanced && room_for_held, solve_code::closed_form);
    }

private:
    // These three answer false for what keeps the set from being placed.
    bool take_member(g_node& member) {
        if (any_offset_unresolved(member)) return false;
        const bool held = !is_effectively_free(member) || holds_for_its_source(member);
        if (is_untied(member) && !held) return true;

        bool tied = free_ && held;
        for (half_edge& edge : member.attached_edges()) {
            const d_node& constraint = edge.constraint();
            if (constraint.retired || is_pnode_curve_length_edge(constraint)) continue;
            if (!take_constraint(edge, tied)) return false;
        }
        scales_ += member.removed_freedoms();
        // Only a scale of nothing could bring them together.
        if (tied && anchors_.lies_apart_from_its_place(member)) return false;
        if (tied) anchors_.add(member, held);
        return scales_ <= 1;
    }

    bool take_constraint(half_edge& edge, bool& tied) {
        d_node& constraint = edge.constraint();
        g_node& member = edge.node();
        if (!free_ || is_member_internal(constraint)) return false;
        if (constraint.ends_in_same_group()) return &edge.far_node() == scale_member_ || take_scale(edge);
        switch (radius_tie_of(edge)) {
        case radius_tie::sizes: ++scales_; return true;
        case radius_tie::follows: return true;
        case radius_tie::waits: return false;
        case radius_tie::none: break;
        }
        const bool to_held = is_held_fixed(edge.far_node());
        if (constraint.is_angular()) {
            ++anchors_.angular;
            anchors_.last_angular = &constraint;
            ties_to_movable_count_ += !to_held && !turns_only_on_a_fixed_member(member);
            return true;
        }
        ties_to_movable_count_ += !to_held;
        scales_ += is_curvature_condition(constraint);
        equations_ += constraint.freedoms_removed;
        if (to_held || is_copy_in_another_set(edge.far_node(), member))
            equations_to_held_ += constraint.freedoms_removed;
        else if (is_effectively_free(member) && !holds_for_its_source(member) && is_two_ended_tie(constraint))
            free_member_ties_to_movable_.push(&edge);
        if (only_a_collapse_meets(set_, edge)) collapse_only_ = true;
        const bool anchors = !member.is_parametric_or_spline() && usable_as_help_base(member, false);
        (anchors ? tied : blocked_) = true;
        return true;
    }

    // A free member that lies where a fixed member does, with no constraint but angles: the split at the
    // fixed members takes it out with them and ties it there.
    bool turns_only_on_a_fixed_member(const g_node& member) const {
        return is_effectively_free(member) && !has_live_tie_other_than_an_angle(member) &&
               drawn_on_a_fixed_member(set_, member);
    }

    bool take_scale(half_edge& edge) {
        const d_node& constraint = edge.constraint();
        if (constraint.is(d_type::curve_length)) {
            const auto [from, to] = p_nodes_of(constraint);
            if (!from || !to) return true;
            if (!from->is_fixed() || !to->is_fixed()) return false;
        } else if (!constraint.is(d_type::distance) && !constraint.is(d_type::relative_position)) {
            return false;
        }
        // A length whose variable is still unknown has no size to give yet.
        if (const v_node* variable = constraint.variable(); variable && !variable->is_resolved())
            return false;
        scale_member_ = &edge.node();
        ++scales_;
        return true;
    }

    // The set's ties give its size, what its fixed members leave it besides keeps a member where it is, and
    // a tie of that member to geometry that is not held waits for the set's size.
    bool keeps_still_a_member_tied_to_movable_geometry() const {
        if (free_member_ties_to_movable_.empty() || scales_ == 0) return false;
        const std::optional<motion_left> left = set_.held_motion();
        if (!left) return false;
        return std::any_of(
            free_member_ties_to_movable_.begin(), free_member_ties_to_movable_.end(),
            [&](half_edge* tie) { return left_where_it_is(*left, tie->node()) && waits_for_the_size(*tie); });
    }

    // The tie does not hold yet, or holds only at the size that the members have now.
    bool waits_for_the_size(half_edge& tie) const {
        return !tie.constraint().check_satisfied() || asks_another_size(set_);
    }

    // Nothing when the balance of freedoms is to decide.
    std::optional<solve_code> by_anchors() const {
        const bool angular = anchors_.angular > 0;
        if (anchors_.count == 1 && member_held_at_a_fixed_members_place(set_, ties_counted::but_angles))
            return solve_code::none;
        if (anchors_.count == 1 && ((equations_ < 2 && scales_ < 1) || !anchors_.sized[0])) {
            if (angular && anchors_.first_allows_turning()) return solve_code::set_one_anchor_angular;
            if (!angular && usable_as_help_base(anchors_.first(), false)) return solve_code::set_one_anchor;
        }
        if (scales_ > 0 || anchors_.count != 2 || anchors_.sized[0] || anchors_.sized[1]) return std::nullopt;
        if (anchors_.both_held()) {
            if (equations_ > 0 || angular) return solve_code::none;
        } else if (!angular) {
            if (may_join_as_parallel(anchors_.first(), anchors_.second(), false, true))
                return solve_code::set_two_anchors;
            if (anchors_before_ == 1 && anchors_.first_allows_turning())
                return solve_code::set_one_anchor_angular;
        }
        return std::nullopt;
    }

    const scalable_set_g_node& set_;
    const bool free_;
    set_anchors anchors_;
    int anchors_before_ = 0;
    int equations_ = 0;
    int scales_ = 0;                       // constraints that fix the scale
    const g_node* scale_member_ = nullptr; // at which the last of them was counted
    bool blocked_ = false;                 // a tied member cannot be an anchor
    // Every tie to geometry outside that is not held, angles among them but those of a member that turns only
    // on a fixed one.
    int ties_to_movable_count_ = 0;
    // Of those, the free members' two-ended ties, but angles and ties to another set's copy of the member.
    edge_stack free_member_ties_to_movable_;
    int equations_to_held_ = 0;  // what the constraints to held geometry, or such copies, take away
    bool collapse_only_ = false; // a tie to held geometry that only a collapse can meet
};

} // namespace

// Held geometry through the pivot, a point there or a line through it, goes onto itself as the set scales
// about the pivot, so every distance of a member from it scales with the set. When that scale is all the set
// has left, a tie of no length to such geometry is met only where the set has shrunk to nothing, unless it
// holds already.
bool only_a_collapse_meets(const scalable_set_g_node& set, const half_edge& edge) {
    if (!is_held_fixed(edge.far_node())) return false;
    const body_freedoms left = set.remaining_freedoms();
    if (left.scale == 0 || left.rotation > 0 || left.translation > 0) return false;
    d_node& constraint = edge.constraint();
    const bool no_length =
        constraint.is(d_type::coincident) || constraint.is(d_type::concentric) ||
        constraint.is(d_type::tangent) ||
        (constraint.is(d_type::distance) && std::abs(constraint.current_value()) < res_linear());
    if (!no_length) return false;
    const std::optional<vec2> pivot = set.pivot_left_by_fixed_members();
    if (!pivot) return false;
    return passes_through(edge.far_node(), *pivot) && !constraint.check_satisfied();
}

bool is_two_ended_tie(d_node& constraint) {
    return !constraint.ends_in_same_group() && !constraint.relation() && !constraint.variable() &&
           !constraint.value_link() && !constraint.third_end() && !constraint.mid_geometry();
}

namespace {

// A circle of no size scales to no other size.
bool has_a_size(const g_node& circle) {
    return circle.is(geometry_kind::circle) && circle.geometry().circle_radius() >= res_linear();
}

// A circle outside any set whose radius a dimension of its own gives, by a value that the host gives: however
// the geometry around it is placed, it takes that radius.
bool radius_given_by_own_dimension(const g_node& circle) {
    if (!circle.is(geometry_kind::circle) || circle.parent_set()) return false;
    const edge_range radii = circle.radius_edges.attached();
    if (radii.empty()) return false;
    const d_node_base& radius = radii.front().holder();
    return radius.is(d_type::radius) && !radius.variable_link && !radius.bounded_by_inequality;
}

// No placing changes the radius: the circle is held, its radius is no freedom or is given by its own
// dimension, or its set keeps its size.
bool radius_is_fixed(const g_node& circle) {
    return is_held_fixed(circle) || circle.is(geometry_kind::circle_variant) ||
           (circle.parent_set() && !scaling_set_of(circle)) || radius_given_by_own_dimension(circle);
}

// The radius cannot change any more: it is fixed, or what holds it has been placed.
bool radius_is_settled(const g_node& circle) {
    return radius_is_fixed(circle) || circle.containing_set_or_self().is_resolved();
}

bool is_radius_tie(const half_edge& edge) {
    const d_node& constraint = edge.constraint();
    const g_node &member = edge.node(), &far = edge.far_node();
    return constraint.is(d_type::equal_radius) && !constraint.retired && far.is_circle() &&
           has_a_size(member) && member.parent_set() && far.parent_set() != member.parent_set();
}

// The scalable set takes a size from its own ties, or from a settled radius outside it.
bool sized_otherwise(const scalable_set_g_node& set) {
    if (set.removed_freedoms() > 0) return true;
    for (const g_node& member : set.members)
        for (const half_edge& edge : member.attached_edges())
            if (is_radius_tie(edge) && radius_is_settled(edge.far_node())) return true;
    return false;
}

// Placed before `set`, or with a radius that no placing changes.
bool settled_before(const g_node& circle, const scalable_set_g_node& set) {
    if (radius_is_fixed(circle)) return true;
    const int placed = circle.containing_set_or_self().serial;
    return placed > 0 && placed < set.serial;
}

} // namespace

radius_tie radius_tie_of(const half_edge& edge) {
    if (!is_radius_tie(edge)) return radius_tie::none;
    const g_node &member = edge.node(), &far = edge.far_node();
    const scalable_set_g_node* own = scaling_set_of(member);
    const scalable_set_g_node* other = scaling_set_of(far);
    if (own) {
        if (radius_is_settled(far)) return radius_tie::sizes;
        if (!other) return radius_tie::none;
        if (!sized_otherwise(*other)) return radius_tie::follows;
        // Sized at both ends, the equality holds or not whatever is placed first.
        return sized_otherwise(*own) ? radius_tie::none : radius_tie::waits;
    }
    // A rigid set keeps its sizes: a scalable set at the far end that nothing else sizes takes the radius.
    if (!other || radius_is_settled(far) || sized_otherwise(*other)) return radius_tie::none;
    return radius_tie::follows;
}

bool radius_tie_sized_set(const scalable_set_g_node& set, const half_edge& edge) {
    return is_radius_tie(edge) && scaling_set_of(edge.node()) == &set && settled_before(edge.far_node(), set);
}

bool radius_tie_followed(const scalable_set_g_node& set, const half_edge& edge) {
    return is_radius_tie(edge) && scaling_set_of(edge.node()) == &set && scaling_set_of(edge.far_node()) &&
           !settled_before(edge.far_node(), set);
}

void mark_member_resolved_status(g_node& member, node_status s, bool (*left)(const half_edge&)) {
    const auto followed = [left](const half_edge& edge) {
        return radius_tie_of(edge) == radius_tie::follows || (left && left(edge));
    };
    const edge_range ring = member.attached_edges();
    if (member.is_held_geometry() || std::none_of(ring.begin(), ring.end(), followed))
        return member.mark_resolved_status(s);
    edge_stack edges;
    for (half_edge& edge : ring)
        if (!followed(edge)) edges.push(&edge);
    for (half_edge* edge : edges.oldest_first()) {
        if (edge->is_detached() && &edge->far_node() == &member) continue;
        edge->constraint().set_status(s);
        edge->partner().detach();
        edge->constraint().release_unknown();
    }
}

solve_code set_g_node::solvability(g_node** representative, edge_stack*, bool) {
    if (representative) *representative = this;
    const std::optional<solve_code> early = early_verdict(*this);
    return early ? *early : rigid_set_analysis(*this).run();
}

solve_code scalable_set_g_node::solvability(g_node** representative, edge_stack*, bool) {
    if (representative) *representative = this;
    const std::optional<solve_code> early = early_verdict(*this);
    return early ? *early : scalable_set_analysis(*this).run();
}

resolution_level set_g_node::update_solvability(g_node** representative, bool, bool) {
    code = solvability(representative);
    return code == solve_code::none ? resolution_level::unresolvable : resolution_level::waiting;
}

} // namespace rkn
