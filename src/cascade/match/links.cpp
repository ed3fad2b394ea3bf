#include "cascade/match/links.h"

#include "graph/class_ids.h"
#include "graph/constraints/d_node.h"
#include "graph/incident_queries.h"
#include "graph/node_fetch.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace rkn {
namespace {

// Above this many constraints it pays to look for a link from its other end.
constexpr int crowded_ring = 12;

bool looks_from_other_end(const g_node& a, const g_node& b) {
    const int at_a = a.incident.attached_count();
    return at_a > crowded_ring && b.incident.attached_count() < at_a;
}

// Forced inline, as the queries that end in it are asked many thousands of times, each for a handful of
// links.
[[gnu::always_inline]] inline link_list to_links(const edge_stack& collected, kinds far_kinds) {
    link_list found;
    // Newest first, as a walk of the stack goes; by bounds held apart from the stack, which the pushes onto
    // the list cannot be seen not to move.
    const edge_stack::storage& pushed = collected.oldest_first();
    half_edge* const* const oldest = pushed.begin();
    // Any kind will do without a look at the far node's, which lies on a cache line of its own.
    for (half_edge* const* at = pushed.end(); at != oldest;) {
        half_edge* edge = *--at;
        if (far_kinds == kinds::any || is_a(edge->far_node(), far_kinds)) found.push_back(link(*edge));
    }
    return found;
}

// The half-edges that `wanted` takes at the node and at the nodes bundled with it, as the walks of
// `incident_queries.h` collect them: with `active`, from all of the node's ring, leaving out those between
// fixed geometry or redundant. A node that has never had a bundle edge has nothing to cross, and these are
// the wanted ones of its ring, in its order; any other node is handed to `walk`, which reads its ring once
// and crosses at the first bundle edge that it meets, so that no part of the ring is read twice. Forced
// inline, as `to_links` is.
template <class Wanted, class Walk>
[[gnu::always_inline]] inline void collect_edges(g_node& node, bool active, Wanted wanted, Walk walk,
                                                 edge_stack& out) {
    if (node.may_have_bundle_edges()) return walk(out);
    for (half_edge& edge : active ? node.all_edges() : node.attached_edges()) {
        if (!wanted(edge) || (active && is_between_fixed_or_redundant(edge.constraint()))) continue;
        if (!same_cluster(node, edge.far_node())) {
            node_fetch::constraint_of(&edge);
            out.push(&edge);
        }
    }
}

// Where the node has never had a bundle edge, its links are read straight off its ring, from the back: they
// come newest first, as from the half-edges that `collect_edges` gathers, with the same tests. With `active`
// the whole ring is read; without, its attached half-edges, which end where the ring does only while none is
// detached. `take` is handed each half-edge that passes, and answers true to stop. False, with nothing read,
// where the ring cannot be read so. Forced inline, as `to_links` is.
template <class Wanted, class Take>
[[gnu::always_inline]] inline bool for_each_plain_link(g_node& node, bool active, Wanted wanted, Take take) {
    if (node.may_have_bundle_edges()) return false;
    const edge_range ring = active ? node.all_edges() : node.attached_edges();
    if (ring.size() != node.all_edges().size()) return false;
    if (ring.empty()) return true;
    ring_member* at = ring.front().previous_member();
    for (int left = ring.size(); left-- > 0; at = at->previous_member()) {
        half_edge& edge = static_cast<half_edge&>(*at);
        if (!wanted(edge) || (active && is_between_fixed_or_redundant(edge.constraint()))) continue;
        if (!same_cluster(node, edge.far_node()) && take(edge)) return true;
    }
    return true;
}

// The same, into a list of the links that lead to nodes of `far_kinds`.
template <class Wanted>
[[gnu::always_inline]] inline bool read_plain_ring(g_node& node, bool active, Wanted wanted, kinds far_kinds,
                                                   link_list& found) {
    return for_each_plain_link(node, active, wanted, [&](half_edge& edge) {
        if (far_kinds == kinds::any || is_a(edge.far_node(), far_kinds)) found.push_back(link(edge));
        return false;
    });
}

// Hands `take` the half-edges of the links of one type, or of either of two, that `links` or `active_links`
// would list, in the list's order, until it answers true. Forced inline, as `to_links` is.
template <bool Active, class Pass>
[[gnu::always_inline]] inline void read_links_of_type(g_node& node, d_type type, d_type other_type,
                                                      Pass pass) {
    const auto read_collected = [&](const edge_stack& collected) {
        const edge_stack::storage& pushed = collected.oldest_first();
        for (half_edge* const* at = pushed.end(); at != pushed.begin();)
            if (pass(**--at)) return;
    };
    if (type == other_type) {
        const auto wanted = [type](const half_edge& edge) { return edge.is(type); };
        if (for_each_plain_link(node, Active, wanted, pass)) return;
        edge_stack collected;
        collect_edges(
            node, Active, wanted,
            [&](edge_stack& out) {
                if constexpr (Active)
                    collect_active_edges_of_type(node, type, out);
                else
                    collect_incident_edges_of_type(node, type, out);
            },
            collected);
        return read_collected(collected);
    }
    const auto wanted = [&](const half_edge& edge) { return edge.is(type) || edge.is(other_type); };
    if (for_each_plain_link(node, false, wanted, pass)) return;
    edge_stack collected;
    collect_edges(
        node, false, wanted,
        [&](edge_stack& out) { collect_incident_edges_of_two_types(node, type, other_type, out); },
        collected);
    read_collected(collected);
}

// The same, of those that lead to nodes of `far_kinds` by a constraint that `keep`, if given, keeps.
template <class Take>
[[gnu::always_inline]] inline void read_links(g_node& node, d_type type, d_type other_type, kinds far_kinds,
                                              bool active, bool (*keep)(constraint_ref), Take take) {
    const auto pass = [&](half_edge& edge) {
        if (far_kinds != kinds::any && !is_a(edge.far_node(), far_kinds)) return false;
        return (!keep || keep(edge.constraint())) && take(edge);
    };
    if (active)
        read_links_of_type<true>(node, type, other_type, pass);
    else
        read_links_of_type<false>(node, type, other_type, pass);
}

link_list to_links(edge_range ring) {
    link_list found;
    for (half_edge& edge : ring) found.push_back(link(edge));
    return found;
}

} // namespace

link::link(half_edge& own_edge)
    : edge(&own_edge), constraint(&own_edge.constraint()), from(&own_edge.node()), to(&own_edge.far_node()) {}

link link::reversed() const { return edge ? link(edge->partner()) : link(); }
bool link::is(d_type type) const { return edge && edge->is(type); }
bool link::attached() const { return edge && edge->is_attached(); }
bool link::attached_at_either_end() const { return edge && !edge->both_detached(); }

link first_link(d_node& constraint) { return link(constraint.first_edge()); }

bool is_a(node_ref node, kinds wanted) {
    return node && has_kind(static_cast<kind_mask>(wanted), node->kind());
}

bool identical(node_ref a, node_ref b) { return a && b && same_cluster(*a, *b); }
bool parallel(node_ref a, node_ref b) { return a && b && same_direction_id(*a, *b); }
bool perpendicular(node_ref a, node_ref b) { return a && b && opposite_direction_id(*a, *b); }
bool aligned(node_ref a, node_ref b) { return parallel(a, b) || perpendicular(a, b); }
bool concentric(node_ref a, node_ref b) { return a && b && same_location_id(*a, *b); }
bool same_radius(node_ref a, node_ref b) { return a && b && same_equal_radius_id(*a, *b); }
bool runs_beside(node_ref a, node_ref b) {
    return a && b && !identical(a, b) && same_position_by_ids(*a, *b);
}

void link_list::append(const link_list& others) {
    for (link item : others) push_back(item);
}

void link_list::reverse() { std::reverse(items_.begin(), items_.end()); }

link_list link_list::of_kind(kinds wanted) const {
    return where([&](link item) { return is_a(item, wanted); });
}

link_list link_list::inside(node_ref cluster) const {
    return where([&](link item) { return identical(item, cluster); });
}

link_list link_list::parallel_to(node_ref other) const {
    return where([&](link item) { return parallel(item, other); });
}

link_list link_list::perpendicular_to(node_ref other) const {
    return where([&](link item) { return perpendicular(item, other); });
}

link_list link_list::concentric_with(node_ref other) const {
    return where([&](link item) { return concentric(item, other); });
}

link_list link_list::with_radius_of(node_ref circle) const {
    return where([&](link item) { return same_radius(item, circle); });
}

link_list link_list::after(const link& item) const {
    bool passed = false;
    return where([&](link other) { return std::exchange(passed, passed || other == item); });
}

link_list link_list::except(const link& item) const {
    return where([&](link other) { return other != item; });
}

link link_list::first_to(node_ref cluster) const {
    return first_where([&](link item) { return identical(item, cluster); });
}

link_list newest_first(const std::vector<link>& collected) {
    link_list list;
    for (auto item = collected.rbegin(); item != collected.rend(); ++item) list.push_back(*item);
    return list;
}

link_list newest_first(const edge_stack& collected) { return to_links(collected, kinds::any); }

link_index::link_index(const link_list& indexed) : indexed_(indexed) {
    for (std::size_t place = 0; place < indexed.size(); ++place)
        if (indexed[place]->cluster_id() > 0) places_.emplace(indexed[place]->cluster_id(), place);
}

link_list link_index::among(const link_list& candidates) const { return select(candidates, 0); }

link_list link_index::among_after(const link& item, const link_list& candidates) const {
    for (auto [entry, last] = places_.equal_range(item->cluster_id()); entry != last; ++entry)
        if (indexed_[entry->second] == item) return select(candidates, entry->second + 1);
    return {};
}

link_list link_index::select(const link_list& candidates, std::size_t first_place) const {
    small_vector<std::size_t> places;
    for (link candidate : candidates)
        for (auto [entry, last] = places_.equal_range(candidate->cluster_id()); entry != last; ++entry)
            if (entry->second >= first_place) places.push_back(entry->second);
    std::sort(places.begin(), places.end());
    link_list found;
    std::for_each(places.begin(), std::unique(places.begin(), places.end()),
                  [&](std::size_t place) { found.push_back(indexed_[place]); });
    return found;
}

link_list links(node_ref node, d_type type, kinds far_kinds) {
    const auto wanted = [type](const half_edge& edge) { return edge.is(type); };
    if (link_list found; node && read_plain_ring(*node, false, wanted, far_kinds, found)) return found;
    edge_stack collected;
    if (node)
        collect_edges(
            *node, false, wanted, [&](edge_stack& out) { collect_incident_edges_of_type(*node, type, out); },
            collected);
    return to_links(collected, far_kinds);
}

link_list links(node_ref node, d_type type, d_type other_type) {
    const auto wanted = [&](const half_edge& edge) { return edge.is(type) || edge.is(other_type); };
    if (link_list found; node && read_plain_ring(*node, false, wanted, kinds::any, found)) return found;
    edge_stack collected;
    if (node)
        collect_edges(
            *node, false, wanted,
            [&](edge_stack& out) { collect_incident_edges_of_two_types(*node, type, other_type, out); },
            collected);
    return newest_first(collected);
}

link_list links(node_ref node, std::initializer_list<d_type> types) {
    const auto wanted = [types](const half_edge& edge) {
        return std::find(types.begin(), types.end(), edge.holder_type()) != types.end();
    };
    if (link_list found; node && read_plain_ring(*node, false, wanted, kinds::any, found)) return found;
    edge_stack collected;
    if (node)
        collect_edges(
            *node, false, wanted, [&](edge_stack& out) { out = incident_edges(*node, types); }, collected);
    return newest_first(collected);
}

link_list all_links(node_ref node) {
    const auto wanted = [](const half_edge&) { return true; };
    if (link_list found; node && read_plain_ring(*node, false, wanted, kinds::any, found)) return found;
    edge_stack collected;
    if (node)
        collect_edges(
            *node, false, wanted, [&](edge_stack& out) { collect_incident_edges(*node, out); }, collected);
    return newest_first(collected);
}

link_list active_links(node_ref node, d_type type, kinds far_kinds) {
    const auto wanted = [type](const half_edge& edge) { return edge.is(type); };
    if (link_list found; node && read_plain_ring(*node, true, wanted, far_kinds, found)) return found;
    edge_stack collected;
    if (node)
        collect_edges(
            *node, true, wanted, [&](edge_stack& out) { collect_active_edges_of_type(*node, type, out); },
            collected);
    return to_links(collected, far_kinds);
}

link_list own_links(node_ref node) { return node ? to_links(node->attached_edges()) : link_list(); }
link_list own_links_with_detached(node_ref node) { return node ? to_links(node->all_edges()) : link_list(); }

link_query link_query::active() const {
    assert(type_ == other_type_);
    link_query asked = *this;
    asked.active_ = true;
    return asked;
}

link_query link_query::where(bool (*keep)(constraint_ref)) const {
    link_query asked = *this;
    asked.keep_ = keep;
    return asked;
}

std::size_t link_query::count(std::size_t limit) const {
    std::size_t found = 0;
    if (node_ && limit > 0)
        read_links(*node_, type_, other_type_, far_kinds_, active_, keep_,
                   [&](half_edge&) { return ++found == limit; });
    return found;
}

link link_query::find(test_fn test, void* held) const {
    link found;
    if (node_)
        read_links(*node_, type_, other_type_, far_kinds_, active_, keep_, [&](half_edge& edge) {
            const link item(edge);
            if (!test(held, item)) return false;
            found = item;
            return true;
        });
    return found;
}

link link_query::first() const {
    return first_where([](const link&) { return true; });
}

link link_query::first_to(node_ref cluster) const {
    return first_where([&](const link& item) { return identical(item, cluster); });
}

link link_between(node_ref a, d_type type, node_ref b) {
    if (!a || !b) return {};
    if (looks_from_other_end(*a, *b)) {
        const link_list back = links(b, type).inside(a);
        if (back.size() < 2) return back.first().reversed();
    }
    const auto wanted = [type](const half_edge& edge) { return edge.is(type); };
    // The newest of the links into the cluster of `b`, as the collected half-edges are searched.
    half_edge* newest = nullptr;
    const auto into_b = [&](half_edge& edge) {
        if (!same_cluster(edge.far_node(), *b)) return false;
        newest = &edge;
        return true;
    };
    if (for_each_plain_link(*a, false, wanted, into_b)) return newest ? link(*newest) : link();
    edge_stack collected;
    collect_edges(
        *a, false, wanted, [&](edge_stack& out) { collect_incident_edges_of_type(*a, type, out); },
        collected);
    half_edge* edge = first_edge_into_cluster(collected, *b);
    return edge ? link(*edge) : link();
}

link links_from::to(node_ref b) {
    if (!from_ || !b) return {};
    if (looks_from_other_end(*from_, *b)) return link_between(from_, type_, b);
    if (!walked_) walked_ = links(from_, type_);
    return walked_->first_to(b);
}

link active_link_between(node_ref a, d_type type, node_ref b) { return active_links(a, type).first_to(b); }

} // namespace rkn
