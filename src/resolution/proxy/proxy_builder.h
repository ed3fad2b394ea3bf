// Makes the proxies of a model in its workspace, and puts them into the order in which they are snapped.
#pragma once

#include "foundation/traversal_mark.h"
#include "resolution/proxy/proxy_model.h"

namespace rkn {

class proxy_builder {
public:
    explicit proxy_builder(proxy_model& model) : model_(model), part_(*model.workspace_->part) {}

    // Copies each of the curves on which two or more of the points lie, with those points. False for none.
    bool add_stars(const std::vector<g_node*>& nodes);
    void prune_redundant();

private:
    void add_star(g_node& curve, const std::vector<half_edge*>& incidences);
    void link_identical_proxies(g_node& point, g_node& proxy);
    void add_incidence(half_edge& source, g_node& curve, g_node& point);
    void add_dependence(g_node& curve, g_node& driver);

    g_node* find_or_create_proxy(g_node& source);
    g_node& adopt(g_node& proxy, g_node* source);
    g_node& make_plain(std::unique_ptr<internal_geometry> geometry, g_node* source);
    g_node& make_parametric(g_node& source);
    g_node& make_offset(g_node& source);
    g_node& make_spline(g_node& source);

    proxy_model& model_;
    partition& part_;
    node_set star_points_;
};

// Peels the proxies off the workspace's graph into its resolved list. What cannot simply be snapped onto its
// neighbours goes into numeric sub-problems.
void place_proxy_nodes(partition& workspace, bool profile);

// The attached constraints onto which a proxy is snapped: all but dependences.
std::vector<half_edge*> snapping_edges(const g_node& node);

} // namespace rkn
