// The links of a geometry node that the host made and that no analysis changes: the set it was put in, the
// constraints that name it, and the nodes attached to it.
#pragma once

#include "foundation/pointer_set.h"
#include "foundation/small_vector.h"

#include <algorithm>
#include <memory>

namespace rkn {

class d_node_base;
class g_node;

// Distinct pointers in the order of insertion. Past `longest_search` items, `contains` asks an index of them
// instead of searching the list. The index is made from the items when they first pass that many, and from
// then on `add` and `remove` change it with them, so it is never stale; it stays when the items shrink again.
// The first `InlineRoom` items lie in the set itself, so that a walk over a short set reads no further line.
template <class T, int InlineRoom = 1>
class ordered_set {
public:
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    int size() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.empty(); }
    T* front() const { return items_.front(); }
    T* back() const { return items_.back(); }
    T* operator[](int i) const { return items_[static_cast<std::size_t>(i)]; }

    bool contains(const T& item) const {
        return index_ ? index_->contains(&item) : std::find(begin(), end(), &item) != end();
    }
    void add(T& item) {
        if (contains(item)) return;
        items_.push_back(&item);
        if (index_) {
            index_->insert(&item);
        } else if (size() > longest_search) {
            index_ = std::make_unique<index>();
            for (const T* member : items_) index_->insert(member);
        }
    }
    void remove(const T& item) {
        if (index_ && !index_->erase(&item)) return;
        // What was added last is usually erased first.
        for (int i = size() - 1; i >= 0; --i) {
            if (items_[i] != &item) continue;
            items_.erase_at(i);
            return;
        }
    }

private:
    using index = pointer_set<T>;
    static constexpr int longest_search = 32;
    small_vector<T*, InlineRoom> items_;
    std::unique_ptr<index> index_;
};

// A geometry is named by a few constraints, most by two or three: the first two lie in the record, on the
// node's line of its dependants, and a node that few constraints name is walked without a read of the heap.
struct dependants_record {
    g_node* set = nullptr;
    ordered_set<d_node_base, 2> constraints; // and radius nodes
    ordered_set<g_node> attached;            // for a set, what the host put into it
};

} // namespace rkn
