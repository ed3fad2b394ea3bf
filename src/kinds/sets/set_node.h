// A set makes its members move as one rigid body; a scalable set lets that body be scaled as well. The
// members leave the partition's lists and live in the set's own, and the set is resolved and solved in their
// place.
#pragma once

#include "graph/g_node.h"
#include "kinds/offsets/offset_tree.h"

#include <functional>

namespace rkn {

// Which stand-ins of unmoved fixed geometry hold a set, besides its fixed members: all of them, against a
// motion of the set; when a split carries the set, only those that lie on that geometry and whose ties still
// reach it, not those tied to a free copy of it; in the steps of a numeric solve, only those that the
// solve does not hold there itself, through a tie to that geometry that it counts among its constraints and
// does not bind to the value that the others give it; and in the unknowns that the solve gives the set, those
// of which it counts no tie at all, so that nothing in it but the stand-in says where the set stands; or
// none of them, where the ties of the stand-ins are what a motion of the set is to test.
enum class stand_ins { all, tied_to_fixed_geometry, not_held_by_the_solve, untied_in_the_solve, none };

// A carry of a set: its motion, and the copies outside the set that it has moved already.
struct carry_walk {
    const transform& motion;
    const pointer_set<g_node>* moved_already;
};

// What the fixed members that hold a set leave of its motion: it turns, and a scalable set scales, about the
// point that they keep; or it slides along the lines that hold it, all one way, and a scalable set may scale
// about a point of them; or it keeps still.
struct motion_left {
    bool turns = false, scales = false;
    std::optional<vec2> pivot;
    const internal_geometry* slide_line = nullptr;

    bool holds_still() const { return !turns && !scales && !slide_line; }
};

class set_g_node : public g_node {
public:
    static constexpr node_class class_tag = node_class::set;
    set_g_node(node_list& list, std::unique_ptr<internal_geometry> geometry);

    // Only one member ties the set to anything.
    bool has_single_anchor() const;
    void cache_single_anchor();
    void clear_single_anchor_cache() { single_anchor_.reset(); }
    // A failure of the set is one of its members too.
    void pass_status_to_members();
    // Merges a split of the set that holds a relative position, so that the cluster search can try another.
    void rebuild_member_ties();
    // Lets the cluster search see the one point, line or circle by which the set is fixed.
    void proxy_single_fixed_member(node_list& list, constraint_ring& internal);
    // What the set can make of a motion asked of it while the members that hold it stay where they are:
    // points and circles about one centre leave it a turn about that, lines that all run one way a slide
    // along them, and anything else nothing.
    virtual transform followed_motion(const transform& asked) const;
    // What of `asked` leaves where they are the copies that hold the set for the fixed members they stand
    // for, once nothing ties them any more (`holds_for_its_source`).
    transform motion_held_by_copies_of_fixed_members(const transform& asked) const;
    // What the fixed members leave the set of its motion, where they lie; none when no member is fixed.
    // Every reading of whether, and how, a set's fixed members hold it comes from here. Fixed members alone
    // count, as for `is_fixed` and the jig; the base of a fixed or frozen offset counts besides only in
    // `freedoms` and in what a composed motion keeps to (`motion_left_by_fixed_geometry`).
    virtual std::optional<motion_left> held_motion() const;
    // The same for the members that hold the set, stand-ins for fixed geometry among them.
    std::optional<motion_left> motion_left_by_holders(stand_ins whose = stand_ins::all) const;
    // The same for the members that `holds` counts.
    std::optional<motion_left> motion_left_by_members(const std::function<bool(const g_node&)>& holds) const;
    // The same for one member alone.
    std::optional<motion_left> motion_left_by_member(const g_node& holder) const;
    // The same for the fixed members and those that follow fixed geometry: the base of a fixed offset stays
    // as the offset does, and holds the set as a fixed member would.
    std::optional<motion_left> motion_left_by_fixed_geometry() const;
    // What a numeric solve leaves the set among its unknowns: what its fixed members leave it, and for a
    // rigid set what its stand-ins for fixed geometry leave it where the solve counts no tie of theirs. Every
    // step of the solve keeps to that much, so the set-up holds the rest, and a sub-problem that such a set
    // holds needs no gauge.
    virtual std::optional<motion_left> held_in_the_solve() const;
    // What the steps of a numeric solve leave the set: what its fixed members leave it, and what its
    // stand-ins for fixed geometry leave it where the solve does not hold them there itself.
    virtual std::optional<motion_left> held_in_the_steps() const;
    // The fixed members leave the set no motion at all, where they lie: two at one place leave a turn about
    // it, and lines that all run one way a slide along them.
    virtual bool held_by_fixed_members() const;

    void unlink() override;
    void reset_internal_geometry() override;
    void restore_originals() override;
    void use_original_control_points() override;
    void recount_fixed_members() override;
    bool is_fixed() const override { return fixed_member_count > 0; }
    // Fixed or frozen itself, or held still by its fixed members.
    bool is_fixed_or_frozen() const override;
    freedom_split freedoms() const override;
    void set_members_status(node_status s) override;
    void classify_definedness(bool widen) override;
    void refresh_geometry(bool flag, bool with_constraints, bool with_parent_sets) override;
    void set_drag_level(int new_level, g_node* origin) override;
    void plan_walk(walk_plan& plan) override;
    void collect_related_geometry(related_nodes& found) override;

    solve_code solvability(g_node** representative = nullptr, edge_stack* edges = nullptr,
                           bool may_split_centre = true) override;
    resolution_level update_solvability(g_node** representative, bool grade, bool may_relax) override;
    bool resolve(node_list& resolved, node_list& unknown, constraint_ring& internal) override;
    void mark_resolved_status(node_status s) override;
    void requeue_neighbours(node_list& unknown) override;
    bool apply_solution(const solve_request& request) override;
    void demote_resolved() override;

    void apply_transform(move_kind kind, const transform* t, const double* value, bool direct) override;
    void compose_transform(const transform& t, bool account) override;
    void apply_snapshot_transform(const transform& t) override;
    void refresh_mode_transform(bool keep) override;
    bool jig(iteration_limit& counter, double size) override;
    void add_step(std::span<const double> increments) override;

    node_list members{*this}; // while the set is resolved, proxies may stand in for some
    int fixed_member_count = 0;
    int frozen_member_count = 0;
    g_node* single_fixed_member = nullptr;

protected:
    // Just before the set is entered into the plan as it is.
    virtual void prepare_direct_placement(node_list& /*unknown*/, constraint_ring& /*internal*/) {}
    // During a numeric solve, a member that turns does so about the same point as its set.
    void share_pivot_with(g_node& node) const;
    // A set that is no longer resolved when its solution is applied was put back by a failure earlier in the
    // pass, of the set itself or of a member's stand-in. It is not solved, since that would move members
    // that stay reported as not changed, and the members left resolved are let go, so that a split's marker
    // can still carry them with the member that left. True for such a set. This is the resolution pass's
    // own rule: the set's analysis runs before the set is planned, when no failure can have put it back.
    bool let_go_when_put_back();

private:
    std::optional<bool> single_anchor_;
};

// How many freedoms of each sort a group of geometry has as one scalable body.
struct body_freedoms {
    int scale = 0;
    int rotation = 0;
    int translation = 0;
    int sum() const { return scale + rotation + translation; }
    bool operator==(const body_freedoms&) const = default;
};

// Those of a body that may be moved, turned and scaled: all that a scalable set can have.
inline constexpr body_freedoms similarity_freedoms{.scale = 1, .rotation = 1, .translation = 2};

class scalable_set_g_node final : public set_g_node {
public:
    static constexpr node_class class_tag = node_class::scalable_set;
    scalable_set_g_node(node_list& list, std::unique_ptr<internal_geometry> geometry);

    // Those of all members, and those that the fixed members take away.
    body_freedoms total_freedoms() const;
    body_freedoms fixed_freedoms() const;
    // Those that the fixed members take away, or the members that stand in for fixed ones left unmoved.
    body_freedoms holding_freedoms(stand_ins whose = stand_ins::all, const carry_walk* carry = nullptr) const;
    // Those that the members `holds` counts take away.
    body_freedoms freedoms_held_by(const std::function<bool(const g_node&)>& holds) const;
    body_freedoms remaining_freedoms() const;
    // Its fixed members leave it a scale, and no member that has left it holds its size.
    bool may_still_scale() const { return remaining_freedoms().scale > 0 && !size_held_by_member_left_out(); }
    // A circle that has left the set with its radius, which it keeps, holds the set's size, and so does an
    // ellipse with its radii: the copy that stands for it inside has them among the set's lengths, which its
    // tie to the curve, a tie of centres, does not hold. A numeric solve that takes the set keeps its scale.
    bool size_held_by_member_left_out() const;
    // What the set can make of a motion asked of it: no step shrinks it to nothing, and its fixed members
    // stay where they are. The members that stand in for fixed ones while the set is split hold it too.
    transform followed_motion(const transform& asked) const override;
    // What the set makes of a motion that carries it, held by the stand-ins tied to fixed geometry, and by
    // those that the solve left there when it moved the free copies they are tied to. `moved_already`, when
    // given, holds the copies that the carry has moved before it reached the set.
    transform carried_motion(const transform& asked,
                             const pointer_set<g_node>* moved_already = nullptr) const;
    std::optional<motion_left> held_motion() const override;
    std::optional<motion_left> held_in_the_solve() const override { return held_motion(); }
    std::optional<motion_left> held_in_the_steps() const override;
    // Two or more fixed members that keep a scalable set in place may leave it a scale or a turn about the
    // one point they keep, as two lines leave it a scale about where they cross: that point, for such a set.
    std::optional<vec2> pivot_left_by_fixed_members() const;
    // Members that are dependent curves follow their drivers instead of the set.
    void reevaluate_dependent_members();

    freedom_split freedoms() const override;
    int removed_freedoms() const override;
    void spread_status(node_status code) override;
    void flag_mode_value(mode_result value) override;

    solve_code solvability(g_node** representative = nullptr, edge_stack* edges = nullptr,
                           bool may_split_centre = true) override;
    void mark_resolved_status(node_status s) override;
    void requeue_neighbours(node_list& unknown) override;
    bool apply_solution(const solve_request& request) override;

    void compose_transform(const transform& t, bool account) override;
    void carry(const transform& t, const pointer_set<g_node>& moved_already) override;
    bool jig(iteration_limit& counter, double size) override;
    // Moves the set by a shake that its fixed members alone hold back: the stand-ins of fixed geometry go
    // along, for their ties are among what the shake is to test.
    void shake(const transform& t);
    void add_step(std::span<const double> increments) override;
    // A stand-in of a fixed point that a solve left on its point only to the resolution, where the set shrank
    // so far that the next growth would bring the miss out past it: the set is moved onto the point. Only the
    // first such stand-in is looked at, for one translation lands the set on one point only.
    void settle_on_fixed_point();

private:
    // What is left of a motion once the members that `whose` counts as holding are kept in place.
    transform motion_held_by(const transform& asked, stand_ins whose,
                             const carry_walk* carry = nullptr) const;
    void move_members(const transform& t, bool account);
    void prepare_direct_placement(node_list& unknown, constraint_ring& internal) override;
    bool solve_directly(const solve_request& request);
    bool solve_numerically(const solve_request& request);
    void set_member_transforms(const transform& t);
};

// The point of a scalable set kept in place by its fixed members, about which they leave it a scale or a
// turn.
inline std::optional<vec2> pivot_left_by_fixed_members(const g_node& node) {
    const auto* set = node_cast<scalable_set_g_node>(node);
    return set ? set->pivot_left_by_fixed_members() : std::nullopt;
}

// The scalable set of the member, while that set may still scale.
inline const scalable_set_g_node* scaling_set_of(const g_node& member) {
    const auto* set = node_cast<scalable_set_g_node>(member.parent_set());
    return set && set->may_still_scale() ? set : nullptr;
}

// A rigid set that two or more fixed members keep in place but for a turn about their point or a slide along
// their lines. (The numeric solve frees a single fixed member for a tied copy of it, so one fixed member does
// not count here.)
inline bool partly_held_by_fixed_members(const g_node& node) {
    const auto* set = node_cast<set_g_node>(node);
    return set && !set->is(geometry_kind::scalable_set) && set->fixed_level() == fixed_state::free &&
           set->fixed_member_count >= 2;
}

// Whether a solve finds the node where it lies: fixed geometry, a scalable set that its fixed members keep
// in place, whose scale or turn about their point is all that a numeric solve may change, or a rigid set that
// its fixed members hold but for a turn or a slide, or the base of a fixed offset, which stays as firmly as
// the offset. A piece cut out of such a set would be placed by a free motion that the set cannot follow.
// Wider than `held_by_fixed_geometry`, on purpose: a solve moves no frozen node and no held set either.
inline bool held_where_it_lies(const g_node& node) {
    return node.is_fixed_or_frozen() || pivot_left_by_fixed_members(node) ||
           partly_held_by_fixed_members(node) || depends_on_fixed_node(node);
}

// Whether the constraint of `edge`, taken at the member's end, is a tie of no length that does not hold to
// held geometry through the pivot, a point there or a line through it, while the set has only its scale
// left: the set could meet it only by shrinking to nothing, so the tie is over defined. The set's analysis
// asks this to leave such a set unplaced, and the gather of a numeric solve to leave the tie out of its
// rows; the gather asks it only of a set that its sub-problem holds as the fixed members make it, which is
// the sub-problem's to know and not the set's.
bool only_a_collapse_meets(const scalable_set_g_node& set, const half_edge& edge);

// What an equality of radii between a circle of a set and a circle outside that set asks of the set, where a
// scalable set that may still scale lies at one end or the other. Its scale is the one freedom that such an
// equality can take from it: the equality sizes the set once the far circle's radius is settled, and a set
// at the far end that nothing else sizes takes its size from this one.
enum class radius_tie {
    none,    // a plain equation: neither end may scale, the far circle is free and still open, or both ends
             // are sized otherwise
    sizes,   // the far radius is settled: the equality fixes the scale of the member's set
    follows, // the scalable set at the far end takes its size from this one, once this one is placed
    waits,   // the scalable set at the far end is sized otherwise, and is to be placed first
};
radius_tie radius_tie_of(const half_edge& edge);
// The same, once the sets are placed: whether the equality sized the member's scalable set from a radius
// settled before the set was placed.
bool radius_tie_sized_set(const scalable_set_g_node& set, const half_edge& edge);
// Whether the far end of such an equality is a scalable set, placed after this one, that took its size
// from it.
bool radius_tie_followed(const scalable_set_g_node& set, const half_edge& edge);
// Whether the size tie of a scalable set asks it for another size than its members have now.
bool asks_another_size(const scalable_set_g_node& set);
// `g_node::mark_resolved_status` of a member of a placed set, which leaves to the scalable set at their far
// end the equalities of radii that it is still to take its size from.
// `left` names further ties that the far end is still to be placed from.
void mark_member_resolved_status(g_node& member, node_status s, bool (*left)(const half_edge&) = nullptr);

// A fixed member, or while the set is split the stand-in of a fixed geometry that the drag leaves in place.
// A stand-in whose ties have gone over to a free copy of that geometry is held by the copy alone: it holds
// the set against a motion of the set, but not when a split carries the set together with the copy.
// Given the carry that reaches the set, a stand-in that still lies on its fixed geometry and that the solve
// left apart from the free copies it is tied to holds the set as well: the solve did not move the set with
// them, and the carry that brings them back must leave the set where it is.
bool holds_its_set(const g_node& member, stand_ins whose = stand_ins::all, const carry_walk* carry = nullptr);

// Which of the members that hold a set go along with a motion that the host asks, as a fixed member that the
// host moves by that motion does, and the stand-ins of it: against that motion they hold the set nowhere.
using goes_along = std::function<bool(const g_node&)>;

// Whether the member is a copy of a control point that the set of the point's spline keeps where it is: it
// holds its own set there as a fixed member would. Given `along`, the holders of that set that go along
// with the motion keep nothing where it is.
bool held_by_a_set_of_its_spline(const g_node& member, const set_g_node& self, const goes_along& along = {});

} // namespace rkn
