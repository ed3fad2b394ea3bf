#include "graph/incident_queries.h"

#include "foundation/hash_mixing.h"
#include "foundation/small_vector.h"
#include "foundation/traversal_mark.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_node.h"
#include "graph/edge_walk.h"
#include "graph/graph_revision.h"
#include "graph/node_fetch.h"
#include "graph/queries/relation_queries.h"
#include "graph/ring_reads.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace rkn {
namespace {

enum class reach { attached, active };

template <reach Reach>
edge_range edges_of(const g_node& node) {
    return Reach == reach::attached ? node.attached_edges() : node.all_edges();
}

constexpr auto is_bundle = [](const half_edge& edge) { return edge.is_bundle(); };

// The nodes of a bundle that a walk has entered. Most bundles are a few nodes, and a short list of those
// spares each of them the write of a traversal mark, on a cache line that the walk reads nothing else from;
// a long bundle is marked. A walk that enters no bundle pays nothing for it: the list starts empty and takes
// the start of the walk with the first node entered, and the marks are made only for a long bundle (kept in
// the frame, even unmade, they would be cleared at every call).
class entered_bundle {
public:
    // Whether the node is new; `start` is the node that the walk began from. Inline, as the walk asks it at
    // every half-edge that crosses into a bundle.
    [[gnu::always_inline]] bool enter(g_node& start, g_node& node) {
        if (marked_) return marked_->set(node);
        if (listed_.empty()) listed_.push(&start);
        if (listed_.contains(&node)) return false;
        if (listed_.size() == listed_at_most) return mark_entered_and(node);
        listed_.push(&node);
        return true;
    }

private:
    // Marks what the list holds and then `node`, which would overfill it; out of line, as few bundles grow so
    // long.
    [[gnu::noinline]] bool mark_entered_and(g_node& node) {
        marked_ = std::make_unique<node_set>();
        for (g_node* entered : listed_) marked_->set(*entered);
        return marked_->set(node);
    }

    static constexpr int listed_at_most = 16;
    stack<g_node*, listed_at_most> listed_;
    std::unique_ptr<node_set> marked_;
};

// A half-edge leads to its constraint and its partner, each on a cache line of its own. At each half-edge the
// walk asks for those of the next one in the ring, which its iterator has read already, so that the trips to
// memory overlap; the first of a ring is asked for as the walk enters the ring. The half-edge answers for its
// constraint's type and bundle flag, so nothing is asked for one that the walk will pass by. Each answers
// whether the walk takes the half-edge that it asked for. Forced inline, as `fetch_lines` is.
template <class Takes>
[[gnu::always_inline]] inline bool fetch_if_taken(const half_edge& edge, Takes takes) {
    const bool taken = takes(edge);
    if (taken) node_fetch::constraint_of(&edge);
    return taken;
}

template <class Takes>
[[gnu::always_inline]] inline bool fetch_next_if_taken(const half_edge& edge, Takes takes) {
    return fetch_if_taken(*static_cast<const half_edge*>(edge.next_member()), takes);
}

template <reach Reach, class Takes>
[[gnu::always_inline]] inline edge_range fetched_edges_of(const g_node& node, Takes takes) {
    const edge_range edges = edges_of<Reach>(node);
    if (!edges.empty()) fetch_if_taken(edges.front(), takes);
    return edges;
}

// Where the walk covers the whole ring, its back is the front's neighbour, and the ring is read from both
// ends at once into `ring`, in ring order (see `for_each_from_both_ends`). `found` sees each half-edge as it
// is read. False, with nothing read, for a ring too short for it, or one whose walked half-edges end before
// the ring does.
template <reach Reach, class Found>
[[gnu::always_inline]] inline bool read_whole_ring(const g_node& node, ring_edges& ring, Found found) {
    const edge_range edges = edges_of<Reach>(node);
    const int count = edges.size();
    if (count < read_from_both_ends || count != node.all_edges().size()) return false;
    ring.resize(count);
    int front_place = 0;
    int back_place = count - 1;
    for_each_from_both_ends(edges, [&](half_edge& edge, bool from_back) {
        ring[from_back ? back_place-- : front_place++] = &edge;
        found(edge);
    });
    return true;
}

// Bundle edges make a tree once the classes are numbered, but not before. `crosses` and `wanted` test a
// half-edge; the status of its constraint lies on another cache line, and is read only for a constraint that
// would be crossed or collected.
//
// Most rings hold no bundle edge that the walk crosses, and are walked as a plain loop, which tests each
// half-edge once: the answer for the next one, found as its constraint is asked for, is kept for its turn.
// A long ring is read whole first, its taken half-edges' constraints asked for as they are found. The
// depth-first walk is set up at the first edge crossed, with the rest of the start's ring behind the ring
// that it enters, as the walk from the start would have it then.
template <reach Reach, class Crosses, class Wanted>
void collect(g_node& start, edge_stack& out, const d_node* excluded, Crosses crosses, Wanted wanted) {
    const auto takes = [&](const half_edge& edge) { return crosses(edge) || wanted(edge); };
    // Of a half-edge that `takes`: collects it if it is wanted, or answers true when the walk is to cross it
    // instead.
    const auto collect_or_cross = [&](half_edge& edge) {
        if (&edge.holder() == excluded ||
            (Reach == reach::active && is_between_fixed_or_redundant(edge.constraint())))
            return false;
        const bool crossing = crosses(edge);
        if (crossing && !edge.both_detached()) return true;
        if (wanted(edge) && !same_cluster(edge.node(), edge.far_node())) out.push(&edge);
        return false;
    };
    // Crosses the first bundle edge of the start's ring, `left` half-edges before its end.
    const auto walk_on_from = [&](half_edge& crossed, int left) {
        entered_bundle scanned;
        scanned.enter(start, crossed.far_node());
        edge_walk walk(edge_range(crossed.next_member(), left));
        walk.descend(fetched_edges_of<Reach>(crossed.far_node(), takes));
        while (half_edge* edge = walk.next()) {
            fetch_next_if_taken(*edge, takes);
            if (takes(*edge) && collect_or_cross(*edge) && scanned.enter(start, edge->far_node()))
                walk.descend(fetched_edges_of<Reach>(edge->far_node(), takes));
        }
    };
    // A node that has never had a bundle edge has nothing to cross.
    if (!start.may_have_bundle_edges()) {
        for (half_edge& edge : edges_of<Reach>(start))
            if (wanted(edge)) collect_or_cross(edge);
        return;
    }
    ring_edges ring;
    if (read_whole_ring<Reach>(start, ring, [&](const half_edge& edge) { fetch_if_taken(edge, takes); })) {
        for (int at = 0; at < ring.size(); ++at) {
            half_edge& at_start = *ring[at];
            if (!takes(at_start) || !collect_or_cross(at_start)) continue;
            walk_on_from(at_start, ring.size() - 1 - at);
            return;
        }
        return;
    }
    const edge_range edges = edges_of<Reach>(start);
    bool taken = !edges.empty() && fetch_if_taken(edges.front(), takes); // the half-edge in hand
    int left = edges.size();                                             // of the start's ring, after it
    for (half_edge& at_start : edges) {
        --left;
        if (!std::exchange(taken, fetch_next_if_taken(at_start, takes)) || !collect_or_cross(at_start))
            continue;
        walk_on_from(at_start, left);
        return;
    }
}

constexpr auto any_type = [](const half_edge&) { return true; };

auto of_type(d_type type) {
    return [type](const half_edge& edge) { return edge.is(type); };
}

auto of_type(d_type a, d_type b) {
    return [a, b](const half_edge& edge) { return edge.is(a) || edge.is(b); };
}

template <class Follows, class Arrived>
bool find_path(g_node& start, edge_stack* path, Follows follows, Arrived arrived) {
    node_set entered;
    entered.set(start);
    for (edge_walk walk(start.attached_edges()); half_edge* edge = walk.next();) {
        if (walk.is_way_back() || !follows(*edge, walk.depth())) continue;
        if (arrived(edge->far_node())) {
            for (int i = 0; path && i <= walk.depth(); ++i) path->push(&walk.path_at(i));
            return true;
        }
        if (entered.set(edge->far_node())) walk.descend(edge->far_node().attached_edges());
    }
    return false;
}

} // namespace

bool is_between_fixed_or_redundant(const d_node& constraint) {
    return !constraint.retired &&
           (constraint.is(node_status::between_fixed) || constraint.is(node_status::between_set_members) ||
            constraint.is(node_status::redundant));
}

void collect_incident_edges(g_node& node, edge_stack& out, const d_node* excluded) {
    collect<reach::attached>(node, out, excluded, is_bundle, any_type);
}

namespace {

// The walks of bundles for the constraints of one type, kept while a scope is open and neither the graph nor
// the identity clusters change: the rules of one round ask for the incidences of the same points again and
// again, and a node in a bundle walks the whole bundle each time. A node with a plain ring reads it in one
// loop, and is not kept.
class kept_bundle_walks {
public:
    bool open() const { return scopes_ > 0; }
    void enter() {
        if (scopes_++ == 0) ++generation_;
    }
    void leave() {
        if (--scopes_ == 0) ++generation_;
    }

    // Pushes the kept walk of the node onto `out`; false, pushing nothing, where none stands.
    bool push_kept(const g_node& node, d_type type, edge_stack& out) const {
        const kept_walk& kept = slot_of(node, type);
        if (kept.node != &node || kept.type != type || kept.generation != generation_ ||
            kept.revision != graph_revision || kept.clusters != cluster_revision)
            return false;
        for (int i = 0; i < kept.count; ++i) out.push(kept.edges[static_cast<std::size_t>(i)]);
        return true;
    }

    // Keeps what the walk pushed onto `out` from `first` on; a walk that found more than a slot holds is not
    // kept.
    void keep(const g_node& node, d_type type, const edge_stack& out, int first) {
        kept_walk& kept = slot_of(node, type);
        const int count = out.size() - first;
        if (count > most_edges) {
            kept.node = nullptr;
            return;
        }
        kept = {&node, type, generation_, graph_revision, cluster_revision, count, {}};
        for (int i = 0; i < count; ++i)
            kept.edges[static_cast<std::size_t>(i)] = out.oldest_first()[first + i];
    }

private:
    static constexpr int most_edges = 16;
    static constexpr int slot_bits = 8;

    struct kept_walk {
        const g_node* node = nullptr;
        d_type type{};
        std::uint64_t generation = 0;
        std::uint64_t revision = 0;
        std::uint64_t clusters = 0;
        int count = 0;
        std::array<half_edge*, most_edges> edges{};
    };

    kept_walk& slot_of(const g_node& node, d_type type) { return slots_[place_of(node, type)]; }
    const kept_walk& slot_of(const g_node& node, d_type type) const { return slots_[place_of(node, type)]; }
    static std::size_t place_of(const g_node& node, d_type type) {
        // The product's top bits spread nodes allocated side by side over the slots.
        const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&node));
        const std::uint64_t mixed = (address ^ static_cast<std::uint64_t>(type)) * golden_ratio_bits;
        return static_cast<std::size_t>(mixed >> (64 - slot_bits));
    }

    std::array<kept_walk, std::size_t{1} << slot_bits> slots_{};
    int scopes_ = 0;
    std::uint64_t generation_ = 1; // moves as the outermost scope opens and closes
};

kept_bundle_walks bundle_walks;

} // namespace

bundle_walks_scope::bundle_walks_scope() { bundle_walks.enter(); }
bundle_walks_scope::~bundle_walks_scope() { bundle_walks.leave(); }

void collect_incident_edges_of_type(g_node& node, d_type type, edge_stack& out, const d_node* excluded) {
    if (excluded || !node.may_have_bundle_edges() || !bundle_walks.open())
        return collect<reach::attached>(node, out, excluded, is_bundle, of_type(type));
    if (bundle_walks.push_kept(node, type, out)) return;
    const int first = out.size();
    collect<reach::attached>(node, out, nullptr, is_bundle, of_type(type));
    bundle_walks.keep(node, type, out, first);
}

void collect_incident_edges_of_two_types(g_node& node, d_type a, d_type b, edge_stack& out,
                                         const d_node* excluded) {
    collect<reach::attached>(node, out, excluded, is_bundle, of_type(a, b));
}

void collect_incident_distance_edges(g_node& node, edge_stack& out, const d_node* excluded) {
    collect<reach::attached>(node, out, excluded, is_bundle, [](const half_edge& edge) {
        return edge.is(d_type::distance) && edge.constraint().value_link();
    });
}

void collect_active_incident_edges(g_node& node, edge_stack& out, const d_node* excluded) {
    collect<reach::active>(node, out, excluded, is_bundle, any_type);
}

void collect_active_edges_of_type(g_node& node, d_type type, edge_stack& out, const d_node* excluded) {
    collect<reach::active>(node, out, excluded, is_bundle, of_type(type));
}

void collect_active_edges_of_two_types(g_node& node, d_type a, d_type b, edge_stack& out,
                                       const d_node* excluded) {
    collect<reach::active>(node, out, excluded, is_bundle, of_type(a, b));
}

edge_stack incident_edges(g_node& node) {
    edge_stack edges;
    collect_incident_edges(node, edges);
    return edges;
}

edge_stack incident_edges(g_node& node, d_type type) {
    edge_stack edges;
    collect_incident_edges_of_type(node, type, edges);
    return edges;
}

edge_stack incident_edges(g_node& node, std::initializer_list<d_type> types) {
    edge_stack edges;
    collect<reach::attached>(node, edges, nullptr, is_bundle, [types](const half_edge& edge) {
        return std::find(types.begin(), types.end(), edge.holder_type()) != types.end();
    });
    return edges;
}

edge_stack active_edges(g_node& node, d_type type) {
    edge_stack edges;
    collect_active_edges_of_type(node, type, edges);
    return edges;
}

node_stack neighbours(g_node& node, d_type type) {
    const edge_stack edges = incident_edges(node, type);
    node_stack nodes;
    for (half_edge* edge : edges.oldest_first()) nodes.push(&edge->far_node());
    return nodes;
}

half_edge* first_edge_into_cluster(const edge_stack& edges, const g_node& other) {
    for (half_edge* edge : edges)
        if (same_cluster(edge->far_node(), other)) return edge;
    return nullptr;
}

half_edge* find_incident_edge_in_cluster(g_node& node, const g_node& other, const edge_stack* tangents) {
    if (tangents) return first_edge_into_cluster(*tangents, other);
    return first_edge_into_cluster(incident_edges(node, d_type::tangent), other);
}

bool find_bundle_path(g_node& a, const g_node& b, edge_stack* path, const half_edge* avoided) {
    return find_path(
        a, path, [&](half_edge& edge, int) { return &edge != avoided && edge.is_bundle(); },
        [&](const g_node& node) { return &node == &b; });
}

bool find_relation_path(g_node& start, const g_node& target, relation_selector followed, edge_stack* path,
                        const g_node* avoided) {
    const auto follows = [&](half_edge& edge, int depth) {
        if (depth == 0 && &edge.far_node() == avoided) return false;
        if (followed.live_only && edge.constraint().retired) return false;
        return (followed.bundles && edge.is_bundle()) ||
               (followed.concentrics && edge.is(d_type::concentric)) ||
               (followed.directions && (edge.is(d_type::parallel) || edge.is(d_type::perpendicular))) ||
               (followed.equal_radii && edge.is(d_type::equal_radius));
    };
    const bool exact = followed.bundles || followed.exact_target;
    return find_path(start, path, follows, [&](const g_node& node) {
        return exact ? &node == &target : same_cluster(node, target);
    });
}

} // namespace rkn
