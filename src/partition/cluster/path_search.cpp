/*
 * Splits a cluster graph into groups with one depth-first search over its numbered records. Links
 * wait on edges_ until the search comes back along a tree link; the branch just finished then lies
 * on top, and popping it cuts it off. Where a pair of records separates a group, two virtual links
 * that are each other's twin join the pair: one goes into the group, the other stands for the
 * group in what is left. candidates_ keeps the pairs that may still separate something on the
 * current path. Once the search is over, remembered links are brought up to date and like
 * neighbours merged.
 */
#include "partition/cluster/path_search.h"

#include "foundation/deep_call.h"
#include "foundation/stack.h"
#include "partition/cluster/cluster_graph.h"

#include <algorithm>
#include <utility>

namespace rkn {
namespace {

using shape = cluster_group::shape;
using attachment = cluster_group::attachment;
using record = cluster_record;

// Records a and b may separate the records numbered up to `highest` that lie between them. Without records,
// it marks the end of a path's own candidates.
struct candidate_pair {
    // The range ends here and begins at a's number, see split_candidate.
    int highest = 0;
    // The end nearer the root, with the lower number; null only in a marker.
    record* a = nullptr;
    record* b = nullptr;
};

void change_degrees(const cluster_link& link, int change) {
    link.source->degree += change;
    link.target->degree += change;
}

class path_search {
public:
    path_search(cluster_graph& graph, bool (*may_separate)(const record&))
        : graph_(graph), may_separate_(may_separate) {}

    deep_call search(record& v);

private:
    void enter_tree_arc(const cluster_link& link);
    void leave_tree_arc(const cluster_link& link);
    void push_candidate(int highest, record& a, record& b);
    // False on a marker as well, so a path does not touch the candidates of the path that it
    // branched from.
    bool has_candidate() const { return !candidates_.empty() && candidates_.top().a; }

    void split_at_cut(record& v, record& w);
    record& split_type_2_pairs(record& v, record& child);
    cluster_link& split_chain_link(record& v, cluster_group& group, stack<cluster_link*>& parallel);
    cluster_link& split_candidate(cluster_group& group, stack<cluster_link*>& parallel);
    void split_type_1_pair(record& v, record& w);
    void split_at_barrier(record& v, record& w);
    void split_parallel_links(record& v, record& x);

    cluster_group& new_group(shape kind, attachment role = attachment::separation_pair) {
        return graph_.groups.emplace_back(kind, role);
    }
    cluster_link& close_group(cluster_group& group, record& source, record& target);
    cluster_link& bond_with_top(cluster_link& link);
    void bond_with_parent_link(record& v, cluster_group& bond, cluster_link* other = nullptr);

    void push_edge(cluster_link& link) {
        change_degrees(link, +1);
        edges_.push(&link);
    }
    cluster_link& pop_edge() {
        change_degrees(*edges_.top(), -1);
        return *edges_.pop();
    }
    template <class Test>
    bool top_edge(Test passes) {
        return !edges_.empty() && passes(*edges_.top());
    }
    // Stops at the first link without an end in w's subtree, so the branch must lie unbroken on
    // top of the stack. The tree link into w goes along if it is still there, because w is its
    // target.
    void take_subtree(cluster_group& group, const record& w) {
        while (top_edge(
            [&](cluster_link& e) { return w.subtree_holds(*e.source) || w.subtree_holds(*e.target); }))
            group.add(pop_edge());
    }

    cluster_graph& graph_;
    bool (*may_separate_)(const record&);
    stack<cluster_link*> edges_;
    // Above the latest marker the number of a never falls from bottom to top; push_candidate keeps
    // it so.
    stack<candidate_pair> candidates_;
};

deep_call path_search::search(record& v) {
    record* previous = nullptr;
    bool parallel_run = false;
    bool root_pair = false;
    // Links to the same vertex must stand side by side in v.links, because a run of parallels is
    // closed as soon as the target changes.
    for (cluster_link* link : v.links) {
        record& w = *link->target;
        const bool same = previous && graph_.same_vertex(w, *previous);
        if (parallel_run && !same) {
            // The run between records 1 and 2 is left for the root group instead of a bond.
            // Pointing pending_child at v itself marks this for split_at_barrier.
            if (root_pair)
                v.pending_child = &v;
            else
                split_parallel_links(v, *previous);
            parallel_run = false;
        }
        previous = &w;

        if (link->tree) {
            enter_tree_arc(*link);
            // The branch below w is finished before the tree link is pushed, so that link lies on
            // top of its branch, where the split methods expect it.
            co_await search(w);
            edges_.push(link);
            if (graph_.is_cut_split(v, w))
                split_at_cut(v, w);
            else if (graph_.along_direction)
                split_at_barrier(v, w);
            else
                split_type_1_pair(v, split_type_2_pairs(v, w));
            // Must follow the splits, which still need the candidates that this drops.
            leave_tree_arc(*link);
            continue;
        }

        if (v.number == 1 && w.number == 2) root_pair = true;
        if (link->starts_path) push_candidate(v.number, w, v);
        // A link to the parent's vertex already runs parallel to v's parent link, so one is enough
        // for a run; towards other vertices it takes two in a row.
        if (!graph_.same_vertex(w, v.parent())) {
            if (same) parallel_run = true;
        } else if (v.low1->number < v.parent().number || v.pending_child->number > v.number) {
            if (v.parent().number == 1 && v.number == 2)
                v.pending_child = &v;
            else
                parallel_run = true;
        }
        // No change_degrees here: the degrees must count the graph's own links before the search
        // starts.
        edges_.push(link);
    }

    if (root_pair) {
        cluster_group& rest = new_group(shape::polygon, attachment::root);
        while (!edges_.empty()) rest.add(*edges_.pop());
    } else if (parallel_run) {
        // No further link follows to close the last run.
        split_parallel_links(v, *previous);
    }
}

// Takes in the candidates whose a lies below the new one, so that one wider pair replaces them.
// Pushing highest 5, a 1, b 5 onto {9, 4, 6} above {12, 2, 8} pops both and leaves {12, 1, 8}: the
// largest range, the new a, and the b of the last one popped.
void path_search::push_candidate(int highest, record& a, record& b) {
    candidate_pair pair{highest, &a, &b};
    while (has_candidate() && candidates_.top().a->number > a.number) {
        const candidate_pair covered = candidates_.pop();
        pair.highest = std::max(pair.highest, covered.highest);
        pair.b = covered.b;
    }
    candidates_.push(pair);
}

void path_search::enter_tree_arc(const cluster_link& link) {
    if (!link.starts_path) return;
    record &v = *link.source, &w = *link.target;
    // The sum is the last number in w's branch: number 5 with 3 descendants gives 7, for 5, 6 and
    // 7.
    if (!graph_.is_cut_split(v, w)) push_candidate(w.number + w.descendants - 1, *w.low1, v);
    // The marker goes above the candidate just pushed, which therefore outlives the new path.
    candidates_.push({});
}

void path_search::leave_tree_arc(const cluster_link& link) {
    const record &v = *link.source, &w = *link.target;
    // Drops what the path left behind, down to its marker and including it.
    if (link.starts_path)
        while (!candidates_.empty() && candidates_.pop().a) {
        }
    if (graph_.is_cut_split(v, w) || !v.high) return;
    // A frond into v from beyond a candidate's range bridges it.
    while (has_candidate() && candidates_.top().a->number < v.number &&
           candidates_.top().b->number > v.number && v.high->number > candidates_.top().highest)
        candidates_.pop();
}

void path_search::split_at_cut(record& v, record& w) {
    const bool is_root = v.number == 1 && w.number == 2;
    cluster_group& group = new_group(shape::polygon, is_root ? attachment::root : attachment::cut_record);
    group.cut = &v;
    group.separating_link = v.parent_link;
    // The root has no parent link, so its link to record 2 serves instead. Without such a link the
    // field stays null, which follow_separating_copies allows for.
    if (!v.parent_link)
        for (cluster_link* link : v.links)
            if (link->target->number == 2) {
                group.separating_link = link;
                break;
            }

    cluster_link& tree_link = pop_edge();
    if (is_root)
        while (!edges_.empty()) group.add(pop_edge());
    else
        take_subtree(group, w);
    // Has to be tested before the tree link is added, since that one runs from v to w. An empty
    // group passes too, so a branch of one link is a bond.
    const bool is_bond = std::all_of(group.links.begin(), group.links.end(),
                                     [&](cluster_link* link) { return link->runs(w, v); });
    group.add(tree_link);
    if (is_bond) group.kind = shape::bond;
}

// Puts one of a pair of virtual links into the group and answers the other, which stands for the group.
cluster_link& path_search::close_group(cluster_group& group, record& source, record& target) {
    // Twins and stacks hold links by address, so the graph must not move links when it adds more.
    // The outside link is on no stack yet: the caller pushes it or puts it into a bond.
    cluster_link& inside = graph_.add_virtual_link(source, target);
    cluster_link& outside = graph_.add_virtual_link(source, target);
    inside.twin = &outside;
    outside.twin = &inside;
    group.add(inside);
    return outside;
}

// The caller must have checked that the top link joins the same ends as `link`. That one was never
// pushed, so only the top is popped.
cluster_link& path_search::bond_with_top(cluster_link& link) {
    cluster_group& bond = new_group(shape::bond);
    bond.add(pop_edge());
    bond.add(link);
    return close_group(bond, *link.source, *link.target);
}

// The search has yet to return along v's parent link, so that link stays in the tree and stands for the bond,
// while a copy of it goes into the bond.
void path_search::bond_with_parent_link(record& v, cluster_group& bond, cluster_link* other) {
    cluster_link& original = *v.parent_link;
    cluster_link& copy = graph_.add_virtual_link(*original.source, v);
    // Kind and edge move to the copy, which leaves the original a plain virtual link without a
    // constraint of its own.
    copy.kind = std::exchange(original.kind, link_kind::constraint);
    copy.edge = std::exchange(original.edge, nullptr);
    copy.twin = original.twin;
    // The group at the other end of an old twin must now find the copy. Without a twin, `copy`
    // leads follow_separating_copies to the link that holds the constraint. Both need the old
    // twin, so this comes before original.twin is set anew.
    if (copy.twin)
        copy.twin->twin = &copy;
    else
        original.copy = &copy;
    bond.add(copy);
    if (other) bond.add(*other);

    cluster_link& inside = graph_.add_virtual_link(v, *original.source);
    inside.twin = &original;
    original.twin = &inside;
    bond.add(inside);
}

// The child has just two links, to v and to its own child: they are cut off as a triangle.
cluster_link& path_search::split_chain_link(record& v, cluster_group& group, stack<cluster_link*>& parallel) {
    group.add(pop_edge());
    record& x = *edges_.top()->target;
    group.add(pop_edge());
    if (top_edge([&](cluster_link& e) { return e.runs(x, v); })) parallel.push(&pop_edge());
    return close_group(group, v, x);
}

cluster_link& path_search::split_candidate(cluster_group& group, stack<cluster_link*>& parallel) {
    const candidate_pair pair = candidates_.pop();
    const auto within = [&](const record* r) {
        return r->number >= pair.a->number && r->number <= pair.highest;
    };
    // With a at 3 and highest 8, a link from 5 to 8 is taken, while one from 5 to 1 ends the loop.
    while (top_edge([&](cluster_link& e) { return within(e.source) && within(e.target); })) {
        cluster_link& link = pop_edge();
        if (link.joins(*pair.a, *pair.b))
            parallel.push(&link);
        else
            group.add(link);
    }
    return close_group(group, *pair.a, *pair.b);
}

// Cuts off whatever lies between v and a record further down the same branch; answers v's child afterwards.
record& path_search::split_type_2_pairs(record& v, record& child) {
    for (record* w = &child;;) {
        // first_child can also name a record further up, so the numbers must show that w really
        // goes on downwards.
        const bool is_chain_link = w->degree == 2 && w->first_child->number > w->number && edges_.size() >= 2;
        const bool candidate_at_v = has_candidate() && candidates_.top().a == &v;
        if (!is_chain_link && !candidate_at_v) return *w;
        // Nothing lies between v and its own child, so such a pair separates nothing.
        if (candidate_at_v && &candidates_.top().b->parent() == &v) {
            candidates_.pop();
            continue;
        }

        cluster_group& group = new_group(shape::polygon);
        stack<cluster_link*> parallel;
        cluster_link* stand_in =
            is_chain_link ? &split_chain_link(v, group, parallel) : &split_candidate(group, parallel);
        record& x = *stand_in->target;
        if (!parallel.empty()) {
            cluster_group& bond = new_group(shape::bond);
            for (cluster_link* link : parallel) bond.add(*link);
            bond.add(*stand_in);
            stand_in = &close_group(bond, v, x);
        }

        push_edge(*stand_in);
        x.parent_link = stand_in;
        // What lay between v and x is cut off, so x takes the place of a remembered child there.
        // The first test is needed because first_child may name a record above v.
        if (v.subtree_holds(*v.first_child) && v.first_child->subtree_holds(x)) v.first_child = &x;
        if (v.pending_child->subtree_holds(x)) v.pending_child = &x;
        // x may be a chain link or the end of a wider candidate in its turn, so the loop tries
        // again from there.
        w = &x;
    }
}

// Cuts off the subtree of w when it reaches only v and one record above.
void path_search::split_type_1_pair(record& v, record& w) {
    // The branch then reaches a second record above v, and the pair of v and low1 does not cut it
    // off.
    if (w.low2->number < v.number) return;
    // True when v reaches no higher than its parent: with the parent at 4, a low1 of 4 hangs on it
    // and a low1 of 2 does not.
    const bool hangs_on_parent = v.parent().number <= v.low1->number;
    if (hangs_on_parent && v.first_child == v.pending_child) return;

    record& low = *w.low1;
    cluster_group& group = new_group(shape::polygon);
    take_subtree(group, w);
    cluster_link* stand_in = &close_group(group, v, low);
    if (v.first_child == &w) v.first_child = &low;

    if (!hangs_on_parent && top_edge([&](cluster_link& e) { return e.runs(v, low); }))
        stand_in = &bond_with_top(*stand_in);
    if (&low != &v.parent() || hangs_on_parent)
        push_edge(*stand_in);
    else
        bond_with_parent_link(v, new_group(shape::bond), stand_in);
}

// Cuts off the subtree of w when it reaches only v and the barriers.
void path_search::split_at_barrier(record& v, record& w) {
    // Without a test each record may form a pair.
    if (may_separate_ && !may_separate_(v)) return;
    const bool below_barrier = v.parent().barrier;
    if (&w == v.pending_child && (v.number == 1 || below_barrier)) return;
    // The branch must not reach above v, and low2 must name a record other than w, because it
    // becomes the second end of the pair.
    if (w.low1->number < v.number || w.low2 == &w) return;

    cluster_group& group = new_group(shape::polygon);
    while (top_edge([&](cluster_link& e) { return w.subtree_holds(*e.source) || e.target == &w; }))
        group.add(*edges_.pop());
    cluster_link* stand_in = &close_group(group, v, *w.low2);

    if (below_barrier && v.parent().number == 1 && v.number == 2) {
        v.pending_child = &v;
        return edges_.push(stand_in);
    }
    if (v.number == 1 && v.pending_child == &v) return edges_.push(stand_in);

    // It does not matter which barrier the link ends at: links from v to different barriers may
    // share a bond.
    if (top_edge([&](cluster_link& e) { return e.source == &v && e.target->barrier; }))
        stand_in = &bond_with_top(*stand_in);
    if (below_barrier && v.parent_link)
        bond_with_parent_link(v, new_group(shape::bond), stand_in);
    else
        edges_.push(stand_in);
}

// The run must lie on top of the stack. Its targets may be different records, as long as they are
// one vertex with x.
void path_search::split_parallel_links(record& v, record& x) {
    cluster_group& bond = new_group(shape::bond);
    while (top_edge([&](cluster_link& e) { return e.source == &v && graph_.same_vertex(*e.target, x); }))
        bond.add(pop_edge());
    if (v.parent_link && graph_.same_vertex(x, v.parent()))
        bond_with_parent_link(v, bond);
    else
        push_edge(close_group(bond, v, x));
}

// bond_with_parent_link may have taken the constraint out of a link after a group had remembered
// it, so this can run only when the search is over.
void follow_separating_copies(cluster_graph& graph) {
    for (cluster_group& group : graph.groups)
        while (group.role == attachment::cut_record && group.separating_link && group.separating_link->copy)
            group.separating_link = group.separating_link->copy;
}

// Triangles a-b-c and a-c-d that share the virtual link a-c become the one polygon a-b-c-d. The
// last group is not merged into others; they may merge into it.
void merge_like_neighbours(cluster_graph& graph) {
    for (cluster_group& group : graph.groups) {
        if (&group == &graph.groups.back()) break;
        if (group.role != attachment::separation_pair || group.kind == shape::triconnected) continue;
        if (const cluster_group* other = group.neighbour(); other && other->kind == group.kind)
            group.merge_into_neighbour();
    }
}

} // namespace

void split_into_groups(cluster_graph& graph, bool (*may_separate)(const cluster_record&)) {
    graph.prepare_path_search();
    path_search(graph, may_separate).search(graph.root()).run();
    follow_separating_copies(graph);
    merge_like_neighbours(graph);
}

} // namespace rkn
