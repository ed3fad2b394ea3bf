#include "graph/node_list.h"

#include "foundation/heap_sort.h"
#include "foundation/ordered_queue.h"
#include "foundation/traversal_mark.h"
#include "graph/g_node.h"
#include "graph/node_fetch.h"

#include <array>
#include <cstddef>
#include <utility>

namespace rkn {

// How many nodes ahead of the walk a node is fetched: enough to cover a trip to memory.
constexpr std::size_t fetch_ahead = 20;

void deep_range::iterator::start_record(const node_list& list) {
    recorder_ = &list;
    list.deep_walk_recording_ = true;
    // A deep walk visits at least the list's own members: room for them spares the record a growth through
    // every size on its first walk.
    list.last_deep_walk_.reserve(static_cast<std::size_t>(list.size()));
    next_ = list.last_deep_walk_.data();
    recorded_end_ = next_ + list.last_deep_walk_.size();
}

void deep_range::iterator::record_past_end() {
    std::vector<g_node*>& visited = recorder_->last_deep_walk_;
    if (!current_) {
        visited.resize(static_cast<std::size_t>(next_ - visited.data()));
        return;
    }
    visited.push_back(current_);
    next_ = recorded_end_ = visited.data() + visited.size();
}

void deep_range::iterator::record_visit() {
    if (!current_ || next_ == recorded_end_) return record_past_end();
    if (*next_ != current_) *next_ = current_;
    ++next_;
    if (recorded_end_ - next_ > static_cast<std::ptrdiff_t>(fetch_ahead))
        node_fetch::node_itself(next_[fetch_ahead]);
}

void node_list::expect_deep_walk(std::vector<g_node*> order) const {
    if (size() >= fetch_ahead_from && !deep_walk_recording_) last_deep_walk_ = std::move(order);
}

void node_list::clear_mark_deep(const traversal_mark& mark) const {
    for (g_node& node : deep()) mark.clear(node);
}

std::vector<g_node*> node_list::members_of_kinds(kind_mask wanted) const {
    if ((wanted & live_kind_bits) == 0) return {};
    if (size() < kinds_indexed_from) {
        // Gathered on the stack first, so that the answer allocates once at its size, and never when empty.
        std::array<g_node*, kinds_indexed_from> gathered;
        std::size_t count = 0;
        for (g_node& node : *this)
            if (has_kind(wanted, node.kind())) gathered[count++] = &node;
        return std::vector<g_node*>(gathered.data(), gathered.data() + count);
    }
    std::vector<g_node*> found;
    append_members_of_kinds(wanted, found);
    return found;
}

void node_list::note_front_restored(std::uint32_t earlier, std::span<g_node* const> front) {
    if (front.empty() || revision() != earlier + 2 * static_cast<std::uint32_t>(front.size())) return;
    const ring_member* member = first_member();
    for (const g_node* node : front) {
        if (member != node) return;
        member = member->next_member();
    }
    restored_ = {revision(), standing_at(earlier)};
}

const node_list::kind_index& node_list::current_kind_index() const {
    kind_index& index = kind_index_;
    if (index.is_current(*this)) return index;
    index.members.clear();
    index.kinds.clear();
    index.members.reserve(static_cast<std::size_t>(size()));
    index.kinds.reserve(static_cast<std::size_t>(size()));
    // The last deep walk's record guesses which node the ring reaches some steps on; a wrong guess costs
    // only a fetch, since nothing is read through it.
    const std::vector<g_node*>& guess = last_deep_walk_;
    const bool guesses = size() >= fetch_ahead_from && !deep_walk_recording_;
    std::size_t step = fetch_ahead;
    for (g_node& node : *this) {
        if (guesses && step < guess.size()) node_fetch::node_itself(guess[step]);
        ++step;
        index.members.push_back(&node);
        static_assert(static_cast<int>(geometry_kind::profile) <= UINT8_MAX, "a kind fits in a byte");
        index.kinds.push_back(static_cast<std::uint8_t>(node.kind()));
    }
    index.revision = standing_revision();
    index.epoch = geometry_kind_epoch;
    index.built = true;
    return index;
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
    queue.reserve(list.size());
    for (g_node& node : list) {
        queue.push(&node);
        node.sort_rings();
    }
    while (!queue.empty()) list.push_front(*queue.pop());
}

} // namespace rkn
