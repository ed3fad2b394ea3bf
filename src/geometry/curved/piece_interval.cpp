/*
 * Cuts a curve's range at its discontinuities and finds the piece in which a parameter lies.
 * suits_curve records in built_ whether the entries still match the curve, and prepare refits them
 * if not and then places the two ends. While built_ is false, locate and step_test find no piece.
 * Pieces given out are listed in handed_out_, so that clear_marks resets just their bounds.
 */
#include "geometry/curved/parameter_interval.h"
#include "geometry/internal_geometry.h"

#include <algorithm>

namespace rkn {

piece_interval::piece_interval(const internal_geometry& curve)
    : curve_(curve), periodic_(!curve.parameter_range().bounded) {}

bool piece_interval::suits_curve() {
    const bool periodic = !curve_.parameter_range().bounded;
    // The two ends make up the difference: 3 discontinuities need 5 entries, which bound 4 pieces.
    built_ = periodic == periodic_ && curve_.discontinuity_count() + 2 == entry_count();
    periodic_ = periodic;
    return built_;
}

bool piece_interval::prepare() {
    // Marks are cleared before refitting, because the listed indices refer to the old entries and
    // may lie past the end of a shortened list.
    clear_marks();
    if (!built_) fit_entries();
    for (int i = 1; i < entry_count() - 1; ++i) entry(i).drop_frames(built_);
    current_ = saved_ = 0;
    // place_ends reads the first and last discontinuity, so it needs at least one entry between
    // the ends.
    built_ = entry_count() > 2 && place_ends();
    return built_;
}

// Entries that still fit their place are kept, since equations may be holding on to them.
void piece_interval::fit_entries() {
    const int last = curve_.discontinuity_count() + 1;
    entries_.resize(last + 1);
    for (int i = 1; i < last; ++i)
        if (!entries_[i] || entry(i).discontinuity_number() != i)
            entries_[i] = std::make_unique<interval_bound>(curve_, i);

    const bound_role role = periodic_ ? bound_role::wrap : bound_role::limit;
    const curve_range range = curve_.parameter_range();
    // When the count changes, a slot can change its kind: going from 3 discontinuities to 2 makes
    // entry 3, once a discontinuity, the upper end, so it is replaced.
    for (const int i : {0, last})
        if (!entries_[i] || entry(i).is_discontinuity() || entry(i).role() != role)
            entries_[i] =
                std::make_unique<interval_bound>(role, curve_, i ? range.upper : range.lower, i == last);
}

bool piece_interval::place_ends() {
    const int last = entry_count() - 1;
    const double first_break = entry(1).upper_end_value(), last_break = entry(last - 1).lower_end_value();
    if (periodic_) {
        // The wrap lies halfway between the last discontinuity and the first of the next period.
        const double between = curve_.parametric_period() - (last_break - first_break);
        if (between <= tolerance()) return false;
        // With period 10 and breaks at 2 and 7, `between` is 5, so the ends go to -0.5 and 9.5,
        // exactly one period apart.
        place_end(0, first_break - between / 2, last_break);
        place_end(last, last_break + between / 2, first_break);
        return true;
    }
    const curve_range range = curve_.parameter_range();
    place_end(0, range.lower, range.lower);
    place_end(last, range.upper, range.upper);
    // The ends are placed in any case; the result tells whether the outermost breaks lie within
    // them, give or take the tolerance.
    return last_break <= range.upper + tolerance() && first_break >= range.lower - tolerance();
}

void piece_interval::place_end(int index, double value, double far_value) {
    entry(index).set_value(value);
    entry(index).set_far_value(far_value);
}

void piece_interval::clear_marks() {
    for (const int i : handed_out_) entry(i).hit = entry(i + 1).hit = bound_hit::untouched;
    // The current piece stays in the solver's hands.
    handed_out_.clear();
    if (built_) handed_out_.push_back(current_);
}

curve_range piece_interval::range() const {
    return {entries_.front()->upper_end_value(), entries_.back()->lower_end_value(), !periodic_};
}

double piece_interval::tolerance() const { return curve_.parameter_resolution(); }

std::optional<int> piece_interval::piece_of(double t) const {
    // The search relies on ascending entries. k is the last entry at or before t, within the
    // tolerance.
    const auto beyond = std::partition_point(entries_.begin(), entries_.end(), [&](const auto& bound) {
        return bound->upper_end_value() - tolerance() <= t;
    });
    const int k = static_cast<int>(beyond - entries_.begin()) - 1;
    // With entries at 0, 5 and 10, t = 7 gives k = 1; piece 0 ends too early, so the second call
    // returns piece 1.
    if (const auto piece = piece_at_entry(k - 1, t)) return piece;
    return piece_at_entry(k, t);
}

std::optional<int> piece_interval::piece_at_entry(int k, double t) const {
    const int next = k + 1;
    if (k < 0 || next >= entry_count()) return std::nullopt;
    const double margin = tolerance(), end = entry(next).upper_end_value();
    // A parameter just below a discontinuity counts as the start of the piece above it.
    if (entry(next).is_discontinuity() && !entry(next).has_gap() && t > end - margin && t <= end) return next;
    if (t > entry(k).lower_end_value() - margin && t < end + margin) return k;
    // One inside a gap belongs to the piece below it.
    if (k >= 1 && t > entry(k).upper_end_value() + margin && t < entry(k).lower_end_value() - margin)
        return k - 1;
    return std::nullopt;
}

interval_piece piece_interval::open_piece(int i, bool commit) {
    // Neighbouring pieces share a bound, so its side is chosen anew whenever a piece is opened;
    // opening the neighbour turns it round again.
    entry(i).select_side(discontinuity_side::upper);
    entry(i + 1).select_side(discontinuity_side::lower);
    if (commit) current_ = i;
    if (std::find(handed_out_.begin(), handed_out_.end(), i) == handed_out_.end()) handed_out_.push_back(i);
    return {&entry(i), &entry(i + 1)};
}

bool piece_interval::locate(double& t, interval_piece& piece, bool commit) {
    const auto found = built_ ? piece_of(wrapped(t)) : std::nullopt;
    // On failure t and the piece are left untouched; nothing is clamped here.
    if (!found) return false;
    piece = open_piece(*found, commit);
    t = wrapped(t);
    return true;
}

std::optional<int> piece_interval::index_of(const interval_bound& bound) const {
    // Both ends carry discontinuity number 0, so the last entry is tried separately. Comparing
    // addresses rejects a bound that belongs to another interval.
    for (const int i : {bound.discontinuity_number(), entry_count() - 1})
        if (i >= 0 && i < entry_count() && &entry(i) == &bound) return i;
    return std::nullopt;
}

std::optional<interval_piece> piece_interval::piece_above(const interval_bound& from, bool commit) {
    const auto i = index_of(from);
    const bool at_end = i == entry_count() - 1;
    if (!i || (at_end && !periodic_)) return std::nullopt;
    // On a periodic curve the upper end is the same point as the lower one, so the piece above it
    // is the first.
    return open_piece(at_end ? 0 : *i, commit);
}

std::optional<interval_piece> piece_interval::piece_below(const interval_bound& from, bool commit) {
    const auto i = index_of(from);
    if (!i || (*i == 0 && !periodic_)) return std::nullopt;
    return open_piece(*i == 0 ? entry_count() - 2 : *i - 1, commit);
}

step_verdict piece_interval::step_test(double t, double step) const {
    const auto i = built_ ? piece_of(wrapped(t)) : std::nullopt;
    if (!i) return step_verdict::already_outside;
    // The target is not wrapped, so a step across the wrap point counts as leaving.
    const double target = wrapped(t) + step;
    // A step leaves as soon as it comes within the tolerance of the end: in a piece from 2 to 7
    // with tolerance 0.01, going from 6 to 6.995 leaves.
    const bool leaves = step > 0 ? target > entry(*i + 1).upper_end_value() - tolerance()
                                 : target < entry(*i).lower_end_value() + tolerance();
    return leaves ? step_verdict::leaves : step_verdict::stays_inside;
}

} // namespace rkn
