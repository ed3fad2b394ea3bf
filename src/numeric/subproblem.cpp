/*
 * Builds and ends a sub-problem and answers which nodes and constraints belong to it. Queries go
 * through lookup, which hands out sorted tables made from the lists of members, fixed members and
 * entries, and has them remade when they were forgotten or a list changed in size. The spans that
 * queries return point into these tables, so they must not be kept across a change of the lists.
 * Other functions find the record or node that stands for a given node. subproblem_hand_over
 * closes a solve: it passes nodes to the caller's lists and deletes the equations.
 */
#include "numeric/subproblem.h"

#include "foundation/short_stable_sort.h"
#include "graph/constraints/derivatives/equal_derivative.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "host/context.h"
#include "kinds/splines/spline_node.h"
#include "numeric/assembly/member_setup.h"
#include "numeric/entries.h"
#include "numeric/equations/equation.h"
#include "partition/partition.h"

#include <algorithm>
#include <functional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rkn {

// Only ever searched, so that no result depends on the order in which they are kept. Each is one sorted
// array, made once: a sub-problem is asked far more often than it changes.
struct subproblem::lookup_tables {
    // The nodes listed under each key, those of one key in the order they were listed.
    template <class Key>
    class groups {
    public:
        void reserve(std::size_t count) { listed_.reserve(count); }
        void add(Key key, g_node* node) { listed_.push_back({key, node}); }
        // Has to run after the last add and before the first query, as of() reads only the two
        // arrays filled here. Adding (7, a), (3, b), (7, c) gives keys 3, 7, 7 and nodes b, a, c.
        // The sort is stable, so a stays before c, and callers that take the front of a group get
        // the node listed first. std::less also orders unrelated pointers, which a plain < does
        // not guarantee.
        void settle() {
            short_stable_sort(listed_.begin(), listed_.end(),
                              [](const auto& a, const auto& b) { return std::less{}(a.first, b.first); });
            keys_.reserve(listed_.size());
            nodes_.reserve(listed_.size());
            for (const auto& [key, node] : listed_) keys_.push_back(key), nodes_.push_back(node);
            listed_ = {};
        }
        // Keys and nodes run in parallel, so the range found among the keys cuts the same range
        // out of the nodes. An unknown key gives an empty span.
        std::span<g_node* const> of(Key key) const {
            const auto [first, last] = std::equal_range(keys_.begin(), keys_.end(), key, std::less{});
            return std::span(nodes_).subspan(static_cast<std::size_t>(first - keys_.begin()),
                                             static_cast<std::size_t>(last - first));
        }

    private:
        std::vector<std::pair<Key, g_node*>> listed_; // until settled
        std::vector<Key> keys_;
        std::vector<g_node*> nodes_;
    };

    template <class T>
    class set {
    public:
        void reserve(std::size_t count) { items_.reserve(count); }
        void insert(const T* item) { items_.push_back(item); }
        void settle() { std::sort(items_.begin(), items_.end(), std::less{}); }
        bool contains(const T* item) const {
            return std::binary_search(items_.begin(), items_.end(), item, std::less{});
        }

    private:
        std::vector<const T*> items_;
    };

    // In the order members, fixed members, entries; lookup compares by these positions.
    std::array<std::size_t, 3> sizes{};
    // All that the tables are made of, in the order it is read; while it stands, a rebuild would make the
    // same.
    std::vector<std::uintptr_t> made_of;
    bool forgotten = false;
    set<g_node> members, fixed_members;
    set<d_node_base> entries;
    groups<int> clusters, locations;
    groups<const g_node*> originals;
    // Filled by remembered_for_location through a const sub-problem, hence mutable. The map does
    // not move its vectors when it grows, so spans into them outlast later insertions.
    mutable std::unordered_map<int, std::vector<g_node*>> remembered;
};

namespace {

// Records are tried in list order, each one before the items of its set. On a match within a set
// the item itself is returned, not the set that is listed; isolated items do not count.
g_node* first_in_cluster(const std::vector<member_record>& records, const g_node& node, bool look_into_sets) {
    for (const member_record& record : records) {
        if (same_cluster(*record.node, node)) return record.node;
        if (!look_into_sets || !record.node->member_list()) continue;
        for (g_node& item : *record.node->member_list())
            if (same_cluster(item, node) && !is_isolated(item)) return &item;
    }
    return nullptr;
}

// Visits the chosen nodes and what bundle edges join to them; `change` says whether a node was new.
template <class Change>
void walk_component(const subproblem& sub, bool with_fixed, bool with_members, bool follow, Change change) {
    node_stack pending;
    const auto start_from = [&](const std::vector<member_record>& records) {
        for (const member_record& record : records) {
            change(*record.node);
            if (follow) pending.push(record.node);
        }
    };
    if (with_fixed) start_from(sub.fixed_members);
    if (with_members) start_from(sub.members);
    // Far nodes are pushed only when `change` reports them as new, which is what ends the walk on
    // a ring of bundle edges. Starting nodes are pushed whatever it says, so a node marked earlier
    // still has its neighbours visited. Without `follow` the stack stays empty and only the
    // starting nodes are seen.
    while (!pending.empty())
        for (half_edge& edge : pending.pop()->all_edges())
            if (edge.constraint().bundle && !edge.both_detached() && change(edge.far_node()))
                pending.push(&edge.far_node());
}

} // namespace

subproblem::subproblem(g_node* owner_node, gather_scope gathering)
    : owner(owner_node), scope(gathering), length_tolerance(rkn::length_tolerance()) {
    constexpr double degrees_per_radian = 180 / pi;
    // Building a sub-problem writes to the current settings, not just to itself. If the linear
    // resolution is 1000 times the angular one, the scale is 0.001 * 57.3 * 1000, about 57.3.
    current_settings().angle_scale = 0.001 * degrees_per_radian * res_linear() / res_angular();
    current_settings().curvature_scale = 1.0;
    if (partition_counts* counts = partition_scope::counts_or_null()) counts->subproblem_built = true;
}

void subproblem::forget_lookup() {
    // The tables are only flagged, not freed, so that remake_lookup can still compare them with
    // the lists and keep them.
    if (lookup_) lookup_->forgotten = true;
}

void subproblem::forget_constraint(const d_node_base& constraint) {
    const auto names = [&](const d_node_base* node) { return node == &constraint; };
    // The other lists are searched only when an entry named the constraint; without one the call
    // changes nothing, and the tables stand.
    if (std::erase_if(entries, [&](const constraint_entry& entry) { return names(entry.node); }) == 0) return;
    for (equation_list* list :
         {&equations, &pending_equations, &inequality_watches, &objective_terms, &gradient_terms})
        list->remove_if([&](const auto& equation) { return names(equation->constraint()); });
    std::erase_if(relations, names);
    std::erase_if(repeating, names);
    std::erase_if(distance_lines, [&](const auto& measured) { return names(measured.first); });
    forget_lookup();
}

subproblem::~subproblem() {
    delete_equations(*this);
    subproblem_release_anchors(*this);
}

// Everything that remake_lookup reads from the lists has to be put in here too, or a change of it
// would leave old tables in use. Each part starts with its size, so equal sequences mean equal
// lists. One fixed member, two members and three entries give 2 + 8 + 6 + 3 = 19 values.
std::vector<std::uintptr_t> subproblem::lookup_inputs() const {
    std::vector<std::uintptr_t> inputs;
    inputs.reserve(2 * fixed_members.size() + 4 * members.size() + 2 * entries.size() + 3);
    const auto add = [&](const auto* pointer) {
        inputs.push_back(reinterpret_cast<std::uintptr_t>(pointer));
    };
    const auto add_id = [&](int id) {
        inputs.push_back(static_cast<std::uintptr_t>(static_cast<unsigned>(id)));
    };
    inputs.push_back(fixed_members.size());
    for (const member_record& record : fixed_members) {
        add(record.node);
        add_id(record.node->location_id());
    }
    inputs.push_back(members.size());
    for (const member_record& record : members) {
        add(record.node);
        add_id(record.node->location_id());
        add_id(record.node->cluster_id());
        add(&record.node->original_node());
    }
    inputs.push_back(entries.size());
    for (const constraint_entry& entry : entries) {
        add(entry.node);
        d_node* constraint = entry.node->as_d_node();
        add(constraint && constraint->derivative_link() ? constraint->derivative_link()->source : nullptr);
    }
    return inputs;
}

// Called at every query, so tables that still stand are handed back before anything of a rebuild is set up.
const subproblem::lookup_tables& subproblem::lookup() const {
    const lookup_tables* tables = lookup_.get();
    // The sizes catch a list that grew or shrank without notice. A change that keeps all three
    // sizes, such as a swapped node or a new location id, is seen only after forget_lookup.
    if (tables && !tables->forgotten && tables->sizes[0] == members.size() &&
        tables->sizes[1] == fixed_members.size() && tables->sizes[2] == entries.size())
        return *tables;
    return remake_lookup();
}

// Each assembly forgets the tables, as it may change the lists, but most leave them as they were.
const subproblem::lookup_tables& subproblem::remake_lookup() const {
    const std::array sizes{members.size(), fixed_members.size(), entries.size()};
    std::vector<std::uintptr_t> inputs = lookup_inputs();
    // Equal inputs would sort into equal tables, so the old ones are taken up again. The
    // remembered answers are dropped all the same, since they come from a caller's function that
    // may read more than these inputs.
    if (lookup_ && lookup_->made_of == inputs) {
        lookup_->forgotten = false;
        lookup_->sizes = sizes;
        lookup_->remembered.clear();
        return *lookup_;
    }
    // This frees the former tables, and with them all spans that were handed out from them.
    lookup_ = std::make_unique<lookup_tables>();
    lookup_tables& tables = *lookup_;
    tables.sizes = sizes;
    tables.made_of = std::move(inputs);
    // Each table is given its room at once, which no list outgrows.
    const std::size_t listed = members.size() + fixed_members.size();
    tables.members.reserve(members.size());
    tables.fixed_members.reserve(fixed_members.size());
    // Twice the entries, because each may bring the source of its derivative link along.
    tables.entries.reserve(2 * entries.size());
    tables.clusters.reserve(members.size());
    tables.locations.reserve(listed);
    tables.originals.reserve(members.size());
    // Fixed members are added before members, so they also come first in each location group. A
    // location id of 0 puts a node in no group, and neither does a cluster id of 0 or less.
    for (const member_record& record : fixed_members) {
        g_node& node = *record.node;
        tables.fixed_members.insert(&node);
        if (node.location_id() != 0) tables.locations.add(node.location_id(), &node);
    }
    for (const member_record& record : members) {
        g_node& node = *record.node;
        tables.members.insert(&node);
        if (node.location_id() != 0) tables.locations.add(node.location_id(), &node);
        if (node.cluster_id() > 0) tables.clusters.add(node.cluster_id(), &node);
        tables.originals.add(&node.original_node(), &node);
    }
    for (const constraint_entry& entry : entries) {
        tables.entries.insert(entry.node);
        d_node* constraint = entry.node->as_d_node();
        // The source of a derivative link counts as an entry as well, so subproblem_has_entry says
        // yes to it even when no record in the list names it.
        if (constraint && constraint->derivative_link())
            tables.entries.insert(constraint->derivative_link()->source);
    }
    tables.members.settle();
    tables.fixed_members.settle();
    tables.entries.settle();
    tables.clusters.settle();
    tables.locations.settle();
    tables.originals.settle();
    return tables;
}

bool subproblem_has_member(const subproblem& sub, const g_node& node) {
    return sub.lookup().members.contains(&node);
}

bool subproblem_has_fixed_member(const subproblem& sub, const g_node& node) {
    return sub.lookup().fixed_members.contains(&node);
}

bool subproblem_has_entry(const subproblem& sub, const d_node_base& constraint) {
    return sub.lookup().entries.contains(&constraint);
}

g_node* subproblem_distance_line(const subproblem& sub, const d_node& distance) {
    for (const auto& [measured, line] : sub.distance_lines)
        if (measured == &distance) return line;
    return nullptr;
}

// Holds members only, in list order, whereas members_at_location includes the fixed members.
std::span<g_node* const> members_of_cluster(const subproblem& sub, const g_node& node) {
    return sub.lookup().clusters.of(node.cluster_id());
}

std::span<g_node* const> members_at_location(const subproblem& sub, const g_node& node) {
    return sub.lookup().locations.of(node.location_id());
}

std::span<g_node* const> remembered_for_location(const subproblem& sub, const g_node& node,
                                                 location_fill fill) {
    const subproblem::lookup_tables& tables = sub.lookup();
    // `fill` runs once for each location until the tables are remade. The key is the location
    // alone, so all callers for one sub-problem have to pass the same function; a second one would
    // get the answer of the first.
    const auto [found, is_new] = tables.remembered.try_emplace(node.location_id());
    if (is_new) fill(sub, tables.locations.of(node.location_id()), found->second);
    return found->second;
}

std::span<g_node* const> members_of_original(const subproblem& sub, const g_node& node) {
    return sub.lookup().originals.of(&node.original_node());
}

// Gives a list of its own in entry order, without the entries that are no d_node, so a caller can
// go on walking it while it detaches constraints.
std::vector<d_node*> constraints_of(const subproblem& sub) {
    std::vector<d_node*> constraints;
    constraints.reserve(sub.entries.size());
    for (const constraint_entry& entry : sub.entries)
        if (d_node* constraint = entry.node->as_d_node()) constraints.push_back(constraint);
    return constraints;
}

namespace {

// The set itself, one of its members, or a member of a set within it.
bool lies_in(const g_node& node, const g_node& set) {
    for (const g_node* at = &node; at; at = at->parent_set())
        if (at == &set) return true;
    return false;
}

} // namespace

bool an_entry_reaches(const subproblem& sub, const g_node& set) {
    for (const constraint_entry& entry : sub.entries) {
        // A radius entry reaches through the node that has the radius, a constraint through either
        // of its ends. Entries of other kinds are not looked at.
        if (const r_node* radius = entry.node->as_r_node(); radius && lies_in(radius->node(), set))
            return true;
        if (const d_node* constraint = entry.node->as_d_node())
            for (const half_edge* end : ends_of(*constraint))
                if (lies_in(end->node(), set)) return true;
    }
    return false;
}

bool is_inequality_entry(const constraint_entry& entry) {
    const e_node* equation = entry.node->as_e_node();
    return equation && equation->is_inequality();
}

bool is_interpolation_driven(const g_node& node) {
    const spline_g_node* spline = node_cast<spline_g_node>(node);
    return spline && spline->is_interp_dependent();
}

bool coincides_by_construction(const d_node& constraint) {
    const auto holds_on = [&](const g_node& end) {
        const spline_g_node* spline = node_cast<spline_g_node>(end);
        // It is not enough that the end is an interpolated spline: one of its conditions must hold
        // this very constraint as its coincidence link, compared by address.
        return spline && spline->is_interp_dependent() &&
               any_of(spline->conditions(), [&](const interpolation_condition* condition) {
                   return condition->links.coincidence &&
                          &condition->links.coincidence->constraint() == &constraint;
               });
    };
    return holds_on(constraint.first()) || holds_on(constraint.second());
}

derivative_record* node_equation_data(const g_node& node) {
    return node.member ? &node.member->derivatives : nullptr;
}

// A carried node answers with its parent set's record when the set has one. After that a single
// merge step is taken, so the result is the final record only as long as merged records do not
// form chains.
member_record* member_record_of(const g_node& node) {
    member_record* record = node.member;
    if (record && record->role == member_role::carried && node.parent_set() && node.parent_set()->member)
        record = node.parent_set()->member;
    return record && record->merged_into ? record->merged_into : record;
}

// Unlike member_record_of, this leaves fixed, frozen and set-owned nodes as they are, even if
// their record is merged.
g_node& member_node_of(g_node& node) {
    if (!node.member || !node.member->merged_into || node.is_fixed_or_frozen() || node.parent_set())
        return node;
    return *node.member->merged_into->node;
}

g_node* member_node_for_identity(const subproblem& sub, g_node& node) {
    // In snapshot mode without direct lookup the records are scanned, sets included, and the
    // node's own member record is not consulted. Otherwise a node with a record stands for itself,
    // and then the first member of its cluster is taken. Fixed members are the last resort in both
    // cases, and null means that nothing matches.
    const bool look_into_sets = current_context->snapshot_mode && !sub.direct_member_lookup();
    if (look_into_sets) {
        if (g_node* member = first_in_cluster(sub.members, node, true)) return member;
    } else {
        if (node.member) return &node;
        if (const auto identical = members_of_cluster(sub, node); !identical.empty())
            return identical.front();
    }
    return first_in_cluster(sub.fixed_members, node, look_into_sets);
}

g_node& subproblem_identity_representative(const subproblem& sub, g_node& node) {
    const auto identical = members_of_cluster(sub, node);
    // Members of one cluster all get the same answer, the one listed first, because the groups
    // keep list order. A node that is no member, or that has no cluster, is its own
    // representative.
    return subproblem_has_member(sub, node) && !identical.empty() ? *identical.front() : node;
}

void subproblem_detect_constrained(subproblem& sub) {
    for (d_node* constraint : constraints_of(sub)) sub.constrained |= constraint->constrained_solve_flag();
}

bool subproblem_chirality_decided(subproblem& sub) {
    // Tests whether an answer is stored, not what it is, so a stored false is kept as well. The
    // first call therefore has to wait until the fixed members and fully_determined are final.
    if (!sub.chirality_decided)
        sub.chirality_decided =
            sub.fully_determined && sub.fixed_members.size() >= 3 &&
            all_of(sub.fixed_members, [](const member_record& fixed) {
                return fixed.node->is_held_geometry() || fixed.node->is(node_status::well_defined);
            });
    return *sub.chirality_decided;
}

void subproblem_mark_component(const subproblem& sub, traversal_mark& mark, bool with_fixed,
                               bool with_members, bool follow_bundles) {
    walk_component(sub, with_fixed, with_members, follow_bundles,
                   [&](g_node& node) { return mark.set(node); });
}

// Goes in stages over whole lists: every entry gets its status and is detached from outside before
// the first one is passed on or notifies its neighbours, so these meet a finished state. The
// constrained flags are collected before the entries are released.
void subproblem_hand_over(subproblem& sub, node_list& resolved, node_list& unknown) {
    for (const member_record& member : sub.members) member.node->mark_resolved(sub, unknown);
    subproblem_detect_constrained(sub);
    for (const constraint_entry& entry : sub.entries) {
        entry.node->set_status(node_status::resolved);
        entry.node->set_status_and_release(node_status::resolved);
        entry.node->detach_outside(sub);
    }
    for (const constraint_entry& entry : sub.entries) {
        entry.node->pass_if_unlinked(unknown);
        entry.node->notify_outside(sub, unknown);
    }
    for (const member_record& member : sub.members) member.node->move_to(resolved);
    // Relations get the status and the outside calls of the entries, but are neither released nor
    // passed to `unknown` by themselves.
    for (d_node* relation : sub.relations) {
        relation->set_status(node_status::resolved);
        relation->detach_outside(sub);
        relation->notify_outside(sub, unknown);
    }
    // An offset node, or one that has offsets, queues the root of its offsets, so that the rest of
    // that family is looked at again.
    for (const member_record& member : sub.members)
        if (member.node->is_offset_node() || !member.node->offsets().empty())
            member.node->offset_root_node().queue_for_resolution(unknown);

    // Rows that a tie has made needless do not count against the partition's freedoms.
    if (partition* part = resolved.owner_partition())
        for (const auto& equation : sub.equations) part->set_pruned_count += equation->extra_rows();

    // Only now may the equations go, as the count of extra rows above still reads them. The
    // sub-problem itself lives on and is prepared and reordered again.
    delete_equations(sub);
    subproblem_prepare(sub);
    member_reorder(sub);
}

} // namespace rkn
