#include "automation/drag/dynamic_evaluate.h"

#include <algorithm>
#include <cmath>

#include "automation/drag/changes.h"
#include "automation/drag/moves.h"
#include "curves/measure/dependence.h"
#include "foundation/traversal_mark.h"
#include "geometry/internal_geometry.h"
#include "geometry/relations/identity_tests.h"
#include "graph/node_predicates.h"
#include "host/context.h"
#include "partition/chirality.h"
#include "partition/list_sort.h"
#include "partition/node_passes.h"
#include "partition/resolution_loop.h"
#include "partition/solve_passes.h"
#include "partition/status.h"

namespace rkn {

namespace {

using kind_list = std::vector<move_kind>;

kind_list given_kinds(const drag_step& step) {
    kind_list kinds(step.nodes.size(), move_kind::general);
    for (std::size_t i = 0; i < step.kinds.size(); ++i) kinds[i] = static_cast<move_kind>(step.kinds[i]);
    return kinds;
}

host_matrix matrix_at(const drag_step& step, std::size_t i) {
    return step.matrices.empty() ? nullptr : step.matrices[i];
}

kind_list kinds_from_values(const drag_step& step) {
    kind_list kinds(step.nodes.size(), move_kind::old_general);
    for (std::size_t i = 0; i < step.values.size(); ++i)
        if (step.nodes[i]->is_circle() && step.values[i] > res_linear())
            kinds[i] = matrix_at(step, i) ? move_kind::transform_and_radius : move_kind::radius;
    return kinds;
}

// The statuses and shapes of the last step become the previous ones.
publication_mode continue_drag(partition& part) {
    part.forget_additions_before_last_step();
    const bool from_initial = part.stage == solve_stage::at_initial;
    if (from_initial) {
        partition_swap_saved_statuses(part);
        swap_spline_mode_records(part);
        capture_initial_spline_records(part);
        swap_initial_inversions(part);
    } else {
        capture_previous_spline_records(part);
    }
    if (from_initial && part.previous_stage == solve_stage::at_previous) {
        partition_swap_previous_statuses(part);
        swap_previous_inversions(part);
    } else {
        partition_save_previous_statuses(part);
        keep_inversions_as_previous(part);
    }
    part.stage = solve_stage::published;
    return from_initial ? publication_mode::against_saved : publication_mode::against_previous;
}

move_kind effective_kind(const g_node& node, move_kind kind) {
    if (kind == move_kind::transform_and_radius && in_plain_set(node)) return move_kind::general;
    if (kind != move_kind::general || !node.is_set() || node.is_fixed_or_frozen()) return kind;
    // Such a set has no direction to give up but that of its one member.
    const node_list& members = *node.member_list();
    const auto oriented = std::count_if(members.begin(), members.end(), [](const g_node& member) {
        return is_oriented(member.kind()) && !member.not_application_owned();
    });
    return members.size() == 1 && oriented == 1 ? move_kind::translation : kind;
}

// An offset curve is moved by moving the curve beneath it.
void substitute_offset_roots(partition& part) {
    node_set listed, resized;
    for (const listed_node& entry : part.listed) {
        listed.set(*entry.node);
        if (entry.kind == move_kind::offset_distance) resized.set(*entry.node);
    }
    for (listed_node& entry : part.listed) {
        if (!entry.node->is_offset_node() || resized.is_set(*entry.node)) continue;
        g_node& root = entry.node->offset_root_node().original_node();
        if (listed.is_set(root) || root.fixed_level() != fixed_state::free) continue;
        entry.node = &root;
        root.ensure_move_record();
    }
}

void list_nodes(partition& part, const drag_step& step, std::span<const move_kind> kinds) {
    part.listed.clear();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        g_node& node = *step.nodes[i];
        const move_kind kind = effective_kind(node, kinds[i]);
        const bool takes_value = is_radius_move(kind) || kind == move_kind::offset_distance;
        part.listed.push_back({&node, kind, transform::from_matrix(matrix_at(step, i)),
                               takes_value && !step.values.empty() ? step.values[i] : 0.0});
        if (part.stage == solve_stage::none) node.ensure_move_record().kind = kind;
    }
    substitute_offset_roots(part);
}

// Where a step drags nothing, only a value that the host has changed since the step before can move
// anything: each free node of a part of the model that holds values is solved again, as an evaluation would.
void follow_values_read_again(partition& part) {
    if (part.constraint_list.empty() && part.radius_list.empty() && part.equation_list.empty()) return;
    for (g_node& node : part.resolved_list)
        if (!node.is_fixed_or_frozen()) node.mark_changed();
}

bool plan_drag(partition& part) {
    const bool planned = resolve_drag(part);
    if (planned) partition_reset_transforms(part);
    return planned;
}

// The nodes are moved with the links to shared unknowns in the graph.
template <class Move>
void with_links_attached(partition& part, Move move) {
    for (g_node& node : part.resolved_list.deep()) node.attach_constraints();
    move();
    for (g_node& node : part.resolved_list.deep()) node.detach_constraints();
}

// A trial step marks the nodes that follow from the dragged ones.
bool find_affected_nodes(partition& part) {
    set_position_mode(position_mode::trial);
    if (!partition_commit_drag_step(part, 1)) return false;
    partition_mark_resolved_changed(part, false);
    with_links_attached(part, [&] {
        refresh_curve_dimension_records(part);
        jig_listed_nodes(part, true);
    });
    if (!partition_solve_stepped(part, {.mark_changes = true})) return false;
    note_affected_nodes(part);
    return true;
}

// A dragged member that the solve has taken out of its set moves only with the set, and a dragged set
// (whatever the kind of its pull, which moves it all the same) only with the members that have left it: where
// the set did not come after the member, or where a member that left the set stayed behind, the body goes
// back to where it was: the set with what it holds, and the members outside it with their proxies, which
// moved with them. A free member is no different from a fixed one here: the step has moved it before the
// solve, and a set that cannot follow leaves it where the step put it.
// A control point of a spline that another set holds is held by that set as well: the set keeps a copy of it,
// tied to it by an identity. Where the step moves the point, or the set it is a member of, and the set of the
// spline does not come after it, the body goes back with the set of the spline, as a member's body does.
class bodies_with_sets {
public:
    explicit bodies_with_sets(const partition& part) {
        for (const listed_node& entry : part.listed) {
            g_node& node = *entry.node;
            if (member_moved_out_of_its_set(node, entry.kind))
                keep_body(*node.dependants.set, &node);
            else if (node.member_list())
                keep_body(node, nullptr);
            else
                keep_sets_of_splines(node, entry.kind);
        }
    }

    void return_those_left_behind() const {
        for (const body& kept : bodies_) {
            const auto left = [](const kept_copy& tie) {
                return !stands_where_its_original_lies(*tie.copy, *tie.point) ||
                       carried_off_a_held_set(*tie.copy);
            };
            if (!parted_from_its_set(*kept.set) && std::ranges::none_of(kept.copies, left)) continue;
            put_back(kept.places);
            for (const sharing_set& other : kept.sharing)
                if (!stands_where_its_original_lies(*other.tie.copy, *other.tie.point))
                    put_back(other.places);
        }
    }

private:
    // The motion tracked in the step would be undone at the next one; a body put back has none.
    struct kept_place {
        explicit kept_place(g_node& n)
            : node(&n), record(n.geometry().mode_record()),
              tracked(n.geometry().side_buffer() ? *n.geometry().side_buffer() : transform{}) {}
        g_node* node;
        transform record;
        transform tracked;
    };
    // A copy in a fixed set that the step has carried along with its point, where the set stayed: the set
    // holds the copy, and the point with it, where they were.
    static bool carried_off_a_held_set(const g_node& copy) {
        const g_node& set = *copy.parent_set();
        const internal_geometry& shape = copy.geometry();
        return set.is_held_geometry() && set.geometry().mode_record().is_negligible() &&
               distance(shape.generic_point(coords::base), shape.generic_point()) >= res_linear();
    }

    static void put_back(const std::vector<kept_place>& places) {
        for (const kept_place& earlier : places) {
            internal_geometry& shape = earlier.node->geometry();
            // In the incremental mode the record kept here was taken after the step had reset it, so it no
            // longer says where the step began, which is where the current mode starts: the body goes back
            // there, as geometry that a failure leaves unchanged does.
            if (in_incremental_mode())
                shape.refresh_mode_transform(true);
            else
                shape.mode_record() = earlier.record;
            shape.set_side_buffer(earlier.tracked);
        }
    }

    // A copy that a set of a spline keeps of a control point outside that set.
    struct kept_copy {
        const g_node* copy;
        const g_node* point;
    };
    // Another set of a spline that keeps a copy of a point of the body's set, as the set of another spline
    // through that point does. It may follow the step or solve where the body stays, and then keeps its
    // place; but where the body goes back and leaves it apart from the point, it goes back too.
    struct sharing_set {
        kept_copy tie;
        std::vector<kept_place> places;
    };
    struct body {
        const g_node* set;
        std::vector<kept_place> places;
        std::vector<kept_copy> copies = {};
        std::vector<sharing_set> sharing = {};
    };

    void keep_body(g_node& set, g_node* dragged_member) {
        bodies_.push_back({&set, {}});
        std::vector<kept_place>& places = bodies_.back().places;
        if (dragged_member) keep_places(*dragged_member, places);
        keep_set_places(set, dragged_member, places);
        keep_copies_of_points_elsewhere(set, dragged_member, bodies_.back());
        // The members' copies in the sets of their splines, and those sets, go back with the body.
        for (g_node& inside : *set.member_list())
            for (g_node* copy : copies_in_sets_of_splines(inside))
                keep_copy(*copy, inside, dragged_member, bodies_.back());
    }

    // A control point outside any set whose spline another set holds: the point and that set are one body.
    void keep_sets_of_splines(g_node& point, move_kind kind) {
        if (!is_position_move(kind) || point.home_set()) return;
        const std::vector<g_node*> copies = copies_in_sets_of_splines(point);
        if (copies.empty()) return;
        bodies_.push_back({copies.front()->parent_set(), {}});
        keep_places(point, bodies_.back().places);
        for (g_node* copy : copies) keep_copy(*copy, point, &point, bodies_.back());
    }

    void keep_copy(g_node& copy, const g_node& point, const g_node* dragged, body& kept) {
        kept.copies.push_back({&copy, &point});
        g_node& set = *copy.parent_set();
        if (!keeps_place_of(kept.places, set)) {
            keep_set_places(set, dragged, kept.places);
            keep_copies_of_points_elsewhere(set, dragged, kept);
            keep_sets_sharing_points(set, dragged, kept);
        }
    }

    static void keep_sets_sharing_points(const g_node& set, const g_node* dragged, body& kept) {
        for (const g_node& inside : *set.member_list())
            for (g_node* copy : copies_in_sets_of_splines(inside)) {
                g_node& other = *copy->parent_set();
                if (keeps_place_of(kept.places, other)) continue;
                kept.sharing.push_back({{copy, &inside}, {}});
                keep_set_places(other, dragged, kept.sharing.back().places);
            }
    }

    // The set of a spline keeps copies of the control points that other sets hold: following the step, it
    // may leave them, or they it. Those sets go back with the body.
    static void keep_copies_of_points_elsewhere(const g_node& set, const g_node* dragged, body& kept) {
        for (const g_node& inside : *set.member_list()) {
            g_node& original = inside.original_node();
            g_node* other = original.parent_set();
            if (!inside.stands_in() || !inside.is_point() || !other || other == &set) continue;
            kept.copies.push_back({&inside, &original});
            if (!keeps_place_of(kept.places, *other)) keep_set_places(*other, dragged, kept.places);
        }
    }

    static bool keeps_place_of(const std::vector<kept_place>& places, const g_node& node) {
        return std::ranges::any_of(places, [&node](const kept_place& place) { return place.node == &node; });
    }

    static void keep_set_places(g_node& set, const g_node* dragged, std::vector<kept_place>& places) {
        places.emplace_back(set);
        for (g_node& inside : *set.member_list()) {
            places.emplace_back(inside);
            if (g_node& original = inside.original_node(); &original != dragged && !original.parent_set())
                keep_places(original, places);
        }
    }

    // Whether `copy` is another copy of the member's point, in a set that is no copy of a set, other than
    // the one that the member lies in or was taken out of.
    static bool stands_in_another_set(const g_node& copy, const g_node& member) {
        const g_node* set = copy.parent_set();
        return &copy != &member && &copy.original_node() == &member.original_node() && set &&
               !set->proxied_node() && set != member.parent_set() && set != member.home_set();
    }

    // The copies that stand in for a point in the sets of the splines it defines, other than its own set: its
    // proxies there, those that stand in there for a proxy that a split took out of such a set, and the
    // copies its identities reach.
    static std::vector<g_node*> copies_in_sets_of_splines(const g_node& member) {
        std::vector<g_node*> copies;
        const g_node& point = member.original_node();
        if (!point.is_point()) return copies;
        const auto take = [&](g_node& copy) {
            if (stands_in_another_set(copy, member) && std::ranges::find(copies, &copy) == copies.end())
                copies.push_back(&copy);
        };
        for (g_node* proxy : point.sub_nodes()) {
            take(*proxy);
            for (g_node* inner : proxy->sub_nodes()) take(*inner);
        }
        for (const half_edge& edge : point.all_edges()) take(edge.far_node());
        // A cluster that stands for the set may have taken the identity over onto a proxy of its own: the
        // set that holds a spline of the point still keeps its copy among its members.
        for (const g_node* spline : point.dependants.attached)
            if (const g_node* set = spline->is(geometry_kind::spline) ? spline->parent_set() : nullptr)
                for (g_node& inside : *set->member_list()) take(inside);
        return copies;
    }

    static void keep_places(g_node& node, std::vector<kept_place>& places) {
        places.emplace_back(node);
        for (g_node* proxy : node.sub_nodes())
            if (!proxy->parent_set()) keep_places(*proxy, places);
    }

    std::vector<body> bodies_;
};

bool solve_step(partition& part) {
    if (!begin_drag_solve(part)) return false;
    const bodies_with_sets bodies(part);
    with_links_attached(part, [&] {
        mark_dependent_curves(part);
        apply_listed_motions(part);
    });
    const bool solved = finish_drag_solve(part);
    bodies.return_those_left_behind();
    return solved;
}

bool reached_position(const g_node& node, const transform& wanted) {
    const transform& reached = node.geometry().mode_record();
    const std::optional<transform> back = inverse(wanted);
    if (!back) return false;
    const transform residual = compose(reached, *back);
    if (residual.is_identity(precision::resolution)) return true;
    // A line may have slid along itself.
    return node.is_line() && residual.is_translation(precision::resolution) &&
           std::abs(cross(reached.translation() - wanted.translation(), node.geometry().line_direction())) <=
               res_angular();
}

bool reached_target(const listed_node& entry) {
    if (is_position_move(entry.kind) && !reached_position(*entry.node, entry.motion)) return false;
    return std::abs(entry.value - dragged_value(*entry.node, entry.kind)) <= res_linear();
}

bool request_met(const partition& part, RKN_dragging_option option) {
    return std::all_of(part.listed.begin(), part.listed.end(), [&](const listed_node& entry) {
        return !drag_left_unsolved(*entry.node, entry.kind) &&
               (option != RKN_DRAG_SPECIFIC || reached_target(entry));
    });
}

drag_outcome drag_partition(partition& part, const drag_step& step, const kind_list& kinds,
                            bool common_transform, bool dynamic) {
    if (abort_requested()) return {};
    drag_request request{{}, step.option, step.mode, common_transform, dynamic, {}};
    for (std::size_t i = 0; i < kinds.size(); ++i)
        request.entries.push_back({step.nodes[i], step.nodes[i]->get_number(), kinds[i]});
    const bool goes_on = is_drag(part.kind) && holds_solution(part.stage) && request == part.drag;

    part.status_done = false;
    publication_mode publication = publication_mode::against_saved;
    if (goes_on)
        publication = continue_drag(part);
    else
        begin_drag(part, dynamic ? evaluation_kind::dynamic_drag : evaluation_kind::transform_drag);
    partition_enable_curve_caches(part);
    part.drag = std::move(request);
    part.common_transform = common_transform;
    part.order_mode = step.mode;
    part.identical.dirty = true;
    list_nodes(part, step, kinds);

    if (goes_on) partition_notify_resolved(part);
    if ((!goes_on && !plan_drag(part)) || !solve_step(part)) {
        part.listed.clear();
        part.reset_evaluation();
        return {};
    }
    const bool met = request_met(part, step.option);
    const bool republished = publish_partition_statuses(part, publication).republished;
    part.listed.clear();
    part.statuses_stale = true;
    if (goes_on) partition_mark_all_nodes(part);
    return {goes_on, met && !republished};
}

} // namespace

void begin_drag(partition& part, evaluation_kind kind) {
    part.forget_evaluation_for_drag();
    part.kind = kind;
    set_position_mode(position_mode::solved);
    if (current_options().drag_consistent_behaviour) {
        const rings_with_detached_edges detached(part.unknown_list);
        partition_sort_lists(part);
        partition_reset_nodes(part);
        detached.sort_again();
    } else {
        partition_reset_nodes(part);
    }
    clear_inversions(part);
}

void list_dragged_nodes(partition& part, const drag_step& step, std::span<const move_kind> kinds) {
    list_nodes(part, step, kinds);
}

bool resolve_drag(partition& part) {
    std::vector<g_node*> nodes;
    for (const listed_node& entry : part.listed) nodes.push_back(entry.node);
    const bool planned =
        partition_resolve(part, nodes, {.held_count = static_cast<int>(nodes.size()), .jig_listed = true});
    for (const listed_node& entry : part.listed) {
        if (!planned) undo_change_preparation(*entry.node, entry.kind);
        // Whatever holds were used, the host's node must not stay fixed.
        if (entry.node->move().state == move_state::to_move) entry.node->set_fixity(fixed_state::free);
    }
    return planned;
}

bool begin_drag_solve(partition& part) {
    const bool needs_trial = part.value_state == changed_values::idle;
    if (needs_trial && !find_affected_nodes(part)) return false;
    set_position_mode(part.kind == evaluation_kind::dynamic_drag ? position_mode::incremental
                                                                 : position_mode::solved);
    if (!partition_commit_drag_step(part, needs_trial ? 2 : 1)) return false;
    if (!needs_trial && part.listed.empty()) follow_values_read_again(part);
    return true;
}

void mark_dependent_curves(partition& part) {
    for (auto entry = part.listed.rbegin(); entry != part.listed.rend(); ++entry)
        reevaluate_first_dependent_curve(*entry->node);
}

void apply_listed_motions(partition& part) {
    for (auto entry = part.listed.rbegin(); entry != part.listed.rend(); ++entry)
        if (entry->node->is_resolved() || entry->node->is_fixed_or_frozen())
            entry->node->apply_transform(entry->kind, &entry->motion, &entry->value, true);
}

bool finish_drag_solve(partition& part) {
    refresh_curve_dimension_records(part);
    update_partition_chirality_unless_dependent(part);
    for (g_node& node : part.resolved_list.deep()) node.geometry().refresh_parameter_bounds();
    return partition_solve_changed_nodes(part);
}

drag_outcome dynamic_evaluate_partition(partition& part, const drag_step& step) {
    return drag_partition(part, step, given_kinds(step), false, part.stage != solve_stage::at_initial);
}

drag_outcome transform_and_evaluate_partition(partition& part, const drag_step& step) {
    return drag_partition(part, step, given_kinds(step), false, false);
}

drag_outcome transform_and_evaluate_value_codes(partition& part, const drag_step& step) {
    return drag_partition(part, step, kinds_from_values(step), false, false);
}

drag_outcome transform_and_evaluate_common_transform(partition& part, const drag_step& step) {
    return drag_partition(part, step, kinds_from_values(step), true, false);
}

bool partition_commit_drag_step(partition& part, int pass, bool keep_data) {
    partition_commit_evaluation(part);
    partition_begin_solve_pass(part, pass, keep_data);
    if (!in_incremental_mode() || part.stage == solve_stage::none)
        for_each_node(part, [](g_node& node) { node.reset_public_status(); });
    for (const listed_node& entry : part.listed) mark_released_chain(*entry.node, entry.kind);
    return !abort_requested();
}

void partition_undo_to_previous(partition& part) {
    set_position_mode(position_mode::incremental);
    for_each_node(part, [](g_node& node) { node.swap_inverted_transforms(); });
    traversal_mark turned;
    for (d_node& constraint : part.constraint_list) constraint.swap_mode_offsets(turned);
    for (d_node& constraint : part.constraint_list) constraint.unmark_parts(turned);
    partition_swap_previous_statuses(part);
    swap_previous_inversions(part);

    const bool redo = part.stage == solve_stage::at_previous;
    if (redo) part.statuses_stale = true;
    part.stage = redo ? solve_stage::published : solve_stage::at_previous;
}

} // namespace rkn
