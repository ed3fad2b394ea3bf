#include "partition/cluster/search.h"

#include "geometry/relations/identity_tests.h"
#include "graph/constraints/kinds/relation.h"
#include "graph/walks/marking_walks.h"
#include "host/context.h"
#include "partition/cluster/graph_builder.h"
#include "partition/cluster/path_search.h"
#include "partition/cluster/pieces.h"
#include "partition/partition.h"
#include "resolution/proxy/member_proxy.h"
#include "resolution/proxy/split_marker.h"
#include "resolution/solvability/solvability_memo.h"

#include <algorithm>
#include <map>
#include <utility>

namespace rkn {
namespace {

constexpr link_rule without_angles{.with_angles = false};

bool may_slide(const cluster_record& record) { return usable_as_help_base(*record.node, true); }

// The lines of one direction class. Constraints can put two held lines that are not parallel into one class,
// where the sketch is over defined.
struct class_lines {
    void add(const g_node& line) {
        ++count;
        if (!line.is_held_geometry()) return;
        if (!held)
            held = &line;
        else if (!directions_parallel(held->geometry(), line.geometry()))
            held_apart = true;
    }

    int count = 0;
    const g_node* held = nullptr; // the first held line
    bool held_apart = false;      // a held line is not parallel to it
};

// What constraints other than angles connect to a node.
struct connected_part {
    connected_part(g_node& start, traversal_mark& seen) {
        node_stack pending;
        pending.push(&start);
        seen.set(start);
        while (!pending.empty()) {
            g_node& node = *pending.pop();
            if (node.is_line() && node.direction_id() != 0)
                lines_per_direction[node.direction_id()].add(node);
            if (node.is_fixed_or_frozen())
                held.push(&node);
            else if (!node.is_line())
                others.push(&node);
            for (const g_node* body : bodies_of(node))
                for (const half_edge& edge : body->attached_edges())
                    if (g_node& next = edge.far_node_or_set();
                        without_angles.counts(edge.constraint()) && !next.is_resolved() && seen.set(next))
                        pending.push(&next);
        }
    }

    std::map<int, class_lines> lines_per_direction;
    node_stack held;
    node_stack others; // but for lines
};

class cluster_search {
public:
    explicit cluster_search(partition& p) : p_(p) {}

    bool run() {
        run_pass(&cluster_search::cut_with_angles);
        const std::size_t rigid_pieces = markers_.size();
        seeds_ = markers_;

        run_pass(&cluster_search::cut_without_angles);
        merge_markers(rigid_pieces, [](split_marker& marker) { return !marker.keeps_split(); });
        merge_markers(0, [&](split_marker& marker) {
            const split_verdict verdict = marker.split_state();
            if (verdict == split_verdict::stay_apart) seeds_.push_back(&marker);
            return verdict == split_verdict::merge;
        });

        run_pass(&cluster_search::cut_along_directions);
        merge_markers(0, [&](split_marker& marker) { return !marker.keeps_split(&p_.unknown_list); });
        if (markers_.empty()) return false;
        const solvability_memo_scope answers; // a round of classification, as the resolution loop's own
        for (g_node* node : p_.unresolved_list.snapshot())
            if (node->update_solvability(nullptr, true, true) != resolution_level::unresolvable)
                node->move_to_list(p_.unknown_list);
        return true;
    }

private:
    using cut_from = void (cluster_search::*)(g_node&, traversal_mark&);

    // A search that starts at held geometry knows that it is held, so such nodes go first.
    void run_pass(cut_from cut) {
        node_set reached;
        const auto start_at = [&](g_node& node) {
            if (!reached.is_set(node) && !node.is_parameter_like() && !abort_requested())
                (this->*cut)(node, reached);
        };
        for (auto seed = seeds_.rbegin(); seed != seeds_.rend(); ++seed) {
            // The search then leaves the piece's own relation in the group that stays.
            if (const d_node* relation = (*seed)->is_split_pair() ? (*seed)->relation : nullptr)
                for (half_edge* end : {&relation->first_edge(), &relation->second_edge()})
                    if (end->is_attached()) end->move_first();
            if (g_node* copy = (*seed)->bound_node()) start_at(*copy);
        }
        const std::vector<g_node*> nodes = p_.unresolved_list.snapshot();
        for (g_node* node : nodes)
            if (node->is_fixed_or_frozen()) start_at(*node);
        for (g_node* node : nodes) start_at(*node);
        copies_.move_all(&p_.unresolved_list);
    }

    void cut(g_node& start, link_rule rule, traversal_mark& reached) {
        cluster_graph& graph = graph_;
        graph.clear(rule.barrier_direction != 0);
        build_cluster_graph(graph, start, rule, reached);
        if (graph.records.size() < 3) return;
        split_into_groups(graph, may_slide);
        cut_out_pieces(graph, {p_, copies_, !rule.with_angles, markers_});
    }

    void cut_with_angles(g_node& start, traversal_mark& reached) { cut(start, {}, reached); }
    void cut_without_angles(g_node& start, traversal_mark& reached) { cut(start, without_angles, reached); }

    // The lines of a class are one barrier along which the pieces slide. A class whose held lines cross is no
    // direction: a piece cut along it would be carried off the held lines that it lies on.
    void cut_along_directions(g_node& start, traversal_mark& reached) {
        const connected_part part(start, reached);
        for (const auto& [direction, lines] : part.lines_per_direction) {
            if (lines.count < 2 || lines.held_apart) continue;
            node_set searched;
            const auto start_at = [&, barrier = direction](g_node& node) {
                const bool is_barrier = node.is_line() && node.direction_id() == barrier;
                if (!is_barrier && !node.is_parameter_like() && !searched.is_set(node))
                    cut(node, {.with_angles = false, .barrier_direction = barrier}, searched);
            };
            for (g_node* node : part.held.oldest_first()) start_at(*node);
            for (g_node* node : part.others.oldest_first()) start_at(*node);
        }
    }

    // Newest first, since a piece may have been cut from the copies of an older one.
    template <class Test>
    void merge_markers(std::size_t first, Test unwanted) {
        for (std::size_t i = markers_.size(); i-- > first;) {
            if (!unwanted(*markers_[i]) || holds_another_split(i)) continue;
            std::erase(seeds_, markers_[i]);
            std::exchange(markers_[i], nullptr)->merge_split();
        }
        std::erase(markers_, nullptr);
    }

    // A later split that stays may have cut its piece from the copies of this one: merged, this one would
    // hand those copies back to their sources while the later split still binds them. It cannot be merged
    // before that later split is. So too where the pieces of this split and an earlier one meet through what
    // their copies are tied to, as where one piece was cut twice: the merge would take back every copy that
    // the meeting joins, and the earlier marker would bind copies that are gone. An end of the earlier
    // split's relation that this split has since copied is this split's own to take back.
    bool holds_another_split(std::size_t i) const {
        node_set taken_back, own;
        const node_stack copied = markers_[i]->held_apart();
        for (g_node* copy : copied) {
            own.set(*copy);
            for (g_node* node : marked_component(*copy)) taken_back.set(*node);
        }
        for (std::size_t other = 0; other < markers_.size(); ++other) {
            if (other == i || !markers_[other]) continue;
            const node_stack copies = markers_[other]->held_apart();
            if (std::any_of(copies.begin(), copies.end(), [&](g_node* copy) {
                    return taken_back.is_set(*copy) && (other > i || !own.is_set(*copy));
                }))
                return true;
        }
        return false;
    }

    partition& p_;
    node_list copies_{&p_};
    std::vector<split_marker*> markers_;
    std::vector<split_marker*> seeds_; // pieces that a later pass searches from the inside
    cluster_graph graph_;              // of the last cut; each cut clears it
};

} // namespace

bool cluster_search_run(partition& p) {
    const bool can_move =
        std::any_of(p.unresolved_list.begin(), p.unresolved_list.end(), [](const g_node& node) {
            return !node.is_parameter_like() && !node.is_fixed_or_frozen();
        });
    return can_move && cluster_search(p).run();
}

} // namespace rkn
