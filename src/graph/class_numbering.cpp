// A class is assigned depth first. On reaching a node, whatever is bound to it for good (by bundle edges, or
// by being fixed alike) first gets a provisional id, so that a constraint to such a node is seen to be a
// duplicate.
#include "graph/class_numbering.h"

#include "foundation/heap_sort.h"
#include "foundation/inlined.h"
#include "foundation/small_map.h"
#include "foundation/small_vector.h"
#include "geometry/internal_geometry.h"
#include "geometry/relations/identity_tests.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_predicates.h"
#include "graph/edge_walk.h"
#include "graph/graph_revision.h"
#include "graph/node_fetch.h"
#include "graph/ring_reads.h"
#include "kinds/sets/set_node.h"
#include "partition/partition.h"

#include <algorithm>
#include <map>
#include <utility>

namespace rkn {
namespace {

double size_of(const g_node& node, d_type kept) {
    if (kept == d_type::equal_radius) return node.geometry().circle_radius();
    return kept == d_type::equal_major_radius ? node.geometry().ellipse_major_radius()
                                              : node.geometry().ellipse_minor_radius();
}

bool has_size(const g_node& node, d_type kept) {
    return kept == d_type::equal_radius ? node.is_circle() : node.is_ellipse();
}

bool is_parallel_or_perpendicular(const d_node& c) {
    return c.is(d_type::parallel) || c.is(d_type::perpendicular);
}

// The geometry whose size cannot change, by that size: the fixed geometry of a list, or the members of a set.
class size_index {
public:
    // Those of the node's size that are in no class yet, in list order. Each is handed out once.
    std::vector<g_node*> take_peers(const g_node& node, d_type kept) {
        std::vector<entry> found;
        if (has_size(node, kept)) {
            if (node.is_fixed_geometry()) take(*node.containing_set_or_self().list(), node, kept, found);
            if (node.parent_set()) take(*node.list(), node, kept, found);
        }
        heap_sort(found, [](const entry& a, const entry& b) { return a.place < b.place; });
        std::vector<g_node*> peers;
        for (const entry& peer : found) peers.push_back(peer.node);
        return peers;
    }

private:
    struct entry {
        g_node* node;
        int place;
    };
    using by_size = std::multimap<double, entry>;

    by_size& entries_of(const node_list& list, d_type kept) {
        const auto [position, is_new] = lists_.try_emplace({&list, kept});
        if (!is_new) return position->second;
        int place = 0;
        for (g_node& node : list.deep()) {
            const bool rigid = list.owner_node() ? !node.attached_edges().empty() : node.is_fixed_geometry();
            if (!rigid || !has_size(node, kept)) continue;
            if (const double size = size_of(node, kept); !std::isnan(size))
                position->second.insert({size, {&node, place++}});
        }
        return position->second;
    }

    void take(const node_list& list, const g_node& node, d_type kept, std::vector<entry>& found) {
        by_size& entries = entries_of(list, kept);
        const double size = size_of(node, kept);
        auto peer = entries.upper_bound(size - res_linear());
        for (; peer != entries.end() && peer->first < size + res_linear(); peer = entries.erase(peer))
            if (class_id_for_d_type(*peer->second.node, kept) == 0) found.push_back(peer->second);
    }

    std::map<std::pair<const node_list*, d_type>, by_size> lists_;
};

// The nodes whose ids a numbering has written, with repeats: after numbering the held geometry of a list,
// these are all that hold an id and need clearing again.
using written_nodes = small_vector<g_node*, 64>;

// Visits each attached half-edge of the node's ring once, and tells `visit(edge, from_back)` from which end
// it was reached (see `for_each_from_both_ends`). Where detached half-edges lie behind the attached ones, the
// back of the ring is not where the attached ones end, and the ring is walked from the front alone.
template <class Visit>
void for_each_attached_from_both_ends(const g_node& node, Visit visit) {
    const edge_range ring = node.attached_edges();
    if (ring.size() == node.all_edges().size()) return for_each_from_both_ends(ring, visit);
    for (half_edge& edge : ring) visit(edge, false);
}

// Appends what was found from the back of a ring, so that `found` is in ring order.
template <class Items>
void append_in_ring_order(Items& found, const Items& found_from_back) {
    for (int k = found_from_back.size(); k-- > 0;) found.push_back(found_from_back[k]);
}

// Assigns the ids that constraints of one type keep.
class class_assigner {
public:
    class_assigner(d_type kept, numbering_mode mode, written_nodes* written = nullptr)
        : kept_(kept), retired_(mode == numbering_mode::retired), written_(written) {}

    bool assign(g_node& start, int id, d_node* arrived_by = nullptr) {
        met_perpendicular = false;
        if (!enter(start, id, arrived_by, arrived_by == nullptr)) return false;
        while (!steps_.empty()) {
            const step next = steps_.back();
            steps_.pop_back();
            if (next.edge)
                cross(*next.edge, next.id);
            else
                gather(*next.node, next.id);
        }
        return true;
    }

    // `start_bound`, where given, is what binds the start for good, found by a walk of its ring just before.
    void flood(g_node& start, int id, const ring_edges* start_bound = nullptr) {
        stack<step> waiting;
        for (waiting.push({&start, nullptr, id}); !waiting.empty();) {
            const step next = waiting.pop();
            g_node& node = *next.node;
            if (id_of(node) == next.id || (kept_ == d_type::parallel && id_of(node) == -next.id)) continue;
            set_class_id_for_d_type(node, kept_, next.id);
            note_written(node);
            if (is_equal_size_d_type(kept_))
                for (g_node* peer : sizes_.take_peers(node, kept_)) {
                    waiting.push({peer, nullptr, next.id});
                    alike_.push_back(peer);
                }
            if (&node == &start && start_bound) {
                for (const half_edge* edge : *std::exchange(start_bound, nullptr))
                    waiting.push({&edge->far_node(), nullptr, id_across(edge->constraint(), next.id)});
                continue;
            }
            for (half_edge& edge : node.attached_edges())
                if (may_follow(edge) && binds_for_good(edge))
                    waiting.push({&edge.far_node(), nullptr, id_across(edge.constraint(), next.id)});
        }
    }

    void note_written(g_node& node) {
        if (written_) written_->push_back(&node);
    }

    bool met_perpendicular = false;
    // The lines that have been given a direction id and cannot move relative to others.
    small_vector<g_node*, 8> held_lines;

private:
    // Either a node to gather if it holds the provisional id, or a half-edge to cross.
    struct step {
        g_node* node;
        half_edge* edge;
        int id;
    };

    int id_of(const g_node& node) const { return class_id_for_d_type(node, kept_); }

    int provisional(int id) const {
        if (kept_ == d_type::identical) return -std::abs(id);
        return id > 0 || kept_ == d_type::concentric ? id + 1 : id - 1;
    }

    int id_across(const d_node& c, int id) const {
        return kept_ == d_type::parallel && c.is(d_type::perpendicular) ? -id : id;
    }

    bool is_own_relation(const d_node& c) const {
        if (kept_ == d_type::identical) return c.bundle;
        return kept_ == d_type::parallel ? is_parallel_or_perpendicular(c) : c.is(kept_);
    }

    // Two lines that are one still need a parallel between them.
    bool bundle_carries(const half_edge& edge) const {
        return edge.is_bundle() && (kept_ != d_type::parallel || !edge.node().is_line());
    }

    // Whether a walk of the ring can find that the half-edge binds its node or is to be crossed, asked of the
    // half-edge alone: the constraint of any other is never read.
    bool may_follow(const half_edge& edge) const {
        if (edge.is_bundle()) return true;
        switch (kept_) {
        case d_type::identical: return false;
        case d_type::concentric: return edge.is(d_type::concentric) || edge.merges(relation_class::location);
        case d_type::parallel: return edge.is(d_type::parallel) || edge.is(d_type::perpendicular);
        default: return edge.is(kept_);
        }
    }

    bool binds_for_good(const half_edge& edge) const {
        const d_node& c = edge.constraint();
        switch (kept_) {
        case d_type::identical: return c.bundle && c.retired;
        case d_type::concentric: return c.bundle || (c.retired && c.merges(relation_class::location));
        case d_type::parallel: return bundle_carries(edge) || (c.retired && is_parallel_or_perpendicular(c));
        default: return c.bundle;
        }
    }

    bool enter(g_node& node, int id, const d_node* arrived_by, bool is_start = false) {
        const int held = id_of(node), pending = provisional(id);
        const bool may_overwrite = kept_ == d_type::identical && !is_start;
        if (may_overwrite ? held == id : held != 0 && (retired_ || held != pending)) return false;
        // Most nodes have no size to match and nothing on their ring to follow, and only take the id.
        if (is_equal_size_d_type(kept_) || follows_any(node))
            enter_along_ring(node, id, held == pending, arrived_by);
        else
            take_id(node, id);
        return true;
    }

    bool follows_any(const g_node& node) const {
        for (const half_edge& edge : node.attached_edges())
            if (may_follow(edge)) return true;
        return false;
    }

    void take_id(g_node& node, int id) {
        set_class_id_for_d_type(node, kept_, id);
        note_written(node);
        if (kept_ == d_type::parallel && node.is_line() && (node.is_fixed_geometry() || node.parent_set()))
            held_lines.push_back(&node);
    }

    void enter_along_ring(g_node& node, int id, bool holds_provisional, const d_node* arrived_by) {
        // One walk of the ring finds what binds the node for good and the constraints to cross. Nothing
        // until the steps are taken changes the ring.
        ring_edges bound, crossings, bound_at_back, crossings_at_back;
        for_each_attached_from_both_ends(node, [&](half_edge& edge, bool from_back) RKN_INLINED {
            if (!may_follow(edge)) return;
            const d_node& c = edge.constraint();
            if (!retired_ && binds_for_good(edge)) (from_back ? bound_at_back : bound).push_back(&edge);
            if (&c != arrived_by && c.retired == retired_ && (c.bundle || is_own_relation(c))) {
                // Crossing it reads the far end first.
                if (edge.has_partner()) fetch_lines(&edge.partner());
                (from_back ? crossings_at_back : crossings).push_back(&edge);
            }
        });
        append_in_ring_order(bound, bound_at_back);
        append_in_ring_order(crossings, crossings_at_back);
        // With nothing bound to it and no sizes to match, the flood would only mark the node, which the id
        // overwrites at once.
        if (!retired_ && !holds_provisional && (!bound.empty() || is_equal_size_d_type(kept_)))
            flood(node, provisional(id), &bound);
        take_id(node, id);

        const auto listed = static_cast<std::ptrdiff_t>(steps_.size());
        // Whether the node is in a set lies on a cache line that nothing else here reads: asked only where
        // there is something to gather.
        const bool gathers = !bound.empty() || !alike_.empty();
        if (!retired_ && gathers && (node.is_held_geometry() || node.parent_set())) plan_gathering(bound, id);
        for (half_edge* edge : crossings) steps_.push_back({nullptr, edge, id});
        // A retired constraint leaves its far end bound to this node even where nothing gathers it.
        if (!retired_ && (!bound.empty() || !alike_.empty())) plan_gathering(bound, id);
        std::reverse(steps_.begin() + listed, steps_.end());
    }

    void plan_gathering(const ring_edges& bound, int id) {
        for (g_node* peer : alike_) steps_.push_back({peer, nullptr, id});
        alike_.clear();
        for (const half_edge* edge : bound)
            steps_.push_back({&edge->far_node(), nullptr, id_across(edge->constraint(), id)});
    }

    void gather(g_node& node, int id) {
        if (id_of(node) == provisional(id)) enter(node, id, nullptr);
    }

    void prune(d_node& duplicate) const {
        if (retired_)
            duplicate.detach_halves();
        else
            duplicate.set_status_and_detach(node_status::pruned);
    }

    // Members of sets, and a member and a fixed circle, whose sizes agree already. Members of two sets that a
    // scale may part agree only as the sets stand. Circles are parted where both sets may still scale: either
    // scale changes its own members' sizes alone, and the other set is to follow it. An ellipse is parted
    // where either set may: a set scales both its radii as one, and with only one of the two equalities left,
    // that one would resize the ellipse's other radius alone, off the set's shape.
    bool sizes_agree_for_good(const g_node& a, const g_node& b) const {
        const auto rigid = [&](const g_node& n) {
            return n.parent_set() || (kept_ == d_type::equal_radius && n.is_fixed_geometry());
        };
        const bool may_part = kept_ == d_type::equal_radius ? scaling_set_of(a) && scaling_set_of(b)
                                                            : scaling_set_of(a) || scaling_set_of(b);
        const bool scaled_apart = a.parent_set() != b.parent_set() && may_part;
        return rigid(a) && rigid(b) && (a.parent_set() || b.parent_set()) && !scaled_apart &&
               has_size(a, kept_) && has_size(b, kept_) &&
               std::abs(size_of(a, kept_) - size_of(b, kept_)) < res_linear();
    }

    // The tie of a node to the copy that stands for it in a set holds the node to the set's shape. Where the
    // cluster has reached the copy another way, that way can run through constraints that the shape cannot
    // meet and that are only later found over defined: pruned, the tie would leave the node free to follow
    // them off the set. It is kept: the cluster is whole without pruning it.
    static bool ties_to_own_set_copy(const half_edge& edge) {
        const g_node& node = edge.node();
        const g_node& other = edge.far_node();
        return (node.parent_set() || other.parent_set()) && &node.original_node() == &other.original_node();
    }

    void cross(half_edge& edge, int id) {
        if (edge.is_detached()) return;
        d_node& c = edge.constraint();
        g_node& node = edge.node();
        g_node& other = edge.far_node();
        if (!is_own_relation(c)) {
            if (bundle_carries(edge)) enter(other, id, &c);
            return;
        }
        const int given = id_across(c, id), held = id_of(other);
        met_perpendicular = met_perpendicular || given != id;
        if (held == given || held == provisional(given)) {
            if (!retired_ && ties_to_own_set_copy(edge)) return;
            prune(c);
            if (is_equal_size_d_type(kept_) && node.is_fixed_geometry() && other.is_fixed_geometry())
                c.set_status(node_status::not_resolvable);
        } else if (kept_ == d_type::parallel && held != 0) {
            node.set_status(node_status::not_resolvable);
            node.owner_partition()->direction_pairs.add(given, held);
        } else {
            if (is_equal_size_d_type(kept_) && sizes_agree_for_good(node, other)) prune(c);
            enter(other, given, &c);
        }
    }

    d_type kept_;
    bool retired_;
    written_nodes* written_;
    small_vector<step, 16> steps_;
    size_index sizes_;
    std::vector<g_node*> alike_; // of one unchangeable size, and not gathered yet
};

class class_numbering {
public:
    class_numbering(numbering_mode mode, bool include_unconstrained, written_nodes* written = nullptr)
        : locations_(d_type::concentric, mode, written), directions_(d_type::parallel, mode, written),
          radii_(d_type::equal_radius, mode, written),
          major_radii_(d_type::equal_major_radius, mode, written),
          minor_radii_(d_type::equal_minor_radius, mode, written),
          include_unconstrained_(include_unconstrained), live_(mode == numbering_mode::live) {}

    void number(g_node& node) {
        if (node.is_set()) return number_set(node);
        if (is_oriented(node.kind())) number_direction(node);
        if (is_point_or_circle(node.kind()) || node.is_ellipse() || node.is(geometry_kind::circular_pattern))
            totals.next_id += locations_.assign(node, totals.next_id);
        // The offset groups follow the distances between lines, retired or not, and change nothing else:
        // those of a numbering of the retired constraints would only be cleared again with the rest of its
        // ids.
        if (node.is_line() && live_)
            totals.next_radius_id += assign_offset_group(node, totals.next_radius_id);
        if (node.is_circle()) totals.next_radius_id += radii_.assign(node, totals.next_radius_id);
        if (node.is_ellipse()) {
            totals.next_radius_id += major_radii_.assign(node, totals.next_radius_id);
            totals.next_radius_id += minor_radii_.assign(node, totals.next_radius_id);
        }
    }

    class_totals totals;

private:
    void number_set(g_node& set) {
        set.set_direction_id(totals.next_id++);
        set.set_location_id(totals.next_id++);
        locations_.note_written(set);
        for (g_node& member : *set.member_list())
            if (include_unconstrained_ || member.is_fixed_geometry() || !member.attached_edges().empty())
                number(member);
    }

    void number_direction(g_node& node) {
        if (!directions_.assign(node, totals.next_id)) return;
        ++totals.next_id;
        totals.perpendicular_classes += directions_.met_perpendicular;
        for (g_node* line : directions_.held_lines) {
            const g_node* set = line->parent_set();
            if (set) rigid_lines_[{set, line->direction_id()}].push_back(line);
            if (line->is_fixed_geometry() || (set && set->is_fixed_geometry()))
                rigid_lines_[{nullptr, line->direction_id()}].push_back(line);
        }
        directions_.held_lines.clear();
    }

    bool assign_offset_group(g_node& start, int id) {
        if (start.offset_group_id() != 0) return false;
        node_stack waiting;
        const auto join_rigid_lines = [&](const g_node* body, const g_node& line) {
            if (const auto found = rigid_lines_.take({body, line.direction_id()}))
                for (g_node* other : *found)
                    if (other->offset_group_id() == 0) waiting.push(other);
        };
        for (waiting.push(&start); !waiting.empty();) {
            g_node& line = *waiting.pop();
            if (line.offset_group_id() == id) continue;
            line.set_offset_group_id(id);
            locations_.note_written(line);
            if (line.is_fixed_geometry()) join_rigid_lines(nullptr, line);
            if (line.parent_set()) join_rigid_lines(line.parent_set(), line);
            // A constraint between two lines (`is_line_line_constraint`) with this line at one end: its
            // half-edge's copy of the type and the far end tell, and the constraint itself is read only then.
            for (half_edge& edge : line.attached_edges())
                if (measure_kind(edge.holder_type()) == d_type::distance && edge.far_node().is_line() &&
                    !edge.holder().variable_link)
                    waiting.push(&edge.far_node());
        }
        return true;
    }

    class_assigner locations_, directions_, radii_, major_radii_, minor_radii_;
    bool include_unconstrained_;
    bool live_;
    // By their set, or null for the fixed ones, and their direction. A numbering meets few such classes.
    small_map<std::pair<const g_node*, int>, small_vector<g_node*, 4>, 16> rigid_lines_;
};

int number_clusters_of(g_node& node, int next_id, class_assigner& clusters) {
    if (node.is(geometry_kind::chain)) return next_id;
    if (node.is_parameter_like()) {
        node.set_cluster_id(-1);
        clusters.note_written(node);
        return next_id;
    }
    if (!node.is_set() && !node.is(geometry_kind::parametric))
        return next_id + clusters.assign(node, next_id);
    node.set_cluster_id(next_id++);
    clusters.note_written(node);
    if (node.member_list())
        for (g_node& member : *node.member_list()) next_id = number_clusters_of(member, next_id, clusters);
    return next_id;
}

bool waits_for_driver(const g_node& curve) {
    for (half_edge& edge : curve.attached_edges())
        if (edge.constraint().is_dependence() && edge.far_node().cluster_id() == 0) return true;
    return false;
}

// Changes nothing unless all of the bundle is ready.
bool cluster_curve_bundle(g_node& curve, int id) {
    node_stack clustered;
    curve.set_cluster_id(id);
    clustered.push(&curve);
    edge_stack duplicates;
    for (edge_walk walk(curve.attached_edges()); half_edge* edge = walk.next();) {
        if (!edge->is_bundle() || walk.is_way_back()) continue;
        g_node& other = edge->far_node();
        if (waits_for_driver(other)) {
            for (g_node* node : clustered) node->set_cluster_id(0);
            return false;
        }
        if (other.cluster_id() == id) {
            duplicates.push(edge);
            continue;
        }
        other.set_cluster_id(id);
        clustered.push(&other);
        walk.descend(other.attached_edges());
    }
    for (half_edge* edge : duplicates.oldest_first())
        if (edge->is_attached()) edge->holder().set_status_and_detach(node_status::pruned);
    return true;
}

// Curves are clustered after what they depend on.
int cluster_curve_nodes(node_stack curves, int next_id) {
    for (int before = 0; before != next_id;) {
        before = next_id;
        node_stack deferred;
        for (g_node* curve : curves) {
            if (curve->cluster_id() != 0) continue;
            if (!waits_for_driver(*curve) && cluster_curve_bundle(*curve, next_id))
                ++next_id;
            else
                deferred.push(curve);
        }
        curves = deferred;
    }
    for (g_node* curve : curves) curve->set_cluster_id(next_id++);
    return next_id;
}

// What a deep walk that clears ids has met: the list's own members in ring order, and those of them that are
// held geometry. A partition's list is most often short, and its members then stay on the stack.
struct cleared_list {
    small_vector<g_node*, 32> members;
    small_vector<g_node*, 16> held;
};

// Clears the list and the members of its sets as a deep walk visits them.
template <class Clear>
cleared_list clear_deep(const node_list& list, Clear clear) {
    cleared_list met;
    met.members.reserve(list.size());
    for (g_node& node : list.deep()) {
        clear(node);
        if (node.list() != &list) continue;
        met.members.push_back(&node);
        if (node.is_held_geometry()) met.held.push_back(&node);
    }
    return met;
}

// Clears again those nodes that `clear_deep` cleared and a numbering has written since: no other node of the
// list holds an id.
template <class Clear>
void clear_written(const node_list& list, const written_nodes& written, Clear clear) {
    for (g_node* node : written) {
        const g_node* owner = node->parent_set();
        if (node->list() == &list ||
            (owner && owner->list() == &list && owner->member_list() == node->list()))
            clear(*node);
    }
}

} // namespace

class_totals number_list_classes(node_list& list, bool include_unconstrained) {
    class_merge_scope::settle();
    const auto clear = [](g_node& node) { node.clear_direction_and_radius_ids(); };
    const cleared_list met = clear_deep(list, clear);
    if (partition* part = list.owner_partition()) part->direction_pairs.clear();
    if (!met.held.empty()) {
        written_nodes written;
        class_numbering retired(numbering_mode::retired, include_unconstrained, &written);
        for (g_node* node : met.held) retired.number(*node);
        clear_written(list, written, clear);
    }
    class_numbering live(numbering_mode::live, include_unconstrained);
    node_fetch::for_each_fetched_ahead(met.members, [&](g_node& node) { live.number(node); });
    return live.totals;
}

int number_list_clusters(node_list& list, std::vector<g_node*>* order) {
    const auto clear = [](g_node& node) { node.set_cluster_id(0); };
    cleared_list met = clear_deep(list, clear);
    if (!met.held.empty()) {
        written_nodes written;
        class_assigner retired(d_type::identical, numbering_mode::retired, &written);
        int next_id = 1;
        for (g_node* node : met.held) next_id = number_clusters_of(*node, next_id, retired);
        clear_written(list, written, clear);
    }
    class_assigner live(d_type::identical, numbering_mode::live);
    node_stack curves;
    int next_id = 1;
    node_fetch::for_each_fetched_ahead(met.members, [&](g_node& node) {
        if (node.is_parametric_or_spline())
            curves.push(&node);
        else
            next_id = number_clusters_of(node, next_id, live);
    });
    if (order) order->assign(met.members.begin(), met.members.end());
    return cluster_curve_nodes(curves, next_id);
}

bool numbered_clusters::holds_for(const node_list& list) const {
    if (graph_revision != rkn::graph_revision) return false;
    if (list_revision == list.standing_revision()) return true;
    // Moved out and back in the same order, as an ordering leaves the fixed geometry that stays in place.
    std::size_t next = 0;
    for (const g_node& node : list)
        if (next == order.size() || order[next++] != &node) return false;
    return next == order.size();
}

bool numbered_clusters::renumber_in_list_order(node_list& list) {
    if (graph_revision != rkn::graph_revision || static_cast<std::size_t>(list.size()) != order.size())
        return false;
    // The list holds as many members as were numbered, so it holds the same ones where each of those is
    // still in it.
    for (const g_node* node : order)
        if (node->list() != &list || node->member_list() || node->is_parametric_or_spline() ||
            node->is(geometry_kind::parametric) || node->cluster_id() >= next_id)
            return false;

    // The new id of each old one, from 1 in the order in which the list now meets them.
    small_vector<int, 64> renumbered(std::max(next_id, 1), 0);
    int next = 1;
    std::size_t place = 0;
    for (g_node& node : list) {
        order[place++] = &node;
        const int id = node.cluster_id();
        if (id <= 0) continue;
        int& new_id = renumbered[id];
        if (new_id == 0) new_id = next++;
        node.set_cluster_id(new_id);
    }
    list_revision = list.standing_revision();
    return true;
}

numbered_clusters number_and_keep_list_clusters(node_list& list) {
    numbered_clusters kept;
    kept.next_id = number_list_clusters(list, &kept.order);
    kept.graph_revision = graph_revision;
    kept.list_revision = list.standing_revision();
    return kept;
}

bool set_identity_cluster_id(g_node& node, int id, numbering_mode mode, d_node* arrived_by) {
    return id > 0 && class_assigner(d_type::identical, mode).assign(node, id, arrived_by);
}

} // namespace rkn
