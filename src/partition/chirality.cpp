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

void update_chirality_unless_dependent(d_node& constraint) { update_unless_dependent(constraint); }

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

} // namespace

void update_partition_chirality(partition& p) {
    for_each_constraint_and_ends_by_record(
        p, [](d_node& constraint) { update_dimension_chirality(constraint); });
}

namespace {

geometry_followers::list_revisions revisions_of(const partition& p) {
    return {p.constraint_list.revision(), p.internal_constraint_list.revision(),
            p.autodim_constraint_list.revision()};
}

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
    return followers;
}

} // namespace

geometry_followers update_partition_chirality_unless_dependent(partition& p) {
    return update_unless_dependent_after(
        p, [](partition& walked, auto visit) { for_each_constraint_and_ends_by_record(walked, visit); },
        [](d_node&) {});
}

geometry_followers reset_and_update_chirality_unless_dependent(partition& p, trial_start start,
                                                               bool keep_help_positions,
                                                               bool keeps_previous_state) {
    const auto walk = [](partition& walked, auto visit) { for_each_constraint_and_ends(walked, visit); };
    return update_unless_dependent_after(p, walk, [&](d_node& constraint) {
        if (keeps_previous_state && constraint.owner() == &p.constraint_list)
            constraint.save_previous_status();
        constraint.reset_status_and_data(start, keep_help_positions);
    });
}

namespace {

bool is_current(const partition& p, const geometry_followers& followers) {
    return !followers.all && followers.revisions == revisions_of(p);
}

} // namespace

void update_geometry_followers(partition& p, const geometry_followers& followers) {
    if (!is_current(p, followers)) {
        update_partition_chirality_unless_dependent(p);
        return;
    }
    for (d_node* constraint : followers.constraints) update_unless_dependent(*constraint);
}

bool update_followers_only(partition& p, const geometry_followers& followers) {
    if (!is_current(p, followers)) {
        update_partition_chirality(p);
        return false;
    }
    // No constraint leaves its chirality in another's record, so the updates do not depend on each other,
    // and those of the rest can come later.
    for (d_node* constraint : followers.constraints) update_dimension_chirality(*constraint);
    return true;
}

void update_all_but_followers(partition& p, const geometry_followers& followers) {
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
