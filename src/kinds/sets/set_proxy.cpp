// The proxy of a whole set: a set of proxies of those members that anything still depends on.
#include "core/snapshot/records.h"
#include "geometry/internal_geometry.h"
#include "graph/geometry_factory.h"
#include "kinds/offsets/offset_tree.h"
#include "kinds/sets/set_node.h"
#include "kinds/sets/set_ties.h"
#include "resolution/proxy/member_proxy.h"

#include <utility>

namespace rkn {

namespace {

class set_proxy_with_set final : public member_proxy<set_g_node> {
public:
    set_proxy_with_set(g_node& source, node_list& list)
        : member_proxy(source, list, make_geometry_copy(source.geometry())) {
        reset_solving_state();
        set_cluster_id(source.cluster_id());
        set_direction_id(source.direction_id());
        set_location_id(source.location_id());
        level = source.level;
        set_level_distance(source.level_distance());
        // A set of five members, two with live constraints and a third with an unresolved offset,
        // gets a proxy of three.
        for (g_node& member : *source.member_list())
            if (has_live_constraint(member) || any_offset_unresolved(member))
                make_member_proxy(member, members);
        // The count starts at zero and `is_fixed` reads it, so it is taken only once the member
        // proxies are in.
        recount_fixed_members();
        take_g_snapshot(geometry());
    }

    void unlink() override {
        members.unlink_members();
        member_proxy::unlink();
    }
    // A reset takes the proxy out together with its member proxies.
    void reset_internal_geometry() override { unlink(); }
    void restore_originals() override {}

    void merge_into(g_node& target) override {
        if (!prepare_proxy_merge(*this, target)) return;
        incident.move_edges_to(target.incident);
        proxied_node()->remove_proxy(*this);
        // Proxies made from this proxy get the target as their source, so none still names a node
        // about to be unlinked.
        for (g_node* proxy : take_sub_nodes()) {
            proxy->set_proxied_node(target);
            target.add_proxy(*proxy);
        }
        while (g_node* member = members.first()) member->merge_into(*member->proxied_node());
        // The loop ends only when no member is left, each merged into its own source, so this
        // unlinks just the set's proxy.
        unlink();
    }
};

} // namespace

g_node& make_set_proxy(g_node& set, node_list& list) { return *new set_proxy_with_set(set, list); }

} // namespace rkn
