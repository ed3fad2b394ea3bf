/*
 * Measures a box around a sub-problem and derives from it the sizes, scales and step bounds.
 * subproblem_prepare fills these in and must run before member_reorder, which scores by
 * sub.centre, and before default_step_limit, which starts from step_bound and largest_value.
 * Extents are gathered by extent_measure, which is also run over the fixed members alone where
 * only their reach matters. The scales go into the current settings, shared beyond the one
 * sub-problem, so they have to be adopted again when another is taken up.
 */
#include "numeric/sizing.h"

#include "geometry/relations/distances.h"
#include "geometry/relations/steps.h"
#include "graph/constraints/measure.h"
#include "numeric/entries.h"
#include "partition/partition.h"

#include <limits>

namespace rkn {
namespace {

// At this distance a turn of res_angular() displaces a point by res_linear(). It caps the step
// limit and the scores of best_member.
double natural_size() { return res_linear() / res_angular(); }

// The box around what has a place of its own: of a free-form curve, only where the constraints meet it.
class extent_measure {
public:
    explicit extent_measure(const subproblem& sub) : sub_(sub) {}

    void add(const std::vector<member_record>& records) {
        for (const member_record& record : records) add(*record.node);
    }

    box extent;
    int point_like_count = 0;
    int curve_count = 0;
    bool has_geometry = false;

private:
    void add(g_node& node) {
        has_geometry |= !node.is_parameter_like();
        if (node.is_set()) {
            // The proxy of a whole set has no members of its own.
            if (const node_list* members = node.member_list())
                for (g_node& item : *members) add(item);
        } else if (shape_has_centre(node) || node.is(geometry_kind::ellipse_offset)) {
            // Lines reach neither this branch nor the next, so they add nothing to the box or the
            // counts; add_lines makes up for that.
            g_add_to_box(node.geometry(), extent, false);
            ++point_like_count;
        } else if (is_curve_node(node)) {
            add_attachment_points(node);
            ++curve_count;
        }
    }

    void add_attachment_points(g_node& curve) {
        for (half_edge& edge : curve.attached_edges()) {
            // An attachment whose constraint is no entry of this sub-problem must not stretch the
            // box.
            if (!subproblem_has_entry(sub_, edge.constraint())) continue;
            if (const std::optional<double> t = help_parameter_for_end(edge))
                extent.add(curve.geometry().point_at(curve.geometry().normalise_parameter(*t)));
        }
    }

    const subproblem& sub_;
};

// The fixed members from the last to the first, then the members.
std::vector<g_node*> nodes_in_sequence(const subproblem& sub) {
    std::vector<g_node*> nodes;
    for (auto fixed = sub.fixed_members.rbegin(); fixed != sub.fixed_members.rend(); ++fixed)
        nodes.push_back(fixed->node);
    for (const member_record& member : sub.members) nodes.push_back(member.node);
    return nodes;
}

void add_lines(const subproblem& sub, box& extent) {
    const g_node* previous = nullptr;
    for (const g_node* node : nodes_in_sequence(sub)) {
        if (node->is_line()) {
            extent.add(node->geometry().line_point());
            if (previous && previous->is_line())
                if (const auto corner = line_line_intersection(previous->geometry(), node->geometry()))
                    extent.add(*corner);
        }
        // Set for every node, so only direct neighbours in the sequence give a corner: line,
        // circle, line gives none.
        previous = node;
    }
}

// The member that scores least, a set through its items; a score must beat the last by `margin`.
template <class Score>
std::size_t best_member(const subproblem& sub, bool through_sets, double margin, Score score) {
    // Also the answer when no score is below natural_size(), as with unscored or no members;
    // promote then moves nothing.
    std::size_t best = 0;
    double limit = natural_size();
    const auto offer = [&](const g_node& node, std::size_t index) {
        const double value = score(node);
        // With margin 0.1, scores 0.5, 0.45, 0.3 set the limit to 0.4, reject 0.45 and choose 0.3.
        // Near ties thus stay with the earlier member.
        if (value < limit) best = index, limit = value - margin;
    };
    for (std::size_t i = 0; i < sub.members.size(); ++i) {
        const g_node& node = *sub.members[i].node;
        if (!through_sets || !node.is_set())
            offer(node, i);
        else
            for (const g_node& item : *node.member_list()) offer(item, i);
    }
    return best;
}

// Swaps the nodes alone; the rest of each record stays at its index. A member already at or before
// the place is left there, so filling place 1 or 2 never disturbs an earlier one, and place is in
// range whenever a swap happens.
void promote(subproblem& sub, std::size_t member, std::size_t place) {
    if (member > place) std::swap(sub.members[member].node, sub.members[place].node);
}

constexpr double unscored = std::numeric_limits<double>::infinity();

double radius_in_use(const g_node& node) {
    if (node.is_ellipse()) return node.geometry().ellipse_major_radius();
    const bool in_use = node.is_circle() && !all_of(node.attached_edges(), half_edge_circle_test);
    return in_use ? node.geometry().circle_radius() : unscored;
}

} // namespace

void subproblem_prepare(subproblem& sub) {
    extent_measure measure(sub);
    measure.add(sub.members);
    measure.add(sub.fixed_members);
    box& extent = measure.extent;
    sub.has_geometry = measure.has_geometry;
    if (!sub.has_geometry) {
        for (const g_node* node : nodes_in_sequence(sub))
            if (node->is_variable()) node->add_to_box(extent, true);
    } else if (measure.point_like_count < 2) {
        add_lines(sub, extent);
    }

    sub.largest_value = 0;
    sub.centre = {};
    // These defaults stand when the box is empty. For a box no larger than res_linear(),
    // model_size is capped by partition_size while box_size keeps the default.
    sub.model_size = sub.step_bound = sub.box_size = 0.36 * natural_size();
    if (!extent.empty) {
        const double partition_size = 0.2 * length_tolerance() / res_epsilon;
        if (extent.size() > res_linear())
            sub.model_size = sub.box_size = extent.size();
        else
            sub.model_size = std::min(sub.model_size, partition_size);
        // The centre has to be read before the origin joins the box. From there on the box spans
        // the distance to the origin too, so a small shape far out gets a small model_size but a
        // large step_bound.
        sub.centre = extent.centre();
        extent.add({});
        sub.step_bound =
            extent.size() > res_linear() ? extent.size() : std::min(sub.step_bound, partition_size);
    }
    adopt_scales(sub);
}

void adopt_scales(const subproblem& sub) {
    // A full turn then measures as much as the model: with model_size 10 the angle scale is about
    // 1.59 and the curvature scale 1.
    current_settings().angle_scale = sub.model_size / two_pi;
    current_settings().curvature_scale = 0.01 * sub.model_size * sub.model_size;
}

void member_reorder(subproblem& sub) {
    if (sub.fixed_members.empty() && sub.members.size() >= 2) {
        const auto off_centre = [&](const g_node& node) {
            return shape_has_centre(node) ? point_distance_to_g(sub.centre, node.geometry()) : unscored;
        };
        promote(sub, best_member(sub, true, 0, off_centre), 0);
        const auto slope = [](const g_node& node) {
            return shape_has_direction(node) ? std::abs(angle_of(node.geometry().generic_direction()))
                                             : unscored;
        };
        // Scored after the first swap, on the new order. If the member at place 0 also has the
        // least slope, place 1 stays as it is.
        promote(sub, best_member(sub, true, res_epsilon, slope), 1);
    }
    if (sub.fixed_members.size() <= 1) promote(sub, best_member(sub, false, 0, radius_in_use), 2);
    // Nodes may now sit in other records than before.
    sub.forget_lookup();
}

double default_step_limit(const subproblem& sub) {
    double size = std::max(sub.step_bound, sub.largest_value);
    extent_measure fixed(sub);
    fixed.add(sub.fixed_members);
    // A single fixed point gives no spread to measure. With step_bound 30, largest_value 50 and a
    // fixed extent of 80 the limit is 160, unless natural_size() is less.
    if (fixed.point_like_count >= 2) {
        fixed.extent.add({});
        size = std::max(size, fixed.extent.size());
    }
    return std::min(natural_size(), 2 * size);
}

// A curve without a member record is skipped, as its scale is kept there. The maximum starts at 0,
// so negative parameters do not count, and the result is 0 when no curve end has a parameter.
double curve_parameter_bound(const subproblem& sub) {
    double largest = 0;
    for (d_node* constraint : constraints_of(sub))
        for (const half_edge* end : ends_of(*constraint))
            if (const g_node& node = end->node(); is_curve_node(node) && node.member)
                largest = std::max(largest, help_parameter_for_end(*end).value_or(0) *
                                                node.member->derivatives.parameter_scale);
    return 0.2 * largest;
}

void raise_step_bound_for_fixed_curves(subproblem& sub) {
    const partition* part = sub.owner ? sub.owner->owner_partition() : nullptr;
    if (!part || part->kind != evaluation_kind::move) return;
    extent_measure fixed(sub);
    fixed.add(sub.fixed_members);
    if (fixed.point_like_count > 0 || fixed.curve_count == 0 || fixed.extent.empty) return;
    fixed.extent.add({});
    const double size = fixed.extent.size();
    // Raised only for a clear difference: a bound of 10 becomes 25 for size 25 but stays for size
    // 15. Sizes from half of natural_size() up are ignored.
    if (2 * sub.step_bound < size && size < 0.5 * natural_size()) sub.step_bound = size;
}

} // namespace rkn
