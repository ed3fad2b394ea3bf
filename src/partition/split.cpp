#include "partition/split.h"

#include "foundation/pointer_map.h"
#include "foundation/prefetch.h"
#include "foundation/scoped_value.h"
#include "foundation/small_vector.h"
#include "geometry/internal_geometry.h"
#include "graph/class_numbering.h"
#include "graph/constraints/d_node_base.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/g_node_update.h"
#include "graph/implied_constraints.h"
#include "graph/node_links.h"
#include "graph/node_predicates.h"
#include "graph/ring_reads.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "host/context.h"
#include "partition/analysis/ordering.h"
#include "partition/chirality.h"
#include "partition/edit.h"
#include "partition/partition.h"
#include "partition/partitioned_model.h"
#include "partition/split_walk.h"
#include <rkn/extension.h>

#include <algorithm>
#include <optional>
#include <type_traits>
#include <utility>

namespace rkn {
namespace {

// A model of few partitions gives each component its own. Beyond that, small components share one.
constexpr int few_partitions = 12;
constexpr int packed_geometry = 50;
// How many members ahead of the hand-out a member is asked for: a trip to memory takes a few hand-outs.
constexpr std::size_t members_fetched_ahead = 8;

// A fixed line that bisects two fixed points is about to matter to their midpoint, so it must not be parted
// from them.
void tie_bisectors_to_midpoints(partition& pool) {
    // Most models hold no midpoint, and their constraints are not read for one.
    if (live_of_type(d_type::midpoint) == 0) return;
    // Gathered at the first midpoint of two fixed points apart, which most pools never meet.
    std::optional<std::vector<g_node*>> fixed_lines;
    const auto lines = [&]() -> const std::vector<g_node*>& {
        if (fixed_lines) return *fixed_lines;
        fixed_lines.emplace();
        for (g_node& node : pool.unknown_list)
            if (node.is_line() && node.is_fixed_geometry()) fixed_lines->push_back(&node);
        return *fixed_lines;
    };
    const auto is_fixed_point = [](const g_node& node) {
        return node.is_point() && node.is_fixed_geometry();
    };

    for (d_node& midpoint : pool.constraint_list) {
        if (!midpoint.is(d_type::midpoint) || !is_fixed_point(midpoint.first()) ||
            !is_fixed_point(midpoint.second()))
            continue;
        const vec2 a = midpoint.first().geometry().point_point(),
                   b = midpoint.second().geometry().point_point();
        if (distance(a, b) < res_linear()) continue;
        for (g_node* line : lines()) {
            const vec2 along = line->geometry().line_direction();
            if (std::abs(dot(along, unit(b - a))) < res_angular() &&
                std::abs(cross(along, 0.5 * (a + b) - line->geometry().line_point())) < res_linear())
                add_internal_d_node(midpoint.first(), d_type::coincident, *line,
                                    pool.internal_constraint_list)
                    .retired = true;
        }
    }
}

// Links the fixed geometry between which some relation holds, so that the split keeps it together.
void prepare_pool(partition& pool) {
    const position_mode_scope as_drawn(position_mode::original);
    node_list& nodes = pool.unknown_list;
    constraint_ring& implied = pool.internal_constraint_list;
    number_list_clusters(nodes);
    fixed_front front;
    order_identical_nodes(nodes, implied, {}, &front);
    order_incident_nodes(nodes, implied, false, false, &front);
    order_aligned_nodes(nodes, implied, {}, &front);
    order_equal_radius_nodes(nodes, implied, &front);
    tie_bisectors_to_midpoints(pool);
}

// The members of a list, first to last, read from both of its ends at once. A small pool's stay on the stack.
template <class List>
auto members_from_both_ends(const List& list) {
    using member_type = std::remove_reference_t<decltype(*list.begin())>;
    small_vector<member_type*, 64> members(list.size());
    for_each_member_from_both_ends<member_type>(
        list.first_member(), static_cast<std::size_t>(members.size()),
        [&](member_type& member, std::size_t place) { members[static_cast<int>(place)] = &member; });
    return members;
}

// Gives each element of a walk the same number. The elements lie scattered, and each is asked for a few
// elements before its turn.
template <class Elements>
void number_all(const Elements& elements, int number) {
    const auto* items = elements.oldest_first().data();
    const auto count = static_cast<std::size_t>(elements.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (i + members_fetched_ahead < count) fetch_lines(items[i + members_fetched_ahead]);
        items[i]->number = number;
    }
}

int host_geometry_count(partition& p) {
    int count = 0;
    for (node_list* list : {&p.unknown_list, &p.resolved_list, &p.unresolved_list})
        for (g_node& node : list->deep())
            count +=
                !node.is_parameter_like() && !node.not_application_owned() && &node.proxy_original() == &node;
    return count;
}

// Numbers every node of the pool with the partition that it is to go to, from 1, and then moves it there.
class pool_splitter {
public:
    pool_splitter(partition& pool, std::vector<const d_node_base*> added)
        : pool_(pool), last_(static_cast<partition&>(*pool.previous_member())), walk_(pool, reached_),
          added_(std::move(added)) {
        if (&last_ == &pool_) return;
        target_count_ = 1;
        load_ = host_geometry_count(last_);
    }

    void number_components();
    void distribute();

private:
    // A copy of a shared line that the components bound for one partition take in turn. It ends as though
    // each component had taken a copy of its own and these had been merged into the first: every component
    // after the first brings a run of half-edges, laid out as its own copy would have held them.
    struct shared_copy {
        g_node* copy = nullptr;
        int target = 0;
        int component = 0;                   // the last component that took it
        const g_node* line = nullptr;        // that it took it for
        small_vector<int, 16> runs;          // the length of the run of each component that took it, in turn
        half_edge* run_head = nullptr;       // the attached half-edge that the component in hand placed last
        half_edge* first_detached = nullptr; // detached half-edges follow the attached ones
        // The first copy of the original that this split made; the copies of earlier splits come before it.
        const g_node* first_made = nullptr;
        bool first_for_target = true; // no copy of the original was made for the same partition before
    };

    void number_component(graph_element& start, bool share_lines);
    void choose_target(int geometry_count);
    void give_copies_of_shared_lines();
    std::size_t copy_for(g_node& line);
    shared_copy* copy_taken_for(const g_node& line);
    g_node& make_copy(g_node& line);
    void take_end(d_node& constraint, g_node& line, shared_copy& shared);
    void settle_shared_copies();
    static bool stays_representative(const shared_copy& shared, const partition& target);
    void hand_back_added(const std::vector<partition*>& targets);

    partition& pool_;
    partition& last_; // takes the first components while it has room
    traversal_mark reached_;
    traversal_mark shareable_;
    // Every copy made, in order of making.
    std::vector<shared_copy> shared_copies_;
    // The latest copy of each original line. It may be taken again only by a component bound for the same
    // partition: once the target moves on it is stale.
    pointer_map<g_node, std::size_t> latest_copy_;
    split_walk walk_;
    // The constraints that the folded partitions had added since their last steps.
    std::vector<const d_node_base*> added_;
    int target_count_ = 0;
    int load_ = 0;
    int component_count_ = 0;
    bool last_receives_ = false;
};

void pool_splitter::choose_target(int geometry_count) {
    const bool few = pool_.core.partition_ring.size() + target_count_ + 1 < few_partitions;
    if (target_count_ == 0 || load_ + geometry_count > (few ? 1 : packed_geometry)) {
        ++target_count_;
        load_ = 0;
    }
    load_ += geometry_count;
    last_receives_ |= target_count_ == 1;
}

void pool_splitter::number_component(graph_element& start, bool share_lines) {
    ++component_count_;
    walk_.run(start, share_lines ? &shareable_ : nullptr);
    choose_target(walk_.geometry.size());
    number_all(walk_.constraints, target_count_);
    number_all(walk_.geometry, target_count_);
    if (share_lines) give_copies_of_shared_lines();
}

g_node& pool_splitter::make_copy(g_node& line) {
    g_node& original = line.proxy_original();
    auto& copy = *new g_node_proxy(original, pool_.unknown_list);
    original.add_partition_copy(copy);
    original.owner_partition()->holds_copies = pool_.holds_copies = true;
    copy.set_owner(&pool_.unknown_list, &line);
    copy.geometry().copy_value_from(original.geometry());
    toggle_fixed(copy);

    reached_.set(copy);
    copy.number = std::exchange(line.number, 0);
    reached_.clear(line);
    return copy;
}

// The line gives way to the copy that the last component bound for the same partition took, unless the
// component holds nodes attached to the line or has taken that copy already for another of the line's copies.
std::size_t pool_splitter::copy_for(g_node& line) {
    const g_node* original = &line.proxy_original();
    const bool attaches = std::any_of(
        line.dependants.attached.begin(), line.dependants.attached.end(),
        [&](const g_node* node) { return reached_.is_set(*node) && !node->not_application_owned(); });
    const std::size_t* latest = latest_copy_.find(original);
    if (latest && !attaches) {
        shared_copy& shared = shared_copies_[*latest];
        if (shared.target == target_count_ && shared.component != component_count_) {
            shared.component = component_count_;
            shared.line = &line;
            shared.runs.push_back(0);
            shared.run_head = nullptr;
            // The number that a copy of its own would have taken: later geometry keeps its numbers.
            ++pool_.core.node_counter;
            line.number = 0;
            reached_.clear(line);
            return *latest;
        }
    }
    const shared_copy* before = latest ? &shared_copies_[*latest] : nullptr;
    g_node& copy = make_copy(line);
    const g_node* first_made = before ? before->first_made : &copy;
    const bool first_for_target = !before || before->target != target_count_;
    shared_copy& made = shared_copies_.emplace_back();
    made.first_made = first_made;
    made.first_for_target = first_for_target;
    made.copy = &copy;
    made.target = target_count_;
    made.component = component_count_;
    made.line = &line;
    made.runs.push_back(0);
    latest_copy_.assign(original, shared_copies_.size() - 1);
    return shared_copies_.size() - 1;
}

// Moves the constraint's end from the line to the copy. A later component's attached half-edges go after
// those of the components before it, in the order in which a copy of its own would have held them.
void pool_splitter::take_end(d_node& constraint, g_node& line, shared_copy& shared) {
    edge_ring& ring = shared.copy->incident;
    half_edge* const ends[] = {&constraint.first_edge(), &constraint.second_edge()};
    const bool already[] = {ends[0]->owner() == &ring, ends[1]->owner() == &ring};
    constraint.move_end(line, *shared.copy);
    for (int i = 0; i < 2; ++i) {
        half_edge& end = *ends[i];
        if (already[i] || end.owner() != &ring) continue;
        if (end.is_detached()) {
            if (!shared.first_detached) shared.first_detached = &end;
            continue;
        }
        ++shared.runs.back();
        if (shared.runs.size() > 1) {
            ring_member* const before = shared.run_head ? shared.run_head : shared.first_detached;
            if (!before)
                end.move_last();
            else if (end.next_member() != before)
                end.set_owner(&ring, before);
        }
        shared.run_head = &end;
    }
}

// The copy that the component in hand took for the line, if any.
pool_splitter::shared_copy* pool_splitter::copy_taken_for(const g_node& line) {
    const std::size_t* latest = latest_copy_.find(&line.proxy_original());
    if (!latest) return nullptr;
    const auto taken = [&](const shared_copy& shared) {
        return shared.line == &line && shared.component == component_count_;
    };
    if (taken(shared_copies_[*latest])) return &shared_copies_[*latest];
    // Only a component that took copies for two of the original's stand-ins gets here.
    const auto found = std::find_if(shared_copies_.rbegin(), shared_copies_.rend(), taken);
    return found == shared_copies_.rend() ? nullptr : &*found;
}

// A fixed line joins nothing: the component takes a copy of it, and the line is free to be reached again.
void pool_splitter::give_copies_of_shared_lines() {
    bool any = false;
    for (g_node* line : walk_.geometry) {
        if (!shareable_.is_set(*line)) continue;
        any = true;
        const std::size_t index = copy_for(*line);
        if (shared_copies_[index].runs.size() > 1) continue;
        g_node& copy = *shared_copies_[index].copy;
        small_vector<g_node*, 16> attached; // a copy, since the loop edits the line's record
        for (g_node* node : line->dependants.attached) attached.push_back(node);
        for (g_node* node : attached) {
            if (!reached_.is_set(*node) || node->not_application_owned()) continue;
            node->release_node(*line);
            line->release_node(*node);
            node->attach_node(copy);
            copy.attach_node(*node);
            node->replace_reference(*line, copy);
        }
    }
    if (!any) return;

    for (const split_walk::boundary_end& end : walk_.boundary_ends) {
        d_node& constraint = *end.constraint;
        g_node& line = *end.geometry;
        shared_copy* shared = copy_taken_for(line);
        if (!shared) continue;
        g_node& copy = *shared->copy;
        take_end(constraint, line, *shared);
        constraint.replace_end(line, copy);
        line.dependants.constraints.remove(constraint);
        copy.dependants.constraints.add(constraint);
    }
}

// Whether the copy is the one that merging keeps in its partition: the original is not there, nor an
// earlier copy of it.
bool pool_splitter::stays_representative(const shared_copy& shared, const partition& target) {
    const g_node& original = shared.copy->proxy_original();
    if (!shared.first_for_target || original.owner_partition() == &target) return false;
    for (const g_node* copy : original.partition_copies()) {
        if (copy == shared.first_made) return true;
        if (copy->owner_partition() == &target) return false;
    }
    return true;
}

// A shared copy that stays its partition's representative of the line holds the later components' attached
// half-edges first, the latest component's first and each in the order that its walk met them, and then the
// first component's: that is where merging their own copies into it would have put them. One that is itself
// merged into an older representative keeps its runs as they came, since merging reverses them. The
// partition is left as erasing the merged copies would have left it.
void pool_splitter::settle_shared_copies() {
    std::vector<half_edge*> in_ring, wanted; // for one copy at a time
    for (const shared_copy& shared : shared_copies_) {
        if (shared.runs.size() < 2) continue;
        g_node& copy = *shared.copy;
        partition& target = *copy.owner_partition();
        target.level_queue.clear();
        target.balance_accounting = false;
        target.listed.clear();
        target.change_kind = pending_change::unknown;
        target.identical.dirty = true;
        if (!stays_representative(shared, target)) continue;

        in_ring.clear();
        for (half_edge& edge : copy.incident.attached()) in_ring.push_back(&edge);
        wanted.clear();
        std::size_t run_end = in_ring.size();
        for (std::size_t run = shared.runs.size(); run-- > 1;) {
            const std::size_t run_begin = run_end - static_cast<std::size_t>(shared.runs[run]);
            for (std::size_t i = run_end; i-- > run_begin;) wanted.push_back(in_ring[i]);
            run_end = run_begin;
        }
        wanted.insert(wanted.end(), in_ring.begin(), in_ring.begin() + static_cast<std::ptrdiff_t>(run_end));
        for (auto edge = wanted.rbegin(); edge != wanted.rend(); ++edge) (*edge)->move_first();
    }
}

void pool_splitter::number_components() {
    // Read before the copies that this split makes raise the flag too.
    const bool may_hold_earlier_copies = pool_.holds_copies;
    const auto nodes = members_from_both_ends(pool_.unknown_list);
    for (g_node* node : nodes)
        if (is_plain_fixed_line(*node)) shareable_.set(*node);
    for (g_node* node : nodes)
        if (!reached_.is_set(*node) && !shareable_.is_set(*node)) number_component(*node, true);

    // A copy from an earlier split that has handed on all its constraints is not needed any more.
    if (may_hold_earlier_copies)
        for (g_node* node : nodes) {
            if (reached_.is_set(*node) || &node->proxy_original() == node) continue;
            if (!node->dependants.constraints.empty() || !node->dependants.attached.empty()) continue;
            node->proxy_original().remove_partition_copy(*node);
            const int erasures_in_progress = pool_.core.pending_nodes.size();
            node->unlink();
            pool_.core.pending_nodes.truncate(erasures_in_progress);
        }

    // Components of this kind make no copies, and leave the list as it is.
    for (g_node* node : members_from_both_ends(pool_.unknown_list))
        if (!reached_.is_set(*node)) number_component(*node, false);
    for (e_node& equation : pool_.equation_list)
        if (!reached_.is_set(equation)) number_component(equation, false);
    for (chirality_request& request : pool_.chirality_requests) request.number = request.constraint.number;
}

void pool_splitter::distribute() {
    pool_.internal_constraint_list.unlink_members();
    std::vector<partition*> targets;
    targets.reserve(static_cast<std::size_t>(target_count_));
    if (&last_ != &pool_) targets.push_back(&last_);
    if (&last_ != &pool_ && last_receives_) {
        const partition_scope scope(last_);
        last_.hand_on_added_since_edit(added_);
        last_.forget_evaluation();
    }
    while (static_cast<int>(targets.size()) < target_count_) targets.push_back(&new_partition(pool_.core));

    const auto release = [&](ring_member& member) {
        reached_.clear(member);
        shareable_.clear(member);
        return std::exchange(member.number, 0);
    };
    // Only set members and parameter nodes are numbered outside the lists handed out, and none lives while
    // the counts of live nodes say so.
    if (sets_live() || p_node::live_count() != 0)
        for (g_node& node : pool_.unknown_list.deep()) {
            if (node.parent_set()) release(node);
            for (p_node& parameter : node.p_nodes()) release(parameter);
        }
    // Each member leaves the pool's list for the end of its partition's, in the order of the pool's list.
    const auto hand_out = [&](auto list) {
        const auto members = members_from_both_ends(pool_.*list);
        constexpr int ahead = static_cast<int>(members_fetched_ahead);
        for (int i = 0; i < members.size(); ++i) {
            if (i + ahead < members.size()) fetch_lines(members[i + ahead]);
            auto& member = *members[i];
            (targets[static_cast<std::size_t>(std::max(release(member), 1) - 1)]->*list).push_back(member);
        }
    };
    hand_out(&partition::unknown_list);
    hand_out(&partition::constraint_list);
    hand_out(&partition::radius_list);
    hand_out(&partition::equation_list);
    hand_out(&partition::chirality_requests);
    // An extension constraint goes with the geometry that it measures; one that measures none stays.
    for (d_node* constraint : members_from_both_ends(pool_.extension_constraint_list))
        if (const int number = release(*constraint); number > 0)
            targets[static_cast<std::size_t>(number - 1)]->extension_constraint_list.push_back(*constraint);
    settle_shared_copies();

    for (partition* target : targets) {
        if (target == &last_ && !last_receives_) continue;
        target->constraint_counter = std::max(target->constraint_counter, pool_.constraint_counter);
        target->holds_copies |= pool_.holds_copies;
        merge_duplicate_copies(*target);
    }
    pool_.holds_copies = false;
    hand_back_added(targets);
}

// Each constraint added since its partition's last step is still so in the partition that it went to, whose
// next step solves afresh.
void pool_splitter::hand_back_added(const std::vector<partition*>& targets) {
    if (added_.empty()) return;
    std::ranges::sort(added_);
    for (partition* target : targets) {
        if (target == &last_ && !last_receives_) continue;
        for (const d_node& constraint : target->constraint_list)
            if (std::ranges::binary_search(added_, static_cast<const d_node_base*>(&constraint)))
                target->added_since_edit.push_back(&constraint);
    }
}

// An extension that evaluates the model itself needs it in one piece.
void follow_extension(partitioned_model& core) {
    const bool one_piece = current_context->extension && current_context->extension->is_active();
    if (one_piece && core.partitioning_enabled) merge_all_partitions(core);
    core.partitioning_enabled = !one_piece;
}

} // namespace

bool evaluate_partitions(partitioned_model& core) {
    follow_extension(core);
    partition& pool = *core.first_partition;
    if (!core.partitioning_enabled || (core.touched_partitions.empty() && pool.is_empty())) return false;

    const partition_scope scope(pool);
    const std::vector<partition*> touched = std::exchange(core.touched_partitions, {});
    std::vector<const d_node_base*> added = std::exchange(pool.added_since_edit, {});
    for (const partition* folded : touched) folded->hand_on_added_since_edit(added);
    pool.forget_evaluation();
    for (auto folded = touched.rbegin(); folded != touched.rend(); ++folded) fold_partition(**folded, pool);
    merge_duplicate_copies(pool);
    prepare_pool(pool);
    if (abort_requested()) return true;

    const scoped_value numbers_in_use(walk_flag, true);
    pool_splitter splitter(pool, std::move(added));
    splitter.number_components();
    splitter.distribute();
    return true;
}

} // namespace rkn
