// Holds the length of a chain of curves, or the area that it encloses, at its target. A corner between lines
// has derivatives in closed form; for anything else the chain is measured again after a small move.
#include "curves/measure/dependence.h"
#include "graph/unknowns/v_node.h"
#include "numeric/assembly/freedom_layout.h"
#include "numeric/entries.h"
#include "numeric/equations/equation_makers.h"
#include "numeric/equations/moving_shape.h"
#include "partition/counts.h"
#include "resolution/apply_solution.h"
#include "resolution/profile/profile_node.h"

#include <unordered_map>

namespace rkn {
namespace {

// A node without a member record counts as having no freedoms. Only the first freedom_count
// entries are looked at, since the array can be longer than the part in use.
bool has_live_freedom(const g_node& node) {
    return node.member && any_of(std::span(node.member->freedoms).first(node.member->freedom_count),
                                 [](const freedom& one) { return one.is_unknown(); });
}

// Both nodes must have a member record, as it is dereferenced unchecked. Slots are compared in
// order, and a different count of freedoms also makes the nodes differ, so nodes that pass can
// take the same step vector.
bool have_same_unknowns(const g_node& a, const g_node& b) {
    const member_record &x = *a.member, &y = *b.member;
    return std::equal(x.freedoms.begin(), x.freedoms.begin() + x.freedom_count, y.freedoms.begin(),
                      y.freedoms.begin() + y.freedom_count,
                      [](const freedom& p, const freedom& q) { return p.slot == q.slot; });
}

// One row: the measured length or area less its target. Derivatives are gathered in order of
// preference, with corners in closed form first and then every node still unmarked in a shared
// `done` set by moving it and measuring again.
class profile_equation final : public constraint_equation {
public:
    profile_equation(const equation_site& site, profile_node& profile)
        : constraint_equation(site, equation_form::profile, 1), profile_(profile) {
        // Nodes with no member record or a cluster id of zero or less stay out of the map, so
        // step_group returns them alone.
        for (g_node* node : profile.collect_members())
            if (node->member && node->cluster_id() > 0) clusters_[node->cluster_id()].push_back(node);
    }

    // Dependent curves are brought up to date before measuring; otherwise the row would mix new
    // positions of the drivers with old shapes of the curves that follow them.
    void residual(std::span<double> rows) override {
        reevaluate_curves();
        rows[first_row] = (profile_.equation_value() - profile_.target()) * weight();
    }

    void first_derivatives(linearisation& jacobian) override {
        // The target is subtracted in the residual, so a target that is itself unknown enters with
        // minus the weight.
        if (const v_node* variable = profile_.target_variable(); variable && has_live_freedom(*variable))
            add_freedom_derivative(jacobian, first_row, *variable, 0, -weight());

        // The value at the unmoved position, which difference() subtracts. It has to be taken
        // before the first trial step.
        base_ = profile_.equation_value();
        node_set done;
        add_corners(jacobian, done);
        for (const profile_entry& entry : profile_.entries())
            for (g_node* node : {entry.start, entry.curve, entry.end})
                if (node) add_by_differences(jacobian, *node, done);
        // What is left are the drivers of dependent curves.
        for (g_node* node : profile_.collect_members()) add_by_differences(jacobian, *node, done);
    }

private:
    // An area is divided by the model size so that the row has the dimension of a length, like the
    // other case. With a model size of 100, an area that is 50 too large gives a row of 0.5.
    double weight() const { return profile_.is_area() ? 1 / sub.model_size : 1; }

    void reevaluate_curves() const {
        for (const profile_entry& entry : profile_.entries()) {
            g_node& root = entry.curve->offset_root_node();
            if (is_dependent_curve(root)) node_reevaluate(root, true);
        }
    }

    // The nodes that one set of unknowns moves together.
    std::vector<g_node*> step_group(g_node& node) const {
        // The node asked about stays at the front, because difference() reads the freedom count
        // and the kind of freedom from there.
        std::vector<g_node*> group{&node};
        if (const auto cluster = clusters_.find(node.cluster_id()); node.member && cluster != clusters_.end())
            for (g_node* other : cluster->second)
                if (other != &node && have_same_unknowns(node, *other)) group.push_back(other);
        return group;
    }

    // ---- Closed forms

    // Nothing but lines follows the point, and it follows nothing.
    bool is_plain_corner(g_node& point, g_node& proxy, const profile_entry* neighbour) const {
        // A neighbour that is not a line rules out the closed form, as its length and area do not
        // follow from its end points alone.
        if (point.parent_set() || !has_live_freedom(point) || (neighbour && !neighbour->curve->is_line()))
            return false;
        if (&proxy != &point && !proxy.attached_edges().empty()) return false;
        std::vector<g_node*> followers;
        profile_.collect_member_unknowns(proxy, followers);
        return step_group(point).size() == 1 &&
               all_of(followers, [&](const g_node* node) { return node == &proxy || node->is_line(); });
    }

    // For an area this is the gradient of the polygon formula: half the vector between the
    // neighbours, turned by a right angle. With neighbours (0,0) and (4,0), sign 1 and weight 1,
    // it is (0,-2): a step of 1 changes a triangle of base 4 by 2.
    vec2 corner_gradient(vec2 at, std::optional<vec2> before, std::optional<vec2> after) const {
        if (profile_.is_area()) {
            if (!before || !after) return {};
            const vec2 across = (*after - *before) * (0.5 * profile_.area_sign() * weight());
            return {across.y, -across.x};
        }
        vec2 sum{};
        for (const std::optional<vec2>& other : {before, after}) {
            if (!other) continue;
            // Each side adds the unit vector from the neighbour to the corner. For a corner at
            // (3,4) and a neighbour at (0,0) the side is 5 and the part is (0.6, 0.8). A side
            // shorter than the tolerance has no reliable direction, so (1,1) stands in and the
            // division is avoided.
            const double side = distance(at, *other);
            sum += side < current_settings().length_tolerance ? vec2{1, 1} : (at - *other) / side;
        }
        return sum;
    }

    void add_corners(linearisation& jacobian, node_set& done) {
        const auto entries = profile_.entries();
        if (profile_.value_is_external() ||
            any_of(entries, [](const profile_entry& entry) { return is_dependent_curve(*entry.curve); }))
            return;

        const profile_node::evaluation snapped(profile_);
        const auto at = [](const g_node* node) { return node->geometry().generic_point(); };
        const auto add = [&](g_node& point, vec2 gradient) {
            // Marking the point keeps the later differences from adding the same derivative a
            // second time.
            done.set(point);
            add_freedom_derivative(jacobian, first_row, point, 0, gradient.x);
            add_freedom_derivative(jacobian, first_row, point, 1, gradient.y);
        };
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const profile_entry &entry = entries[i], &seen = profile_.proxy_entries()[i];
            if (!entry.curve->is_line()) continue;
            // Each line deals with its start only, so a corner between two lines is added once, by
            // the line that leaves it. The end is handled below, for a chain that stops there.
            // When the previous entry ends at another node, the corner is left to the differences.
            const profile_entry* previous = entry.previous;
            if ((!previous || previous->end == entry.start) &&
                is_plain_corner(*entry.start, *seen.start, previous))
                add(*entry.start,
                    corner_gradient(at(seen.start),
                                    previous ? std::optional(at(seen.previous->start)) : std::nullopt,
                                    at(seen.end)));
            if (!entry.next && is_plain_corner(*entry.end, *seen.end, nullptr))
                add(*entry.end, corner_gradient(at(seen.end), at(seen.start), std::nullopt));
        }
    }

    // ---- Differences

    void add_by_differences(linearisation& jacobian, g_node& member, node_set& done) {
        // An offset moves with its root as well as by its own freedoms, so the root is differenced
        // first, as a node in its own right.
        if (member.is_offset_node()) add_by_differences(jacobian, member.offset_root_node(), done);
        g_node& node = member.containing_set_or_self();
        // The length of a line, and the area under it, depend on its ends alone.
        const bool no_effect = node.is_line() && profile_.rare().model && !profile_.value_is_external();
        // A dependent curve has no step of its own here; its effect shows up when its drivers are
        // moved and reevaluate_curves() runs.
        if (done.is_set(node) || no_effect || is_dependent_curve(node) || !has_live_freedom(node)) return;

        const std::vector<g_node*> group = step_group(node);
        // The whole group is marked because one trial step moves all of it. Stepping another
        // member later would count the same unknowns twice.
        for (g_node* moved : group) done.set(*moved);
        // The member record of an offset holds only its own freedoms, which are numbered after the
        // inherited ones. With 4 freedoms in all and 1 in the record, local freedom 0 is written
        // as freedom 3.
        const int first = node.is_offset_node() ? node_freedom_count(node) - node.member->freedom_count : 0;
        for (int i = 0; i < node.member->freedom_count; ++i)
            if (node.member->has_unknown(i))
                add_freedom_derivative(jacobian, first_row, node, first + i, difference(group, i));
    }

    // A forward difference: move the group, measure, put everything back. With weight 1, a base of
    // 20, a step of 0.001 and a new value of 20.0006 the result is 0.6.
    double difference(const std::vector<g_node*>& group, int freedom) {
        g_node& node = *group.front();
        const bool scales = node.is(geometry_kind::scalable_set) && freedom == scale_freedom;
        // A scale is a pure ratio and takes a fixed step; other freedoms take one that grows with
        // the model, so that the change stands out from rounding.
        const double step = scales ? 1e-5 : 10 * res_angular() * sub.model_size;

        struct saved_node {
            g_node* node;
            transform record;
            vec2 origin;
        };
        std::vector<saved_node> saved;
        const auto save = [&](g_node& moved) {
            saved.push_back({&moved, moved.geometry().mode_record(),
                             moved.member ? moved.member->derivatives.origin : vec2{}});
        };
        freedom_values steps{};
        steps[freedom] = step;
        for (g_node* moved : group) {
            save(*moved);
            // The nodes that a set carries are saved too, so that their records and origins return
            // together with the set's.
            if (moved->is_set())
                for (g_node& carried : *moved->member_list()) save(carried);
            moved->add_step(std::span(steps).first(node.member->freedom_count));
        }
        reevaluate_curves();
        const double value = profile_.equation_value();

        for (const saved_node& was : saved) {
            was.node->geometry().mode_record() = was.record;
            if (was.node->member) was.node->member->derivatives.origin = was.origin;
        }
        // The second reevaluation returns dependent curves to their unmoved shape. Without it the
        // next difference would be measured against a base_ that no longer fits.
        reevaluate_curves();
        return (value - base_) * weight() / step;
    }

    profile_node& profile_;
    std::unordered_map<int, std::vector<g_node*>> clusters_; // the profile's nodes by identity
    // Means something only during first_derivatives(), which sets it anew on each call.
    double base_ = 0;
};

} // namespace

constraint_equation* add_profile_equation(const equation_site& site, g_node& profile) {
    return add_equation<profile_equation>(site, *node_cast<profile_node>(profile));
}

} // namespace rkn
