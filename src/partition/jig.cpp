#include "partition/solve_passes.h"

#include "geometry/internal_geometry.h"
#include "geometry/relations/jig.h"
#include "graph/component_walk.h"
#include "graph/walks/move_visitors.h"
#include "partition/chirality.h"
#include "partition/node_passes.h"
#include "partition/partitioned_model.h"
#include "resolution/proxy/member_proxy.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace rkn {
namespace {

// Halfway, on a logarithmic scale, between the resolution and the size of the partition.
double jig_size() { return std::sqrt(res_linear() * length_tolerance() / res_epsilon); }

// There are only so many different jigs, so circles that got the same one are given different radii.
class radius_spreader {
public:
    explicit radius_spreader(int jig_count)
        : step_(std::max(2 * res_linear(), length_tolerance())),
          most_(std::trunc(jig_size() / (jig_count * step_))), jig_count_(jig_count) {}

    void spread(g_node& circle, int jig) {
        // Counted from the first circle on: most partitions have none.
        if (circles_by_jig_.empty()) circles_by_jig_.resize(static_cast<std::size_t>(jig_count_) + 1);
        int& before = circles_by_jig_[static_cast<std::size_t>(jig)];
        if (before >= most_) return;
        if (before > 0) circle.compose_transform({.offset0 = before * step_}, false);
        ++before;
    }

private:
    double step_;
    double most_;
    int jig_count_;
    std::vector<int> circles_by_jig_;
};

class anchored_component_visitor final : public component_visitor {
public:
    bool accept_constraint(half_edge& edge) override {
        return edge.is_attached() && !edge.constraint().retired;
    }
};

// Geometry that cannot be solved keeps its shape, but what is placed from it must not seem well defined
// unless it is anchored. Each loose piece is therefore displaced as a whole.
void jig_unresolved_components(partition& p) {
    anchored_component_visitor anchored;
    for (g_node& node : p.unresolved_list)
        if (!node.is_parameter_like() && node.is_fixed_or_frozen()) visit_component(node, anchored);

    iteration_limit& counter = p.core.jig_counter;
    node_set displaced;
    for (g_node& node : p.unresolved_list) {
        if (node.is_parameter_like() || anchored.mark().is_set(node) || displaced.is_set(node)) continue;
        const transform jig =
            make_jig_transform(node.geometry().generic_point(), counter.ratio(), 1, true, true).motion;
        apply_value_visitor displace(displaced, jig);
        visit_component(node, displace);
        counter.next();
    }
}

// A circle that has left a scalable set keeps its radius through the solve, while its copy in the set takes
// the set's scale. In a trial the circle's radius follows what the jig does to its copy's, so that the trial
// shows what moves with a size that only the set's scale holds.
class left_out_radii {
public:
    template <class Chosen>
    left_out_radii(partition& p, Chosen is_chosen) {
        if (!in_trial_mode()) return;
        constexpr kind_mask scalable = mask_of(geometry_kind::scalable_set);
        p.resolved_list.visit_members_of_kinds(scalable, [&](g_node& set) {
            if (!is_chosen(set)) return;
            for (g_node& copy : *set.member_list()) {
                g_node* circle = circle_left_out_of_its_set(copy);
                if (circle && circle->fixity == fixed_state::free && p.resolved_list.holds(*circle) &&
                    is_chosen(*circle))
                    copies_.push_back({&copy, circle, copy.geometry().circle_radius()});
            }
        });
    }

    void follow_copies() const {
        for (const auto& [copy, circle, radius_before] : copies_) {
            const double change = copy->geometry().circle_radius() - radius_before;
            if (change != 0) circle->compose_transform({.offset0 = change}, false);
        }
    }

private:
    struct left_out_copy {
        g_node* copy;
        g_node* circle;
        double radius_before;
    };
    std::vector<left_out_copy> copies_;
};

} // namespace

void jig_resolved(partition& p, double factor, const traversal_mark* only) {
    if (p.resolved_list.empty()) return;
    const auto is_chosen = [&](const graph_element& element) { return !only || only->is_set(element); };
    iteration_limit& counter = p.core.jig_counter;
    counter.restore();

    radius_spreader radii(counter.limit());
    const left_out_radii left_out(p, is_chosen);
    walk_plan_order(p.resolved_list, p.plan_order, [&](g_node& node) {
        if (!is_chosen(node)) return true;
        node.jig(counter, factor);
        if (node.is(geometry_kind::circle) && !node.is_held_geometry()) radii.spread(node, counter.count());
        return true;
    });
    left_out.follow_copies();
    // Only help positions are jigged in the constraints' data.
    if (!p.counts.may_keep_help_positions()) return;
    const double position_jig = jig_size() * factor;
    const auto jig_positions = [&](d_node& constraint) {
        if (constraint.is_resolved() && is_chosen(constraint))
            constraint.data()->jig_positions(counter, position_jig);
    };
    // The same records of the host's list and the engine's own as `for_each_constraint` keeps.
    walk_constraint_list<walk_reads::data_only>(p.constraint_list, p.constraint_walk.lists[0], jig_positions);
    walk_constraint_list<walk_reads::data_only>(p.internal_constraint_list, p.constraint_walk.lists[1],
                                                jig_positions);
}

void jig_partition(partition& p, const geometry_followers* followers) {
    jig_resolved(p);
    jig_unresolved_components(p);
    if (followers)
        update_geometry_followers(p, *followers);
    else
        update_partition_chirality_unless_dependent(p);
}

void jig_partition_limited(partition& p, int limit, const geometry_followers* followers) {
    iteration_limit& counter = p.core.jig_counter;
    const int usual = counter.limit();
    counter.reset(limit);
    jig_partition(p, followers);
    counter.reset(usual);
}

} // namespace rkn
