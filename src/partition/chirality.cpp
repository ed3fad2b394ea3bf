#include "partition/chirality.h"

#include "curves/measure/dependence.h"
#include "curves/measure/kind_rules.h"
#include "curves/placement/circle_curve_side.h"
#include "geometry/internal_geometry.h"
#include "graph/constraints/sides.h"
#include "partition/node_passes.h"
#include "partition/partition.h"

#include <cassert>

namespace rkn {
namespace {

// The two alignments of a pair are 1 and 2.
void take_other_alignment(dimension_data& record) {
    record.set_current_sign(sign_code(3 - record.current_sign().value));
}

bool is_inverted(const g_node& node) { return node.geometry().inversion.now; }

// Only the flag form of a sign code can say that a circle is inside out.
void follow_inverted_circles(d_node& constraint, const g_node& first, const g_node& second) {
    if (!is_inverted(first) && !is_inverted(second)) return;
    const bool meets_rim = constraint.is(d_type::distance) || constraint.is(d_type::coincident) ||
                           constraint.is(d_type::tangent);
    if (meets_rim && constraint.sign.is_table())
        set_current_sign(constraint, sign_code::flagged(constraint.stored_sign.signs()));
    if (constraint.sign.is_table()) return;
    for (const g_node* end : {&first, &second})
        if (is_inverted(*end)) toggle_end_flag(constraint, end);
}

void flip_whole_dimension(d_node& constraint, dimension_data& record, const g_node& first,
                          const g_node& second) {
    constraint.data()->side_flipped = !constraint.data()->side_flipped;
    if (!first.is_circle() && !second.is_circle()) {
        if (not_both_points(first.geometry(), second.geometry())) take_other_alignment(record);
        return;
    }
    toggle_end_flag(constraint, nullptr);
    if (!first.is_circle()) toggle_end_flag(constraint, &first);
    if (!second.is_circle()) toggle_end_flag(constraint, &second);
}

// An update starts from the stored codes. Most constraints hold them already, and then nothing is written.
void start_from_stored_codes(d_node& constraint, dimension_data& record) {
    if (constraint.sign != constraint.stored_sign) set_current_sign(constraint, constraint.stored_sign);
    if (record.current_sign() != record.initial_sign()) record.set_current_sign(record.initial_sign());
}

// Derives the codes between two ends that have a shape, read once; `record` is the constraint's sign record.
// The answer is whether the chirality that it derives depends on where the ends lie.
[[gnu::noinline]] bool derive_afresh(d_node& constraint, dimension_data& data, dimension_data& record,
                                     g_node& first, g_node& second) {
    start_from_stored_codes(constraint, record);
    data.side_flipped = data.first_end_flipped = data.second_end_flipped = data.mirrored = false;

    follow_inverted_circles(constraint, first, second);
    if (data.flip_first_circle) toggle_end_flag(constraint, &first);
    if (data.flip_second_circle) toggle_end_flag(constraint, &second);
    if (data.flip_side) flip_whole_dimension(constraint, record, first, second);
    const bool measured = is_circle_against_curve(first.geometry(), second.geometry(), data);
    if (measured) {
        if (const sign_code refreshed =
                refreshed_circle_sign(first.geometry(), second.geometry(), data, constraint.sign);
            refreshed != constraint.sign)
            set_current_sign(constraint, refreshed);
    }

    if (record.exchange_code) take_other_alignment(record);
    if (data.curve_end) record.set_current_sign(data.sign_code_for_chirality());
    return measured || data.curve_end;
}

// Points and lines, the ends of most constraints, are never turned inside out (see `circle_flip_inversion`),
// and their geometry is not read to ask.
bool is_inside_out(const g_node& end) { return !end.is_point() && !end.is_line() && is_inverted(end); }

// Nearly every constraint holds its stored codes, and nothing turns them: no flip or exchange asked for, no
// curve end, no inside-out circle, and no circle that a fresh measurement may move to another side. These are
// the tests of it that need no sign record; `derive_chirality` makes the rest.
[[gnu::always_inline]] inline bool nothing_turns(const d_node& constraint, const dimension_data& data,
                                                 const g_node& first, const g_node& second) {
    if (constraint.sign != constraint.stored_sign || data.flip_side || data.flip_first_circle ||
        data.flip_second_circle || data.curve_end)
        return false;
    if (is_inside_out(first) || is_inside_out(second)) return false;
    // Only a distance or a tangency at a circle may be measured to another side.
    const bool at_circle = first.is_circle() || second.is_circle();
    return !at_circle || (data.type() != d_type::distance && data.type() != d_type::tangent);
}

// Only a relation keeps its sides in another's record, and every relation owns an unknown. While no
// constraint that owns one lives, the record is the constraint's own data, found without asking the
// constraint (whose answer lies behind a line that the walks over every constraint need not read).
dimension_data& sign_record_of(d_node& constraint) {
    if (unknown_owned_count::live() != 0) return constraint.sign_record();
    assert(&constraint.sign_record() == constraint.data());
    return *constraint.data();
}

// The same for whether the constraint is a relation.
bool is_relation(d_node& constraint) {
    if (unknown_owned_count::live() != 0) return constraint.relation() != nullptr;
    assert(!constraint.relation());
    return false;
}

// The update between two ends that have a shape. Where the codes stand, it only takes back the flips in
// force, and what it derives does not depend on where the ends lie.
[[gnu::always_inline]] inline bool derive_chirality(d_node& constraint, g_node& first, g_node& second) {
    dimension_data& data = *constraint.data();
    dimension_data& record = sign_record_of(constraint);
    if (!nothing_turns(constraint, data, first, second) || record.current_sign() != record.initial_sign() ||
        record.exchange_code)
        return derive_afresh(constraint, data, record, first, second);
    data.side_flipped = data.first_end_flipped = data.second_end_flipped = data.mirrored = false;
    return false;
}

// Forced inline, with the update it makes, so that the walks over every constraint make the common update
// without a call.
[[gnu::always_inline]] inline bool update_between(d_node& constraint, g_node& first, g_node& second) {
    return !first.is_parameter_like() && !second.is_parameter_like() &&
           derive_chirality(constraint, first, second);
}

// A parametric curve or spline at an end may be dependent, and whether it is can change with the solve.
bool has_curve_end(const g_node& first, const g_node& second) {
    return first.is_parametric_or_spline() || second.is_parametric_or_spline();
}

// Updates unless an end is a dependent curve. The answer is whether the chirality follows the positions or
// the shapes of the ends.
bool update_unless_dependent(d_node& constraint) {
    g_node &first = constraint.first(), &second = constraint.second();
    if (!has_curve_end(first, second)) return update_between(constraint, first, second);
    if (!is_dependent_curve(first) && !is_dependent_curve(second)) update_between(constraint, first, second);
    return true;
}

} // namespace

void update_dimension_chirality(d_node& constraint) {
    if (constraint.has_ends()) update_between(constraint, constraint.first(), constraint.second());
}

namespace {

// A walk over every constraint whose visit reads the ends as `d_node::first()` and `second()` do.
template <class Visit>
void for_each_constraint_and_ends(partition& p, Visit visit) {
    for_each_in<walk_reads::ends_at_constraint>(p, visit, p.constraint_list, p.internal_constraint_list,
                                                p.autodim_constraint_list);
}

// The same visits, in the same order, for a visit that adds, moves and erases no constraint: an update of
// the chirality alone.
template <class Visit>
void for_each_constraint_and_ends_by_record(partition& p, Visit visit) {
    for_each_constraint_by_record<walk_reads::ends_at_constraint>(p, visit);
}

geometry_followers::list_revisions revisions_of(const partition& p) {
    return {p.constraint_list.revision(), p.internal_constraint_list.revision(),
            p.autodim_constraint_list.revision()};
}

// The revisions are compared one by one: a comparison of the arrays would call the library for three words,
// and the solve asks this for every node that it places.
bool is_current(const partition& p, const geometry_followers& followers) {
    const geometry_followers::list_revisions now = revisions_of(p);
    const geometry_followers::list_revisions& then = followers.revisions;
    return !followers.all && then[0] == now[0] && then[1] == now[1] && then[2] == now[2];
}

// Whether every constraint of the partition but the followers holds what deriving its chirality would give. A
// walk while sides are not recorded writes no code, and derives nothing.
bool derivation_stands(const partition& p) {
    const chirality_derivation& last = p.chirality_derived;
    return last.taken && last.epoch == chirality_epoch &&
           last.recorded_sides == current_settings().chirality_flag && is_current(p, last.followers);
}

// After a walk that derived the chirality of every constraint and found the followers.
void take_derivation(partition& p, const geometry_followers& followers) {
    p.chirality_derived = {.followers = followers,
                           .epoch = chirality_epoch,
                           .recorded_sides = current_settings().chirality_flag,
                           .taken = true};
}

// After the followers alone were derived again while the derivation stood: it stands still.
void renew_derivation(partition& p) { p.chirality_derived.epoch = chirality_epoch; }

#ifndef NDEBUG
// What deriving a constraint's chirality writes.
struct derived_state {
    sign_code sign, stored_sign, initial_sign, current_sign;
    std::array<bool, 4> flips_in_force;

    bool operator==(const derived_state&) const = default;
};

// A constraint between parameters may have no data, and is never derived.
derived_state derived_state_of(const d_node& constraint) {
    const dimension_data* data = constraint.data();
    if (!data) return {constraint.sign, constraint.stored_sign, {}, {}, {}};
    return {constraint.sign,
            constraint.stored_sign,
            data->initial_sign(),
            data->current_sign(),
            {data->side_flipped, data->first_end_flipped, data->second_end_flipped, data->mirrored}};
}

// Derives the chirality of a constraint that is no follower again, and says whether that changed nothing. It
// then leaves the epoch as it found it, since writing the same codes over again may move it on the way.
bool derivation_changes_nothing(d_node& constraint) {
    const std::uint64_t epoch = chirality_epoch;
    const derived_state before = derived_state_of(constraint);
    update_unless_dependent(constraint);
    if (derived_state_of(constraint) != before) return false;
    chirality_epoch = epoch;
    return true;
}
#endif

// `visit` is called for the followers of the last derivation, which stands, in the order of the lists.
template <class Visit>
void for_each_follower(partition& p, Visit visit) {
    for (d_node* constraint : p.chirality_derived.followers.constraints) visit(*constraint);
    renew_derivation(p);
}

} // namespace

// Whether there are followers is asked first: where there are, that answers at once.
chirality_after_move::chirality_after_move(const partition& p)
    : partition_(p), epoch_(chirality_epoch),
      standing_(p.chirality_derived.followers.constraints.empty() && derivation_stands(p)) {}

bool chirality_after_move::was_derived(const d_node& constraint) const {
    const ring_owner* list = constraint.owner();
    return list == &partition_.constraint_list || list == &partition_.internal_constraint_list ||
           list == &partition_.autodim_constraint_list;
}

void chirality_after_move::update_while_standing(d_node& constraint) const {
    if (chirality_epoch == epoch_ && was_derived(constraint)) {
        // No solve moves a constraint onto or off the lists that the derivation walked.
        assert(is_current(partition_, partition_.chirality_derived.followers));
        assert(derivation_changes_nothing(constraint));
        return;
    }
    update_dimension_chirality(constraint);
}

void update_partition_chirality(partition& p) {
    if (derivation_stands(p))
        return for_each_follower(p, [](d_node& constraint) { update_dimension_chirality(constraint); });
    for_each_constraint_and_ends_by_record(
        p, [](d_node& constraint) { update_dimension_chirality(constraint); });
}

namespace {

// `walk` is `for_each_constraint_and_ends` or, where `before` changes no list, its form by record.
template <class Walk, class Before>
geometry_followers update_unless_dependent_after(partition& p, Walk walk, Before before) {
    geometry_followers followers;
    walk(p, [&](d_node& constraint) {
        before(constraint);
        if (update_unless_dependent(constraint)) followers.constraints.push_back(&constraint);
        // Only a relation keeps its sides in another's record. Asking it for the record would place it.
        if (is_relation(constraint)) followers.all = true;
    });
    followers.revisions = revisions_of(p);
    if (!followers.all) take_derivation(p, followers);
    return followers;
}

// The walk of `update_unless_dependent_after` while the last derivation stands: `before` still visits every
// constraint, but only the followers are derived again.
template <class Before>
geometry_followers update_followers_after(partition& p, Before before) {
    const std::vector<d_node*>& followers = p.chirality_derived.followers.constraints;
    std::size_t next = 0;
    const auto visit = [&](d_node& constraint) {
        [[maybe_unused]] const std::uint64_t ahead = chirality_epoch;
        before(constraint);
        assert(chirality_epoch == ahead); // a reset writes nothing that a derivation reads
        if (next < followers.size() && followers[next] == &constraint) {
            ++next;
            update_unless_dependent(constraint);
            return;
        }
        assert(derivation_changes_nothing(constraint));
    };
    for_each_in<walk_reads::nothing_else>(p, visit, p.constraint_list, p.internal_constraint_list,
                                          p.autodim_constraint_list);
    assert(next == followers.size() && is_current(p, p.chirality_derived.followers));
    renew_derivation(p);
    return p.chirality_derived.followers;
}

} // namespace

geometry_followers update_partition_chirality_unless_dependent(partition& p) {
    if (derivation_stands(p)) {
        for_each_follower(p, [](d_node& constraint) { update_unless_dependent(constraint); });
        return p.chirality_derived.followers;
    }
    return update_unless_dependent_after(
        p, [](partition& walked, auto visit) { for_each_constraint_and_ends_by_record(walked, visit); },
        [](d_node&) {});
}

geometry_followers reset_and_update_chirality_unless_dependent(partition& p, trial_start start,
                                                               bool keep_help_positions,
                                                               bool keeps_previous_state) {
    const auto reset = [&](d_node& constraint) {
        if (keeps_previous_state && constraint.owner() == &p.constraint_list)
            constraint.save_previous_status();
        constraint.reset_status_and_data(start, keep_help_positions);
    };
    if (derivation_stands(p)) return update_followers_after(p, reset);
    const auto walk = [](partition& walked, auto visit) { for_each_constraint_and_ends(walked, visit); };
    return update_unless_dependent_after(p, walk, reset);
}

void update_geometry_followers(partition& p, const geometry_followers& followers) {
    if (!is_current(p, followers)) {
        update_partition_chirality_unless_dependent(p);
        return;
    }
    const bool stood = derivation_stands(p);
    for (d_node* constraint : followers.constraints) update_unless_dependent(*constraint);
    if (stood) renew_derivation(p);
}

bool update_followers_only(partition& p, const geometry_followers& followers) {
    if (!is_current(p, followers)) {
        update_partition_chirality(p);
        return false;
    }
    // No constraint leaves its chirality in another's record, so the updates do not depend on each other,
    // and those of the rest can come later.
    const bool stood = derivation_stands(p);
    for (d_node* constraint : followers.constraints) update_dimension_chirality(*constraint);
    if (stood) renew_derivation(p);
    return true;
}

void update_all_but_followers(partition& p, const geometry_followers& followers) {
    // The rest hold what they would be given.
    if (derivation_stands(p)) return;
    // The walk meets the followers in the order of the list.
    std::size_t next = 0;
    for_each_constraint_and_ends_by_record(p, [&](d_node& constraint) {
        if (next < followers.constraints.size() && followers.constraints[next] == &constraint)
            ++next;
        else
            update_dimension_chirality(constraint);
    });
}

} // namespace rkn
