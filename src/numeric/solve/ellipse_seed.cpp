/*
 * Recognises one exact arrangement, a single ellipse held by two lines, a point on each and a
 * distance from the point where they meet, and places it by formula. The fixed geometry is sorted
 * before the constraints, since slot_for compares them with the lines and points already found.
 * The axes are then computed, and from them the contact parameters. The ellipse is written to only
 * after the last test has passed, so a refusal leaves it where it was.
 */
#include "numeric/solve/ellipse_seed.h"

#include "geometry/relations/identity_tests.h"
#include "numeric/entries.h"
#include "numeric/equations/curves/parameter_unknown.h"
#include "numeric/equations/equation.h"

#include <utility>

namespace rkn {
namespace {

struct fillet_side {
    const g_node* line = nullptr;
    const g_node* point = nullptr;
    d_node* tangent = nullptr;
    d_node* incidence = nullptr;
};

struct fillet {
    std::array<fillet_side, 2> sides;
    const g_node* corner = nullptr;
    d_node* depth = nullptr; // the distance from the corner
};

template <class T>
bool fill_once(T*& slot, T* value) {
    // The slot is overwritten even when it was taken, so false has to end the recognition.
    return std::exchange(slot, value) == nullptr;
}

bool find_geometry(const subproblem& sub, fillet& found) {
    auto& [a, b] = found.sides;
    for (const member_record& fixed : sub.fixed_members)
        if (fixed.node->is_line() && !fill_once<const g_node>(a.line ? b.line : a.line, fixed.node))
            return false;
    // Parallel lines have no corner. The test also keeps u + v in ellipse_seed from vanishing, as
    // equal lengths in opposite directions would make it do.
    if (!b.line || directions_parallel(a.line->geometry(), b.line->geometry())) return false;

    for (const member_record& fixed : sub.fixed_members) {
        if (fixed.node->is_line()) continue;
        if (!fixed.node->is_point()) return false;
        const vec2 point = fixed.node->geometry().point_point();
        const bool on_a = point_on_line(a.line->geometry(), point),
                   on_b = point_on_line(b.line->geometry(), point);
        if (!on_a && !on_b) return false;
        // With two lines among the five fixed members that recognise_fillet demands, the other
        // three are points, so success means that these three slots are all filled.
        if (!fill_once<const g_node>(on_a && on_b ? found.corner : on_a ? a.point : b.point, fixed.node))
            return false;
    }
    return true;
}

d_node** slot_for(d_node& constraint, fillet& found) {
    // Compared by cluster, so a constraint on another node of the same cluster counts too.
    const auto touches = [&](const g_node* node) {
        return same_cluster(constraint.first(), *node) || same_cluster(constraint.second(), *node);
    };
    if (constraint.is(d_type::distance) && !is_internal_constraint(constraint) && touches(found.corner))
        return &found.depth;
    for (fillet_side& side : found.sides) {
        if (constraint.is(d_type::tangent) && touches(side.line)) return &side.tangent;
        if (constraint.is(d_type::coincident) && touches(side.point)) return &side.incidence;
    }
    return nullptr;
}

std::optional<fillet> recognise_fillet(const subproblem& sub) {
    if (sub.members.size() != 1 || !sub.members.front().node->is_ellipse() || sub.entries.size() != 5 ||
        sub.fixed_members.size() != 5)
        return std::nullopt;
    fillet found;
    if (!find_geometry(sub, found)) return std::nullopt;
    for (const constraint_entry& entry : sub.entries) {
        d_node* constraint = entry.node->as_d_node();
        d_node** slot = constraint ? slot_for(*constraint, found) : nullptr;
        // Five entries go into five slots and none may be filled twice, so a finished loop proves
        // that every slot is set and ellipse_seed can dereference them all.
        if (!slot || !fill_once(*slot, constraint)) return std::nullopt;
    }
    return found;
}

// Does nothing when the equation has no parameter on the ellipse or belongs to another constraint.
// One added turn is enough, as the seeds start no lower than -2 pi.
void set_contact(d_node& constraint, const g_node& ellipse, double t) {
    const constraint_equation* equation = equation_of(constraint);
    if (parameter_unknown* contact = equation ? equation->unknown_of_node(ellipse) : nullptr)
        if (equation->constraint() == &constraint) contact->t = t < 0 ? t + two_pi : t;
}

} // namespace

bool ellipse_seed(subproblem& sub) {
    std::optional<fillet> found = recognise_fillet(sub);
    if (!found) return false;
    auto& [first, second] = found->sides;
    const vec2 corner = found->corner->geometry().point_point();
    const vec2 u = first.point->geometry().point_point() - corner,
               v = second.point->geometry().point_point() - corner;
    // The closed form needs the corner on an axis of the ellipse, hence the equal tangent lengths.
    if (std::abs(length(u) - length(v)) > 1e-4 * length(u) || length(u) < res_linear()) return false;

    // The chord between the contacts has half-length h and lies q from the corner, p from the centre.
    const vec2 outwards = -unit(u + v);
    // Puts first on the left of outwards, the side of increasing parameter. u is not swapped with
    // it, but only magnitudes are taken from it below.
    if (cross(u, outwards) > 0) std::swap(first, second);
    const double h = std::abs(cross(u, outwards)), q = std::abs(dot(u, outwards)),
                 d = found->depth->current_value();
    if (std::abs(2 * d - q) < length_tolerance()) return false;
    // Follows from along = p + q - d and along_squared = p * (p + q). With q = 3, d = 2 and h = 3,
    // p is 1, along 2 and across_squared 12; the vertex lies 4 - 2 = 2 from the corner, as asked.
    const double p = (d - q) * (d - q) / (2 * d - q);
    const double along_squared = p * (p + q), across_squared = h * h * (p + q) / q;
    // A depth below q / 2 would need a hyperbola: q = 3 and d = 1 give p = -4 and a negative
    // across_squared, refused here before the roots are taken.
    if (std::min(along_squared, across_squared) < length_tolerance() * length_tolerance()) return false;

    double along = std::sqrt(along_squared), across = std::sqrt(across_squared), vertex = 0;
    // Needs along as measured towards the corner, so it is taken before the loop can swap the
    // axes.
    const double spread = std::acos(p / along);
    const g_node& ellipse = *sub.members.front().node;
    vec2 direction = outwards;
    // Picks the axis within 45 degrees of the ellipse's present direction. Each quarter turn swaps
    // the half-axes and sets the vertex parameter back by as much, so the curve stays the same.
    for (int turn = 0; turn < 4 && dot(direction, ellipse.geometry().generic_direction()) <= std::cos(pi / 4);
         ++turn) {
        vertex -= half_pi;
        direction = left_of(direction);
        std::swap(along, across);
    }
    const vec2 centre = corner - (q + p) * outwards;
    ellipse.geometry().move_ellipse_to(centre, along, across, direction);
    ellipse.member->derivatives.origin = centre;

    for (d_node* constraint : {first.tangent, first.incidence})
        set_contact(*constraint, ellipse, vertex + spread);
    for (d_node* constraint : {second.tangent, second.incidence})
        set_contact(*constraint, ellipse, vertex + two_pi - spread);
    set_contact(*found->depth, ellipse, vertex);
    return true;
}

} // namespace rkn
