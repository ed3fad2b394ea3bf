/*
 * Keeps the host's discontinuities as an ordered list of merged entries, and converts between the
 * host's parameters and gapless ones in which the gaps are closed up. rebuild() collects, orders
 * and merges the entries and works out their gapless places; the binary searches in the lookups
 * depend on that order. Derivatives and points at an entry are fetched from the host when first
 * asked for, then kept. Counting and side_data pass over entries that an enabled extension
 * replaces, while the conversions use the whole list.
 */
#include "geometry/curved/discontinuity_table.h"

#include "geometry/curved/extension.h"
#include "geometry/curved/host_curve.h"

#include <algorithm>

namespace rkn {
namespace {

// A parameter as its place within one period, and the whole periods beyond that.
struct periodic_place {
    double t;
    double periods;
};

// On a periodic range from 0 to 10, t = 23 becomes place 3 with 2 periods. A bounded range leaves
// t alone, even outside its limits.
periodic_place place_in(const curve_range& range, double t) {
    if (range.bounded) return {t, 0.0};
    const double wrapped = range.wrap(t);
    return {wrapped, (t - wrapped) / range.width()};
}

} // namespace

discontinuity_table::discontinuity_table(const internal_geometry& curve, const discontinuity_table& source)
    : curve_(curve), entries_(source.entries_) {}

void discontinuity_table::rebuild() {
    entries_.clear();
    // merge only ever sets this flag, so it has to be cleared here.
    has_gaps_ = false;
    if (curve_.is(geometry_kind::parametric)) merge(reported_entries());
}

std::vector<discontinuity_table::entry> discontinuity_table::reported_entries() const {
    const item_ref item = curve_.curve_item();
    std::vector<entry> reported;
    for (int i = 1, count = routed_parametric_n_discons(item); i <= count; ++i) {
        entry& e = reported.emplace_back();
        e.lower.number = e.upper.number = i;
        // No outputs are requested, so only the parameter is stored and the known flags stay false
        // until side_data needs more.
        e.lower.frame.t = routed_parametric_discon_data({}, item, i, RKN_DS_LOWER);
        e.upper.frame.t = routed_parametric_discon_data({}, item, i, RKN_DS_UPPER);
    }
    const curve_range range = curve_.parameter_range();
    if (range.bounded) return reported;

    for (entry& e : reported) {
        double &lower = e.lower.frame.t, &upper = e.upper.frame.t;
        lower = range.wrap(lower);
        upper = range.wrap(upper);
        // After wrapping, a lower side above its upper side means that the gap crosses the seam:
        // with the period 10, a gap from 9 to 11 wraps to 9 and 1, and then becomes -1 to 1.
        if (lower > upper + curve_.parameter_resolution()) lower -= range.width();
    }
    // Wrapping can disturb the order, and merge compares each entry with the last one only.
    std::stable_sort(reported.begin(), reported.end(),
                     [](const entry& a, const entry& b) { return a.lower.frame.t < b.lower.frame.t; });
    return reported;
}

// Entries that touch or overlap become one, which arrives by the first of them and leaves by the last.
void discontinuity_table::merge(const std::vector<entry>& reported) {
    const double tolerance = curve_.parameter_resolution();
    for (const entry& next : reported) {
        if (entries_.empty() || next.lower.frame.t > entries_.back().upper.frame.t + tolerance) {
            entries_.push_back(next);
            continue;
        }
        // Entries from 2 to 4 and from 3 to 5 become one from 2 to 5. Where sides coincide within
        // the tolerance, the lowest host number is kept for arriving and the highest for leaving.
        entry& run = entries_.back();
        if (std::abs(run.lower.frame.t - next.lower.frame.t) < tolerance &&
            next.lower.number <= run.lower.number)
            run.lower = next.lower;
        const double further = next.upper.frame.t - run.upper.frame.t;
        if (std::abs(further) < tolerance ? next.upper.number >= run.upper.number : further > 0)
            run.upper = next.upper;
    }

    double closed = 0.0;
    for (entry& e : entries_) {
        // In a range from 0 to 10 with gaps from 2 to 3 and from 6 to 8, the gapless places are 2
        // and 5, and total_gap() is 3. An entry no wider than the tolerance is a plain
        // discontinuity and adds nothing to the shift.
        e.gapless = e.lower.frame.t - closed;
        const double width = e.upper.frame.t - e.lower.frame.t;
        if (width <= tolerance) continue;
        closed += width;
        has_gaps_ = true;
    }
}

// Relies on the curve having an extensions object. Entries are dropped only from the two ends of
// the list, which is enough because it is in order.
discontinuity_table::visible_entries discontinuity_table::visible() const {
    visible_entries shown{0, static_cast<int>(entries_.size())};
    const curve_extensions& ends = *curve_.extensions();
    if (!ends.any_enabled()) return shown;
    const double tolerance = curve_.parameter_resolution();
    while (ends.lower && shown.first < shown.end &&
           entries_[shown.first].upper.frame.t <= ends.lower->start - tolerance)
        ++shown.first;
    while (ends.upper && shown.first < shown.end &&
           entries_[shown.end - 1].lower.frame.t >= ends.upper->start + tolerance)
        --shown.end;
    return shown;
}

int discontinuity_table::count() const {
    const visible_entries shown = visible();
    return shown.end - shown.first;
}

curve_frame discontinuity_table::side_data(int i, discontinuity_side side, frame_parts wanted) const {
    // i counts from 1 among the visible entries: if two are hidden at the start, i = 1 means the
    // third entry.
    const int index = visible().first + i - 1;
    if (index < 0 || index >= static_cast<int>(entries_.size())) return {};
    side_entry& e = side == discontinuity_side::lower ? entries_[index].lower : entries_[index].upper;
    const frame_parts missing{wanted.point && !e.known.point, wanted.first && !e.known.first,
                              wanted.second && !e.known.second};
    if (any_of(missing)) {
        // Each side passes its own number, since the two sides of a merged entry may come from
        // different discontinuities of the host.
        routed_parametric_discon_data(outputs_into(e.frame, missing), curve_.curve_item(), e.number,
                                      static_cast<RKN_discontinuity_side>(side));
        e.known = {e.known.point || wanted.point, e.known.first || wanted.first,
                   e.known.second || wanted.second};
    }
    return e.frame;
}

// The last entry that starts at or before t, or null when t lies before them all; t may well be
// past the end of that entry.
const discontinuity_table::entry* discontinuity_table::last_entry_from(double t) const {
    const auto after = std::partition_point(entries_.begin(), entries_.end(),
                                            [&](const entry& e) { return e.lower.frame.t <= t; });
    return after == entries_.begin() ? nullptr : &after[-1];
}

double discontinuity_table::gapless_parameter(double raw) const {
    if (!has_gaps_) return raw;
    const curve_range range = curve_.parameter_range();
    auto [t, periods] = place_in(range, raw);
    // With the gaps 2 to 3 and 6 to 8, the raw parameter 7 falls in a gap and gives 5, and 9 gives
    // 5 + 1 = 6. Each whole period shrinks from 10 to 7, so 19 gives 13.
    if (const entry* e = last_entry_from(t))
        t = e->gapless + (t < e->upper.frame.t + curve_.parameter_resolution() ? 0.0 : t - e->upper.frame.t);
    return t + periods * (range.width() - total_gap());
}

double discontinuity_table::raw_parameter(double gapless) const {
    if (!has_gaps_) return gapless;
    const curve_range range = curve_.parameter_range();
    // The inverse has to divide by the shortened period: 13 is place 6 in the second period of 7,
    // the gaps before it add 3, and the result is 9 + 10 = 19. A place exactly on a closed gap
    // comes out at its upper edge.
    const periodic_place place = place_in({range.lower, range.upper - total_gap(), range.bounded}, gapless);
    const auto after = std::partition_point(entries_.begin(), entries_.end(),
                                            [&](const entry& e) { return e.gapless <= place.t; });
    const double opened = after == entries_.begin() ? 0.0 : after[-1].upper.frame.t - after[-1].gapless;
    return place.t + opened + place.periods * range.width();
}

std::optional<parameter_gap> discontinuity_table::gap_at(double t) const {
    if (!has_gaps_) return std::nullopt;
    const double within = place_in(curve_.parameter_range(), t).t, tolerance = curve_.parameter_resolution();
    const entry* e = last_entry_from(within);
    // The edges themselves belong to the curve, so a parameter within the tolerance of either one
    // is not in the gap.
    if (!e || within < e->lower.frame.t + tolerance || within > e->upper.frame.t - tolerance)
        return std::nullopt;
    const double shift = t - within;
    // The gap is moved to the period that t came from, so with the period 10 a gap from 6 to 8 is
    // returned as 16 to 18 for t = 17. Its number is the one that side_data takes.
    return parameter_gap{e->lower.frame.t + shift, e->upper.frame.t + shift,
                         static_cast<int>(e - entries_.data()) + 1 - visible().first};
}

// A gap at an end of the range has the curve on one side only.
double discontinuity_table::end_gap_snap(double t) const {
    const curve_range range = curve_.parameter_range();
    if (!range.bounded) return t;
    const double tolerance = curve_.parameter_resolution();
    // The list must not be empty here; the caller makes sure of that by testing has_gaps_.
    const entry &first = entries_.front(), &last = entries_.back();
    if (std::abs(first.lower.frame.t - range.lower) < tolerance && t < first.upper.frame.t - tolerance)
        return first.upper.frame.t;
    if (std::abs(last.upper.frame.t - range.upper) < tolerance && t > last.lower.frame.t + tolerance)
        return last.lower.frame.t;
    return t;
}

double discontinuity_table::normalise_parameter(double t) const {
    if (!has_gaps_) return t;
    // End gaps go first, because the general rule below moves to the lower edge: in a range from 0
    // to 10 with a gap from 0 to 1, the parameter 0.5 must become 1, as no curve arrives at 0.
    t = end_gap_snap(t);
    const auto gap = gap_at(t);
    return gap ? gap->lower : t;
}

} // namespace rkn
