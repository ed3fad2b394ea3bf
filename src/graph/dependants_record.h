// The links of a geometry node that the host made and that no analysis changes: the set it was put in, the
// constraints that name it, and the nodes attached to it.
#pragma once

#include "foundation/pointer_set.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace rkn {

class d_node_base;
class g_node;

// Distinct pointers in the order of insertion. Past `longest_search` items, `contains` asks an index of them
// instead of searching the list. The index is made from the items when they first pass that many, and from
// then on `add` and `remove` change it with them, so it is never stale; it stays when the items shrink again.
template <class T>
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
        const auto found = std::find(items_.rbegin(), items_.rend(), &item);
        if (found != items_.rend()) items_.erase(std::next(found).base());
    }

private:
    using index = pointer_set<T>;
    static constexpr int longest_search = 32;
    std::vector<T*> items_;
    std::unique_ptr<index> index_;
};

struct dependants_record {
    g_node* set = nullptr;
    ordered_set<d_node_base> constraints; // and radius nodes
    ordered_set<g_node> attached;         // for a set, what the host put into it
};

} // namespace rkn
