// Resolves a scalable set, and solves it: in closed form from a scale, an angle and a contact, else
// numerically.
#include "curves/measure/dependence.h"
#include "curves/measure/dimension_values.h"
#include "curves/pairs/distance_angle.h"
#include "curves/placement/edge_record.h"
#include "geometry/relations/identity_tests.h"
#include "graph/analysis/rigid_motion.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/kinds/relation.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/g_node_update.h"
#include "graph/implied_constraints.h"
#include "kinds/sets/set_node.h"
#include "kinds/sets/set_ties.h"
#include "partition/partition.h"
#include "resolution/apply_solution.h"
#include "resolution/internal/part_proxies.h"
#include "resolution/member_subproblem.h"

#include <algorithm>
#include <limits>

namespace rkn {

namespace {

bool is_tie(const d_node& constraint) {
    return !constraint.retired && !is_pnode_curve_length_edge(constraint);
}

// A point that lies at a fixed parameter of the member.
bool is_point_contact(const half_edge& edge) {
    const d_node& constraint = edge.constraint();
    if (!constraint.is(d_type::coincident) || !constraint.has_p_node || !edge.far_node().is_point())
        return false;
    const p_node* place = p_node_at(edge);
    return place && place->is_fixed();
}

// Held, or placed already in this solve.
bool is_placed(const g_node& node) {
    return is_held_fixed(node) || node.containing_set_or_self().is_resolved();
}

// A tie between two nodes that the set leaves to the geometry at its far end, once the set is placed by its
// size alone: that geometry is still to be placed. An equal radius to a settled radius is not left: it gave
// the set its size, and the set has met it.
bool left_to_far_end(const half_edge& edge) {
    if (!is_two_ended_tie(edge.constraint()) || holds_its_set(edge.node()) || is_placed(edge.far_node()))
        return false;
    const scalable_set_g_node* set = scaling_set_of(edge.node());
    return !set || !radius_tie_sized_set(*set, edge);
}

struct scalable_ties {
    explicit scalable_ties(const scalable_set_g_node& set) {
        node_set seen;
        for (g_node& member : set.members) {
            if (d_node* own = scalable_set_relation(member, true)) {
                if (!seen.set(*own)) continue;
                ++count, ++pulls;
                if (own->other_end(member)->parent_set() == &set) member_distance = own;
                continue;
            }
            for (half_edge& edge : member.attached_edges()) {
                if (!is_tie(edge.constraint()) || radius_tie_followed(set, edge) || !seen.set(edge.holder()))
                    continue;
                if (radius_tie_sized_set(set, edge))
                    ++count, ++pulls, radius = &edge;
                else
                    add(edge);
            }
            for (half_edge& edge : member.radius_edges.attached())
                if (seen.set(edge.holder())) ++count, ++pulls, size = &edge.holder();
        }
    }

    // All ties but one are on members that hold the set, and that one pulls a point member onto a point.
    bool have_one_pull() const { return pulls == 1 && pull; }

    bool have_closed_form() const {
        if (count == 1) return member_distance || have_size_tie() || angle;
        if (count == 2) return angle && (member_distance || have_size_tie());
        return count == 3 && angle && contact;
    }

    // A length or radius within the set, or an equality with a settled radius outside it, gives its size.
    bool have_size_tie() const { return size || radius; }

    // Neither a contact nor the members that left the set place it after the size tie has scaled it.
    bool have_size_tie_alone() const { return have_size_tie() && !member_distance && !contact; }

    // The scale that the size tie asks for, from where the members lie now.
    std::optional<double> scale() const;

    int count = 0;
    d_node* member_distance = nullptr; // the relation of a split at two anchors
    d_node_base* size = nullptr;       // a length or a radius within the set
    half_edge* radius = nullptr;       // at a member, an equality with a settled radius outside the set
    half_edge* angle = nullptr;
    half_edge* contact = nullptr;
    int pulls = 0; // the ties on members that do not hold the set, and the set's scale ties wherever they are
    half_edge* pull = nullptr;
    int to_unplaced = 0; // of those, the ties to geometry outside the set that is still to be placed

    // The only ties that ask anything of the set are its size tie and those of the members that hold it:
    // the rest lead to geometry that is still to be placed.
    bool have_size_alone() const { return have_size_tie_alone() && pulls - to_unplaced == 1; }

private:
    void add(half_edge& edge) {
        ++count;
        d_node& constraint = edge.constraint();
        if (!holds_its_set(edge.node())) {
            ++pulls;
            if (left_to_far_end(edge)) ++to_unplaced;
            if (constraint.is(d_type::coincident) && !constraint.ends_in_same_group() &&
                edge.node().is_point() && edge.far_node().is_point())
                pull = &edge;
        }
        if (constraint.is_angular())
            angle = &edge;
        else if (constraint.ends_in_same_group())
            size = &constraint;
        else if (is_point_contact(edge))
            contact = &edge;
    }
};

std::optional<double> scale_between(double present, double wanted, double tolerance) {
    present = std::abs(present), wanted = std::abs(wanted);
    if (std::abs(wanted - present) < tolerance) return 1.0;
    if (wanted < res_linear() || present < res_linear()) return std::nullopt;
    return wanted / present;
}

std::optional<double> scale_from_set_constraint(d_node_base& size) {
    const std::optional<double> wanted = size.is_r_node() ? size.target_value() : size.current_value();
    const std::optional<double> present = size.measured_value();
    return wanted && present ? scale_between(*present, *wanted, res_linear()) : std::nullopt;
}

// The radius of a circle once its set has taken the size that its own ties give it. A scalable set placed
// before another may be solved after it, and then still scales its circles.
double radius_once_sized(const g_node& circle) {
    const double radius = circle.geometry().circle_radius();
    const auto* set = node_cast<scalable_set_g_node>(circle.parent_set());
    if (!set || !set->is_resolved()) return radius;
    const scalable_ties ties(*set);
    if (!ties.have_closed_form() || ties.member_distance || !ties.have_size_tie()) return radius;
    return radius * ties.scale().value_or(1.0);
}

std::optional<double> scalable_ties::scale() const {
    if (size) return scale_from_set_constraint(*size);
    if (!radius) return 1.0;
    return scale_between(radius->node().geometry().circle_radius(), radius_once_sized(radius->far_node()),
                         res_linear());
}

} // namespace

bool asks_another_size(const scalable_set_g_node& set) {
    const scalable_ties ties(set);
    const std::optional<double> scale = ties.have_size_tie() ? ties.scale() : std::nullopt;
    return scale && std::abs(*scale - 1) > res_angular();
}

namespace {

// Where the members that hold the set leave it its scale alone: the place that the scale keeps.
std::optional<vec2> pivot_of_scale_alone(const scalable_set_g_node& set) {
    if (set.total_freedoms().scale <= set.holding_freedoms(stand_ins::all).scale) return std::nullopt;
    const std::optional<motion_left> left = set.motion_left_by_holders(stand_ins::all);
    if (!left || !left->holds_still()) return std::nullopt;
    for (const g_node& member : set.members)
        if (holds_its_set(member) && is_point_or_circle(member.kind()))
            return member.geometry().generic_point();
    return std::nullopt;
}

// Where its fixed members leave the set only its scale, which its size tie gives, the scale about the place
// that they keep: the geometry that the rest of its ties lead to is placed from the set, which does not scale
// to meet it.
std::optional<transform> scale_by_size_alone(const scalable_set_g_node& set, const scalable_ties& ties) {
    if (!ties.have_size_alone()) return std::nullopt;
    const std::optional<vec2> pivot = pivot_of_scale_alone(set);
    const std::optional<double> scale = pivot ? ties.scale() : std::nullopt;
    if (!scale || *scale <= 0) return std::nullopt;
    transform motion;
    motion.scale_about(*pivot, *scale);
    return motion;
}

// The members that left the set have been solved; their proxies must come to lie as far apart.
std::optional<double> scale_from_member_distance(d_node& inside) {
    const auto length_of = [](d_node& relation) {
        return measure_value(relation.first().geometry(), relation.second().geometry(),
                             relation.sign_record(), relation.sign);
    };
    const measured_value present = length_of(inside), wanted = length_of(*inside.relation()->next_relation);
    if (!present.found || !wanted.found) return std::nullopt;
    return scale_between(present.value, wanted.value, length_tolerance());
}

// A member distance ties only the set's size to the members that left it. Where the fixed members leave the
// set a slide along their lines as well, the set must still go with the point that left it along that slide,
// or the point and its copy part. The slide is taken only where it lands the copy on the point: a copy that
// the size has not yet brought level with its point is left to the solve that is still placing the two.
void follow_member_that_left(const scalable_set_g_node& set, const d_node& inside, transform& motion) {
    const body_freedoms held = set.holding_freedoms(), total = set.total_freedoms();
    if (held.translation != 1 || total.translation != 2) return;
    for (const g_node* copy : {&inside.first(), &inside.second()}) {
        const g_node* source = copy->proxied_node();
        if (!copy->is_point() || !source || source == copy || source->parent_set() || !source->is_point())
            continue;
        const vec2 from = copy->geometry().point_point(), to = source->geometry().point_point();
        transform slid = motion;
        slid.translate(to - motion.apply_point(from));
        if (distance(set.followed_motion(slid).apply_point(from), to) <= res_linear()) motion = slid;
        return;
    }
}

// About the origin.
transform turn_from_constraint(half_edge& edge) {
    transform turn;
    edge_record angle(edge);
    if (is_angular_d_type(angle.constraint.type()) && angle.read_target())
        pair_problem_angle(angle, turn, vec2{});
    return std::abs(turn.angle()) > res_angular() ? turn : transform{};
}

// Where the members that hold the set leave it only a slide along their lines, nothing they are tied to
// feels it: the slide that carries the pulled point onto its point, when there is one. A lone coincidence
// has no closed form of its own, and the numeric solve counts the holders' ties against the slide's one
// unknown and refuses the set, though the slide meets the coincidence exactly.
std::optional<transform> slide_onto(const scalable_set_g_node& set, const half_edge& pull) {
    const body_freedoms held = set.holding_freedoms(), total = set.total_freedoms();
    if (held.scale < total.scale || held.rotation < total.rotation || held.translation != 1 ||
        total.translation != 2)
        return std::nullopt;
    const vec2 from = pull.node().geometry().point_point(), to = pull.far_node().geometry().point_point();
    const transform slide = set.followed_motion(transform::translation_by(to - from));
    if (distance(slide.apply_point(from), to) > res_linear()) return std::nullopt;
    return slide;
}

// The copies that stand in for members and lie on them, with their places, before the set moves: those of
// fixed members, and those of members placed outside the set, which the set must keep to as well. A motion
// that leaves such a copy on its original, one that the members holding the set allow or that scales about a
// place of the copy, still passes it through the far places that a scale by orders of magnitude reaches: the
// point of a copied line goes as far along the line as the scale takes it, and the copy keeps only the
// rounding of that place, in which a distance measured from it is lost. Put back, each is again its original.
// A copy that holds the set is put back to the resolution; one of a member placed outside only to that
// rounding: where the motion of a small set takes it off its original by less than the resolution, the solve
// that follows carries the whole set back onto the original, and a copy put back alone would part from the
// set's shape.
class kept_copies {
public:
    explicit kept_copies(const node_list& members) {
        for (g_node& member : members)
            if (member.stands_in() &&
                lies_where_its_original_lies(member.geometry(), member.original_node().geometry()))
                places_.push_back({&member, member.geometry().mode_record(), holds_its_set(member)});
    }

    // After `motion`, those that it has left on their originals to the rounding of the numbers it passed
    // through.
    void put_back(const transform& motion) const {
        for (const kept_place& place : places_)
            if (left_on_original(place, motion)) place.member->geometry().mode_record() = place.record;
    }

    // Only the copies that hold the set, and only where that rounding has taken them off their originals
    // by more than the resolution: nearer, each holds the set where it lies.
    void put_back_holders_left_off(const transform& motion) const {
        for (const kept_place& place : places_)
            if (place.holds &&
                !lies_where_its_original_lies(place.member->geometry(),
                                              place.member->original_node().geometry()) &&
                left_on_original(place, motion))
                place.member->geometry().mode_record() = place.record;
    }

private:
    struct kept_place {
        g_node* member;
        transform record;
        bool holds;
    };

    static bool left_on_original(const kept_place& place, const transform& motion) {
        const internal_geometry& original = place.member->original_node().geometry();
        const double reach =
            std::abs(motion.scale) * extent_of(original.generic_point()) + extent_of(motion.translation());
        const double within = (place.holds ? res_linear() : 0.0) + res_epsilon * reach;
        return geometries_identical(place.member->geometry(), original, within, res_angular());
    }

    std::vector<kept_place> places_;
};

// Where the set scales by `scale`: about a place of the first copy that stands in for a member (a point's or
// circle's centre, a line's foot from the origin) where a scale about the origin would carry that place out
// to where the rounding of its numbers outgrows the resolution. A line a little off the origin goes as many
// times farther off, and the set, carried back onto the member from there, with it; the scale about the copy
// leaves the copy where it is, on the member. Elsewhere about the origin: a shrink about the copy gathers the
// set at the copy's place, which the member's own motion can then carry far along it, and a later growth
// takes the set as many times farther out.
vec2 scale_centre(const scalable_set_g_node& set, double scale) {
    for (const g_node& member : set.members) {
        if (!member.stands_in()) continue;
        const internal_geometry& shape = member.geometry();
        vec2 place;
        if (shape.is_line()) {
            const vec2 at = shape.line_point(), along = shape.line_direction();
            place = at - dot(at, along) * along;
        } else if (is_point_or_circle(shape.kind())) {
            place = shape.generic_point();
        } else {
            continue;
        }
        return res_epsilon * std::abs(scale) * extent_of(place) > res_linear() ? place : vec2{};
    }
    return {};
}

// How far the members' places spread, across the larger side of the box that holds them.
double spread_of_members(const scalable_set_g_node& set) {
    vec2 low{std::numeric_limits<double>::max(), std::numeric_limits<double>::max()}, high = -low;
    for (const g_node& member : set.members) {
        const vec2 place = member.geometry().generic_point();
        low = {std::min(low.x, place.x), std::min(low.y, place.y)};
        high = {std::max(high.x, place.x), std::max(high.y, place.y)};
    }
    return std::max({high.x - low.x, high.y - low.y, 0.0});
}

// Whether a scale by `scale` about `centre` leaves the members a rounding past the resolution that numbers of
// the set's own size could not hold: about the centre c a member x lands at k x + (1 - k) c, and keeps the
// rounding of the term (1 - k) c however small the set that the scale leaves.
bool rounds_beyond_its_size(const scalable_set_g_node& set, vec2 centre, double scale) {
    const double term = std::abs(1 - scale) * extent_of(centre);
    const double size = std::abs(scale) * spread_of_members(set);
    return res_epsilon * term > res_linear() && term > coarser_numbers * size;
}

// Where the closed form scales the set. Where a contact places the set after the scale, it scales about the
// origin. The members that left it place it after the scale too, but a set far out, scaled about the origin,
// passes through places as many times farther out, and each member keeps the rounding of that place as a miss
// in the shape: it scales about the anchor copy that follows its member instead (a point at the first end of
// the member distance), which the placing brings back.
//
// But about the anchor each member keeps the rounding of the anchor's place times the growth. Where that
// passes the resolution and the size of the set that the scale leaves, as where a set small beside its
// distance from the origin grows a trillionfold, or one far out shrinks a millionfold, what brings the copies
// onto their sources reads it as a miss in the shape and grows the set again to close it, and the record of a
// copy keeps that growth into the next step back: it scales about the origin, where each member holds only
// the rounding of its own place. Where the set is as large as the anchor's distance from the origin, as where
// it reaches from near the origin out to a far anchor, that rounding is the set's own and the anchor stays:
// about the origin the copy near the origin would grow away from its member, and the motion that brings the
// far copy back onto its member, about that member's far place, would leave the near copy the rounding of
// that place, a miss beside its own small numbers.
vec2 centre_of_scale(const scalable_set_g_node& set, const scalable_ties& ties, double scale) {
    if (ties.have_size_tie_alone()) return scale_centre(set, scale);
    if (!ties.member_distance || ties.contact) return {};
    const g_node& anchor = ties.member_distance->first();
    if (!anchor.is_point()) return {};
    const vec2 place = anchor.geometry().point_point();
    return rounds_beyond_its_size(set, place, scale) ? vec2{} : place;
}

// Moves the set by the closed form's motion, which a scale by orders of magnitude leaves only as near its
// place as the rounding of the far places that it passes through allows: the size tie misses by that much of
// its value. With the copies back on their members, the tie measured again gives the small scale that
// takes the rest, about the same place, and numbers of the size that the set now has keep it.
void scale_to_size(scalable_set_g_node& set, const transform& motion, vec2 centre,
                   const scalable_ties& ties) {
    const kept_copies copies(set.members);
    const auto move_by = [&](const transform& step) {
        const transform held = set.followed_motion(step);
        set.compose_transform(step, false);
        copies.put_back(held);
    };
    move_by(motion);
    const std::optional<double> rest = ties.scale();
    if (!rest || *rest == 1.0) return;
    transform step;
    step.scale_about(centre, *rest);
    move_by(step);
}

// Fixed members, by kind and with one of each position.
struct distinct_fixed_members {
    explicit distinct_fixed_members(const node_list& members) {
        node_stack all;
        for (g_node& member : members) {
            if (!member.is_fixed_geometry()) continue;
            const auto identical = [&](const g_node* earlier) {
                return geometries_identical(earlier->geometry(), member.geometry());
            };
            if (std::any_of(all.begin(), all.end(), identical)) {
                repeats.push(&member);
                continue;
            }
            all.push(&member);
            if (member.is_point()) points.push(&member);
            if (member.is_line()) lines.push(&member);
            if (member.is_circle()) circles.push(&member);
        }
    }

    node_stack points, lines, circles, repeats;
};

bool has_scale_distance(const g_node& member) {
    for (half_edge& edge : member.attached_edges())
        if (group_internal_distance(edge.constraint())) return true;
    return false;
}

// A live constraint that another member brings into the solve measures this member too, though it was
// detached here.
bool reached_from_another_member(const g_node& member) {
    for (const half_edge& edge : member.all_edges())
        if (edge.is_detached() && edge.partner().is_attached() && !edge.constraint().retired &&
            edge.far_node().parent_set() == member.parent_set())
            return true;
    return false;
}

// Keeps the members that no equation needs out of a numeric solve, and puts all back in their order. A fixed
// member stays, for it takes freedoms from the set whether or not an equation reaches it, and so does a copy
// that stands in for one.
class parked_members {
public:
    explicit parked_members(scalable_set_g_node& set)
        : set_(set), order_(set.members.snapshot()), parked_(set) {
        const auto needed = [](const g_node& member) {
            return has_live_constraint(member) || reached_from_another_member(member) ||
                   has_scale_distance(member) || holds_its_set(member);
        };
        node_set drivers;
        for (g_node* member : order_)
            if (is_dependent_curve(*member) && needed(*member)) member->mark_drivers(drivers, false);
        for (g_node* member : order_)
            if (!drivers.is_set(*member) && !needed(*member) && member->radius_edges.attached().empty())
                member->move_to(parked_);
    }
    ~parked_members() {
        for (g_node* member : order_) set_.members.push_back(*member);
    }

private:
    scalable_set_g_node& set_;
    std::vector<g_node*> order_;
    node_list parked_;
};

} // namespace

scalable_set_g_node::scalable_set_g_node(node_list& list, std::unique_ptr<internal_geometry> geometry)
    : set_g_node(list, std::move(geometry)) {
    add_class(class_tag);
}

// Fixed members that leave the set some freedom are replaced by proxies, and held to them by constraints.
void scalable_set_g_node::prepare_direct_placement(node_list& unknown, constraint_ring& internal) {
    const body_freedoms taken = fixed_freedoms();
    if (taken.sum() == 0 || taken == similarity_freedoms || is_fixed_geometry()) return;
    distinct_fixed_members fixed(members);
    const auto replace = [&](g_node& member) -> g_node& { return *new cluster_proxy(member, unknown); };
    const auto tie = [&](node_stack& from, d_type type) -> g_node& {
        g_node& member = *from.pop();
        g_node& proxy = replace(member);
        add_internal_d_node(member, type, proxy, internal);
        return proxy;
    };

    for (g_node* member : fixed.repeats.oldest_first()) replace(*member);
    if (!fixed.circles.empty()) {
        // Beside a fixed line the circle is one of no size (else the two would hold all four freedoms): like
        // a point it holds the set at its centre, and the line keeps the set from turning.
        const bool sizeless = !fixed.lines.empty();
        tie(fixed.circles, sizeless ? d_type::concentric : d_type::identical);
        if (sizeless) tie(fixed.lines, d_type::parallel);
    } else {
        const bool has_point = !fixed.points.empty();
        if (fixed.points.size() == 1) tie(fixed.points, d_type::identical);
        // A fixed point holds the set and a line turns it. Without a point the first line holds the set
        // across itself and turns it, for two identical lines share no direction in a numeric solve; the
        // second must lie on its copy as well, or the set could still slide along the first line or scale
        // between the two.
        if (!has_point && !fixed.lines.empty()) {
            g_node& line = *fixed.lines.top();
            add_internal_d_node(line, d_type::parallel, tie(fixed.lines, d_type::identical), internal);
        }
        if (!fixed.lines.empty()) tie(fixed.lines, has_point ? d_type::parallel : d_type::coincident);
    }
    for (const node_stack* rest : {&fixed.points, &fixed.lines, &fixed.circles})
        for (g_node* member : *rest) replace(*member);
}

int scalable_set_g_node::removed_freedoms() const {
    int removed = 0;
    node_set seen;
    for (const g_node& member : members) {
        removed += member.removed_freedoms();
        for (half_edge& edge : member.attached_edges()) {
            d_node& constraint = edge.constraint();
            removed += is_tie(constraint) && constraint.ends_in_same_group() && seen.set(constraint);
        }
    }
    return removed;
}

void scalable_set_g_node::mark_resolved_status(node_status s) {
    const bool placed_by_size_alone = scale_by_size_alone(*this, scalable_ties(*this)).has_value();
    for (g_node& member : members) {
        if (scalable_set_relation(member)) continue;
        // What a fixed member is constrained to is placed from it, for the member does not move.
        if (member.is_fixed_geometry() && held_by_fixed_members()) continue;
        if (has_live_constraint(member))
            mark_member_resolved_status(member, s, placed_by_size_alone ? left_to_far_end : nullptr);
        if (const edge_range radii = member.radius_edges.attached(); !radii.empty())
            radii.front().holder().set_status(node_status::resolved);
    }
}

void scalable_set_g_node::requeue_neighbours(node_list& unknown) {
    for (g_node& member : members)
        for (half_edge& edge : member.attached_edges()) {
            d_node& constraint = edge.constraint();
            if (!is_tie(constraint)) continue;
            if (const relation_d_node* relation = constraint.relation()) {
                relation->next_relation->first().queue_for_resolution(unknown);
                relation->next_relation->second().queue_for_resolution(unknown);
            } else if (!constraint.ends_in_same_group()) {
                constraint.pass_to_unknown(unknown);
                edge.far_node().queue_for_resolution(unknown);
            } else if (g_node* companion = constraint.curve_length_node()) {
                companion->orientation = no_orientation;
                companion->move_to(companion->owner_partition()->resolved_list);
            }
        }
}

bool scalable_set_g_node::apply_solution(const solve_request& request) {
    if (request.mark_changed) mark_changed();
    if (orientation == no_orientation) return set_status(node_status::under_defined), true;
    if (let_go_when_put_back()) return true;
    reevaluate_dependent_members();
    if (!solve_directly(request)) return false;
    set_status(node_status::under_defined);
    flag_mode_value(mode_result::partial);
    demote_resolved();
    return true;
}

bool scalable_set_g_node::solve_directly(const solve_request& request) {
    if (held_by_fixed_members()) return true;
    const scalable_ties ties(*this);
    if (ties.count == 0) return true;
    if (ties.have_one_pull())
        if (const std::optional<transform> slide = slide_onto(*this, *ties.pull)) {
            compose_transform(*slide, false);
            return true;
        }
    if (const std::optional<transform> motion = scale_by_size_alone(*this, ties)) {
        compose_transform(*motion, false);
        return true;
    }
    if (!ties.have_closed_form()) return solve_numerically(request);

    std::optional<double> scale = ties.scale();
    // A translation keeps the size, so the members that left the set keep their distance instead.
    if (scale && ties.member_distance && !is_translated())
        scale = scale_from_member_distance(*ties.member_distance);
    if (!scale) return false;

    transform motion = ties.angle ? turn_from_constraint(*ties.angle) : transform{};
    const bool scales = std::abs(*scale - 1) > res_angular();
    const bool sized_by_its_tie_alone = ties.have_size_tie_alone();
    const vec2 centre = scales ? centre_of_scale(*this, ties, *scale) : vec2{};
    if (scales) motion.scale_about(centre, *scale);
    if (const half_edge* contact = ties.contact) {
        const vec2 on_curve = contact->node().geometry().point_at(p_node_at(*contact)->parameter());
        motion.translate(contact->far_node().geometry().point_point() - motion.apply_point(on_curve));
    } else if (ties.member_distance) {
        follow_member_that_left(*this, *ties.member_distance, motion);
    }
    if (scales && sized_by_its_tie_alone) {
        scale_to_size(*this, motion, centre, ties);
    } else if (scales) {
        // The members that hold the set leave it the scale about their place, and the copies among them
        // pass through the far places that the scale reaches all the same: one that these take off what it
        // stands for by more than the resolution goes back onto it, where a split that brings the set onto
        // the members that left it would otherwise find it apart, and hold the set where it is.
        const kept_copies copies(members);
        const transform held = followed_motion(motion);
        compose_transform(motion, false);
        copies.put_back_holders_left_off(held);
    } else {
        compose_transform(motion, false);
    }
    return true;
}

bool scalable_set_g_node::solve_numerically(const solve_request& request) {
    set_subproblem problem(*this);
    bool solved = false;
    {
        const parked_members parked(*this);
        solved = run_member_subproblem(problem, request.report, request.move);
    }
    set_member_transforms(solved ? geometry().mode_transform() : transform{});
    if (!solved) geometry().set_mode_transform({});
    return solved;
}

void scalable_set_g_node::set_member_transforms(const transform& t) {
    for (g_node& node : members) {
        if (is_dependent_curve(node)) continue;
        node_set_mode_transform_absorbing(node, t);
        if (node.is_ellipse()) share_pivot_with(node);
    }
    reevaluate_dependent_members();
}

void scalable_set_g_node::reevaluate_dependent_members() {
    for (g_node& node : members) {
        if (node.is_fixed_geometry() || !is_dependent_curve(node)) continue;
        node_reevaluate(node, false);
        share_pivot_with(node);
    }
}

void scalable_set_g_node::flag_mode_value(mode_result value) {
    for (g_node& member : members)
        if (!member.is_fixed_geometry()) member.set_mode_value(value);
    set_mode_value(value);
}

void scalable_set_g_node::spread_status(node_status code) {
    if (members.empty()) return;
    edge_stack outward;
    for (g_node& member : members) {
        for (half_edge& edge : member.attached_edges()) {
            d_node& constraint = edge.constraint();
            if (!constraint.ends_in_same_group())
                outward.push(&edge);
            else if (group_internal_distance(constraint))
                constraint.lower_status(code);
        }
        for (half_edge& edge : member.radius_edges.attached()) edge.holder().lower_status(code);
    }
    propagate_over_cycle(*this, outward, code);
}

} // namespace rkn
