/*
 * Captures the statuses of graph elements so that they can be brought back later. A record copies
 * them when it is made and enters itself in its element under the registry's slot. Restoring
 * writes the copies to the previous and saved values, while reapplying makes them current again.
 * The registry picks the kind of record for each element and runs through its live records in the
 * order they were added.
 */
#include "graph/records/status_records.h"

#include "graph/constraints/parameters/p_node.h"
#include "numeric/circle_inversion.h"

namespace rkn {
namespace {

class g_status_record final : public status_record {
public:
    g_status_record(g_node& node, int slot)
        : status_record(node, slot), public_(node.public_status), under_defined_(node.under_defined) {}

    void restore_status() override {
        // The value that was current at capture becomes the previous one; the node's present value
        // is left alone.
        node().public_status.previous = public_.current;
        node().public_status.saved = public_.saved;
        node().under_defined.previous = under_defined_.current;
        node().under_defined.saved = under_defined_.saved;
        // This looks at the status the circle has now, not at the recorded one.
        if (node().is_circle() && !status_is_defined(node().status())) circle_refresh_inversion(node());
        status_record::restore_status();
    }
    void reapply_status() override {
        node().combine_status(public_.current);
        node().under_defined.current = under_defined_.current;
        status_record::reapply_status();
    }

private:
    g_node& node() const { return static_cast<g_node&>(element()); }
    status_history<g_node_status> public_;
    status_history<int> under_defined_;
};

// For constraints and parameter nodes.
template <class Node>
class public_status_record final : public status_record {
public:
    public_status_record(Node& node, int slot)
        : status_record(node, slot), public_(node.public_status), saved_public_(node.saved_public_status) {}

    void restore_status() override {
        node().previous_public_status = public_;
        node().saved_public_status = saved_public_;
        status_record::restore_status();
    }
    void reapply_status() override {
        // A parameter node takes the recorded value as it is, whereas a constraint merges it with
        // the status it has.
        if constexpr (std::is_same_v<Node, p_node>)
            node().public_status = public_;
        else
            node().merge_status(public_);
        status_record::reapply_status();
    }

private:
    // The cast holds because `status_registry::add` chooses the record type by the kind of
    // element.
    Node& node() const { return static_cast<Node&>(element()); }
    decltype(Node::public_status) public_, saved_public_;
};

// `visit` is copied at each level of the recursion, so a visitor must keep its results by
// reference, as the one in `add_all` does.
template <class Visit>
void for_each_element(const element_ring& list, bool with_parameters, Visit visit) {
    for (graph_element& element : ring_range<graph_element>(list.first_member(), list.size())) {
        visit(element);
        if (!element.is_g_node()) continue;
        const auto& node = static_cast<g_node&>(element);
        // Members of a set may be sets themselves, so the list is followed to its full depth.
        if (node.member_list()) for_each_element(*node.member_list(), with_parameters, visit);
        if (with_parameters) for_each_element(node.p_nodes(), false, visit);
    }
}

} // namespace

status_record::status_record(graph_element& element, int slot)
    : element_(&element), slot_(slot), status_(element.status()), saved_status_(element.statuses.saved) {
    // This replaces whatever the slot held. `add` therefore checks the slot first, since an older
    // record would clear the entry of the newer one when destroyed.
    element.status_records[slot] = this;
}

status_record::~status_record() {
    // A record that has lost its element has no slot to clear.
    if (element_) element_->status_records[slot_] = nullptr;
}

void status_record::restore_status() {
    element_->statuses.previous = status_;
    element_->statuses.saved = saved_status_;
}

void status_record::reapply_status() { element_->set_status(status_); }

bool status_registry::add(graph_element& element) {
    // The earlier record stays as it is, so the first capture of an element holds until that
    // record is gone.
    if (element.status_records[slot_]) return false;
    if (element.is_g_node())
        records_.push_back(std::make_unique<g_status_record>(static_cast<g_node&>(element), slot_));
    else if (element.is_p_node())
        records_.push_back(
            std::make_unique<public_status_record<p_node>>(static_cast<p_node&>(element), slot_));
    else
        records_.push_back(
            std::make_unique<public_status_record<d_node_base>>(static_cast<d_node_base&>(element), slot_));
    return true;
}

bool status_registry::add_all(const element_ring& list) {
    bool all_added = true;
    // `&=` does not cut the work short: after one element is refused the rest are still added, and
    // false means only that some had a record already.
    for_each_element(list, true, [&](graph_element& element) { all_added &= add(element); });
    return all_added;
}

void status_registry::restore_all() {
    for (const auto& record : records_)
        if (record->is_live()) record->restore_status();
}

void status_registry::reapply_all() {
    for (const auto& record : records_)
        if (record->is_live()) record->reapply_status();
}

} // namespace rkn
