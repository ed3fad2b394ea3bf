// A private copy of what drives a dependent curve, or makes up a profile, on which the engine sees where the
// geometry would go if its incidences held, without disturbing the partition that is being solved.
//
// The proxies are put into an order once. A refresh copies their sources and snaps them, in that order, onto
// their neighbours; until it ends, the host's enquiries about a source are answered from its proxy.
#pragma once

#include "foundation/transform.h"
#include "graph/g_node.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace rkn {

class partitioned_model;

// Where the proxies of all models of one core live. It lasts as long as one of the models does.
struct proxy_workspace {
    explicit proxy_workspace(partitioned_model& core);
    ~proxy_workspace();

    std::unique_ptr<partition> part;
    int last_proxy_id = 0;
    transform frame; // follows every transform that the host enquires about
};

class proxy_model {
public:
    explicit proxy_model(g_node& owner);
    ~proxy_model();
    proxy_model(const proxy_model&) = delete;
    proxy_model& operator=(const proxy_model&) = delete;

    // Both build the proxies afresh, and are false when no curve has two of the points on it.
    bool solve();
    bool solve_from_sets(const std::vector<g_node*>& held, const std::vector<g_node*>& movable);

    // Makes this the running model of its owner's partition.
    void refresh();
    // Ends a refresh, and has the host rebuild the curves that it built for the proxies.
    void end_refresh(bool with_frame);
    // Moves the sources onto their proxies.
    void write_back();

    // The proxies, in the order of snapping.
    const node_list& proxies() const { return proxies_; }
    // Null when the node has none.
    g_node* proxy_for(const g_node& source) const;
    g_node& proxy_or_self(g_node& source) const { return proxy_for(source) ? *proxy_for(source) : source; }

private:
    friend class proxy_builder;

    bool build(const std::vector<g_node*>& nodes, const std::vector<g_node*>& held);
    void follow_working_copies();
    void release_nodes();
    bool serves_profile() const { return owner_.is(geometry_kind::profile); }

    g_node& owner_;
    std::shared_ptr<proxy_workspace> workspace_;
    node_list proxies_; // in the order of snapping
    constraint_ring constraints_;
    std::unordered_map<const g_node*, g_node*> proxy_of_;
};

// Gives a dependent curve or a profile node its model, if it needs one.
void attach_proxy_model(g_node& node);

// Replaces each simple dependence by a dependence of the engine's own.
void replace_simple_dependences(partition& part);

// The identity while the core has no proxy model.
transform proxy_frame(const partitioned_model& core);

// Adds the node and all that is placed from it, whose moves a move of the node causes. A line adds nothing.
void collect_curve_component(g_node& node, std::vector<g_node*>& nodes);

} // namespace rkn
