/*
 * Prepares the start of a solve by moving symmetric geometry into agreement and by choosing
 * derivative origins. In the snapping pass fixed members lead and the moving ones follow in index
 * order. A member moves together with those that take the same unknown, so freedoms must be shared
 * out beforehand and keep their owners meanwhile; a real move sets the sub-problem's `moved` flag.
 * Origins are chosen for the moving members first, because carried members and offsets then copy
 * those of their sets. A separate step derives the sign of a line's shift from the line that owns
 * it.
 */
#include "numeric/assembly/snapping.h"

#include "curves/pairs/mirror.h"
#include "geometry/relations/distances.h"
#include "graph/incident_queries.h"
#include "kinds/sets/set_node.h"
#include "numeric/assembly/freedom_layout.h"
#include "numeric/entries.h"

#include <unordered_map>

namespace rkn {
namespace {

// One object serves a whole pass, since the groups of sharing members are built on first use and
// then kept. They are filed by the index of the owning record, so they go stale if an owner
// changes while the object lives.
class symmetric_snapping {
public:
    explicit symmetric_snapping(subproblem& sub) : sub_(sub) {}

    void snap_mirror_partners(const member_record& record) {
        g_node& node = *record.node;
        if (node.is_parameter_like() || (node.is_point() && !sub_.partition_mode)) return;
        for (half_edge& edge : node.all_edges()) {
            d_node& symmetry = edge.constraint();
            if (!symmetry.is(d_type::symmetry_member) || edge.partner().is_detached() || !has_entry(symmetry))
                continue;
            g_node* image = structure_partner_of_end(edge);
            if (!image || !is_moving_member(*image) || opposite_direction_id(*image, node)) continue;
            // Among moving members the earlier index leads: of a pair 2 and 5, member 2 moves 5,
            // and at 5's turn its image 2 is passed, so the result is not undone. A fixed record
            // skips the comparison, as its index counts in another list. Held sizes do not matter
            // here, because the image is turned and shifted but not resized.
            if ((record.is_moving() && image->member->index < record.index) ||
                has_held_freedom(*image->member, false))
                continue;

            const internal_geometry& axis = symmetry.symmetry_axis()->geometry();
            if (shape_has_direction(*image) && symmetry.relates_directions()) {
                transform turn;
                mirror_direction_rotation(image->geometry(), node.geometry(), axis,
                                          symmetry.governing_data().current_sign().value, turn);
                turn_sharing_members(*image->member, turn.angle());
            }
            if (symmetry.relates_positions()) {
                // The shift is measured after the turn, on the geometry as the turn left it. Taken
                // earlier, it would miss any displacement that the turn causes.
                transform shift;
                mirror_translation(image->geometry(), node.geometry(), axis, shift);
                shift_sharing_members(*image->member, shift.translation());
            }
        }
    }

    void snap_to_axis(const member_record& record) {
        g_node& axis = *record.node;
        if (!axis.is_line() || !has_attached_constraint_of_type(axis, d_type::symmetry_axis)) return;
        for (half_edge* edge : active_edges(axis, d_type::coincident)) {
            g_node& node = edge->far_node();
            if (edge->partner().is_detached() || !has_entry(edge->constraint()) || !is_moving_member(node) ||
                has_held_freedom(*node.member, true))
                continue;
            const vec2 point = node.geometry().generic_point();
            // The shift runs square to the axis: with the x axis as axis, a point at (3, 0.2) has
            // its foot at (3, 0) and moves by (0, -0.2).
            shift_sharing_members(*node.member, point_foot_on_line(point, axis.geometry()) - point);
        }
    }

private:
    bool has_held_freedom(const member_record& record, bool sizes_too) const {
        for (int i = 0; i < record.freedom_count; ++i)
            if ((sizes_too || !is_size_freedom(*record.node, i)) && is_held_freedom(sub_, record, i))
                return true;
        return false;
    }

    // The members that share their shift, or their rotation, with the record of that index.
    const std::vector<g_node*>& sharing(const member_record* owner, bool rotation) {
        // The outer lists are as long as the member list, so they are empty only before the first
        // use.
        if (shifting_.empty()) {
            shifting_.resize(sub_.members.size());
            turning_.resize(sub_.members.size());
            for (const member_record& member : sub_.members) {
                enter(shifting_, member, is_translation_freedom(*member.node, 0) ? 0 : no_freedom);
                enter(turning_, member, rotation_freedom_index(sub_, *member.node));
            }
        }
        return (rotation ? turning_ : shifting_)[owner->index];
    }

    static void enter(std::vector<std::vector<g_node*>>& groups, const member_record& member, int freedom) {
        // An owner with an unknown of its own is entered in its own group too, so moving a group
        // moves the owner as well.
        if (member.has_unknown(freedom) && member.freedoms[freedom].owner->is_moving())
            groups[member.freedoms[freedom].owner->index].push_back(member.node);
    }

    // The whole group takes the same shift. Moving one member alone would leave the others behind,
    // though a single unknown stands for the shift of them all.
    void shift_sharing_members(const member_record& record, vec2 shift) {
        if (!record.has_unknown(x_shift_freedom)) return;
        for (g_node* node : sharing(record.freedoms[x_shift_freedom].owner, false))
            move(*node, transform::translation_by(shift));
    }

    // Each turns about its own point, so that the positions that it shares stay shared.
    void turn_sharing_members(const member_record& record, double clockwise) {
        const int rotation = rotation_freedom_index(sub_, *record.node);
        if (!record.has_unknown(rotation)) return;
        for (g_node* node : sharing(record.freedoms[rotation].owner, true)) {
            const g_node& pivot =
                node->is_line() ? *node->member->freedoms[x_shift_freedom].owner->node : *node;
            // The pivot's point is read once per turn and kept, because the pivot's node may
            // itself be turned earlier in this loop. Lines that share a shift thus turn about one
            // place. The points are dropped afterwards, as later moves may displace them.
            const vec2 centre =
                node->is_set() ? sub_.centre
                               : pivots_.try_emplace(&pivot, pivot.geometry().generic_point()).first->second;
            move(*node, transform::rotation_about(centre, std::sin(clockwise), std::cos(clockwise)));
        }
        pivots_.clear();
    }

    void move(g_node& node, const transform& motion) {
        // A motion within rounding is dropped, so symmetry that already holds does not mark the
        // sub-problem as moved.
        if (motion.is_identity(precision::rounding)) return;
        node.compose_transform(motion, false);
        sub_.moved = true;
    }

    subproblem& sub_;
    std::vector<std::vector<g_node*>> shifting_, turning_;
    std::unordered_map<const g_node*, vec2> pivots_;
};

// A set that its fixed members hold turns and scales about the point that they keep, and one that slides
// along a line scales about a point of that line, for such a scale leaves the line on itself.
void hold_origin_where_members_hold_the_set(const g_node& node, vec2& origin) {
    const auto* set = node_cast<set_g_node>(node);
    const std::optional<motion_left> left = set ? set->held_motion() : std::nullopt;
    if (!left) return;
    if (left->pivot) {
        origin = *left->pivot;
    } else if (const internal_geometry* line = left->slide_line) {
        // Takes away the part of the origin that lies off the line: for the x axis, an origin at
        // (4, 3) becomes (4, 0). The normal enters twice, so its sign does not matter, but the
        // line's direction must have unit length.
        const vec2 normal = perp(line->line_direction());
        origin -= dot(origin - line->line_point(), normal) * normal;
    }
}

// The middle of a chord that is not likely to vanish, kept within reach of the sub-problem.
vec2 curve_reference_point(const subproblem& sub, const internal_geometry& curve) {
    const curve_range range = curve.parameter_limits();
    const double t = curve.normalise_parameter(range.lower + 0.69827 * range.width());
    // The offset from the sub-problem's centre is cut to five model sizes with its direction kept:
    // at model size 2, a middle 30 away is brought to 10 away.
    const vec2 away = 0.5 * (curve.point_at(range.lower) + curve.point_at(t)) - sub.centre;
    const double reach = 5 * sub.model_size;
    return sub.centre + (length(away) > reach ? reach * unit(away) : away);
}

// The first case that fits decides. A node that fits none, such as an empty set, keeps the origin
// it had.
void set_reference_point(const subproblem& sub, member_record& record) {
    const g_node& node = *record.node;
    vec2& origin = record.derivatives.origin;
    if (is_ellipse_or_its_offset(node.kind())) {
        origin = node.geometry().underlying_geometry().ellipse_center();
    } else if (is_curve_node(node)) {
        origin = curve_reference_point(sub, node.geometry().underlying_geometry());
    } else if (frees_held_set(sub, node)) {
        origin = *pivot_left_by_fixed_members(node);
    } else if (node.is_set() && !node.member_list()->empty()) {
        // The mean of the items' points, so items at (0, 0), (4, 0) and (2, 6) give (2, 2), unless
        // fixed members leave the set a pivot or a line to slide on.
        vec2 sum;
        for (const g_node& item : *node.member_list()) sum += item.geometry().generic_point();
        origin = sum / node.member_list()->size();
        hold_origin_where_members_hold_the_set(node, origin);
    }
}

// Without a set, or with one that has no record in the sub-problem, the member keeps its own
// origin.
void take_origin_of_set(member_record& record, const g_node* set) {
    if (set && set->member) record.derivatives.origin = set->member->derivatives.origin;
}

} // namespace

void snap_symmetric_members(subproblem& sub) {
    symmetric_snapping snapping(sub);
    const auto all_but_last = std::span(sub.members).first(sub.members.empty() ? 0 : sub.members.size() - 1);
    // Without a symmetric pair anywhere there is no partner to snap, and a hub point would be read through
    // at every one of the many small problems that its twins make.
    if (live_of_type(d_type::symmetry_member) != 0) {
        for (const member_record& fixed : sub.fixed_members) snapping.snap_mirror_partners(fixed);
        // The last member is left out: a moving record passes over images of lower index, and no
        // partner comes after it.
        for (const member_record& member : all_but_last) snapping.snap_mirror_partners(member);
    }
    // The axes come after the mirror pairs, since that pass may still move both an axis and the
    // points on it.
    for (const member_record& fixed : sub.fixed_members) snapping.snap_to_axis(fixed);
    for (const member_record& member : all_but_last) snapping.snap_to_axis(member);
}

void set_reference_points(subproblem& sub) {
    for (member_record& member : sub.members) set_reference_point(sub, member);
    for (member_record& carried : sub.carried_members)
        if (!carried.node->is_line()) take_origin_of_set(carried, carried.node->parent_set());
    // This replaces the origin that the first loop gave the offset, so it has to come after that
    // loop, which also fills in the set's origin read here.
    for (member_record& member : sub.members)
        if (member.node->is_offset_node())
            take_origin_of_set(member, member.node->offset_root_node().parent_set());
}

// Applies to a line that takes both shift and rotation from others. The partner's own flag is
// read, so it must be settled before this call.
void copy_line_orientation(member_record& line) {
    if (!line.node->is_line() || line.owns(x_shift_freedom) || line.owns(line_rotation_freedom)) return;
    const member_record& partner = *line.freedoms[x_shift_freedom].owner;
    if (!partner.is_moving()) return;
    const bool against =
        dot(line.node->geometry().line_direction(), partner.node->geometry().line_direction()) < 0;
    // Two reversals cancel: if the partner is reversed and the line runs against it, the line is
    // not reversed; if the partner is not reversed, the same line is.
    line.derivatives.translation_reversed = partner.derivatives.translation_reversed != against;
}

} // namespace rkn
