// The statuses of a geometry node, and how they reach the host.
#include "curves/measure/dependence.h"
#include "geometry/geometry_copy.h"
#include "geometry/internal_geometry.h"
#include "geometry/relations/identity_tests.h"
#include "geometry/relations/notices.h"
#include "graph/analysis/rigid_motion.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/g_node.h"
#include "graph/g_node_update.h"
#include "graph/node_predicates.h"
#include "host/context.h"
#include "numeric/subproblem.h"
#include "partition/partition.h"
#include "resolution/internal/help_geometry.h"

#include <algorithm>
#include <cassert>
#include <utility>
#include <vector>

namespace rkn {
namespace {

bool is_known_to_host(const g_node& node) { return !node.is_internal() && &node.proxy_original() == &node; }

void toggle_and_notify(g_node& node, fixed_state held) {
    const g_node_status old_status = node.public_g_status();
    const int old_code = node.under_defined.current;
    if (node.fixity == held && !node.is_parameter_like()) {
        node.set_fixity(fixed_state::free);
        node.set_status(node_status::unknown);
    } else {
        node.set_fixity(held);
    }
    node.under_defined.saved = node.under_defined.current = 0;
    node.public_status.saved = node.public_status.current = node.public_g_status();
    notify_g_status_change(old_status, node.public_status.current, node.geometry());
    notify_underdefined_change(old_code, 0, node.geometry());
}

// Visits the node's parameter nodes. While none lives, every node's ring of them is empty, so the ring's line
// is not read (`p_node::live_count`).
template <class Visit>
void for_each_parameter(g_node& node, Visit visit) {
    if (p_node::live_count() == 0) return;
    for (p_node& parameter : node.p_nodes()) visit(parameter);
}

// What of the geometry has changed between its two solves by more than the tolerances, as bits. The strict
// tolerances, or the wider ones that a solve which placed the node only in part, or geometry that has grown
// much larger, is allowed. Inline, as a call costs what the comparison of a point costs.
[[gnu::always_inline]] inline unsigned changes_beyond_tolerance(const internal_geometry& geometry, bool wider,
                                                                vec2 pivot, double rounding) {
    double angular = std::min(1000 * res_zero, res_angular());
    double linear = std::max(10 * length_tolerance(), angular);
    if (wider) {
        linear = std::max(linear, res_linear());
        angular = std::max(angular, res_angular());
    }
    return change_code(geometry, std::max(linear, rounding), angular, pivot).bits();
}

// Out of line, so that the common comparison keeps no tolerance across its call for the rare second one.
[[gnu::noinline]] unsigned changes_beyond_wider_tolerance(const internal_geometry& geometry, vec2 pivot,
                                                          double rounding) {
    return changes_beyond_tolerance(geometry, true, pivot, rounding);
}

} // namespace

g_node_status g_node::holding_status(g_node_status otherwise) const {
    const fixed_state held = fixity_beside_statuses();
    assert(held == fixity);
    if (held == fixed_state::free || is_parameter_like()) return otherwise;
    return held == fixed_state::fixed ? G_FIXED : G_FROZEN;
}

g_node_status g_node::public_g_status() const {
    const fixed_state held = fixity_beside_statuses();
    assert(held == fixity);
    return rkn::public_g_status(held, status());
}

g_node_status public_g_status(fixed_state fixity, node_status status) {
    if (fixity != fixed_state::free) return fixity == fixed_state::fixed ? G_FIXED : G_FROZEN;
    switch (status) {
    case node_status::non_algebraic: return G_NON_ALGEBRAIC;
    case node_status::unresolved:
    case node_status::not_resolvable:
    case node_status::over_defined: return G_OVER_DEFINED;
    case node_status::not_consistent_dimensions: return G_NOT_CONSISTENT_DIMENSIONS;
    case node_status::not_consistent_other: return G_NOT_CONSISTENT_OTHER;
    case node_status::not_consistent_unknown: return G_NOT_CONSISTENT_UNKNOWN;
    case node_status::not_changed: return G_NOT_CHANGED;
    case node_status::resolved:
    case node_status::well_defined: return G_WELL_DEFINED;
    case node_status::under_defined: return G_UNDER_DEFINED;
    default: return G_UNKNOWN;
    }
}

void g_node::lower_public_status(g_node_status status) {
    const int rank = rank_public_status(status), present = rank_public_status(public_status.current);
    // A later reason for being not consistent replaces an earlier one.
    if (rank > present || (rank == present && rank != rank_public_status(G_NOT_CONSISTENT))) return;
    // Geometry that has moved for the host was not left alone, whatever a failed solve left undone: a fixed
    // member that the host moves carries its set along, and the set its members.
    if (status == G_NOT_CHANGED && changed_for_host(geometry())) return;
    public_status.current = status;
}

void g_node::combine_status(g_node_status status) { lower_public_status(holding_status(status)); }

void g_node::save_status() {
    public_status.save();
    under_defined.save();
    graph_element::save_status();
}

void g_node::commit_status(bool sync_record) {
    graph_element::commit_status(sync_record);
    for_each_parameter(*this, [&](p_node& parameter) { parameter.commit_status(sync_record); });
}

void g_node::copy_status() {
    statuses.previous = statuses.current;
    public_status.previous = public_status.current;
    under_defined.previous = under_defined.current;
    for_each_parameter(*this, [&](p_node& parameter) { parameter.save_previous_status(); });
}

void g_node::swap_first_status() {
    set_status(std::exchange(statuses.previous, status()));
    std::swap(public_status.current, public_status.previous);
    std::swap(under_defined.current, under_defined.previous);
    for_each_parameter(*this, [&](p_node& parameter) { parameter.swap_previous_status(); });
}

void g_node::swap_second_status() {
    set_status(std::exchange(statuses.saved, status()));
    std::swap(public_status.current, public_status.saved);
    std::swap(under_defined.current, under_defined.saved);
    for_each_parameter(*this, [&](p_node& parameter) { parameter.swap_saved_status(); });
}

void g_node::notify_status_change(bool against_previous) {
    const g_node_status old_status = against_previous ? public_status.previous : public_status.saved;
    const int old_code = against_previous ? under_defined.previous : under_defined.saved;
    // Most nodes keep both; only for a change is the geometry read, to learn whether the host knows the node.
    if (status_changed(against_previous) && is_known_to_host(*this) && !is_variable()) {
        notify_g_status_change(old_status, public_status.current, geometry());
        notify_underdefined_change(old_code, under_defined.current, geometry());
    }
    for_each_parameter(*this, [&](p_node& parameter) { parameter.notify_status(against_previous); });
}

void g_node::clear_verdicts() {
    const g_node_status held = holding_status(G_UNKNOWN);
    public_status.current = held;
    under_defined.current = held != G_UNKNOWN ? 0 : under_defined_unknown;
}

void g_node::reset_public_status() {
    if (const auto& rule = rare().help_rule) rule->recompute(geometry());
    flags.solved_in_trial = false;
    clear_verdicts();
}

void g_node::begin_status(bool keep_first) {
    clear_verdicts();
    if (keep_first) flags.solved_in_trial = false;
    set_proxy_flag(false);
    // The help rule lies in the rare record, so it is read only when a plain solve could use it.
    const partition* owner = owner_partition();
    if (owner && owner->kind == evaluation_kind::none && rare().help_rule) {
        const position_mode_scope base(position_mode::original);
        rare().help_rule->recompute(geometry());
    }
    if (current_context->snapshots)
        reset_mode_word();
    else
        reset_mode_word_and_geometry(keep_first);
}

namespace {

// Fixed or frozen, and dragged or listed for a move: either way the host put it where it is.
bool put_there_by_the_host(const g_node& node) {
    return node.is_fixed_or_frozen() && (node.is_moved() || node.flags.moved);
}

// A fixed or frozen member, out of its set, that the host put where it is.
bool dragged_out_of_its_set(const g_node& node) {
    return put_there_by_the_host(node) && node.dependants.set && !node.parent_set();
}

// In the set, or in a set that lies in it.
bool belongs_to(const g_node& node, const g_node& set) {
    for (const g_node* home = node.home_set(); home; home = home->home_set())
        if (home == &set) return true;
    return false;
}

// A copy that stands in the set for fixed geometry of another set, or of none, that the host moved: a control
// point of a member spline, or a member of another set too. Where the set goes back, that geometry cannot
// stay where the host put it without parting from the set.
bool copies_one_moved_from_elsewhere(const g_node& copy, const g_node& set) {
    const g_node& original = copy.original_node();
    return copy.stands_in() && put_there_by_the_host(original) && !belongs_to(original, set);
}

// What goes back with a node: a set is one body, and each set goes back once, whatever takes it back.
class bodies_put_back {
public:
    // Whether the geometry that a set's copies stand for, where going back moves it, takes back the other
    // bodies that hold it, its own set and the sets that hold it through copies of their own: a control point
    // of a spline in one set and a member of another cannot go back with the one and stay where the solve put
    // it in the other. Geometry that stands where the solve left it takes nothing back with it: a set that
    // the failed step never moved keeps what it solved.
    enum class other_holders { stay, go_back };

    explicit bodies_put_back(other_holders holders) : holders_(holders) {}

    // The node's own set, if it has one.
    void own_set_of(const g_node& node) {
        if (g_node* set = node.home_set()) whole_set(*set);
    }
    // Each set that holds a copy of the node, as the set of a spline holds one of each control point: it
    // holds the node in its body, and the node cannot go back without it. So does a set that holds a copy of
    // the copy.
    void sets_holding(const g_node& node) {
        for_each_set_holding_a_copy_of(node, [&](g_node& set) { whole_set(set); });
    }

private:
    // What puts one member back puts back the whole set, the members that left it for the solve, and a fixed
    // member that a drag or a move took out of it or carried the set along inside it, which would otherwise
    // stay where the host put it, and what its copies stand for.
    void whole_set(g_node& set) {
        if (!set.member_list() || std::ranges::find(done_, &set) != done_.end()) return;
        done_.push_back(&set);
        set.refresh_mode_transform(true);
        for (g_node& copy : *set.member_list()) {
            g_node& original = copy.original_node();
            const bool moved_from_this_set = dragged_out_of_its_set(original) && belongs_to(original, set);
            if (copy.stands_in() && (!original.is_fixed_or_frozen() || moved_from_this_set)) {
                if (moved_by_going_back(original) && holders_ == other_holders::go_back) {
                    own_set_of(original);
                    sets_holding(original);
                }
            } else if (!copy.stands_in() && put_there_by_the_host(copy))
                copy.refresh_mode_transform(true);
        }
        what_it_copies(set);
    }
    // Puts the geometry for which a copy stands in the set back, and tells whether that moved it by more
    // than the resolution. A variable has no place to compare, and is taken to have moved.
    static bool moved_by_going_back(g_node& original) {
        if (original.is_parameter_like()) {
            original.refresh_mode_transform(true);
            return true;
        }
        const geometry_copy where_the_solve_left_it(original.geometry());
        const std::vector<g_node*> alongside = copies_standing_with(original);
        original.refresh_mode_transform(true);
        if (geometries_identical(where_the_solve_left_it, original.geometry())) return false;
        for (g_node* copy : alongside) copy->refresh_mode_transform(true);
        note_taken_back_by_a_failure(original);
        return true;
    }
    // The copies outside any set that stand for the geometry where it stands, where the pass has moved
    // neither yet: in a drag's later call both still stand at the drag's start, which is not where the host
    // has them, and going back takes the geometry to where the host has it. A copy left behind there would
    // part from what it stands for by the last call's motion, and what places the two as one body would place
    // each by that much apart.
    static std::vector<g_node*> copies_standing_with(const g_node& original) {
        std::vector<g_node*> copies;
        const auto unmoved = [](const g_node& node) {
            return std::as_const(node.geometry()).mode_record().is_negligible();
        };
        if (!original.has_sub_nodes() || !unmoved(original)) return copies;
        for (g_node* proxy : original.sub_nodes()) {
            if (proxy->parent_set() || proxy->is_parameter_like() || !unmoved(*proxy) ||
                !geometries_identical(proxy->geometry(), original.geometry()))
                continue;
            copies.push_back(proxy);
        }
        return copies;
    }
    // The fixed geometry that the host moved, for which copies stand in the set, goes back with it, and takes
    // its own set back with it.
    void what_it_copies(const g_node& set) {
        for (g_node& copy : *set.member_list()) {
            if (!copies_one_moved_from_elsewhere(copy, set)) continue;
            g_node& original = copy.original_node();
            original.refresh_mode_transform(true);
            own_set_of(original);
        }
    }

    other_holders holders_;
    std::vector<const g_node*> done_;
};

// Whether a node that a failure leaves unchanged takes back with it the sets that hold it through copies. A
// set that holds the node through a copy holds it in its body, so it goes back with the node; but not in a
// move while it solves. A move, once solved, looks for a set that the solve left apart from a node that it
// holds or holds a copy of, and then fails as a whole, which takes everything back to where the move began
// (`run_move`). A set put back here would be whole again when the move looks, and the move would report as
// solved a motion that it did not carry out. The move looks only once, before its statuses are told: what
// the publication puts back after that, where it finds a relation broken, no look follows, so it takes the
// sets holding it back itself, or the host is shown a set torn between a member put back and one carried.
bool takes_back_the_sets_holding_it(const g_node& node) {
    const partition* owner = node.owner_partition();
    return owner && (owner->kind != evaluation_kind::move || owner->status_done);
}

} // namespace

bool carried_by_a_dragged_set(const g_node& node) {
    for (const g_node* set = node.home_set(); set; set = set->home_set())
        if (put_there_by_the_host(*set)) return true;
    return false;
}

bool in_a_scalable_set_carried_by_its_member(const g_node& node) {
    const g_node* set = node.parent_set();
    const node_list* members = set && set->is(geometry_kind::scalable_set) && set->is_fixed_or_frozen()
                                   ? set->member_list()
                                   : nullptr;
    return members && std::ranges::any_of(*members, [](const g_node& member) {
               return !member.stands_in() && put_there_by_the_host(member);
           });
}

void put_back(g_node& node) {
    node.refresh_mode_transform(true);
    bodies_put_back(bodies_put_back::other_holders::stay).own_set_of(node);
}

void put_back_with_the_sets_holding_it(g_node& node) {
    node.refresh_mode_transform(true);
    bodies_put_back bodies(bodies_put_back::other_holders::go_back);
    bodies.own_set_of(node);
    bodies.sets_holding(node);
}

void g_node::set_not_changed(bool move_back) {
    const bool back = move_back && (!is_fixed_or_frozen() || dragged_out_of_its_set(*this) ||
                                    carried_by_a_dragged_set(*this));
    if (back && takes_back_the_sets_holding_it(*this))
        put_back_with_the_sets_holding_it(*this);
    else if (back)
        put_back(*this);
    lower_status(node_status::not_changed);
    for (half_edge& edge : radius_edges.attached()) edge.holder().lower_status(node_status::not_changed);
}

void g_node::mark_resolved(subproblem& solver, node_list& unknown) {
    set_status(node_status::resolved);
    if (node_list* members = member_list()) {
        node_set in_solver;
        subproblem_mark_component(solver, in_solver, false, true, false);
        for (g_node& member_node : *members)
            if (!in_solver.is_set(member_node)) member_node.set_status(node_status::resolved);
    }
    orientation = no_orientation;
    if (is_parametric_or_spline() && !is_dependent_curve(*this))
        collect_dependent_curves(original_node(), unknown);
}

void g_node::classify_definedness(bool widen) { classify_definedness_about(widen, {}, 0.0); }

void g_node::classify_definedness_about(bool widen, vec2 pivot, double rounding) {
    if (is_parameter_like()) return;
    unsigned changed = changes_beyond_tolerance(geometry(), widen, pivot, rounding);
    // The wider tolerances find no change where the strict ones find none, so the quality of the solves,
    // which lies further into the node than the rest that the comparison reads, is asked only once the strict
    // comparison has found a change.
    if (!widen && changed != 0 &&
        std::min(mode_word(record_slot::solved), mode_word(record_slot::trial)) == mode_result::partial)
        changed = changes_beyond_wider_tolerance(geometry(), pivot, rounding);
    set_status(changed != 0 ? node_status::under_defined : node_status::well_defined);
    under_defined.current = static_cast<int>(changed);
}

void toggle_fixed(g_node& node) {
    if (is_known_to_host(node))
        toggle_and_notify(node, fixed_state::fixed);
    else
        node.set_fixity(node.fixity == fixed_state::fixed ? fixed_state::free : fixed_state::fixed);
}

void toggle_frozen(g_node& node) {
    if (!node.is_internal()) toggle_and_notify(node, fixed_state::frozen);
}

void set_change_longevity(g_node& node, change_longevity longevity) {
    node.longevity = longevity;
    node.public_status.current = node.holding_status(G_UNKNOWN);
    node.public_status.save();
}

void clear_change_longevity(g_node& node, bool re_evaluation) {
    if (!re_evaluation || node.longevity == change_longevity::until_re_evaluate)
        node.longevity = change_longevity::unchanged;
}

} // namespace rkn
