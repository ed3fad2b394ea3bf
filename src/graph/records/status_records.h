// The statuses of all nodes as they were before an operation that may have to be taken back.
#pragma once

#include "graph/graph_element.h"

#include <memory>
#include <vector>

namespace rkn {

// Outlives its node harmlessly.
class status_record {
public:
    status_record(graph_element& element, int slot);
    virtual ~status_record();

    bool is_live() const { return element_ != nullptr; }
    // The internal statuses as they were recorded: the current one and the saved one.
    node_status recorded_status() const { return status_; }
    node_status recorded_saved_status() const { return saved_status_; }
    // The recorded statuses become those against which changes are reported.
    virtual void restore_status();
    // The recorded statuses become the current ones.
    virtual void reapply_status();

protected:
    graph_element& element() const { return *element_; }

private:
    friend class graph_element;
    graph_element* element_;
    int slot_;
    node_status status_;
    node_status saved_status_;
};

// A node has at most one record in the first registry and one in the second.
class status_registry {
public:
    enum slot_number { first, second };
    explicit status_registry(slot_number slot) : slot_(slot) {}

    // False when the node has a record already.
    bool add(graph_element& element);
    // Also the members of sets and the parameter nodes of curves. True when every one was added.
    bool add_all(const element_ring& list);
    void restore_all();
    void reapply_all();

private:
    slot_number slot_;
    std::vector<std::unique_ptr<status_record>> records_;
};

} // namespace rkn
