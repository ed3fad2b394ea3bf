#include "graph/node_list.h"

#include "foundation/heap_sort.h"
#include "foundation/ordered_queue.h"
#include "foundation/traversal_mark.h"
#include "graph/g_node.h"

namespace rkn {

deep_range::iterator::iterator(const node_list& list) : outer_(list.begin()) { take_next(); }

deep_range::iterator& deep_range::iterator::operator++() {
    take_next();
    return *this;
}

void deep_range::iterator::take_next() {
    const ring_range<g_node>::iterator end;
    if (inner_ != end) {
        current_ = &*inner_++;
        return;
    }
    current_ = outer_ != end ? &*outer_++ : nullptr;
    if (current_ && current_->member_list()) inner_ = current_->member_list()->begin();
}

void node_list::clear_mark_deep(const traversal_mark& mark) const {
    for (g_node& node : deep()) mark.clear(node);
}

void sort_by_number(element_ring& list) {
    std::vector<graph_element*> members;
    for (graph_element& member : ring_range<graph_element>(list.first_member(), list.size()))
        members.push_back(&member);
    heap_sort(members, [](const graph_element* a, const graph_element* b) {
        return a->get_number() < b->get_number();
    });
    for (graph_element* member : members) member->move_first();
}

void sort_by_compare(node_list& list) {
    const auto yields = [](g_node* a, g_node* b) {
        const int order = a->compare(*b);
        return order != 0 ? order == 1 : a->get_number() >= b->get_number();
    };
    ordered_queue<g_node*, decltype(yields)> queue(yields);
    for (g_node& node : list) {
        queue.push(&node);
        node.sort_rings();
    }
    while (!queue.empty()) list.push_front(*queue.pop());
}

} // namespace rkn
