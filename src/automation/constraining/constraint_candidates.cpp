/*
 * Finds the pairs, triples and pairs of pairs of geometry that already satisfy one pass's type of
 * constraint, and stores them as candidates on the pass. autocon_search chooses a search by the
 * type; the searches drop what kinds, sets or existing relations rule out, measure the geometry,
 * and hand the rest to push. push is the one way onto the candidate list: it tests the candidate,
 * weighs it, may let another cluster member stand in, and numbers it. No constraint is built here;
 * a candidate carries a holder from which a trial can be made later.
 */
#include "automation/constraining/constraint_candidates.h"

#include "automation/checks/checks.h"
#include "automation/relation_windows.h"
#include "cascade/match/incidence.h"
#include "curves/measure/kind_rules.h"
#include "foundation/resolutions.h"
#include "geometry/internal_geometry.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/identity_tests.h"
#include "geometry/relations/pairs.h"
#include "geometry/relations/symmetry_tests.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_node.h"
#include "graph/g_node.h"
#include "host/context.h"
#include "kinds/splines/spline_node.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace rkn {
namespace {

// At least one node has to be under defined, unless the maximum of constraints is asked for. The
// nodes are dereferenced, so callers sort out nulls first.
bool is_open(std::initializer_list<const g_node*> nodes) {
    if (current_options().autocon_max_constraints) return true;
    return std::any_of(nodes.begin(), nodes.end(),
                       [](const g_node* g) { return g->is(node_status::under_defined); });
}

// Nodes of equal kind keep the order they came in. contact_candidates relies on the result, as it
// measures from the first one's generic point to the second.
std::pair<g_node*, g_node*> lower_kind_first(g_node& a, g_node& b) {
    return b.kind() < a.kind() ? std::pair{&b, &a} : std::pair{&a, &b};
}

bool keeps_its_shape(const g_node& g) {
    const spline_g_node* spline = node_cast<spline_g_node>(g);
    return spline && spline->is_rigid();
}

bool pair_allowed(d_type type, g_node& a, g_node& b) {
    if (in_one_set(a, b)) return false;
    const auto [first, second] = lower_kind_first(a, b);
    if (!autocon_d_type_applies(type, first->geometry(), second->geometry())) return false;
    // A spline that may change its shape is not the same curve as another for long.
    if (type == d_type::identical && a.is(geometry_kind::spline) && b.is(geometry_kind::spline))
        return keeps_its_shape(a) && keeps_its_shape(b);
    return true;
}

// What the pass's holders say: an identical pass proposes coincidences.
d_type holder_type(d_type type) { return type == d_type::identical ? d_type::coincident : type; }

// The ids already record the relation.
bool recorded_by_ids(d_type type, const g_node& a, const g_node& b) {
    switch (type) {
    case d_type::concentric: return same_location_id(a, b);
    case d_type::parallel: return same_direction_id(a, b);
    case d_type::identical: return same_cluster(a, b);
    case d_type::equal_radius: return same_equal_radius_id(a, b);
    default: return false;
    }
}

// Walks the edges of a for a constraint of the sought type whose far node is b. The axis c matters
// for a symmetry alone: the same pair mirrored about another axis does not count.
bool constraint_exists(d_type type, g_node& a, g_node& b, g_node* c) {
    const d_type sought = holder_type(type);
    // An identical pass looks for coincident constraints. Between unlike kinds, such as a point on
    // a line, a coincidence states contact and not identity, so it must not pass for the relation
    // sought.
    if (type == d_type::identical && a.kind() != b.kind()) return false;
    for (half_edge& edge : a.all_edges()) {
        if (!edge.constraint().is_d_node()) continue;
        const d_node& constraint = edge.constraint<d_node>();
        if (!constraint.is(sought) || &edge.far_node() != &b) continue;
        if (type != d_type::symmetric || constraint.symmetry_axis() == c) return true;
    }
    return false;
}

// Contacts and symmetries get their weight from the holder, and a negative one can drop the
// candidate in push. The other types weigh 0, so push never drops them for their weight.
double weight_of(const autocon_pass& pass, const value_holder& holder, g_node& a, g_node& b, g_node* c) {
    switch (pass.type) {
    case d_type::coincident:
    case d_type::tangent:
    case d_type::normal: return holder.autocon_weight(a, b);
    case d_type::symmetric: return holder.autocon_weight(a, b, *c);
    default: return 0.0;
    }
}

// Takes over the holder, which is destroyed with the call when the candidate is turned down. A
// given d marks a pair of pairs, for which weight and rank stay 0 and no other cluster member is
// looked for.
void push(autocon_pass& pass, std::unique_ptr<value_holder> holder, g_node& a, g_node& b, g_node* c = nullptr,
          g_node* d = nullptr) {
    const bool max = current_options().autocon_max_constraints;
    // With the maximum asked for, an existing constraint is tested for instead of running the
    // check. A pair of pairs skips this, because constraint_exists would compare just its first
    // pair.
    if (max && !d && constraint_exists(pass.type, a, b, c)) return;
    if (!max && check_candidate(pass.p, *holder, {&a, &b, c, d}) == RKN_CHECK_NOT_POSSIBLE) return;
    g_node *first = &a, *second = &b;
    double weight = d ? 0.0 : weight_of(pass, *holder, a, b, c);
    // A contact that the host refuses may stand between other members of the two identity clusters.
    const bool contact =
        pass.type == d_type::coincident || pass.type == d_type::tangent || pass.type == d_type::normal;
    if (weight < 0.0 && contact && !max && !current_options().autocon_v49) {
        const auto members = [&](g_node& g) {
            const auto found = pass.cluster_members.find(g.cluster_id());
            return found == pass.cluster_members.end() ? std::vector<g_node*>{&g} : found->second;
        };
        // The first pair with a weight of 0 or more wins, not the heaviest. With members a1, a2
        // and b1, b2, if a1-b1 is refused and a1-b2 answers 0.5, the pairs of a2 are not asked.
        for (g_node* x : members(a)) {
            for (g_node* y : members(b)) {
                const double other = holder->autocon_weight(*x, *y);
                if (other < 0.0) continue;
                weight = other, first = x, second = y;
                break;
            }
            if (weight >= 0.0) break;
        }
    }
    if (weight < -res_angular()) return;
    // The places of the contact move to the geometry that stands in.
    if (first != &a)
        if (const position_record* place = holder->first_position()) {
            // The copy keeps the place intact while the setter writes to the same holder that
            // handed out the pointer.
            const position_record copy = *place;
            holder->set_first_position(copy, first->geometry());
        }
    if (second != &b)
        if (const position_record* place = holder->second_position()) {
            const position_record copy = *place;
            holder->set_second_position(copy, second->geometry());
        }
    autocon_candidate candidate{.holder = std::move(holder), .weight = weight};
    candidate.rank = d ? 0.0 : pass.rank_of({first, second, c});
    candidate.nodes = {first, second, c, d};
    // The number is unique within the pass, which lets the sort orders settle ties that nothing
    // else decides.
    candidate.created = pass.created++;
    pass.candidates.push_back(std::move(candidate));
}

// Where two geometries touch within the linear tolerance; each place a candidate.
void contact_candidates(autocon_pass& pass, g_node& a, g_node& b) {
    // Expects a to be the lower kind, as pair_candidates arranges. With both kinds below circle
    // there is at most one candidate and no place is stored; otherwise the two can touch at
    // several places, and the holder says which.
    const internal_geometry &ga = a.geometry(), &gb = b.geometry();
    const d_type type = pass.type;
    if (a.kind() < geometry_kind::circle && b.kind() < geometry_kind::circle) {
        if (point_distance_to_g(ga.generic_point(), gb) < pass.linear())
            push(pass, std::make_unique<value_holder>(type), a, b);
        return;
    }
    // Two curves that bend alike where they meet lie along each other there, and do not merely touch.
    const bool both_curves = ga.shape() == shape_class::curve && gb.shape() == shape_class::curve;
    // A tangency is dropped where the second derivatives differ by less than the linear
    // resolution. Take circles of radius 5, run through by angle: one laid on the other gives a
    // difference of 0 and is dropped, while touching from outside gives opposite vectors of length
    // 5, a difference of 10, and stays.
    const auto bend_alike = [&](const position_pair& at) {
        return type == d_type::tangent && both_curves &&
               length(ga.second_derivative_at(at.first.parameter()) -
                      gb.second_derivative_at(at.second.parameter())) < res_linear();
    };
    std::vector<position_pair> close;
    for (position_pair& at : extreme_distance_pairs(ga, gb, pair_search::distance))
        if (length(at.first.point() - at.second.point()) < pass.linear() && !bend_alike(at))
            close.push_back(std::move(at));
    const bool every_one = current_options().autocon_help_points || close.size() < 2;
    if (!every_one) {
        const auto apart = [](const position_pair& at) {
            return length(at.first.point() - at.second.point());
        };
        // Brings the smallest gap to the front without sorting the rest. Gaps of 0.004, 0.001 and
        // 0.003 leave the one of 0.001 after the resize.
        std::nth_element(close.begin(), close.begin(), close.end(),
                         [&](const auto& x, const auto& y) { return apart(x) < apart(y); });
        close.resize(1);
    }
    for (const position_pair& at : close) {
        auto holder = std::make_unique<value_holder>(type);
        if (a.kind() >= geometry_kind::circle) holder->set_first_position(at.first, a.geometry());
        if (b.kind() >= geometry_kind::circle) holder->set_second_position(at.second, b.geometry());
        push(pass, std::move(holder), a, b);
    }
}

// Where two geometries cross at a right angle.
void normal_candidates(autocon_pass& pass, g_node& a, g_node& b) {
    for (const position_pair& at : intersection_pairs(a.geometry(), b.geometry())) {
        // The dot product is 0 at a right angle and its sign depends on which way the tangents
        // run, so its size is what is compared with the tolerance.
        if (std::abs(dot(a.geometry().tangent_at(at.first), b.geometry().tangent_at(at.second))) >=
            pass.angular())
            continue;
        auto holder = std::make_unique<value_holder>(d_type::normal);
        if (a.kind() >= geometry_kind::circle) holder->set_first_position(at.first, a.geometry());
        if (b.kind() >= geometry_kind::circle) holder->set_second_position(at.second, b.geometry());
        push(pass, std::move(holder), a, b);
        if (!current_options().autocon_help_points) return;
    }
}

void pair_candidates(autocon_pass& pass, g_node& x, g_node& y) {
    if (!pair_allowed(pass.type, x, y)) return;
    const auto [a, b] = lower_kind_first(x, y);
    switch (pass.type) {
    case d_type::coincident:
    case d_type::tangent: return contact_candidates(pass, *a, *b);
    case d_type::normal: return normal_candidates(pass, *a, *b);
    default:
        if (relation_holds(pass, *a, *b))
            push(pass, std::make_unique<value_holder>(holder_type(pass.type)), *a, *b);
    }
}

// In these relations, if A goes with B and A with C, then B goes with C, so a star states the
// whole class. Perpendicular is left out: in the plane, two lines at right angles to a third are
// parallel.
bool is_class_type(d_type type) {
    return type == d_type::concentric || type == d_type::parallel || type == d_type::identical ||
           type == d_type::equal_radius;
}

std::optional<pair_window> window_for(const autocon_pass& pass) {
    return relation_window(pass.type, pass.geometry, {pass.linear(), pass.angular()});
}

// Each class of geometry that already stands in the relation proposes a star from its first member.
void star_candidates(autocon_pass& pass) {
    // If members 0, 2 and 5 are parallel, the star is 0-2 and 0-5; 2-5 follows from those and is
    // not proposed. The window just narrows which later members are tried, and relation_holds
    // still decides.
    const std::vector<g_node*>& list = pass.geometry;
    const std::optional<pair_window> window = window_for(pass);
    std::vector<bool> classed(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (classed[i]) continue;
        classed[i] = true;
        for (std::size_t j : window ? window->later_near(i) : near_keys::all_after(i, list.size())) {
            g_node &a = *list[i], &b = *list[j];
            if (classed[j] || !pair_allowed(pass.type, a, b) || !relation_holds(pass, a, b)) continue;
            // Marked before the two tests below, so that a member left out there does not open a
            // second star over the same class.
            classed[j] = true;
            if (!current_options().autocon_max_constraints && recorded_by_ids(pass.type, a, b)) continue;
            if (is_open({&a, &b})) push(pass, std::make_unique<value_holder>(holder_type(pass.type)), a, b);
        }
    }
}

// Each first geometry with the others, or every pair: every pair near in the window, when one is given.
template <class Visit>
void for_each_pair(const autocon_pass& pass, Visit visit, const pair_window* window = nullptr) {
    const std::vector<g_node*>& list = pass.geometry;
    if (pass.first_geometry.empty()) {
        for (std::size_t i = 0; i < list.size(); ++i)
            for (std::size_t j : window ? window->later_near(i) : near_keys::all_after(i, list.size()))
                visit(*list[i], *list[j]);
        return;
    }
    // A first geometry found in the list meets the members after it, otherwise the whole list.
    // With the list A, B, C, D and the firsts A and B, the visits are A-B, A-C, A-D, B-C and B-D,
    // so A-B does not come twice.
    for (g_node* f : pass.first_geometry) {
        const auto at = std::find(list.begin(), list.end(), f);
        for (auto y = at == list.end() ? list.begin() : at + 1; y != list.end(); ++y)
            if (*y != f) visit(*f, **y);
    }
}

void symmetric_candidates(autocon_pass& pass) {
    for (g_node* axis : pass.request.axes()) {
        if (!axis) continue;
        for_each_pair(pass, [&](g_node& x, g_node& y) {
            if (&x == axis || &y == axis) return;
            if (!current_options().autocon_max_constraints &&
                constraint_exists(d_type::symmetric, x, y, axis))
                return;
            if (!is_open({&x, &y, axis})) return;
            // The triple is dropped when all three lie in one set; two mirrored geometries in one
            // set with the axis outside it still go on.
            if (in_one_set(x, y) && in_one_set(x, *axis)) return;
            if (!three_geometry_d_type_applies(d_type::symmetric, x.geometry(), y.geometry(),
                                               axis->geometry()))
                return;
            if (is_mirror_image(x.geometry(), y.geometry(), axis->geometry(), pass.linear(), pass.angular()))
                push(pass, std::make_unique<value_holder>(d_type::symmetric), x, y, axis);
        });
    }
}

// An equal-distance constraint already joins the pairs (a, b) and (c, d).
bool linked_by_equal_distance(g_node& a, g_node& b, g_node& c, g_node& d) {
    const auto joins = [](const d_node& k, const g_node& x, const g_node& y) {
        return (&k.first() == &x && &k.second() == &y) || (&k.first() == &y && &k.second() == &x);
    };
    for (half_edge& edge : a.all_edges()) {
        if (!edge.constraint().is_d_node()) continue;
        const d_node& k = edge.constraint<d_node>();
        if (!k.is(d_type::equal_distance) || !k.third_end() || !k.fourth_end()) continue;
        // True when x and y are the constraint's second pair and u and v its first, with the ends
        // of a pair in either order. Asked both ways round below, it finds the constraint (A, B) =
        // (C, D) for the query (D, C), (B, A) too.
        const auto ends_are = [&](const g_node& x, const g_node& y, const g_node& u, const g_node& v) {
            return (&x == k.third_end() && &y == k.fourth_end()) ||
                           (&y == k.third_end() && &x == k.fourth_end())
                       ? joins(k, u, v)
                       : false;
        };
        if (ends_are(c, d, a, b) || ends_are(a, b, c, d)) return true;
    }
    return false;
}

void equal_distance_candidates(autocon_pass& pass) {
    const std::span<g_node* const> listed = pass.request.pairs();
    const auto holds = [&](g_node& a, g_node& b, g_node& c, g_node& d) {
        return equal_distance_pairs_nondegenerate(d_type::equal_distance, a.geometry(), b.geometry(),
                                                  c.geometry(), d.geometry()) &&
               pair_distances_equal(a.geometry(), b.geometry(), c.geometry(), d.geometry(), pass.linear(),
                                    pass.angular());
    };
    // The list is flat: pair j takes entries 2j and 2j + 1. Seven entries give three pairs, and
    // the odd last one is ignored.
    const std::size_t count = listed.size() / 2;
    const std::span<g_node* const> firsts = pass.request.first_pairs();
    const bool max = current_options().autocon_max_constraints;
    for (std::size_t f = 0; f + 1 < firsts.size(); f += 2) {
        g_node *a = firsts[f], *b = firsts[f + 1];
        if (!a || !b || a == b) continue;
        for (std::size_t j = 0; j < count; ++j) {
            g_node *c = listed[2 * j], *d = listed[2 * j + 1];
            if (!c || !d || c == d || (c == a && d == b) || (c == b && d == a)) continue;
            if (!max && linked_by_equal_distance(*a, *b, *c, *d)) continue;
            if (is_open({a, b, c, d}) && holds(*a, *b, *c, *d))
                push(pass, std::make_unique<value_holder>(d_type::equal_distance), *a, *b, c, d);
        }
    }
    // Given first pairs limit the search to themselves against the list; pairs of the list are not
    // compared with one another then.
    if (!firsts.empty()) return;
    std::vector<bool> classed(count);
    for (std::size_t i = 0; i < count; ++i) {
        g_node *a = listed[2 * i], *b = listed[2 * i + 1];
        if (classed[i] || !a || !b || a == b) continue;
        classed[i] = true;
        for (std::size_t j = i + 1; j < count; ++j) {
            g_node *c = listed[2 * j], *d = listed[2 * j + 1];
            if (classed[j] || !c || !d || c == d) continue;
            // A repeat of the pair is classed without a candidate. With (A, B), (B, A) and (C, D)
            // of equal distance, the second is marked and passed over, and one candidate joins (A,
            // B) with (C, D).
            const bool same = (a == c && b == d) || (a == d && b == c);
            if (!same && !holds(*a, *b, *c, *d)) continue;
            classed[j] = true;
            if (!same && (max || !linked_by_equal_distance(*a, *b, *c, *d)) && is_open({a, b, c, d}))
                push(pass, std::make_unique<value_holder>(d_type::equal_distance), *a, *b, c, d);
        }
    }
}

} // namespace

// The relation that a class type's star is built on, as the geometry stands.
bool relation_holds(const autocon_pass& pass, const g_node& a, const g_node& b) {
    const internal_geometry &ga = a.geometry(), &gb = b.geometry();
    switch (pass.type) {
    case d_type::concentric: return points_coincide(ga, gb, pass.linear());
    case d_type::parallel: return directions_parallel(ga, gb, pass.angular());
    case d_type::perpendicular: return directions_perpendicular(ga, gb, pass.angular());
    case d_type::identical: return geometries_identical(ga, gb, pass.linear(), pass.angular());
    case d_type::equal_radius: return same_radii(ga, gb, pass.linear());
    default: return false;
    }
}

RKN_check_result check_candidate(partition& p, value_holder& holder, const std::array<g_node*, 4>& nodes) {
    // The type comes from the holder, so an identical pass is checked as a coincidence. The holder
    // stays with the caller, and the request just points to it. Nulls are dropped, and the count
    // left chooses the check.
    check_request request{.type = holder.kind, .holder = &holder};
    for (g_node* node : nodes)
        if (node) request.nodes.push_back(node);
    switch (request.nodes.size()) {
    case 4: return check_equal_distance_pairs(p, std::move(request));
    case 3: return check_symmetric_or_midpoint(p, std::move(request));
    default: return check_pair(p, std::move(request));
    }
}

bool autocon_pass::reports_each() const { return !is_class_type(type) && type != d_type::equal_distance; }

// An earlier place in the preferred list counts more, and nodes off the list or null add 0. With
// the list P, Q, R the values are 3, 2 and 1, so a candidate on P and R ranks 4.
double autocon_pass::rank_of(std::initializer_list<g_node*> nodes) const {
    const std::span<g_node* const> preferred = request.preferred();
    double rank = 0;
    for (g_node* node : nodes) {
        const auto at = std::find(preferred.begin(), preferred.end(), node);
        if (node && at != preferred.end()) rank += static_cast<double>(preferred.end() - at);
    }
    return rank;
}

void autocon_search(autocon_pass& pass) {
    // Comes before the test for empty geometry, because it works from the request's pairs and not
    // from the pass's geometry.
    if (pass.type == d_type::equal_distance) return equal_distance_candidates(pass);
    if (pass.geometry.empty()) return;
    if (pass.type == d_type::symmetric) return symmetric_candidates(pass);
    // Given first geometries, or with autocon_v49 set, the class types too go pair by pair.
    if (pass.first_geometry.empty() && is_class_type(pass.type) && !current_options().autocon_v49)
        return star_candidates(pass);
    const std::optional<pair_window> window = window_for(pass);
    for_each_pair(
        pass,
        [&](g_node& x, g_node& y) {
            if (is_open({&x, &y})) pair_candidates(pass, x, y);
        },
        window ? &*window : nullptr);
}

} // namespace rkn
