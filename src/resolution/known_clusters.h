#pragma once

// What the walks that collect a rigid cluster within its freedoms learnt of large clusters, kept for the rest
// of a round of classification. Every member of a cluster asks about it in turn, and each would walk the
// whole cluster again: a hub point with many twins coincident with it is reached from every twin, and its
// constraints scanned each time.
//
// Two answers are kept, and both hold whichever member a walk sets out from: that no walk collects the
// cluster (a member may not join one, a constraint bars one, or more equations leave it than any cluster
// may have), and that every walk collects it whole (none of those, and no member with more given values
// than freedoms, so that the running comparison of the two never gives up either). They are kept only
// where every constraint that joins the members is attached at both ends, so that each member reaches all
// the others.
//
// Owner: `rigid_cluster_of`. Stale when `graph_revision` moves or the round of classification does
// (`classification_round`): outside a round, or across a pause, what the walks read of statuses and
// classes may change while the graph's revision stands still. A `cluster_asking_scope` opens such a stretch
// outside a round.

#include "foundation/pointer_map.h"
#include "graph/g_node.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace rkn {

// A cluster that every walk from one of its members collects whole.
class known_cluster {
public:
    known_cluster() = default;
    known_cluster(const pointer_map<g_node, int>& members, int number, int size)
        : members_(&members), number_(number), size_(size) {}

    explicit operator bool() const { return members_ != nullptr; }
    int size() const { return size_; }
    bool holds(const g_node& node) const {
        const int* found = members_->find(&node);
        return found && *found == number_;
    }

private:
    const pointer_map<g_node, int>* members_ = nullptr;
    int number_ = 0;
    int size_ = 0;
};

class known_clusters {
public:
    // Whether the node is known to be in a cluster that no walk collects.
    bool refuses(const g_node& node, cluster_relation relation) {
        if (empty_) return false;
        const pointer_map<g_node, int>* members = current(relation);
        const int* found = members ? members->find(&node) : nullptr;
        return found && *found == refused;
    }
    // Empty unless the node is known to be in a cluster that every walk collects whole.
    known_cluster collected(const g_node& node, cluster_relation relation) {
        if (empty_) return {};
        const pointer_map<g_node, int>* members = current(relation);
        const int* found = members ? members->find(&node) : nullptr;
        if (!found || *found == refused) return {};
        return {*members, *found, sizes_[*found]};
    }

    // Whether what is learnt now may be kept: only within a round or a scope.
    bool keeping() const;
    // Some members of a cluster that no walk collects; nothing is kept outside a round.
    void keep_refused(std::span<g_node* const> members, cluster_relation relation);
    // All the members of a cluster that every walk collects whole.
    void keep_collected(std::span<g_node* const> members, cluster_relation relation);

    // The constraints of a member of a collected cluster that count towards the cluster's balance, in the
    // member's order, kept for a member with many; null while none are kept. The others join it to other
    // members and say nothing more.
    const std::vector<half_edge*>* counted_edges(const g_node& member, cluster_relation relation) {
        if (empty_) return nullptr;
        const pointer_map<g_node, int>* kept = current(relation) ? &counted_at_[index(relation)] : nullptr;
        const int* found = kept ? kept->find(&member) : nullptr;
        return found ? &counted_[*found] : nullptr;
    }
    const std::vector<half_edge*>* keep_counted_edges(const g_node& member, cluster_relation relation,
                                                      std::vector<half_edge*> edges);

private:
    friend class cluster_asking_scope;

    static constexpr int refused = -1;
    // The relations for which a cluster's members reach each other alike from every member; an offset node
    // that is resolved already is passed over, so that a family of offsets is not one of them.
    static constexpr int relations_kept = static_cast<int>(cluster_relation::offset_family);

    // Null when nothing is kept for the relation now.
    const pointer_map<g_node, int>* current(cluster_relation relation);
    // Null when nothing may be kept for the relation now; what is stale is forgotten first.
    pointer_map<g_node, int>* kept_from_now(cluster_relation relation);
    void forget();
    static int index(cluster_relation relation) { return static_cast<int>(relation); }

    bool stale() const;

    std::uint64_t revision_ = 0;
    std::uint64_t round_ = 0;
    std::uint64_t stretch_ = 0; // of `asking_stretch_` when kept
    bool empty_ = true;
    int asking_scopes_ = 0;
    std::uint64_t asking_stretch_ = 1; // moves whenever a scope opens or closes
    // Each node's cluster under a relation: a number into `sizes_`, or `refused`.
    std::array<pointer_map<g_node, int>, relations_kept> members_;
    std::vector<int> sizes_;
    std::array<pointer_map<g_node, int>, relations_kept> counted_at_; // places in `counted_`
    std::vector<std::vector<half_edge*>> counted_;
};

// The one record, which every classification reads.
known_clusters& clusters_known();

// A stretch outside a round of classification in which several nodes ask about their clusters in turn, and
// nothing but the graph's revision changes what they read: the neighbours of a node queued again each ask.
class cluster_asking_scope {
public:
    cluster_asking_scope() {
        ++clusters_known().asking_scopes_;
        ++clusters_known().asking_stretch_;
    }
    ~cluster_asking_scope() {
        --clusters_known().asking_scopes_;
        ++clusters_known().asking_stretch_;
    }
    cluster_asking_scope(const cluster_asking_scope&) = delete;
    cluster_asking_scope& operator=(const cluster_asking_scope&) = delete;
};

} // namespace rkn
