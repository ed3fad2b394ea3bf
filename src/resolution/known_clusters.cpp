/*
 * Remembers which cluster each node was found in, or that it was refused, so that the question
 * need not be asked again while the graph stays the same. Writers go through kept_from_now() and
 * readers through current(); both compare the stored round, stretch and graph revision with the
 * present ones and drop everything on a mismatch.
 */
#include "resolution/known_clusters.h"

#include "graph/graph_revision.h"
#include "resolution/solvability/solvability_memo.h"

#include <utility>

namespace rkn {
namespace {

known_clusters record;

} // namespace

known_clusters& clusters_known() { return record; }

bool known_clusters::stale() const {
    return round_ != classification_round() || stretch_ != asking_stretch_ || revision_ != graph_revision;
}

const pointer_map<g_node, int>* known_clusters::current(cluster_relation relation) {
    if (stale()) {
        forget();
        return nullptr;
    }
    // Relations from relations_kept upwards have no map and answer null, as a stale record does.
    return index(relation) < relations_kept ? &members_[index(relation)] : nullptr;
}

// Outside a classification round and any asking scope nothing is stored.
bool known_clusters::keeping() const { return classification_round() != 0 || asking_scopes_ > 0; }

pointer_map<g_node, int>* known_clusters::kept_from_now(cluster_relation relation) {
    if (!keeping() || index(relation) >= relations_kept) return nullptr;
    if (stale()) {
        forget();
        round_ = classification_round();
        stretch_ = asking_stretch_;
        revision_ = graph_revision;
    }
    // Without this, forget() would take the record for empty and leave old entries in place.
    empty_ = false;
    return &members_[index(relation)];
}

void known_clusters::forget() {
    if (empty_) return;
    for (pointer_map<g_node, int>& members : members_) members.clear();
    for (pointer_map<g_node, int>& places : counted_at_) places.clear();
    sizes_.clear();
    counted_.clear();
    empty_ = true;
}

void known_clusters::keep_refused(std::span<g_node* const> members, cluster_relation relation) {
    pointer_map<g_node, int>* kept = kept_from_now(relation);
    if (!kept) return;
    for (const g_node* member : members) kept->insert(member, refused);
}

void known_clusters::keep_collected(std::span<g_node* const> members, cluster_relation relation) {
    pointer_map<g_node, int>* kept = kept_from_now(relation);
    if (!kept) return;
    // The number is the index of the cluster's size: a first cluster of four members gets 0, and
    // sizes_[0] is 4.
    const int number = static_cast<int>(sizes_.size());
    sizes_.push_back(static_cast<int>(members.size()));
    for (const g_node* member : members) kept->insert(member, number);
}

const std::vector<half_edge*>* known_clusters::keep_counted_edges(const g_node& member,
                                                                  cluster_relation relation,
                                                                  std::vector<half_edge*> edges) {
    // This comes before the size is read, because it may clear counted_ and so change the next
    // place.
    if (!kept_from_now(relation)) return nullptr;
    const int place = static_cast<int>(counted_.size());
    counted_.push_back(std::move(edges));
    counted_at_[index(relation)].insert(&member, place);
    return &counted_.back();
}

} // namespace rkn
