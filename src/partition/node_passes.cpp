#include "partition/node_passes.h"

#include "curves/measure/dependence.h"
#include "foundation/ring_sort.h"
#include "foundation/small_vector.h"
#include "foundation/tolerant_sort.h"
#include "geometry/curved/spline_geometry.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/constraints/sides.h"
#include "graph/g_node_update.h"
#include "graph/half_edge.h"
#include "graph/node_order.h"
#include "graph/node_predicates.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "graph/unknowns/v_node.h"
#include "host/context.h"
#include "kinds/splines/spline_node.h"
#include "kinds/splines/spline_refresh.h"
#include "numeric/circle_inversion.h"
#include "partition/chirality.h"
#include "partition/resolution_loop.h"
#include "resolution/profile/profile_node.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

namespace rkn {
namespace {

template <class Visit>
void for_each_inversion(partition& p, Visit visit) {
    for_each_node(p, [&](g_node& node) { visit(node.geometry().inversion); });
}

// Proxies share the curve of their original, and are left out.
template <class Visit>
void for_each_spline(partition& p, bool force, Visit visit) {
    if (!force && p.counts.splines == 0) return;
    for_each_node(p, [&](g_node& node) {
        if (auto* spline = node_cast<spline_g_node>(node); spline && &node.original_node() == &node)
            visit(*spline);
    });
}

template <class Visit>
void for_each_reported_constraint(partition& p, Visit visit) {
    for_each_in<walk_reads::data_only>(p, visit, p.constraint_list, p.radius_list, p.equation_list,
                                       p.extension_constraint_list);
}

template <class Visit>
void for_each_profile(partition& p, Visit visit) {
    if (p.counts.profiles == 0) return;
    for (node_list* list : {&p.unknown_list, &p.level_1_list, &p.resolved_list, &p.unresolved_list})
        for (g_node& node : *list)
            if (auto* profile = node_cast<profile_node>(node)) visit(*profile);
}

pending_change with_change(pending_change so_far, change_longevity longevity) {
    if (longevity == change_longevity::unchanged) return so_far;
    const pending_change own = longevity == change_longevity::until_evaluate
                                   ? pending_change::until_evaluate
                                   : pending_change::until_re_evaluate;
    return so_far == pending_change::none || so_far == own ? own : pending_change::both;
}

// While it lives, some members of rings have numbers that a sort gives them; the numbers that walks left on
// them come back when it goes.
class lent_numbers {
public:
    lent_numbers() = default;
    lent_numbers(const lent_numbers&) = delete;
    lent_numbers& operator=(const lent_numbers&) = delete;
    ~lent_numbers() {
        for (auto lent = saved_.rbegin(); lent != saved_.rend(); ++lent) lent->first->number = lent->second;
    }

    void reserve(std::size_t count) { saved_.reserve(count); }
    void lend(ring_member& member, int number) {
        saved_.emplace_back(&member, std::exchange(member.number, number));
    }

private:
    std::vector<std::pair<ring_member*, int>> saved_;
};

// While a sort lends them, a node's scratch number is its class and a constraint's its place; neither is the
// node's own number (`get_number`), by which ties go.
int lent_class(const g_node& node) { return node.number; }
int lent_place(const d_node_base& constraint) { return constraint.number; }

// Gives each member of a list sorted under a strict order the class of its key for its number: members that
// no field tells apart share a class, and a lower class comes first.
void lend_order_classes(lent_numbers& numbers, const std::vector<const g_order_key*>& sorted) {
    numbers.reserve(sorted.size());
    int order_class = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0 && compare_keys(*sorted[i - 1], *sorted[i]) != 0) ++order_class;
        numbers.lend(sorted[i]->member(), order_class);
    }
}

// Where a key of two 32-bit halves keeps its high half.
constexpr int high_half_shift = 32;

// What the order of constraints reads of one, with its ends' classes for their keys, packed so that the
// smaller pair of integers comes first: by type, whether it has ends, the first end's class, the second's,
// and then by falling number.
struct constraint_rank {
    // `major` holds the first end's class in its low 32 bits, the flag of ends above them and the type above
    // that; `minor` holds the second end's class in its high half and the key of the number in its low one.
    static constexpr int ends_shift = high_half_shift, type_shift = high_half_shift + 1;

    constraint_rank(d_node& constraint, d_type type, bool has_ends, int first_class, int second_class)
        : major(std::uint64_t(type) << type_shift | std::uint64_t(has_ends) << ends_shift |
                std::uint32_t(first_class)),
          minor(std::uint64_t(std::uint32_t(second_class)) << ends_shift |
                falling_key(constraint.get_number())),
          constraint(&constraint) {}

    constraint_rank() = default;

    std::uint64_t type() const { return major >> type_shift; }
    bool has_ends() const { return (major >> ends_shift & 1) != 0; }

    std::uint64_t major = 0, minor = 0;
    d_node* constraint = nullptr;
};

bool rank_order(const constraint_rank& a, const constraint_rank& b) {
    return a.major != b.major ? a.major < b.major : a.minor < b.minor;
}

// Sorts ranks by a small unsigned field, keeping the order of those that share a value: each goes after all
// with smaller values and after those before it with its own. False, with the ranks as they were, where the
// field is too large for a table of counts about as long as the ranks.
template <class Field>
bool sort_by_counts(std::vector<constraint_rank>& ranks, std::vector<constraint_rank>& spare, Field field) {
    std::uint64_t most = 0;
    for (const constraint_rank& rank : ranks) most = std::max(most, field(rank));
    constexpr std::uint64_t small_table = 256;
    if (most > small_table + 2 * ranks.size()) return false;
    std::vector<std::size_t> place(static_cast<std::size_t>(most) + 2);
    for (const constraint_rank& rank : ranks) ++place[static_cast<std::size_t>(field(rank)) + 1];
    std::partial_sum(place.begin(), place.end(), place.begin());
    spare.resize(ranks.size());
    for (const constraint_rank& rank : ranks) spare[place[static_cast<std::size_t>(field(rank))]++] = rank;
    ranks.swap(spare);
    return true;
}

// Puts many ranks that are far from their order into it, where no two are equal, in a few walks instead of
// a merge sort's many comparisons: by the first end's class, then by the type with the flag of ends, so that
// the ranks go by `major` and keep their order where they share it; and last each run that shares it, a
// node's few constraints of one type, by `minor`. The classes are numbers below the count of nodes and the
// types are few, so both tables of counts are short. False, with the ranks in some other order, where a
// field is too large for its table. Kept out of line, so that the short sorts that most partitions make
// stay as short as they were.
[[gnu::noinline]] bool sort_many_ranks(std::vector<constraint_rank>& ranks) {
    constexpr std::uint64_t low_half = 0xFFFFFFFFu;
    std::vector<constraint_rank> spare;
    if (!sort_by_counts(ranks, spare, [](const constraint_rank& rank) { return rank.major & low_half; }) ||
        !sort_by_counts(ranks, spare,
                        [](const constraint_rank& rank) { return rank.major >> high_half_shift; }))
        return false;
    const auto in_order = [](const constraint_rank& a, const constraint_rank& b) { return rank_order(a, b); };
    for (auto run = ranks.begin(); run != ranks.end();) {
        const auto end = std::find_if(run + 1, ranks.end(),
                                      [&](const constraint_rank& rank) { return rank.major != run->major; });
        if (end - run >= 2) std::sort(run, end, in_order);
        run = end;
    }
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
    // Only those with ends.
    std::vector<d_node*> with_ends;
    // Whether each has its ends at two nodes, with each half-edge in its node's ring of incident edges.
    bool ends_apart_in_incident_rings = true;
};

// Puts the constraints into their order when the ends of each are members of `ends`, sorted under a strict
// order whose classes are their numbers (`lend_order_classes`): the order of constraints is then exact, and
// any sort leaves what the queue would. Nothing, with the constraints left as they were, where it is not so.
std::optional<ranked_constraints> sort_by_end_classes(element_list<d_node>& constraints,
                                                      const node_list& ends) {
    std::vector<constraint_rank> ranks;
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
        ranks.emplace_back(constraint, first_edge.holder_type(), true, lent_class(first), lent_class(second));
    }
    const auto exact_order = [](const constraint_rank& a, const constraint_rank& b) {
        return rank_order(a, b);
    };
    // Only ranks that are all different are kept, and those leave any sort one answer.
    if (!many_and_far_from_order(ranks) || !sort_many_ranks(ranks)) merge_sort(ranks, exact_order);
    for (std::size_t i = 1; i < ranks.size(); ++i) {
        const constraint_rank &a = ranks[i - 1], &b = ranks[i];
        // Where one of a type has no ends it ties with all the others of its type.
        if (a.type() == b.type() && a.has_ends() != b.has_ends()) return std::nullopt;
        if (!exact_order(a, b)) return std::nullopt;
    }
    for (const constraint_rank& rank : ranks)
        if (rank.has_ends()) ranked.with_ends.push_back(rank.constraint);
    for (auto rank = ranks.rbegin(); rank != ranks.rend(); ++rank) constraints.push_front(*rank->constraint);
    return ranked;
}

// The same for radii, which go by their geometry's class and then by falling number.
bool sort_by_node_classes(radius_ring& radii, const node_list& nodes) {
    std::vector<std::pair<std::uint64_t, r_node*>> ranks;
    ranks.reserve(static_cast<std::size_t>(radii.size()));
    for (r_node& radius : radii) {
        const g_node& geometry = radius.node();
        if (!nodes.holds(geometry)) return false;
        ranks.emplace_back(std::uint64_t(std::uint32_t(lent_class(geometry))) << high_half_shift |
                               falling_key(radius.get_number()),
                           &radius);
    }
    merge_sort(ranks, [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < ranks.size(); ++i)
        if (ranks[i - 1].first == ranks[i].first) return false;
    for (auto rank = ranks.rbegin(); rank != ranks.rend(); ++rank) radii.push_front(*rank->second);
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

// Where the incident rings of the nodes hold the half-edges of the ranked constraints and nothing else, gives
// every ring the order that `sort_by_ranks` would: moving each constraint's half-edges to the front of their
// rings, from the last constraint to the first, leaves each ring in the order of its constraints, with no
// read of a constraint from its half-edge. False, with the rings left as they were, where it is not so.
bool sort_incident_rings_by_ranks(const ranked_constraints& ranked,
                                  const std::vector<g_order_key>& node_keys) {
    if (!ranked.ends_apart_in_incident_rings) return false;
    // Each ranked half-edge lies in the ring of one of the nodes, so equal counts leave no room for others.
    std::size_t incident_edges = 0;
    for (const g_order_key& key : node_keys) incident_edges += static_cast<std::size_t>(key.incident());
    if (incident_edges != 2 * ranked.with_ends.size()) return false;
    bool any_detached = false;
    // A ring of one is in order already.
    for (auto constraint = ranked.with_ends.rbegin(); constraint != ranked.with_ends.rend(); ++constraint)
        for (half_edge* edge : {&(*constraint)->second_edge(), &(*constraint)->first_edge()}) {
            any_detached |= edge->is_detached();
            if (edge->end_ring().size() >= 2) edge->move_first();
        }
    if (any_detached)
        for (const g_order_key& key : node_keys)
            if (key.incident() >= 2) move_detached_last(key.member().incident);
    return true;
}

// Whether the walk that resets the nodes may take their extent too. It may where each node's box reads its
// own geometry alone, asks the host nothing, and is left as it is by the rest of the reset: so while the
// host's values are not asked for, and no curve, set, pattern or variable lives in any model.
bool extent_taken_in_reset() {
    if (current_context->ask_host_values || sets_or_patterns_live()) return false;
    for (const geometry_kind kind :
         {geometry_kind::ellipse, geometry_kind::parametric, geometry_kind::spline,
          geometry_kind::curve_offset, geometry_kind::ellipse_offset, geometry_kind::scalar_unknown})
        if (live_nodes_of_kind(kind) > 0) return false;
    return true;
}

// Whether the reset of the nodes begins by resetting their geometry's transforms.
enum class transforms { to_reset, reset_already };

void reset_nodes(partition& p, bool keep_data, transforms state) {
    p.counts.reset();
    if (state == transforms::to_reset)
        for (g_node& node : p.unknown_list.deep()) node.reset_geometry_transforms();
    const bool extent_now = extent_taken_in_reset();
    box extent;
    extent.add({});
    for (g_node& node : p.unknown_list.deep()) {
        node.reset_solving_state();
        if (extent_now) node.add_to_box(extent, true);
    }
    for_each_in(
        p, [&](d_node_base& constraint) { constraint.reset(keep_data); }, p.constraint_list,
        p.autodim_constraint_list);
    for_each_in(
        p, [](d_node_base& constraint) { constraint.reset(); }, p.radius_list, p.autodim_radius_list,
        p.equation_list, p.extension_constraint_list);

    // While no parameter node lives, every node's ring of them is empty.
    if (p_node::live_count() != 0)
        for (g_node& node : p.unknown_list.deep()) node.attach_p_nodes();
    // Only sets and patterns count their fixed members, and only variables, which have the kind of scalar
    // unknowns, flag their terms: while none of those lives, the walks that ask every node are spared.
    if (sets_or_patterns_live())
        for (g_node& node : p.unknown_list.deep()) node.recount_fixed_members();
    if (live_nodes_of_kind(geometry_kind::scalar_unknown) > 0)
        for_each_member(p.unknown_list, [](g_node& node) {
            if (auto* variable = node_cast<v_node>(node)) variable->update_length_flag();
        });
    for (e_node& equation : p.equation_list) equation.prepare();

    p.level_queue = std::make_unique<ordered_queue<level_entry>>(level_entry_yields);
    p.resolution_counter = 1;
    p.bias_refreshed = false;
    if (extent_now)
        p.take_extent(extent);
    else
        p.update_extent();
}

} // namespace

void partition_reset_nodes(partition& p, bool keep_data) { reset_nodes(p, keep_data, transforms::to_reset); }

void partition_sort_lists(partition& p) {
    // A node's key reads no other node's geometry, so the walk that resets the transforms makes the keys.
    std::vector<g_order_key> node_keys;
    node_keys.reserve(static_cast<std::size_t>(p.unknown_list.size()));
    for (g_node& node : p.unknown_list.deep()) {
        node.reset_geometry_transforms();
        if (p.unknown_list.holds(node)) node_keys.emplace_back(node);
    }
    const std::vector<const g_order_key*> nodes =
        ring_sort_by_made_keys(p.unknown_list, node_keys, own_rings::later);
    std::optional<ranked_constraints> ranked;
    bool radii_sorted = false;
    if (!nodes.empty()) {
        lent_numbers classes;
        lend_order_classes(classes, nodes);
        ranked = sort_by_end_classes(p.constraint_list, p.unknown_list);
        radii_sorted = sort_by_node_classes(p.radius_list, p.unknown_list);
    }
    const bool incident_sorted = ranked && sort_incident_rings_by_ranks(*ranked, node_keys);
    lent_numbers ranks;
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
}

void partition_sort_and_reset_nodes(partition& p) {
    partition_sort_lists(p);
    // A variable's reset of its transforms also stores its value, which may reach a dimension: where
    // variables live, the reset of the nodes resets the transforms again, so that the stores are those of
    // the two calls one after the other.
    const bool repeats_stores = live_nodes_of_kind(geometry_kind::scalar_unknown) > 0;
    reset_nodes(p, false, repeats_stores ? transforms::to_reset : transforms::reset_already);
}

void partition_reset_transforms(partition& p) {
    for_each_node(p, [](g_node& node) { node.reset_geometry_transforms(); });
    // Only help positions keep increments in the constraints' data.
    if (!p.counts.may_keep_help_positions()) return;
    for_each_in<walk_reads::data_only>(
        p, [](d_node& constraint) { constraint.reset_help_increments(); }, p.constraint_list,
        p.internal_constraint_list);
}

void partition_free_geometry_buffers(partition& p) {
    for_each_node(p, [](g_node& node) { node.free_geometry_side_buffers(); });
}

void partition_mark_all_nodes(partition& p) {
    // The marks are made from the ends of the lists, which the publication has walked last.
    // While no parameter node lives, the line that holds a node's parameters is not read.
    const bool any_parameters = p_node::live_count() != 0;
    const auto mark = [&](g_node& node) {
        node.flags.marked = true;
        if (any_parameters)
            for (p_node& parameter : node.p_nodes) parameter.changed = true;
    };
    for_each_from_last(p.constraint_list, [](d_node& constraint) { constraint.marked = true; });
    for (node_list* list : {&p.unresolved_list, &p.resolved_list, &p.unknown_list})
        for_each_from_last(*list, [&](g_node& node) {
            if (const node_list* members = node.member_list()) for_each_from_last(*members, mark);
            mark(node);
        });
    for (r_node& radius : p.radius_list) radius.marked = true;
    for (e_node& equation : p.equation_list) equation.scratch |= 1;
}

void partition_notify_resolved(partition& p) {
    // Only internal nodes count themselves, and the kinds of the list's members are kept apart from them.
    constexpr kind_mask counted = kind_mask{1} << static_cast<int>(geometry_kind::internal);
    for (g_node* node : p.resolved_list.members_of_kinds(counted)) node->record_statistics();
}

void partition_refresh_change_kind(partition& p) {
    if (p.change_kind != pending_change::unknown) return;
    pending_change found = pending_change::none;
    for_each_in<walk_reads::data_only>(
        p, [&](d_node_base& constraint) { found = with_change(found, constraint.change_state); },
        p.constraint_list, p.radius_list, p.equation_list);
    for_each_node(p, [&](g_node& node) { found = with_change(found, node.longevity); });
    p.change_kind = found;
}

void partition_reset_dimension_flags(partition& p) {
    for_each_constraint(p, [](d_node& constraint) {
        clear_help_flags(constraint);
        update_dimension_chirality(constraint);
    });
}

void partition_reset_unsolved(partition& p, bool by_internal_status) {
    for_each_constraint(p, [&](d_node& constraint) {
        const bool satisfied = by_internal_status ? status_is_solved(constraint.status())
                                                  : d_status_is_satisfied(constraint.public_status);
        if (!satisfied) constraint.commit_dimension_positions();
    });
    for (node_list* list :
         {&p.resolved_list, &p.unknown_list, &p.unresolved_list, &p.unresolvable_list, &p.level_1_list})
        for (g_node& node : list->deep())
            if (!(by_internal_status ? status_is_resolved_or_defined(node.status())
                                     : public_status_is_defined(node)))
                node.refresh_mode_transform(false);
}

bool partition_prepare_profile_nodes(partition& p) {
    bool prepared = true;
    for_each_profile(p, [&](profile_node& profile) { prepared &= profile.prepare(); });
    return prepared;
}

void partition_reset_profile_nodes(partition& p) {
    for_each_profile(p, [](profile_node& profile) { profile.reset_state(); });
}

void partition_save_previous_statuses(partition& p) {
    for_each_node(p, [](g_node& node) { node.copy_status(); });
    for_each_reported_constraint(p, [](d_node_base& constraint) { constraint.save_previous_status(); });
}

void partition_keep_previous_state(partition& p) {
    for_each_node(p, [](g_node& node) {
        set_curve_cache(node, false);
        keep_previous_state(node);
    });
    for_each_reported_constraint(p, [](d_node_base& constraint) { constraint.save_previous_status(); });
}

void keep_previous_state(g_node& node) {
    node.copy_status();
    keep_inversion_as_previous(node);
}

void keep_previous_state_of_radii_equations_and_extension_constraints(partition& p) {
    for_each_in([](d_node_base& constraint) { constraint.save_previous_status(); }, p.radius_list,
                p.equation_list, p.extension_constraint_list);
}

void keep_previous_state_of_nodes_and_constraints(partition& p) {
    for_each_node(p, keep_previous_state);
    for_each_in<walk_reads::data_only>(
        p, [](d_node_base& constraint) { constraint.save_previous_status(); }, p.constraint_list);
}

void partition_swap_previous_statuses(partition& p) {
    for_each_node(p, [](g_node& node) { node.swap_first_status(); });
    for_each_reported_constraint(p, [](d_node_base& constraint) { constraint.swap_previous_status(); });
}

void partition_swap_saved_statuses(partition& p) {
    for_each_node(p, [](g_node& node) { node.swap_second_status(); });
    for_each_reported_constraint(p, [](d_node_base& constraint) { constraint.swap_saved_status(); });
}

void partition_clear_public_statuses(partition& p) {
    for_each_node(p, [](g_node& node) { node.public_status.current = G_UNKNOWN; });
    for_each_in<walk_reads::data_only>(
        p, [](d_node_base& constraint) { constraint.public_status = d_status::unknown; }, p.constraint_list,
        p.internal_constraint_list, p.radius_list, p.autodim_radius_list, p.internal_radius_list,
        p.equation_list, p.internal_equation_list);
}

void clear_inversions(partition& p) {
    for_each_inversion(p, [](inversion_state& state) { state = {}; });
}

void restore_previous_inversion(g_node& node) {
    inversion_state& state = node.geometry().inversion;
    state.now = state.settled;
}

void keep_inversion_as_previous(g_node& node) {
    inversion_state& state = node.geometry().inversion;
    state.settled = state.now;
}

void keep_inversions_as_previous(partition& p) { for_each_node(p, keep_inversion_as_previous); }

void swap_previous_inversions(partition& p) {
    for_each_inversion(p, [](inversion_state& state) { std::swap(state.now, state.settled); });
}

void swap_initial_inversions(partition& p) {
    for_each_inversion(p, [](inversion_state& state) { std::swap(state.now, state.saved); });
}

// Only parametric curves keep a cache.
void partition_enable_curve_caches(partition& p) {
    if (live_nodes_of_kind(geometry_kind::parametric) == 0) return;
    for_each_node(p, [](g_node& node) { set_curve_cache(node, true); });
}

void partition_disable_curve_caches(partition& p) {
    if (live_nodes_of_kind(geometry_kind::parametric) == 0) return;
    for_each_node(p, [](g_node& node) { set_curve_cache(node, false); });
}

void partition_refresh_parametric(partition& p) {
    if (p.counts.parametric_curves == 0) return;
    for (node_list* list : {&p.unknown_list, &p.resolved_list, &p.unresolved_list})
        refresh_parametric_nodes(*list, refresh_group::all);
}

bool partition_refresh_splines(partition& p, bool skip_refit, bool report) {
    const scoped_value suspended(current_context->regeneration_suspended, true);
    bool refreshed = true;
    for_each_spline(p, false, [&](spline_g_node& spline) {
        spline_pull_control_points(spline);
        if (depends_on_curve(spline)) refreshed &= spline_refresh_dependent(spline, skip_refit, report);
    });
    return refreshed;
}

void refresh_spline_data(partition& p) {
    for_each_spline(p, false, [](spline_g_node& spline) { spline_request_host_update(spline); });
}

void refresh_dependent_splines(partition& p) {
    for_each_spline(p, false, [](spline_g_node& spline) {
        if (depends_on_curve(spline)) spline_write_control_points(spline, true);
    });
}

void capture_previous_spline_records(partition& p, bool force) {
    for_each_spline(p, force,
                    [](spline_g_node& spline) { spline.curve().refresh_state(spline_slot::saved_a); });
}

void capture_initial_spline_records(partition& p, bool force) {
    for_each_spline(p, force,
                    [](spline_g_node& spline) { spline.curve().refresh_state(spline_slot::saved_b); });
}

void swap_spline_mode_records(partition& p) {
    for_each_spline(p, false, [](spline_g_node& spline) {
        spline.curve().swap_states(spline_slot::saved_a, spline_slot::saved_b);
    });
}

void reset_spline_mode_records(partition& p) {
    for_each_spline(p, false,
                    [](spline_g_node& spline) { spline.curve().refresh_state(current_spline_slot()); });
}

void restore_initial_spline_records(partition& p) {
    for_each_spline(p, false,
                    [](spline_g_node& spline) { spline.curve().write_back_state(spline_slot::saved_b); });
}

void partition_swap_spline_records(partition& p) {
    for_each_spline(p, false,
                    [](spline_g_node& spline) { spline.curve().exchange_state(spline_slot::saved_b); });
}

} // namespace rkn
