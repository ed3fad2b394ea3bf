/*
 * Lets go of the nodes that a move holds near their wanted place, one hold at a time, while the
 * unknowns are solved again around what is still held. release_listed_anchors first empties the
 * spline holds and then, in a drag, goes through the listed nodes from the last to the first.
 * release_anchor_step picks a release_step method by geometry and move kind; that method gives up
 * one hold, queues the affected nodes as unknown and answers nothing, more or last. Progress
 * between calls lives in the node's move record.
 */
#include "automation/drag/anchors.h"

#include "automation/drag/moves.h"
#include "geometry/internal_geometry.h"
#include "graph/class_ids.h"
#include "graph/g_node_update.h"
#include "graph/implied_constraints.h"
#include "graph/unknowns/r_node.h"
#include "graph/walks/marking_walks.h"
#include "numeric/subproblem.h"
#include "partition/partition.h"
#include "partition/resolution_loop.h"
#include "partition/spline_hold.h"
#include "resolution/apply_solution.h"
#include "resolution/internal/subproblem_node.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace rkn {

namespace {

using enum release_result;

// One step in letting go of one node. Each kind tries its holds in order and takes off the first that is
// still there; a hold that the plan has used is no longer attached, and stays.
class release_step {
public:
    release_step(g_node& node, bool is_last, node_list& unknown)
        : node_(node), record_(node.ensure_move_record()), is_last_(is_last), unknown_(unknown) {}

    release_result point() {
        if (d_node* relation = current_counts().scalable_sets > 0 ? scalable_set_relation(node_) : nullptr)
            return relation->set_status_and_detach(node_status::pruned), more;
        if (node_.is_fixed_geometry()) {
            if (!unfix()) return nothing;
            for (g_node* chain : node_.rare().chains) chain->move_to_list(unknown_);
            // The last node is not freed at once: stay_near ties it by distance and answers more,
            // so that a later call can cut that tie below.
            return is_last_ ? stay_near(nullptr) : last;
        }
        if (cut(d_type::coincident)) {
            if (is_last_) return stay_near(nullptr);
            // Cut apart, point and anchor no longer share a place, so the anchor gets an identity
            // of its own. This comes first because drop_anchor clears the pointer.
            record_.anchor->set_cluster_id(current_partition().fresh_identity_id());
            return drop_anchor(), last;
        }
        g_node* freed = cut(d_type::distance);
        if (!freed) return nothing;
        freed->requeue_neighbours(unknown_);
        return drop_anchor(), last;
    }

    // First the position is given up, then the direction.
    release_result line() {
        // A fixed line takes up to three calls: it is unfixed and given an anchor line, then loses
        // the coincidence, then the parallel tie.
        if (node_.is_fixed_geometry()) {
            if (!unfix()) return nothing;
            if (find_fixed_through_mask(node_, relation_class::direction)) record_.direction_open = false;
            make_drag_anchor(node_, anchor_shape::line);
            return more;
        }
        if (cut(d_type::coincident)) {
            record_.anchor->set_cluster_id(current_partition().fresh_identity_id());
            // The anchor stays in the record, since the parallel tie still has to be found through
            // it.
            return requeue(*record_.anchor), more;
        }
        return cut(d_type::parallel) ? (drop_anchor(), last) : nothing;
    }

    // First the direction is given up, then the position.
    release_result line_general() {
        if (node_.is_fixed_geometry())
            return unfix() ? (make_drag_anchor(node_, anchor_shape::line), more) : nothing;
        g_node* anchor = record_.anchor;
        // A point anchor means that the direction went in an earlier call, through the conversion
        // below, and just the coincidence is left.
        if (anchor && anchor->is_point()) return cut(d_type::coincident) ? (drop_anchor(), last) : nothing;
        if (!cut(d_type::parallel)) return nothing;

        // The anchor cannot be null here, as the cut found its tie through it.
        requeue(*anchor);
        convert_anchor_line_to_point(*anchor);
        // These constraints were set up against a line and the anchor is now a point, so their
        // bundles are recomputed.
        for (half_edge& edge : anchor->all_edges())
            if (edge.constraint().is(d_type::coincident)) edge.constraint().recompute_bundle();
        if (tie_of(d_type::coincident)) return anchor->ensure_move_record().hold = hold_level::partial, more;
        node_.orientation = node_.place(nullptr);
        return last;
    }

    release_result line_translation() {
        if (cut(d_type::coincident)) {
            requeue(*record_.anchor);
            if (holds_direction()) return more;
            record_.anchor = nullptr;
            record_.hold = hold_level::none;
            return last;
        }
        if (!holds_direction()) return nothing;
        hold_level& hold = record_.helper_line->ensure_move_record().hold;
        // The direction goes in two steps: the helper line is first loosened to a partial hold,
        // and a later call cuts its tie.
        if (hold != hold_level::partial) return hold = hold_level::partial, more;
        release_direction();
        if (!is_on_anchor()) record_.anchor = nullptr;
        return last;
    }

    release_result circle() {
        if (g_node* freed = cut(d_type::concentric))
            return is_last_ ? centre_near(*freed) : (drop_anchor(), last);
        return cut(d_type::distance) ? (drop_anchor(), last) : nothing;
    }

    release_result circle_with_radius() {
        if (node_.is_fixed_geometry()) {
            if (!unfix()) return nothing;
            // The fix held size and place together. A radius constraint and a point anchor take
            // over, so that the two can be given up one by one.
            make_radius_value_constraint(node_, move_kind::radius);
            make_drag_anchor(node_, anchor_shape::point);
            return more;
        }
        r_node* radius = find_value_constraint(node_, d_type::radius);
        if (g_node* freed = cut(d_type::concentric))
            return is_last_ ? centre_near(*freed) : (drop_anchor(), more_if(radius));
        if (radius && radius->is(node_status::unresolved))
            return drop_radius(*radius), more_if(tie_of(d_type::distance));
        if (!cut(d_type::distance)) return nothing;
        drop_anchor();
        if (!radius) return last;
        // With the position free, the radius given up earlier is asked for again. If it is still
        // unresolved at the next call, the branch above drops it and answers last, as no distance
        // tie remains.
        radius->first_half_edge->attach();
        radius->set_status(node_status::unresolved);
        return more;
    }

    release_result radius(move_kind kind) {
        r_node* radius = find_value_constraint(node_, radius_type_of(kind));
        return radius && !radius->is_resolved() ? (drop_radius(*radius), last) : nothing;
    }

    release_result ellipse(bool turns) {
        if (g_node* freed = cut(d_type::concentric)) return is_last_ ? centre_near(*freed) : drop_position();
        if (cut(d_type::distance)) return drop_position();
        if (release_direction() == nothing) return nothing;
        // Once the parallel tie is gone, the helper line must no longer count as sharing the
        // direction of the ellipse.
        if (turns) record_.helper_line->set_direction_id(current_partition().fresh_class_id());
        return last;
    }

    release_result parametric() {
        if (!node_.is_fixed_geometry()) return release_direction();
        return unfix() ? (make_helper_line(node_, true), more) : nothing;
    }

    release_result spline() { return free_curve_anchor() ? (drop_anchor(), more) : release_direction(); }

    release_result curve_translation() {
        if (g_node* on_curve = free_curve_anchor()) {
            if (!is_last_) return drop_anchor(), more;
            // The new anchor is made where the old one lies; the old one stays reachable through
            // on_curve for the requeue and the distance tie.
            make_point_anchor(node_, on_curve->geometry().generic_point(coords::base));
            requeue(*on_curve);
            return stay_near(on_curve);
        }
        return cut(d_type::distance) ? (drop_anchor(), more) : release_direction();
    }

    release_result set() {
        if (node_.is_fixed_geometry()) {
            if (!unfix()) return nothing;
            make_helper_line(node_, true);
            return is_last_ ? stay_near(nullptr) : more;
        }
        if (cut(d_type::distance)) return drop_position();
        if (release_direction() == nothing) return nothing;
        record_.may_turn = false;
        return last;
    }

    release_result set_translation() {
        if (g_node* member = cut(d_type::coincident)) return is_last_ ? stay_near(member) : drop_position();
        return cut(d_type::distance) ? drop_position() : release_direction();
    }

    release_result set_general() { return node_.is_fixed_geometry() && unfix() ? last : nothing; }

    release_result offset() {
        // The distance is looked up on the offset itself and not among the recorded ties, so it is
        // detached here and not through cut.
        d_node* distance = offset_distance_constraint(node_);
        if (!distance || distance->is_resolved()) return nothing;
        distance->detach_halves();
        requeue(distance->first());
        requeue(distance->second());
        distance->set_status(node_status::unknown);
        return last;
    }

private:
    static release_result more_if(bool held) { return held ? more : last; }

    void requeue(g_node& node) { node.containing_set_or_self().move_to_list(unknown_); }

    // False when the node has been resolved where it is held.
    bool unfix() {
        // The fix goes in either case, but a node that is resolved, itself or through its set, is
        // not queued again, and the callers then answer nothing.
        node_.set_fixity(fixed_state::free);
        if (node_.is_resolved() || node_.containing_set_or_self().is_resolved()) return false;
        return requeue(node_), true;
    }

    // Only what the drag made is a tie. The anchor comes to carry other constraints too: those of the host's
    // geometry whose place it takes, and those that an equality was split into.
    d_node* tie_of(d_type type) const {
        if (record_.anchor)
            for (half_edge& edge : record_.anchor->attached_edges()) {
                d_node& constraint = edge.constraint();
                if (constraint.is(type) && !constraint.walk_through() && is_recorded_tie(constraint))
                    return &constraint;
            }
        return nullptr;
    }

    bool is_recorded_tie(const d_node& constraint) const {
        return std::find(record_.ties.begin(), record_.ties.end(), &constraint) != record_.ties.end();
    }

    // Returns the node that the tie held, or null when there is no such tie.
    g_node* cut(d_node* tie) {
        if (!tie) return nullptr;
        // Once out of the record, the tie is not found again by tie_of, even when it is only
        // detached below.
        std::erase(record_.ties, tie);
        g_node& held = tie->first();
        requeue(held);
        // A sub-problem that lists the tie still reads it, so the tie then only lets go.
        withdraw_subproblems_with(*tie) ? tie->detach_halves() : tie->unlink();
        return &held;
    }

    // A sub-problem in the plan that solved the tie with the rest would hold on to it: it leaves the plan,
    // and its members wait to be solved anew.
    bool withdraw_subproblems_with(const d_node& tie) {
        // Collected first, because demoting a node may take it off the list being walked.
        std::vector<subproblem_node*> holding;
        for (g_node& node : current_partition().resolved_list)
            if (auto* owner = node_cast<subproblem_node>(&node);
                owner && owner->is_resolved() && lists(*owner->subproblem_object(), tie))
                holding.push_back(owner);
        for (subproblem_node* owner : holding) {
            owner->demote_resolved();
            for (const member_record& member : owner->subproblem_object()->members)
                if (!member.node->is_internal()) requeue(*member.node);
        }
        return !holding.empty();
    }

    static bool lists(const subproblem& problem, const d_node& constraint) {
        return std::any_of(problem.entries.begin(), problem.entries.end(),
                           [&](const constraint_entry& entry) { return entry.node == &constraint; });
    }
    g_node* cut(d_type type) { return cut(tie_of(type)); }

    // The anchor must not be null. Callers come here after finding a tie through it, which proves
    // that.
    void drop_anchor() { requeue(*std::exchange(record_.anchor, nullptr)); }
    release_result drop_position() { return drop_anchor(), more_if(holds_direction()); }

    void drop_radius(r_node& radius) {
        // One half-edge is detached and the constraint itself kept, so that circle_with_radius can
        // attach it again.
        radius.first_half_edge->detach();
        requeue(radius.node());
        radius.set_status(node_status::unknown);
    }

    bool holds_direction() const { return helper_line_parallel_constraint(node_) != nullptr; }

    release_result release_direction() {
        // Unlike a dropped anchor, the helper line stays in the record, where ellipse still needs
        // it after the cut.
        return cut(helper_line_parallel_constraint(node_)) ? (requeue(*record_.helper_line), last) : nothing;
    }

    release_result stay_near(g_node* tied) { return tie_to_anchor_by_distance(node_, tied), more; }

    release_result centre_near(g_node& node) {
        return stay_near(&add_centre_point_node(node, current_partition().internal_constraint_list));
    }

    // The anchor of a curve becomes a free point on it.
    g_node* free_curve_anchor() {
        // The coincidence is kept and only the fix is taken off. tie_of is asked first, as a tie
        // proves that there is an anchor.
        if (!tie_of(d_type::coincident) || !record_.anchor->is_fixed_geometry()) return nullptr;
        toggle_fixed(*record_.anchor);
        return record_.anchor;
    }

    bool is_on_anchor() const {
        if (record_.anchor)
            for (half_edge& edge : node_.all_edges())
                if (edge.constraint().is(d_type::coincident) && !edge.both_detached() &&
                    same_cluster(edge.far_node().original_node(), *record_.anchor))
                    return true;
        return false;
    }

    g_node& node_;
    // The node's own record, so changes to the anchor, ties and holds carry over to the next call,
    // which builds a new release_step.
    move_record& record_;
    // True for index 0 of the list, the last node to be let go.
    bool is_last_;
    node_list& unknown_;
};

release_result release_listed(partition& part, int index) {
    const listed_node& entry = part.listed[static_cast<std::size_t>(index)];
    if (entry.node->move().state != move_state::held) entry.node->refresh_mode_transform(false);
    return release_anchor_step(*entry.node, entry.kind, index == 0, part.unknown_list);
}

// What is still unknown is now measured from the nodes that remain held.
void level_from_first(partition& part, int count) {
    // Each unknown node starts at one more than their number, 5 for four nodes; the first count
    // listed nodes are then set to level 1.
    for (g_node& node : part.unknown_list) node.level = part.unknown_list.size() + 1;
    for (int i = 0; i < count; ++i) {
        g_node* node = part.listed[static_cast<std::size_t>(i)].node;
        node->set_drag_level(1, node);
    }
}

bool release_in_turn(partition& part, int count) {
    for (int i = count - 1; i >= 0; --i) {
        release_result result;
        // The answer more means that the node may still have a hold: the lists are resolved with
        // what was let go, and the same node is asked again.
        while ((result = release_listed(part, i)) == more)
            if (!resolve_lists(part, false)) return false;
        // Passing i leaves out the node just released: after node 2, the levels start from nodes 0
        // and 1. They are set before the resolution below.
        if (result == last && part.order_mode == solving_mode::minimum_move) level_from_first(part, i);
        // An answer of nothing skips the resolution, except at index 0, where the final one runs
        // whatever the answer.
        if ((result == last || i == 0) && !resolve_lists(part, i == 0)) return false;
    }
    return true;
}

bool release_together(partition& part, int count) {
    // Each node gets a single step and its answer is ignored, so a second hold stays in place
    // through the one resolution.
    for (int i = count - 1; i >= 0; --i) release_listed(part, i);
    return resolve_lists(part, true);
}

} // namespace

release_result release_anchor_step(g_node& node, move_kind kind, bool is_last, node_list& unknown) {
    if (node.move().state == move_state::held) return nothing;
    release_step step(node, is_last, unknown);
    const bool translated = kind == move_kind::translation;
    const bool old_general = kind == move_kind::old_general;

    if (node.is_point()) return step.point();
    if (node.is_line())
        return translated ? step.line_translation() : old_general ? step.line_general() : step.line();
    if (node.is(geometry_kind::circle)) {
        if (kind == move_kind::transform_and_radius) return step.circle_with_radius();
        return kind == move_kind::radius ? step.radius(kind) : step.circle();
    }
    if (node.is_ellipse())
        return translated || old_general || kind == move_kind::general ? step.ellipse(!translated)
                                                                       : step.radius(kind);
    if (node.is_parametric_or_spline()) {
        if (translated) return step.curve_translation();
        return node.is(geometry_kind::spline) ? step.spline() : step.parametric();
    }
    if (node.is_set())
        return translated ? step.set_translation() : old_general ? step.set_general() : step.set();
    return node.is_offset_node() && kind == move_kind::offset_distance ? step.offset() : nothing;
}

bool release_listed_anchors(partition& part, int count, spline_hold* splines) {
    const bool dragging = is_drag(part.kind);
    // splines may be null, and then the loop is skipped. Otherwise the holds go one at a time,
    // each followed by a resolution.
    for (spline_hold::release step;
         splines && (step = splines->release_next()) != spline_hold::release::nothing;) {
        // In a drag the final resolution is left to the listed nodes below; otherwise the last
        // spline hold brings it.
        const bool final = step == spline_hold::release::last && !dragging;
        if (!resolve_lists(part, final)) return false;
        if (step == spline_hold::release::last) break;
    }
    if (!dragging) return true;
    return part.order_mode == solving_mode::weighted_standard ? release_together(part, count)
                                                              : release_in_turn(part, count);
}

} // namespace rkn
