#include "cascade/construction/set_construction.h"

#include "cascade/match/geometry_sides.h"
#include "cascade/match/mirror_queries.h"
#include "curves/measure/dependence.h"
#include "curves/pairs/match.h"
#include "curves/placement/edge_record.h"
#include "geometry/relations/identity_tests.h"
#include "graph/walks/relation_regions.h"
#include "kinds/sets/set_node.h"

#include <algorithm>

namespace rkn {
namespace {

bool reaches_fixed_outside_set(g_node& node, const g_node& set) {
    const auto crosses = [&](link step) {
        return set_of(step) != &set && (step.constraint->bundle || step.is(d_type::concentric));
    };
    return is_anchor(node) || find_path(node, crosses, [](g_node& reached) { return is_anchor(reached); });
}

// A step of a walk over the identities other than the given one.
auto over_identities_other_than(const link& identity) {
    return
        [&identity](link step) { return step.constraint != identity.constraint && step.constraint->bundle; };
}

// Whether the two ends of an identity are one geometry through other identities too.
bool identical_without(const link& identity) {
    const auto other_identity = over_identities_other_than(identity);
    return find_path(*identity.from, other_identity, [&](g_node& reached) { return &reached == identity.to; })
        .has_value();
}

// Whether another identity has placed the member, and so is spent, onto a twin that is known only as one with
// the member's own twins: geometry that no set holds and that is no source of what is known. Fixed
// geometry is a source, but not in the trial of a set, where only the set's members are.
bool placed_onto_dependent_twin(const link& identity, const construction_run& run) {
    return static_cast<bool>(own_links(*identity.from).first_where([&](link other) {
        return other.constraint != identity.constraint && other.constraint->bundle &&
               run.use_of(other).spent && !set_of(other) && (!is_anchor(other) || run.trial_set);
    }));
}

// Whether the run knows the geometry by more than identities: a set holds it, it is fixed, or a constraint
// that is no identity has served the run there, by placing it or handing it a direction or a position. Fixed
// geometry counts outside the trial of a set only, as in a trial only the set's members are sources.
bool known_beyond_identities(g_node& geometry, const construction_run& run) {
    if (geometry.parent_set()) return true;
    if (is_anchor(geometry) && !run.trial_set) return true;
    return static_cast<bool>(own_links(geometry).first_where(
        [&](link other) { return !other.constraint->bundle && run.has_served(other); }));
}

// Whether the twin is known only as the set's member is, through the identity itself: neither the twin nor
// anything that other identities make one with it is known beyond identities. That a constraint reaches the
// twin is not enough: one that the run has not used, as a distance from known geometry that could only be
// checked once the identity had put the twin in place, leaves the twin where the identity put it.
bool known_only_through(const link& identity, const construction_run& run) {
    g_node& twin = *identity.to;
    // The walk tests only the nodes that it enters, not the one that it starts from.
    if (known_beyond_identities(twin, run)) return false;
    const auto other_identity = over_identities_other_than(identity);
    const auto known_otherwise = [&](g_node& one_with_twin) {
        return known_beyond_identities(one_with_twin, run);
    };
    return !find_path(twin, other_identity, known_otherwise).has_value();
}

// Whether an identity that has placed the set put it onto a twin that the run knows only as one with this
// identity's own twin: the way from that twin to what the run knows leads into the set and out again through
// this identity. Members of the set count for nothing on that way, as the set is known only as it was placed.
// Where a constraint from outside the sets acts on that twin, pruning the identity would part the two twins,
// and the set would go with the one and leave the other; where none does, nothing can draw them apart. A twin
// in another set is drawn as well by what acts on the geometry that identities make one with it, fixed
// geometry among it: that set goes where its own ties take it.
bool placed_onto_twin_known_through(set_g_node& set, const link& identity, const construction_run& run) {
    const auto other_identity = over_identities_other_than(identity);
    const auto acted_on = [](g_node& twin) {
        return std::ranges::any_of(twin.attached_edges(), [](half_edge& side) {
            return !side.constraint().bundle && !side.constraint().retired && !set_of(side.far_node());
        });
    };
    // Fixed geometry that identities make one with the twin holds it where it stands, and draws it as well.
    const auto drawn = [&](g_node& reached) {
        return acted_on(reached) || (is_anchor(reached) && !set_of(reached));
    };
    // A member of another set that the run does not fully know stands where a tie of that set put it, and is
    // known no better than the twin of that tie: the way goes on through the set's own identities.
    const auto source = [&](g_node& reached) {
        g_node* home = set_of(reached);
        if (home == &set || (home && home != run.trial_set && !run.fully_knows(*home))) return false;
        return known_beyond_identities(reached, run);
    };
    const auto sourced = [&](g_node& twin, bool through_identity) {
        const auto step = [&](link next) {
            return next.constraint->bundle && (through_identity || next.constraint != identity.constraint);
        };
        return source(twin) || find_path(twin, step, source).has_value();
    };
    for (g_node* member : members_of_set(set))
        for (link placing : own_links(member)) {
            g_node& twin = *placing.to;
            if (placing.constraint == identity.constraint || !placing.constraint->bundle ||
                !run.use_of(placing).spent || set_of(twin) == &set ||
                !(acted_on(twin) || (set_of(twin) && find_path(twin, other_identity, drawn).has_value())))
                continue;
            if (!sourced(twin, false) && sourced(twin, true)) return true;
        }
    return false;
}

// Whether growing the set about the point would move none of its members: its points all lie there and its
// lines all pass through it, so the size the set is left free to take holds nothing.
bool size_moves_nothing_about(set_g_node& set, vec2 centre) {
    transform grow;
    grow.scale_about(centre, 2);
    for (g_node* member : members_of_set(set))
        if (!unmoved_by(member->geometry(), grow)) return false;
    return true;
}

// Whether the geometry is in the trial set, or is one with a copy of it there.
bool known_through(g_node& geometry, const g_node& trial) {
    if (set_of(geometry) == &trial) return true;
    return static_cast<bool>(own_links(geometry).first_where([&](link other) {
        return other.constraint->bundle && set_of(other) == &trial &&
               &other.to->original_node() == &geometry.original_node();
    }));
}

// Whether the identity puts a copy onto geometry that the trial knows through a copy of it in the trial's own
// scalable set, while all that the set of the copy is placed from is known through that set as well. The
// trial takes the scalable set at its present size, which it may still change: the identity is then what
// holds that size to the size of this set, and it holds now only because the two happen to agree.
bool holds_the_size_of_a_scalable_trial_set(set_g_node& set, const link& identity,
                                            const construction_run& run) {
    const g_node* trial = run.trial_set;
    g_node& twin = *identity.to;
    if (!trial || !trial->is(geometry_kind::scalable_set) || twin.parent_set() ||
        &identity.from->original_node() != &twin || !known_through(twin, *trial))
        return false;
    // Known from elsewhere, or from another member on the same place, which the scale keeps there, the set
    // holds already; so it does where two of its points have placed it, which takes that size as well.
    const g_node& copy = *identity.from;
    int placing_points = 0;
    for (g_node* member : members_of_set(set))
        for (link other : own_links(member)) {
            if (!other.constraint->bundle || other.constraint == identity.constraint ||
                !run.fully_knows(other))
                continue;
            if (!known_through(*other.to, *trial)) return false;
            if (member == &copy || !member->is_point()) continue;
            if (points_coincide(member->geometry(), copy.geometry())) return false;
            if (run.has_served(other) && ++placing_points > 1) return false;
        }
    return true;
}

} // namespace

bool joins_copies_in_two_sets(const link& identity) {
    const g_node &member = *identity.from, &twin = *identity.to;
    return &member.original_node() == &twin.original_node() && twin.parent_set() &&
           twin.parent_set() != member.parent_set();
}

void set_construction::construct() {
    if (run_.fully_knows(set_)) return;
    if (!run_.trial_set && set_.is_fixed()) seed_from_fixed_members();
    const std::size_t lines_before = known_lines().size();
    for (g_node* member : members_of_set(set_)) {
        const link_list edges = run_.fully_knows(member) ? link_list() : own_links(member);
        if (!classify_all({edges.begin(), edges.end()}, true)) return forget();
    }
    if (!classify_all(std::exchange(deferred_, {}), false)) return forget();
    if (set_.is(geometry_kind::scalable_set))
        place_scalable_set();
    else if (!place_rigid_set())
        return;
    found_.apply();

    if (!run_.fully_knows(set_)) {
        if (run_.knows(set_, known::direction) && known_lines().size() > lines_before)
            revisit_neighbours_of(known_lines());
        return;
    }
    const std::vector<g_node*> members = members_of_set(set_);
    for (g_node* member : members) run_.replace(member, known::all);
    run_.seed(set_.members, knowledge::sources::all);
    revisit_neighbours_of(members);
    for (g_node* member : members) run_.prune_images_of_contacts(*member);
}

void set_construction::seed_from_fixed_members() {
    g_node *point = nullptr, *line = nullptr;
    for (g_node* member : members_of_set(set_, kinds::point | kinds::line | kinds::circle | kinds::curve)) {
        if (!is_anchor(member)) continue;
        const bool second_point =
            !member->is_line() && point && !points_coincide(point->geometry(), member->geometry());
        const bool crossing = member->is_line() && line && set_.is(geometry_kind::set) &&
                              !directions_parallel(line->geometry(), member->geometry());
        if (second_point || crossing || is_a(member, kinds::curve)) {
            run_.replace(set_, known::all);
            continue;
        }
        run_.add(member, member->is_line() ? known::direction : known::position);
        run_.add(set_, member->is_line() ? known::direction : known::offset);
        (member->is_line() ? line : point) = member;
    }
}

bool set_construction::classify_all(const std::vector<link>& edges, bool first_pass) {
    for (link edge : edges) {
        const d_node& constraint = *edge.constraint;
        if (first_pass &&
            ((constraint.is_dimension() && !constraint.rigid) || constraint.retired || run_.is_used_up(edge)))
            continue;
        const verdict outcome = classify(edge);
        if (!found_.note(outcome, edge)) return false;
        if (outcome == verdict::placed) run_.used.push_back(edge);
        if (outcome == verdict::defer) deferred_.push_back(edge);
    }
    return true;
}

verdict set_construction::classify(const link& edge) {
    switch (edge.constraint->type()) {
    case d_type::angle:
        if (!run_.knows(edge, known::direction)) return verdict::nothing;
        return run_.knows(set_, known::direction) ? verify(edge) : verdict::defer;
    case d_type::concentric: return by_concentric(edge);
    case d_type::parallel:
    case d_type::perpendicular: return by_direction(edge);
    case d_type::coincident:
        if (edge.constraint->bundle) return by_identity(edge);
        if (run_.knows(edge, known::direction) && !run_.knows(edge, known::offset)) return verdict::defer;
        [[fallthrough]];
    case d_type::distance:
    case d_type::tangent: return run_.fully_knows(edge) ? verify_or_defer(edge) : verdict::nothing;
    case d_type::symmetry_member: return by_mirror(edge);
    case d_type::symmetry_axis:
        return run_.fully_knows(edge.constraint->structure_member_1()) &&
                       run_.fully_knows(edge.constraint->structure_member_2())
                   ? verify_or_defer(edge)
                   : verdict::nothing;
    default: return verdict::nothing;
    }
}

verdict set_construction::verify_or_defer(const link& edge) const {
    return run_.fully_knows(set_) ? verify(edge) : verdict::defer;
}

verdict set_construction::by_concentric(const link& edge) {
    g_node& member = *edge.from;
    if (is_anchor(member) || run_.knows(member, known::position) || !run_.knows(edge, known::position) ||
        !reaches_fixed_outside_set(edge, set_))
        return verdict::nothing;
    if (run_.fully_knows(set_)) return verify(edge);
    move(transform::translation_by(position_of(edge) - position_of(member)));
    run_.propagate(member, known::position);
    run_.replace(member, run_.of(set_) | known::position);
    run_.add(set_, known::offset);
    return verdict::placed;
}

// The set turns about a member that is known already, if there is one.
verdict set_construction::by_direction(const link& edge) {
    if (run_.knows(set_, known::direction) || !run_.knows(edge, known::direction)) return verdict::nothing;
    const edge_record pair(*edge.edge);
    transform turn;
    if (edge.is(d_type::parallel))
        transform_match_direction(*pair.placed, *pair.given, pair.signs.value, turn);
    else
        transform_match_direction_by_code(*pair.placed, *pair.given, pair.signs.value, pair.first_end, turn);
    for (g_node* member : run_.knows(set_, known::offset) ? members_of_set(set_) : std::vector<g_node*>())
        if (run_.fully_knows(member)) {
            turn.translate(position_of(member) - turn.apply_point(position_of(member)));
            break;
        }
    move(turn);
    run_.propagate(*edge.from, known::direction);
    run_.add(set_, known::direction);
    return verdict::placed;
}

verdict set_construction::by_identity(const link& edge) {
    g_node& member = *edge.from;
    if (!run_.fully_knows(edge) || is_dependent_curve(member) || is_dependent_curve(edge))
        return verdict::nothing;
    // A scalable set that one of its points places with its direction known may still grow about that point,
    // unless growing would move none of its members.
    if (run_.knows(set_, known::offset) || !run_.knows(set_, known::direction) || !member.is_point() ||
        (set_.is(geometry_kind::scalable_set) && !size_moves_nothing_about(set_, position_of(member)))) {
        // The identity holds once the member is placed onto another twin, or once the set is known and the
        // twin with it, but where that twin is known only through this identity it is no more redundant than
        // before: pruned, it would part member and twin.
        const verdict found = verify_or_defer(edge);
        const bool circular = found == verdict::redundant && (!is_anchor(edge) || run_.trial_set) &&
                              !identical_without(edge) &&
                              (placed_onto_dependent_twin(edge, run_) || known_only_through(edge, run_) ||
                               placed_onto_twin_known_through(set_, edge, run_));
        // Nor is one that joins the two copies of a control point, or a copy to the point that a copy in a
        // scalable trial set places: either set may be taken as known while it may still move or grow.
        const bool shared =
            found == verdict::redundant &&
            (joins_copies_in_two_sets(edge) || holds_the_size_of_a_scalable_trial_set(set_, edge, run_));
        return circular || shared ? verdict::nothing : found;
    }
    move(transform::translation_by(position_of(edge) - position_of(member)));
    // In the trial of another set, fixed geometry is not known but still holds its set where it stands: when
    // that leaves the member short of its twin, the identity is checked, not taken as placing the set.
    if (run_.trial_set && distance(position_of(edge), position_of(member)) > res_linear())
        return verify(edge);
    run_.add(set_, known::offset);
    run_.add(member, known::all);
    run_.use(edge).spent = true;
    if (constraint_stack path; find_fixed_through_concentric(member, nullptr, nullptr, &path))
        for (d_node* constraint : path) run_.use(constraint).spent = true;
    return verdict::placed;
}

verdict set_construction::by_mirror(const link& edge) {
    g_node &member = *edge.from, &partner = *image_across(edge), &axis = *axis_of(edge);
    if (structure_has_dependent_curve(edge) || !run_.fully_knows(partner) || !run_.fully_knows(axis))
        return verdict::nothing;
    if (run_.fully_knows(set_) || !edge.constraint->relates_directions() ||
        !edge.constraint->relates_positions() || !is_a(member, kinds::line | kinds::curve))
        return verify_or_defer(edge);
    const internal_line image(internal_line(position_of(partner), direction_of(partner)), axis.geometry());
    transform motion = transform::translation_by(image.line_point() - position_of(member));
    turn_onto(direction_of(member), image.line_direction(), image.line_point(), motion);
    move(motion);
    run_.replace(set_, run_.of(member) | known::all);
    run_.use_both_parts(edge);
    return verdict::placed;
}

std::vector<g_node*> set_construction::known_lines() const {
    std::vector<g_node*> lines = members_of_set(set_, kinds::line);
    std::erase_if(lines, [&](g_node* line) {
        return !run_.knows(line, known::offset) || !run_.knows(line, known::direction);
    });
    return lines;
}

void set_construction::revisit_neighbours_of(const std::vector<g_node*>& members) {
    for (g_node* member : members)
        for (link edge : own_links(member))
            if (!edge.constraint->is_dimension() && !run_.fully_knows(edge))
                run_.revisit.push_back(&edge->containing_set_or_self());
}

void set_construction::move(const transform& motion) { set_.compose_transform(motion, false); }

void set_construction::spend(const link& edge) {
    run_.use(edge).spent = true;
    run_.use_both_parts(edge);
    run_.used.push_back(edge);
}

void set_construction::forget() {
    run_.replace(set_, known::nothing);
    for (g_node& member : set_.members) run_.replace(member, known::nothing);
}

} // namespace rkn
