#include "partition/list_sort.h"

#include "foundation/prefetch.h"
#include "foundation/ring_sort.h"
#include "foundation/small_vector.h"
#include "foundation/tolerant_sort.h"
#include "graph/half_edge.h"
#include "graph/node_order.h"
#include "graph/unknowns/r_node.h"
#include "partition/node_passes.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <numeric>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace rkn {
namespace {

// How many places ahead of a walk in sorted order a node is asked for: the nodes lie in memory in another
// order, and each would otherwise be a trip of its own.
constexpr std::size_t fetch_distance = 8;

// While it lives, some members of rings have numbers that a sort gives them; the numbers that walks left on
// them come back when it goes. Each lent number may carry a tag beside the number it saved, which fills what
// would be padding.
// The numbers are saved in room that the caller keeps, empty, from one sort to the next.
struct saved_number {
    ring_member* member;
    int number;
    std::uint32_t tag;
};

class lent_numbers {
public:
    explicit lent_numbers(std::vector<saved_number>& room) : saved_(room) { saved_.clear(); }
    lent_numbers(const lent_numbers&) = delete;
    lent_numbers& operator=(const lent_numbers&) = delete;
    ~lent_numbers() {
        for (auto lent = saved_.rbegin(); lent != saved_.rend(); ++lent) lent->member->number = lent->number;
        saved_.clear();
    }

    void reserve(std::size_t count) { saved_.reserve(count); }
    void lend(ring_member& member, int number, std::uint32_t tag = 0) {
        saved_.push_back({&member, std::exchange(member.number, number), tag});
    }

    std::size_t size() const { return saved_.size(); }
    // The member and the tag of the `i`th lent number.
    ring_member& member(std::size_t i) const { return *saved_[i].member; }
    std::uint32_t tag(std::size_t i) const { return saved_[i].tag; }

private:
    std::vector<saved_number>& saved_;
};

// While a sort lends them, a node's scratch number is its place in the sorted list and a constraint's its
// place; neither is the node's own number (`get_number`), by which ties go.
int lent_place(const d_node_base& constraint) { return constraint.number; }

// While it lives, each member of a list sorted under a strict order has its place for its number, and each
// place the class of its key: members that no field tells apart share a class, and a lower class comes first.
// The place's number is lent with the class for its tag.
class lent_node_places {
public:
    lent_node_places(const std::vector<const g_order_key*>& sorted, std::vector<saved_number>& room)
        : numbers_(room) {
        numbers_.reserve(sorted.size());
        std::uint32_t order_class = 0;
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            if (i + fetch_distance < sorted.size()) fetch_lines(&sorted[i + fetch_distance]->member().number);
            if (i > 0 && compare_keys(*sorted[i - 1], *sorted[i]) != 0) ++order_class;
            numbers_.lend(sorted[i]->member(), static_cast<int>(i), order_class);
        }
    }

    std::size_t size() const { return numbers_.size(); }
    std::uint32_t place(const g_node& node) const { return static_cast<std::uint32_t>(node.number); }
    std::uint32_t order_class(const g_node& node) const { return numbers_.tag(place(node)); }
    g_node& at(std::size_t place) const { return static_cast<g_node&>(numbers_.member(place)); }

private:
    lent_numbers numbers_;
};

// What the order of constraints reads of one, with its ends' classes for their keys, packed so that the
// smaller pair of integers comes first: by type, whether it has ends, the first end's class, the second's,
// and then by falling number. The places of the ends come along, below the order.
struct constraint_rank {
    // `major` holds the first end's class in its low half, and the type with the flag of ends below it in its
    // high one; `minor` holds the second end's class in its high half and the key of the number in its low
    // one.
    constraint_rank(d_node& constraint, d_type type, bool has_ends, std::uint32_t first_class,
                    std::uint32_t second_class, std::uint32_t first_place = 0, std::uint32_t second_place = 0)
        : major(two_halves(std::uint32_t(type) << 1 | std::uint32_t(has_ends), first_class)),
          minor(two_halves(second_class, falling_key(constraint.get_number()))),
          constraint(&constraint), ends_at{first_place, second_place} {}

    constraint_rank() = default;

    std::uint64_t type() const { return high_half(major) >> 1; }
    bool has_ends() const { return (high_half(major) & 1) != 0; }
    std::size_t first_place() const { return ends_at[0]; }
    std::size_t second_place() const { return ends_at[1]; }

    std::uint64_t major = 0, minor = 0;
    d_node* constraint = nullptr;
    std::array<std::uint32_t, 2> ends_at{};
};

// The exact order of constraints: whether `a` comes before `b`.
constexpr auto rank_order = [](const constraint_rank& a, const constraint_rank& b) {
    return a.major != b.major ? a.major < b.major : a.minor < b.minor;
};

// Puts ranks into groups by a small unsigned field, the smaller value first, in place: each goes straight to
// the next free slot of its group, and the one that it finds there moves on in turn. It keeps no order
// within a group, so it serves only where the ranks are then sorted within each group. False, with the
// ranks as they were, where the field is too large for a table of counts about as long as the ranks.
template <class Field>
bool group_by_counts(std::span<constraint_rank> ranks, Field field) {
    std::uint64_t most = 0;
    for (const constraint_rank& rank : ranks) most = std::max(most, field(rank));
    constexpr std::uint64_t small_table = 256;
    if (most > small_table + 2 * ranks.size()) return false;
    const auto group_of = [&field](const constraint_rank& rank) {
        return static_cast<std::size_t>(field(rank));
    };
    // The group of value g holds the slots from start[g] up to start[g + 1]; next[g] is its first one still
    // to be filled.
    const std::size_t groups = static_cast<std::size_t>(most) + 1;
    std::vector<std::size_t> start(groups + 1);
    for (const constraint_rank& rank : ranks) ++start[group_of(rank) + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<std::size_t> next(start.begin(), start.end() - 1);
    for (std::size_t group = 0; group < groups; ++group) {
        while (next[group] < start[group + 1]) {
            constraint_rank moving = ranks[next[group]];
            for (std::size_t own = group_of(moving); own != group; own = group_of(moving))
                std::swap(moving, ranks[next[own]++]);
            ranks[next[group]++] = moving;
        }
    }
    return true;
}

// Puts many ranks that are far from their order into it, where no two are equal, in a few walks instead of
// a merge sort's many comparisons: into groups by the type with the flag of ends, each group into groups by
// the first end's class, so that the ranks go by `major`; and last each run that shares it, a node's few
// constraints of one type, by `minor`. The types are few and the classes are numbers below the count of
// nodes, so the tables of counts are short; a group of a type for which its table would not be is sorted
// whole. The groups are made in place and keep no order, which is the same answer: no two ranks are equal.
// False, with the ranks as they were, where the types are too many for a table. Out of line, so that it adds
// nothing to the short sorts that most partitions make.
[[gnu::noinline]] bool sort_many_ranks(std::vector<constraint_rank>& ranks) {
    const auto first_class = [](const constraint_rank& rank) { return std::uint64_t{low_half(rank.major)}; };
    const auto type_and_ends = [](const constraint_rank& rank) {
        return std::uint64_t{high_half(rank.major)};
    };
    // Visits each run of neighbouring ranks that `same` finds alike.
    const auto for_each_run = [&ranks](auto same, auto visit) {
        for (auto run = ranks.begin(); run != ranks.end();) {
            const auto end = std::find_if(run + 1, ranks.end(),
                                          [&](const constraint_rank& rank) { return !same(*run, rank); });
            visit(std::span<constraint_rank>(run, end));
            run = end;
        }
    };
    if (!group_by_counts(ranks, type_and_ends)) return false;
    for_each_run([&](const constraint_rank& a,
                     const constraint_rank& b) { return type_and_ends(a) == type_and_ends(b); },
                 [&](std::span<constraint_rank> run) {
                     if (!group_by_counts(run, first_class)) std::sort(run.begin(), run.end(), rank_order);
                 });
    for_each_run([](const constraint_rank& a, const constraint_rank& b) { return a.major == b.major; },
                 [](std::span<constraint_rank> run) {
                     if (run.size() >= 2) std::sort(run.begin(), run.end(), rank_order);
                 });
    return true;
}

// Whether the ranks are many and far from their order: a merge sort passes over a sequence with each rank at
// most a few places from its own with a few comparisons a rank, and over a short one with few in all.
bool many_and_far_from_order(const std::vector<constraint_rank>& ranks) {
    constexpr std::size_t few = 1024, places_off = 8, seldom = 16;
    if (ranks.size() < few) return false;
    std::size_t far_off = 0;
    for (std::size_t i = places_off; i < ranks.size(); ++i)
        far_off += rank_order(ranks[i], ranks[i - places_off]) ? 1 : 0;
    return far_off > ranks.size() / seldom;
}

// Constraints in their exact order, as `sort_by_end_classes` leaves them.
struct ranked_constraints {
    std::span<const constraint_rank> in_order;
    std::size_t with_ends = 0;
    // Whether each has its ends at two nodes, with each half-edge in its node's ring of incident edges.
    bool ends_apart_in_incident_rings = true;
    // Whether they were many and far from their order in the list before.
    bool were_far_from_order = false;
};

// Puts the constraints into their order when the ends of each are members of `ends`, sorted under a strict
// order whose places they hold (`lent_node_places`): the order of constraints is then exact, and any sort
// leaves what the queue would. Nothing, with the constraints left as they were, where it is not so.
// The ranks are made in `ranks`, which the answer's `in_order` then shows.
std::optional<ranked_constraints> sort_by_end_classes(element_list<d_node>& constraints,
                                                      const node_list& ends, const lent_node_places& places,
                                                      std::vector<constraint_rank>& ranks) {
    ranks.clear();
    ranks.reserve(static_cast<std::size_t>(constraints.size()));
    ranked_constraints ranked;
    for (d_node& constraint : constraints) {
        if (!d_node_reading(constraint).has_ends()) {
            ranks.emplace_back(constraint, constraint.type(), false, 0, 0);
            continue;
        }
        const half_edge &first_edge = constraint.first_edge(), &second_edge = constraint.second_edge();
        const g_node &first = first_edge.node(), &second = second_edge.node();
        if (!ends.holds(first) || !ends.holds(second)) return std::nullopt;
        ranked.ends_apart_in_incident_rings &= &first != &second &&
                                               &first_edge.end_ring() == &first.incident &&
                                               &second_edge.end_ring() == &second.incident;
        // The type as the half-edge keeps it, which spares a read of the constraint's own cache line.
        ranks.emplace_back(constraint, first_edge.holder_type(), true, places.order_class(first),
                           places.order_class(second), places.place(first), places.place(second));
    }
    // The answer stands only where no two ranks are equal, and then every sort leaves the same order.
    ranked.were_far_from_order = many_and_far_from_order(ranks);
    if (!ranked.were_far_from_order || !sort_many_ranks(ranks)) merge_sort(ranks, rank_order);
    for (std::size_t i = 1; i < ranks.size(); ++i) {
        const constraint_rank &a = ranks[i - 1], &b = ranks[i];
        // Where one of a type has no ends it ties with all the others of its type.
        if (a.type() == b.type() && a.has_ends() != b.has_ends()) return std::nullopt;
        if (!rank_order(a, b)) return std::nullopt;
    }
    for (const constraint_rank& rank : ranks) ranked.with_ends += rank.has_ends() ? 1 : 0;
    constraints.take_order(ranks,
                           [](const constraint_rank& rank) -> ring_member& { return *rank.constraint; });
    ranked.in_order = ranks;
    return ranked;
}

// The same for radii, which go by their geometry's class and then by falling number.
using radius_rank = std::pair<std::uint64_t, r_node*>;
bool sort_by_node_classes(radius_ring& radii, const node_list& nodes, const lent_node_places& places,
                          std::vector<radius_rank>& ranks) {
    ranks.clear();
    ranks.reserve(static_cast<std::size_t>(radii.size()));
    for (r_node& radius : radii) {
        const g_node& geometry = radius.node();
        if (!nodes.holds(geometry)) return false;
        ranks.emplace_back(two_halves(places.order_class(geometry), falling_key(radius.get_number())),
                           &radius);
    }
    merge_sort(ranks, [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < ranks.size(); ++i)
        if (ranks[i - 1].first == ranks[i].first) return false;
    radii.take_order(ranks, [](const auto& rank) -> ring_member& { return *rank.second; });
    return true;
}

// Keeps the order of the attached half-edges of a ring, and that of the detached ones after them.
void move_detached_last(edge_ring& ring) {
    if (ring.attached_count() == ring.size()) return;
    for (half_edge& edge : ring.all())
        if (edge.is_detached()) edge.move_last();
}

// Puts the half-edges of a ring into the order of their constraints, as `edge_ring::sort` does, where each
// constraint is a different member of `ranked`, whose order is exact and who have their places in it for
// their numbers. False, with the ring left as it was, where it is not so.
bool sort_by_ranks(edge_ring& ring, const element_list<d_node>& ranked) {
    if (ring.size() < 2) return true;
    small_vector<std::pair<int, half_edge*>, 16> edges;
    for (half_edge& edge : ring.all()) {
        const d_node_base& holder = edge.holder();
        if (!holder.is_d_node() || !ranked.holds(static_cast<const d_node&>(holder))) return false;
        edges.push_back({lent_place(holder), &edge});
    }
    std::sort(edges.data(), edges.data() + edges.size());
    for (int i = 1; i < edges.size(); ++i)
        if (edges[i].first == edges[i - 1].first) return false;
    for (int i = edges.size() - 1; i >= 0; --i) edges[i].second->move_first();
    move_detached_last(ring);
    return true;
}

// What `g_node::sort_rings` does, with the incident edges of the node sorted by ranks where they can be.
void sort_rings_by_ranks(g_node& node, const element_list<d_node>& ranked) {
    if (node_list* members = node.member_list()) sort_by_compare(*members);
    if (!sort_by_ranks(node.incident, ranked)) node.incident.sort();
    node.radius_edges.sort();
}

// Moves each ranked constraint's half-edges to the front of their rings, from the last constraint to the
// first, which leaves each ring in the order of its constraints, and then the detached half-edges last.
// Where the constraints stood near their order, the half-edges that a move touches were mostly touched by
// the move before.
void move_to_fronts(const ranked_constraints& ranked, const std::vector<g_order_key>& node_keys) {
    bool any_detached = false;
    for (auto rank = ranked.in_order.rbegin(); rank != ranked.in_order.rend(); ++rank) {
        if (!rank->has_ends()) continue;
        for (half_edge* edge : {&rank->constraint->second_edge(), &rank->constraint->first_edge()}) {
            any_detached |= edge->is_detached();
            // A ring of one is in order already.
            if (edge->end_ring().size() >= 2) edge->move_first();
        }
    }
    if (any_detached)
        for (const g_order_key& key : node_keys)
            if (key.incident() >= 2) move_detached_last(key.member().incident);
}

// A half-edge of a ranked constraint as the place of the constraint's rank in `in_order` and which end it
// is, packed in half the bytes of a pointer.
struct ranked_edge {
    static std::uint32_t of(std::uint32_t rank_place, bool second_end) { return 2 * rank_place + second_end; }
    static std::uint32_t rank_place(std::uint32_t packed) { return packed / 2; }
    static bool is_second_end(std::uint32_t packed) { return packed % 2 != 0; }
};

// Gives each node's incident ring the half-edges of its ranked constraints in their order, and then its
// detached half-edges last, as `move_to_fronts` leaves them, but links each ring once: the places of the ends
// sort the half-edges into one group for each node, in the order of their constraints. Where the constraints
// were far from their order, the moves to the front would each touch the far neighbours of a half-edge.
void link_rings_by_places(const ranked_constraints& ranked, std::size_t incident_edges,
                          const lent_node_places& places) {
    // The half-edges at the node in place i are edges[start[i]] up to edges[start[i + 1]].
    std::vector<std::uint32_t> start(places.size() + 1);
    for (const constraint_rank& rank : ranked.in_order) {
        if (!rank.has_ends()) continue;
        ++start[rank.first_place() + 1];
        ++start[rank.second_place() + 1];
    }
    std::partial_sum(start.begin(), start.end(), start.begin());
    // Each half-edge as a `ranked_edge`.
    const auto edge_of = [&ranked](std::uint32_t edge) -> ring_member& {
        d_node& constraint = *ranked.in_order[ranked_edge::rank_place(edge)].constraint;
        return ranked_edge::is_second_end(edge) ? constraint.second_edge() : constraint.first_edge();
    };
    std::vector<std::uint32_t> edges(incident_edges);
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (std::uint32_t at = 0; const constraint_rank& rank : ranked.in_order) {
        if (rank.has_ends()) {
            edges[next[rank.first_place()]++] = ranked_edge::of(at, false);
            edges[next[rank.second_place()]++] = ranked_edge::of(at, true);
        }
        ++at;
    }
    const std::span<const std::uint32_t> all_edges(edges);
    for (std::size_t place = 0; place < places.size(); ++place) {
        const std::size_t count = start[place + 1] - start[place];
        // A ring of one is in order already.
        if (count < 2) continue;
        edge_ring& ring = places.at(place).incident;
        assert(static_cast<std::size_t>(ring.size()) == count);
        ring.take_order(all_edges.subspan(start[place], count), edge_of);
        move_detached_last(ring);
    }
}

// Where the incident rings of the nodes hold the half-edges of the ranked constraints and nothing else, gives
// every ring the order that `sort_by_ranks` would, that of its constraints, with no read of a constraint from
// its half-edge. False, with the rings left as they were, where it is not so.
bool sort_incident_rings_by_ranks(const ranked_constraints& ranked, const std::vector<g_order_key>& node_keys,
                                  const lent_node_places& places) {
    if (!ranked.ends_apart_in_incident_rings) return false;
    // Each ranked half-edge lies in the ring of one of the nodes, so equal counts leave no room for others.
    std::size_t incident_edges = 0;
    for (const g_order_key& key : node_keys) incident_edges += static_cast<std::size_t>(key.incident());
    if (incident_edges != 2 * ranked.with_ends) return false;
    if (ranked.were_far_from_order)
        link_rings_by_places(ranked, incident_edges, places);
    else
        move_to_fronts(ranked, node_keys);
    return true;
}

// The host's constraints in their sorted order are what the next walk over their list meets, so they become
// its walk record, and that walk fetches ahead from its first step.
void record_sorted_order(partition& p, const ranked_constraints& ranked) {
    constraint_ring& list = p.constraint_list;
    if (list.size() < fetch_ahead_from) return;
    constraint_walk_record::list_record& record = *walk_record_of(p, list);
    record = {&list, list.revision(), {}};
    record.members.reserve(ranked.in_order.size());
    for (const constraint_rank& rank : ranked.in_order) record.members.push_back(rank.constraint);
    record.scattered = walk_fetch::is_scattered(record.members);
}

// While no node has members, a deep walk over the list visits its members alone, in the order that the sort
// has just given them: the next walk fetches by that order, not by the one the list had before.
void expect_deep_walk_in_order(const node_list& list, const std::vector<const g_order_key*>& sorted) {
    if (nodes_with_members > 0 || list.size() < fetch_ahead_from) return;
    std::vector<g_node*> order;
    order.reserve(sorted.size());
    for (const g_order_key* key : sorted) order.push_back(&key->member());
    list.expect_deep_walk(std::move(order));
}

// The keys of the nodes, their sorted order and the ranks of the constraints, whose room is kept from one
// sort to the next: each sort empties them first and fills them again, and nothing reads them once it ends,
// so only the allocations of every evaluate are spared. The engine runs on one thread, as its other counters
// do, and a sort never starts inside another; the flag says so in a debug build.
struct sort_vectors {
    std::vector<g_order_key> node_keys;
    std::vector<const g_order_key*> order;
    std::vector<constraint_rank> ranks;
    std::vector<radius_rank> radius_ranks;
    // The numbers lent to the nodes, and else to the constraints: the two are never lent at once.
    std::vector<saved_number> lent;
    bool in_use = false;
};
sort_vectors kept_sort_vectors;

class kept_room {
public:
    kept_room() : vectors_(kept_sort_vectors) {
        assert(!vectors_.in_use);
        vectors_.in_use = true;
        vectors_.node_keys.clear();
        vectors_.order.clear();
        vectors_.ranks.clear();
        vectors_.radius_ranks.clear();
        vectors_.lent.clear();
    }
    kept_room(const kept_room&) = delete;
    kept_room& operator=(const kept_room&) = delete;
    ~kept_room() {
        vectors_.node_keys.clear();
        vectors_.order.clear();
        vectors_.ranks.clear();
        vectors_.radius_ranks.clear();
        vectors_.lent.clear();
        vectors_.in_use = false;
    }

    std::vector<g_order_key>& node_keys() const { return vectors_.node_keys; }
    std::vector<const g_order_key*>& order() const { return vectors_.order; }
    std::vector<constraint_rank>& ranks() const { return vectors_.ranks; }
    std::vector<radius_rank>& radius_ranks() const { return vectors_.radius_ranks; }
    std::vector<saved_number>& lent() const { return vectors_.lent; }

private:
    sort_vectors& vectors_;
};

} // namespace

rings_with_detached_edges::rings_with_detached_edges(const node_list& list) {
    const auto note = [&](edge_ring& ring) {
        if (ring.attached_count() == ring.size()) return;
        noted_ring& noted = rings_.emplace_back(noted_ring{&ring, ring.attached_count(), {}});
        for (half_edge& edge : ring.all()) noted.members.push_back(&edge);
    };
    for (g_node& node : list.deep()) {
        note(node.incident);
        note(node.radius_edges);
    }
}

void rings_with_detached_edges::sort_again() const {
    for (const noted_ring& noted : rings_) {
        if (noted.ring->attached_count() == noted.attached) continue;
        // What the reset made stays at the front, as it would stand in a ring that the sort left whole.
        std::vector<half_edge*> made;
        for (half_edge& edge : noted.ring->attached())
            if (std::find(noted.members.begin(), noted.members.end(), &edge) == noted.members.end())
                made.push_back(&edge);
        noted.ring->sort();
        for (auto edge = made.rbegin(); edge != made.rend(); ++edge) (*edge)->move_first();
    }
}

void partition_sort_lists(partition& p, bool with_inversions_cleared) {
    const kept_room room;
    std::vector<g_order_key>& node_keys = room.node_keys();
    std::vector<const g_order_key*>& nodes = room.order();
    // A node's key reads no other node's geometry, so the walk that resets the transforms makes the keys. No
    // key reads an inversion.
    node_keys.reserve(static_cast<std::size_t>(p.unknown_list.size()));
    for_each_deep_fetching_geometry(p.unknown_list, [&](g_node& node) {
        if (with_inversions_cleared) node.geometry().inversion = {};
        node.reset_geometry_transforms();
        if (p.unknown_list.holds(node)) node_keys.emplace_back(node);
    });
    ring_sort_by_made_keys(p.unknown_list, node_keys, nodes, own_rings::later);
    if (!nodes.empty()) expect_deep_walk_in_order(p.unknown_list, nodes);
    std::optional<ranked_constraints> ranked;
    bool radii_sorted = false, incident_sorted = false;
    if (!nodes.empty()) {
        const lent_node_places places(nodes, room.lent());
        ranked = sort_by_end_classes(p.constraint_list, p.unknown_list, places, room.ranks());
        radii_sorted = sort_by_node_classes(p.radius_list, p.unknown_list, places, room.radius_ranks());
        incident_sorted = ranked && sort_incident_rings_by_ranks(*ranked, node_keys, places);
    }
    lent_numbers ranks(room.lent());
    if (ranked && !incident_sorted) {
        int place = 0;
        ranks.reserve(static_cast<std::size_t>(p.constraint_list.size()));
        for (d_node& constraint : p.constraint_list) ranks.lend(constraint, place++);
    } else if (!ranked) {
        ring_sort_by_key<d_order_key>(p.constraint_list);
    }
    for (const g_order_key& key : node_keys) {
        g_node& node = key.member();
        if (incident_sorted) {
            // The key's counts spare a read of the node where a ring has nothing to sort.
            if (key.members() >= 0) sort_by_compare(*node.member_list());
            if (key.radius_edges() >= 2) node.radius_edges.sort();
        } else if (ranked) {
            sort_rings_by_ranks(node, p.constraint_list);
        } else {
            node.sort_rings();
        }
    }
    if (!radii_sorted) ring_sort(p.radius_list);
    if (ranked) record_sorted_order(p, *ranked);
}

} // namespace rkn
