#pragma once

// The graph that the cluster search cuts into pieces. A vertex is a cluster of geometry welded together by
// coincidence; an edge is any other tie between two clusters. It is built as the palm tree of a depth-first
// search, with the low points that the triconnectivity algorithm of Hopcroft and Tarjan needs.

#include "foundation/small_vector.h"

#include <cstddef>
#include <deque>
#include <iterator>

namespace rkn {

class g_node;
class half_edge;
struct cluster_group;
struct cluster_link;

struct cluster_record {
    cluster_record(g_node* node, int number) : node(node), number(number) {}
    cluster_record(const cluster_record&) = delete;

    // The root is its own parent.
    cluster_record& parent();
    bool subtree_holds(const cluster_record& other) const {
        return other.number >= number && other.number < number + descendants;
    }

    g_node* node; // where the cluster was first reached
    int number;
    bool barrier = false; // a line of the direction class along which the graph is being cut
    bool held = false;    // some of its geometry is fixed or frozen
    bool ground = false;  // one of the two vertices that stand for the plane, to which fixed geometry is tied
    cluster_record* low1 = this;
    cluster_record* low2 = this;    // when cutting along a direction: a barrier that the subtree reaches
    cluster_record* high = nullptr; // the source of the first frond that ends here
    cluster_record* first_child = this;
    cluster_record* pending_child = this; // the last child whose subtree reaches above this record
    cluster_link* parent_link = nullptr;
    int degree = 0;
    int descendants = 1;
    small_vector<cluster_link*, 4> links; // those that leave the record
};

enum class link_kind { constraint, driven_curve, membership, equation };

struct cluster_link {
    bool runs(const cluster_record& from, const cluster_record& to) const {
        return source == &from && target == &to;
    }
    bool joins(const cluster_record& a, const cluster_record& b) const { return runs(a, b) || runs(b, a); }
    bool touches(const cluster_record& record) const { return source == &record || target == &record; }
    bool is_real_constraint() const { return kind == link_kind::constraint && !twin; }
    // The group that holds the link now.
    cluster_group* group();

    cluster_record* source;
    cluster_record* target;
    link_kind kind = link_kind::constraint;
    half_edge* edge = nullptr; // of the constraint, at the source
    bool tree = false;
    bool starts_path = false;
    cluster_link* twin = nullptr; // a virtual link stands for the group that holds its twin
    cluster_link* copy = nullptr; // what took this link's place when it became virtual
    cluster_group* first_group = nullptr;
    // Its neighbours in the group that holds it now; a link is in one group at a time.
    cluster_link* previous_in_group = nullptr;
    cluster_link* next_in_group = nullptr;
};

// The links of a group, chained through the links themselves, so that adding one allocates nothing.
class link_chain {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = cluster_link*;
        using difference_type = std::ptrdiff_t;
        using pointer = cluster_link* const*;
        using reference = cluster_link* const&;

        iterator() = default;
        explicit iterator(cluster_link* at) : at_(at) {}
        reference operator*() const { return at_; }
        iterator& operator++() {
            at_ = at_->next_in_group;
            return *this;
        }
        iterator operator++(int) {
            const iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator&) const = default;

    private:
        cluster_link* at_ = nullptr;
    };

    iterator begin() const { return iterator(first_); }
    iterator end() const { return iterator(); }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    cluster_link* front() const { return first_; }

    void push_front(cluster_link& link);
    void pop_front() { erase(*first_); }
    // Answers the link that followed, or null where it was the last.
    cluster_link* erase(cluster_link& link);
    // Moves all of `other` in front of `place`, or to the end where it is null.
    void splice(cluster_link* place, link_chain& other);

private:
    cluster_link* first_ = nullptr;
    cluster_link* last_ = nullptr;
    std::size_t size_ = 0;
};

// A split component.
struct cluster_group {
    enum class shape { bond, polygon, triconnected };
    enum class attachment { cut_record, separation_pair, root };

    cluster_group(shape kind, attachment role) : kind(kind), role(role) {}

    void add(cluster_link& link);
    // The newest link; at a separation pair, the virtual one.
    cluster_link* first_link() const { return links.front(); }
    // The group on which this one hangs.
    cluster_group* neighbour() const;
    void merge_into_neighbour();

    shape kind;
    attachment role;
    link_chain links;                        // newest first
    cluster_record* cut = nullptr;           // the one record on which it hangs
    cluster_link* separating_link = nullptr; // a link of the neighbour at that record
    cluster_group* merged_into = nullptr;
};

class cluster_graph {
public:
    // Cut `along_direction`, the barriers count as one vertex and only pairs that include it are looked for.
    explicit cluster_graph(bool along_direction = false) : along_direction(along_direction) {}

    // Empty, for another search; its storage is kept.
    void clear(bool along) {
        records.clear();
        groups.clear();
        links_.clear();
        along_direction = along;
    }

    cluster_record& add_record(g_node* node);
    // Hangs a finished subtree below its parent.
    cluster_link& add_tree_link(cluster_record& parent, cluster_record& child, link_kind kind,
                                half_edge* edge);
    cluster_link& add_frond(cluster_record& source, cluster_record& target, link_kind kind, half_edge* edge);
    cluster_link& add_virtual_link(cluster_record& source, cluster_record& target);

    // Sorts the links of every record for the path search and numbers the records to match.
    void prepare_path_search();

    // Nothing below the tree link reaches above its source.
    bool is_cut_split(const cluster_record& parent, const cluster_record& child) const;
    bool same_vertex(const cluster_record& a, const cluster_record& b) const;

    cluster_record& root() { return records.front(); }

    bool along_direction;
    std::deque<cluster_record> records;
    std::deque<cluster_group> groups; // oldest first

private:
    cluster_link& add_link(cluster_record& source, cluster_record& target, link_kind kind, half_edge* edge);
    void sort_by_low_points();
    void sort_barriers_first();
    void renumber();

    std::deque<cluster_link> links_;
};

} // namespace rkn
