/*
 * Builds the palm tree that the cluster search cuts, puts it in order for the path search and
 * keeps the groups into which its links fall. A tree link is added once its child is finished, so
 * low points and descendant counts travel from the leaves to the root. `prepare_path_search` then
 * orders the links and, unless the cut is along a direction, renumbers the records. Groups may
 * later merge into the one they hang on, and a link finds its present group by following those
 * merges.
 */
#include "partition/cluster/cluster_graph.h"

#include "foundation/short_stable_sort.h"

#include <algorithm>
#include <utility>

namespace rkn {
namespace {

cluster_record* lower(cluster_record* a, cluster_record* b) { return b->number < a->number ? b : a; }

// `low2` has to stay the second lowest, distinct from `low1`. With v at (3, 5) and w at (1, 4), v
// becomes (1, 3), its old `low1` moving down. With w at (3, 4), the equal `low1` is passed over
// and v becomes (3, 4).
void take_low_points_of_child(cluster_record& v, const cluster_record& w) {
    if (w.low1->number < v.low1->number) {
        v.low2 = lower(w.low2, v.low1);
        v.low1 = w.low1;
    } else {
        v.low2 = lower(v.low2, w.low1->number > v.low1->number ? w.low1 : w.low2);
    }
}

// A frond to the vertex that is `low1` already changes nothing. From (4, 6), a frond to 2 gives
// (2, 4), one to 5 gives (4, 5) and one to 4 leaves (4, 6).
void take_low_point_of_frond(cluster_record& v, cluster_record& w) {
    if (w.number < v.low1->number)
        v.low2 = std::exchange(v.low1, &w);
    else if (w.number > v.low1->number)
        v.low2 = lower(v.low2, &w);
}

// Links that reach equally low are ordered by kind. From record 7 with all of them reaching 2, a
// child whose `low2` is 4 gets 6, a frond gets 7 and a child whose `low2` is 7 gets 8.
int path_search_key(const cluster_link& link) {
    const cluster_record& w = *link.target;
    if (!link.tree) return 3 * w.number + 1;
    return 3 * w.low1->number + (w.low2->number < link.source->number ? 0 : 2);
}

// Each link that passes is moved to the front in its turn, which reverses them.
template <class Links, class Test>
void bring_to_front(Links& links, Test passes) {
    std::reverse(links.begin(), std::stable_partition(links.begin(), links.end(), passes));
}

} // namespace

// Until `add_tree_link` has run for it, any record answers itself, not only the root.
cluster_record& cluster_record::parent() { return parent_link ? *parent_link->source : *this; }

cluster_group* cluster_link::group() {
    if (!first_group) return nullptr;
    // The second loop shortens the way for later calls. If A was merged into B and B into C, a
    // link first put in A ends with `first_group` at C, and A and B both point straight to C.
    cluster_group* holder = first_group;
    while (holder->merged_into) holder = holder->merged_into;
    while (first_group != holder) first_group = std::exchange(first_group->merged_into, holder);
    return holder;
}

void link_chain::push_front(cluster_link& link) {
    link.previous_in_group = nullptr;
    link.next_in_group = first_;
    (first_ ? first_->previous_in_group : last_) = &link;
    first_ = &link;
    ++size_;
}

cluster_link* link_chain::erase(cluster_link& link) {
    cluster_link* const next = link.next_in_group;
    (link.previous_in_group ? link.previous_in_group->next_in_group : first_) = next;
    (next ? next->previous_in_group : last_) = link.previous_in_group;
    link.previous_in_group = link.next_in_group = nullptr;
    --size_;
    return next;
}

// `place` must be on this chain. The moved links keep their `first_group`; `merged_into` of the
// old group is what leads them to the new one.
void link_chain::splice(cluster_link* place, link_chain& other) {
    if (other.empty()) return;
    cluster_link* const before = place ? place->previous_in_group : last_;
    other.first_->previous_in_group = before;
    (before ? before->next_in_group : first_) = other.first_;
    other.last_->next_in_group = place;
    (place ? place->previous_in_group : last_) = other.last_;
    size_ += other.size_;
    other = link_chain();
}

void cluster_group::add(cluster_link& link) {
    link.first_group = this;
    links.push_front(link);
    // Adding one link at a time, a polygon is kept only up to three links; the fourth makes it
    // triconnected.
    if (kind == shape::polygon && links.size() >= 4) kind = shape::triconnected;
}

// Null also where earlier merges have already brought both sides into one group, and for a merged
// group, whose links are gone.
cluster_group* cluster_group::neighbour() const {
    if (links.empty()) return nullptr;
    cluster_link* across = role == attachment::separation_pair ? first_link()->twin : separating_link;
    cluster_group* other = across ? across->group() : nullptr;
    return other == this ? nullptr : other;
}

void cluster_group::merge_into_neighbour() {
    cluster_group* other = neighbour();
    if (!other) return;
    cluster_link* place = nullptr;
    if (role == attachment::separation_pair) {
        // Both virtual links of the pair disappear. The twin goes first, since it is found through
        // the link that `pop_front` removes, and the link after it marks where the others are put
        // in.
        place = other->links.erase(*first_link()->twin);
        links.pop_front();
    }
    other->links.splice(place, links);
    // Two triangles joined at a pair keep 2 + 2 = 4 links and remain a polygon; groups of
    // different kinds become triconnected.
    if (other->kind != kind) other->kind = shape::triconnected;
    merged_into = other;
}

cluster_record& cluster_graph::add_record(g_node* node) {
    // Numbers begin at 1 in order of creation. A deque does not move its elements as it grows at
    // the end, so `low1 = this` and the pointers between records hold.
    return records.emplace_back(node, static_cast<int>(records.size()) + 1);
}

cluster_link& cluster_graph::add_virtual_link(cluster_record& source, cluster_record& target) {
    // It enters no record's `links` and no degree, so a walk over the records does not meet it.
    return links_.emplace_back(cluster_link{.source = &source, .target = &target});
}

cluster_link& cluster_graph::add_link(cluster_record& source, cluster_record& target, link_kind kind,
                                      half_edge* edge) {
    cluster_link& link = add_virtual_link(source, target);
    link.kind = kind;
    link.edge = edge;
    source.links.push_back(&link);
    ++source.degree;
    ++target.degree;
    return link;
}

cluster_link& cluster_graph::add_tree_link(cluster_record& parent, cluster_record& child, link_kind kind,
                                           half_edge* edge) {
    // The child must be finished, as its descendants and low points are read here once and not
    // again.
    parent.descendants += child.descendants;
    if (!along_direction) {
        take_low_points_of_child(parent, child);
    } else if (child.barrier) {
        parent.low2 = &child;
    } else {
        parent.low1 = lower(parent.low1, child.low1);
        // Along a direction, a `low2` that points to its own record means that no barrier has been
        // reached yet.
        if (parent.low2 == &parent && child.low2 != &child) parent.low2 = child.low2;
    }
    cluster_link& link = add_link(parent, child, kind, edge);
    link.tree = !child.barrier;
    child.parent_link = &link;
    return link;
}

cluster_link& cluster_graph::add_frond(cluster_record& source, cluster_record& target, link_kind kind,
                                       half_edge* edge) {
    if (!along_direction)
        take_low_point_of_frond(source, target);
    else if (target.barrier)
        source.low2 = &target;
    else
        source.low1 = lower(source.low1, &target);
    return add_link(source, target, kind, edge);
}

bool cluster_graph::is_cut_split(const cluster_record& parent, const cluster_record& child) const {
    if (along_direction) return parent.number == 1 && child.number == 2;
    // With the parent at 4, a child whose `low1` is 4 or 5 is split off, while one that reaches 2
    // is not. At the root this holds for every child.
    return child.low1->number >= parent.number;
}

bool cluster_graph::same_vertex(const cluster_record& a, const cluster_record& b) const {
    if (!along_direction) return &a == &b;
    return a.barrier && b.barrier && !a.ground && !b.ground;
}

void cluster_graph::prepare_path_search() {
    for (cluster_record& record : records) std::reverse(record.links.begin(), record.links.end());
    if (along_direction) return sort_barriers_first();
    // The sort keys need the numbers of the search, so sorting comes before renumbering. Low
    // points are pointers and follow the new numbers by themselves.
    sort_by_low_points();
    renumber();
}

void cluster_graph::sort_by_low_points() {
    for (cluster_record& record : records)
        short_stable_sort(record.links.begin(), record.links.end(), [](cluster_link* a, cluster_link* b) {
            return path_search_key(*a) < path_search_key(*b);
        });
}

void cluster_graph::sort_barriers_first() {
    for (cluster_record& record : records) {
        bring_to_front(record.links, [](cluster_link* link) { return link->target->barrier; });
        // This second pass puts the links that reach above the record before the barriers. With U
        // for those, B for barriers and x for the rest, x B1 U1 B2 U2 ends as U2 U1 B2 B1 x.
        bring_to_front(record.links, [&](cluster_link* link) {
            return !link->target->barrier && link->target->low1->number < record.number;
        });
        for (cluster_link* link : record.links)
            if (link->tree) record.pending_child = link->target;
    }
}

// A record is numbered as the walk leaves it, downwards, so that the child visited first has the highest
// numbers.
void cluster_graph::renumber() {
    struct visit {
        cluster_record* record;
        std::size_t next = 0;
        bool first_child_found = false;
    };
    // A root whose first child is A and second is B, both leaves, gives A 3, B 2 and itself 1.
    int next_number = static_cast<int>(records.size());
    bool path_starts = true;
    small_vector<visit, 32> path{{&root()}}; // a shallow tree's stays on the stack
    while (!path.empty()) {
        visit& top = path.back();
        cluster_record& v = *top.record;
        if (top.next == static_cast<std::size_t>(v.links.size())) {
            // A path normally ends with a link that is not a tree link; a record without links
            // ends it too, so the next link starts a new one.
            if (v.links.empty()) path_starts = true;
            v.number = next_number--;
            path.pop_back();
            continue;
        }
        cluster_link& link = *v.links[static_cast<int>(top.next++)];
        cluster_record& w = *link.target;
        // The first target that is not the parent is kept; the parent remains only if no other
        // target follows.
        if (!top.first_child_found) {
            v.first_child = &w;
            top.first_child_found = &w != &v.parent();
        }
        link.starts_path = std::exchange(path_starts, !link.tree);
        if (link.tree) {
            // Both records are still on the path and so carry their search numbers, which keeps
            // the comparison in `is_cut_split` consistent. `top` must not be used after the push,
            // which may move the stack.
            if (!is_cut_split(v, w)) v.pending_child = &w;
            path.push_back({&w});
        } else if (!w.high) {
            w.high = &v;
        }
    }
}

} // namespace rkn
