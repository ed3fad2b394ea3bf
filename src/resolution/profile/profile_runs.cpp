/*
 * Measures the runs of a profile and reshapes them by writing straight to the geometry of their
 * nodes. A run is either stretched, which scales heights over an axis while its two ends stay, or
 * moved as a whole, which is how scaling and following an anchor work. Points and lines take a
 * change directly, arcs are refitted between their new ends, and dependent curves are evaluated
 * again from the nodes that define them. Neighbouring entries share their corners, so the loops
 * that change geometry keep a set of nodes already done. The spreading methods give a run that has
 * collapsed a little width again, so that there is something to stretch.
 */
#include "resolution/profile/profile_runs.h"

#include "core/snapshot/records.h"
#include "curves/measure/dependence.h"
#include "geometry/relations/profile_measures.h"
#include "graph/queries/collections.h"
#include "kinds/splines/spline_node.h"
#include "resolution/apply_solution.h"
#include "resolution/profile/arc_reshape.h"

#include <algorithm>

namespace rkn {
namespace {

vec2 position(const g_node* point) { return point->geometry().point_point(); }
bool is_arc(const profile_entry& entry) { return entry.curve->is_circle() || entry.curve->is_ellipse(); }
bool is_among(const g_node* node, std::initializer_list<g_node*> nodes) {
    return std::ranges::find(nodes, node) != nodes.end();
}

// Only points and lines can be stretched; anything else stays.
void move_across(g_node& node, const stretch_axis& axis, double factor) {
    internal_geometry& g = node.geometry();
    if (g.is_point()) g.move_point_to(axis.stretched(g.point_point(), factor));
    if (!g.is_line()) return;
    // A stretch can shrink the direction to nothing, as factor 0 does to a line at right angles to
    // the axis. The line then keeps its old direction, since a vector that short cannot be made a
    // unit.
    const vec2 direction = axis.stretched_vector(g.line_direction(), factor);
    g.move_line_to(axis.stretched(g.line_point(), factor),
                   length(direction) > length_tolerance() ? unit(direction) : g.line_direction());
}

// The rigid motion that takes the start and the direction of one chord to those of another.
transform carrying(const arc_chord& from, const arc_chord& to) {
    // Translation comes first, so that turning about the new start leaves it in place. Only start
    // and direction are matched; a difference in length is left to the caller.
    transform motion = transform::translation_by(to.start - from.start);
    motion.rotate_about(to.start, -cross(from.direction(), to.direction()),
                        dot(from.direction(), to.direction()));
    return motion;
}

// An arc before a stretch: its length, or the area between it and its chord.
struct saved_arc {
    arc_chord ends{};
    double value = 0;
};

// Has to be taken before any point moves. Seen from the middle of its chord, the chord itself
// sweeps no area, so what is left is the area between arc and chord.
saved_arc save_arc(const profile_node& profile, const profile_entry& entry) {
    if (!is_arc(entry) || !entry.start || !entry.end) return {};
    return {chord_of(entry), profile.entry_value(entry, chord_of(entry).middle())};
}

bool reshape(profile_node& profile, profile_entry& entry, double present, double wanted) {
    if (profile.is_length()) return reshape_arc_to_length(entry, wanted);
    // Fitting an area may turn the arc to the other side, and the callback then reverses the entry
    // in every list.
    return reshape_arc_to_area(entry, wanted, present, [&] { profile.reverse_entry(entry); });
}

// Fits the arc between its ends, which have been stretched already.
bool stretch_arc(profile_node& profile, profile_entry& entry, const saved_arc& before, double factor) {
    if (!entry.start || !entry.end) return false;
    const arc_chord now = chord_of(entry);
    // With both ends in one place there is no chord to grow from. Such an arc is accepted only if
    // its ends still coincide, and it keeps its value.
    const bool was_closed = before.ends.length() < length_tolerance();
    const double growth = was_closed ? 1 : now.length() / before.ends.length();
    if (entry.curve->is_ellipse()) {
        // An ellipse is first carried onto the new chord as a similar copy, so that the reshaping
        // starts from a curve near its ends.
        transform motion = carrying(before.ends, now);
        motion.scale_about(now.start, growth);
        entry.curve->geometry().compose_mode_transform_absorbing(motion);
    }
    if (was_closed)
        return now.length() < length_tolerance() && reshape(profile, entry, before.value, before.value);
    // What a length has beyond its chord grows with the chord, and then with the factor. A length
    // of 5 over a chord of 4, now 6, with factor 2: the excess is 1 * 1.5 = 1.5, and the wanted
    // length 6 + 2 * 1.5 = 9. An area over the chord is simply multiplied by the factor.
    const double excess = (before.value - before.ends.length()) * growth;
    return reshape(profile, entry, before.value,
                   profile.is_length() ? now.length() + factor * excess : factor * before.value);
}

// The curve is never moved itself. `moved` is shared with the caller, so a defining node that is
// also a corner of the run is not stretched twice. For a spline the control points follow in a
// second round, with an evaluation after both.
void stretch_dependent_curve(g_node& curve, const stretch_axis& axis, double factor, traversal_mark& moved) {
    const auto stretch_all = [&](const std::vector<g_node*>& nodes) {
        for (g_node* node : nodes)
            if (node && moved.set(*node)) move_across(*node, axis, factor);
        node_reevaluate(curve, true);
    };
    stretch_all(defining_nodes_of_curve(&curve));
    if (const auto* spline = node_cast<spline_g_node>(curve)) stretch_all(spline->control_point_nodes);
}

// The rate at which the length grows with the stretch factor. It has to match what `stretch` does:
// a lone arc has only its excess over the chord scaled, so the excess is the rate, while in a
// longer run each entry is measured across the direction `along`.
double entry_length_derivative(const profile_entry& entry, vec2 along, bool alone) {
    const internal_geometry& curve = entry.curve->geometry();
    if (curve.is_line()) return segment_transverse_measure(position(entry.start), position(entry.end), along);
    if (curve.is_circle() && entry.start && entry.end) {
        const arc_chord arc = counter_clockwise_chord(entry);
        return alone ? arc_excess(curve, arc.start, arc.end)
                     : arc_transverse_measure(curve, arc.start, arc.end, along);
    }
    if (!curve.is_curve()) return 0;
    const auto [from, to] = entry_parameters(entry);
    if (!curve.is_ellipse()) return curve_transverse_integral(curve, from, to, along).value;
    return alone ? curve_excess(curve, from, to).value
                 : curve_transverse_measure(curve, from, to, along).value;
}

} // namespace

arc_chord chord_of(const profile_entry& entry) { return {position(entry.start), position(entry.end)}; }

arc_chord counter_clockwise_chord(const profile_entry& entry) {
    // A chain that runs backwards along a circle has its ends swapped to get the counter-clockwise
    // arc.
    return entry.forward ? chord_of(entry) : arc_chord{position(entry.end), position(entry.start)};
}

// Empty for null and for a curve that depends on nothing, so callers need not ask first.
std::vector<g_node*> defining_nodes_of_curve(g_node* node) {
    node_stack drivers;
    if (node && is_dependent_curve(*node)) mark_dependence_neighbours(*node, drivers, false);
    return {drivers.begin(), drivers.end()};
}

// Finds out by trying: eleven samples are taken, the defining nodes are stretched by 1.5, and a
// sample at height 2 over the chord must then be at height 3. The geometry really changes in
// between. An unbounded curve is accepted without a trial.
bool follows_stretching(const profile_entry& entry) {
    constexpr double trial_factor = 1.5;
    g_node& curve = *entry.curve;
    const curve_range range = curve.geometry().parameter_range();
    if (!range.bounded) return true;
    const auto sample = [&] {
        std::array<vec2, 11> points;
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i] = curve.geometry().point_at(range.lower +
                                                  static_cast<double>(i) * (range.upper - range.lower) / 10);
        return points;
    };
    const auto before = sample();
    const arc_chord ends =
        entry.start && entry.end ? chord_of(entry) : arc_chord{before.front(), before.back()};
    const stretch_axis axis{ends.start, ends.direction()};
    const auto stretch_by = [&](double factor) {
        // Each stretch needs a fresh set; with a shared one the way back would find every node
        // already done.
        node_set moved;
        stretch_dependent_curve(curve, axis, factor, moved);
    };
    stretch_by(trial_factor);
    const auto after = sample();
    // Undone before the comparison, which needs only the two arrays of samples.
    stretch_by(1 / trial_factor);
    return std::ranges::equal(before, after, [&](vec2 p, vec2 q) {
        return distance(axis.stretched(p, trial_factor), q) < res_linear();
    });
}

double run_editor::value(vec2 reference) const {
    double sum = 0;
    for (const profile_entry* entry : entries_) sum += profile_.entry_value(*entry, reference);
    return sum;
}

arc_chord run_editor::span() const { return {position(start()), position(end())}; }

stretch_axis run_editor::chord_line() const {
    const arc_chord ends = span();
    // Ends that coincide give no direction, so the mean heading of the first and last entries is
    // used, each turned the way the chain goes. Headings (1, 0) and (0, 1) give (0.71, 0.71);
    // opposite ones cancel, and the x axis is taken.
    if (ends.length() >= length_tolerance()) return {ends.middle(), ends.direction()};
    const auto heading = [](const profile_entry* entry) {
        return (entry->forward ? 1.0 : -1.0) * entry->curve->geometry().generic_direction();
    };
    const vec2 mean = 0.5 * (heading(entries_.front()) + heading(entries_.back()));
    return {ends.middle(), length(mean) < res_linear() ? vec2{1, 0} : unit(mean)};
}

double run_editor::length_derivative() const {
    const vec2 along = chord_line().direction;
    double sum = 0;
    for (const profile_entry* entry : entries_)
        sum += entry_length_derivative(*entry, along, entries_.size() == 1);
    return sum;
}

// False means that some curve could not follow. The other entries are stretched all the same and
// nothing is put back.
bool run_editor::stretch(const stretch_axis& axis, double factor) {
    std::vector<saved_arc> before;
    // All arcs are saved first, since stretching one entry already moves the corner of the next.
    for (const profile_entry* entry : entries_) before.push_back(save_arc(profile_, *entry));
    if (entries_.size() == 1 && is_arc(*entries_[0])) {
        // A lone arc between fixed ends has only its bulge to change, so the axis plays no part. A
        // length of 5 over a chord of 4 with factor 2 becomes 4 + 1 * 2 = 6; an area has no flat
        // part and just doubles.
        const double flat = profile_.is_length() ? span().length() : 0;
        return reshape(profile_, *entries_[0], before[0].value, flat + (before[0].value - flat) * factor);
    }
    node_set moved;
    // Marking both ends as done is what keeps them in place, even off the axis. Both must exist.
    moved.set(*start());
    moved.set(*end());
    bool followed = true;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        profile_entry& entry = *entries_[i];
        // Points go before their curve, because `stretch_arc` fits the arc between ends that have
        // already been stretched.
        for (g_node* point : {entry.start, entry.end})
            if (point && moved.set(*point)) move_across(*point, axis, factor);
        g_node& curve = *entry.curve;
        if (!moved.set(curve)) continue;
        if (is_arc(entry))
            followed &= stretch_arc(profile_, entry, before[i], factor);
        else if (curve.is_parametric_or_spline())
            stretch_dependent_curve(curve, axis, factor, moved);
        else if (curve.is_point() || curve.is_line())
            move_across(curve, axis, factor);
        else
            followed = false;
    }
    return followed;
}

// With `follow_scale` the geometry absorbs the scaling of the motion, while with `stay` it is only
// carried along. Nodes in `kept` are left alone, and null ones are skipped.
void run_editor::move_all(const transform& motion, sizes how, std::initializer_list<g_node*> kept) {
    node_set moved;
    const auto move = [&](g_node* node) {
        if (!node || is_among(node, kept) || !moved.set(*node)) return;
        if (how == sizes::follow_scale)
            node->geometry().compose_mode_transform_absorbing(motion);
        else
            node->geometry().compose_mode_transform(motion);
    };
    for (const profile_entry* entry : entries_) {
        move(entry->start);
        move(entry->end);
        // A dependent curve takes its shape from its defining nodes, so those are moved and the
        // curve evaluated again. If the curve is kept, its defining nodes are not moved on its
        // account either.
        if (!is_dependent_curve(*entry->curve)) {
            move(entry->curve);
        } else if (!is_among(entry->curve, kept)) {
            for (g_node* driver : defining_nodes_of_curve(entry->curve)) move(driver);
            node_reevaluate(*entry->curve, true);
        }
    }
}

void run_editor::scale_about(vec2 centre, double factor, std::initializer_list<g_node*> kept) {
    transform scaling;
    scaling.scale_about(centre, factor);
    move_all(scaling, sizes::follow_scale, kept);
}

void run_editor::follow(g_node& anchor) {
    // The anchor is left out because the motion passed on is its own solved one.
    move_all(anchor.geometry().record(record_slot::solved), sizes::stay, {&anchor});
}

void run_editor::follow_ends() {
    // `drawn` holds the ends in base coordinates and `now` where they are at present; the
    // difference between the two chords is what the rest of the run has to make up for.
    const arc_chord drawn{start()->geometry().point_point(coords::base),
                          end()->geometry().point_point(coords::base)},
        now = span();
    move_all(carrying(drawn, now), sizes::stay, {start(), end()});
    // A chord without length gives no ratio, so such a run is only carried rigidly.
    if (drawn.length() <= length_tolerance()) return;
    const double growth = std::clamp(now.length() / drawn.length(), 0.001, 1000.0);
    // The axis at right angles to the chord makes this a stretch along it, and the next one works
    // across it by the inverse. A chord that grows from 10 to 12.5 gives 1.25 along and 0.8
    // across, and 1.25 * 0.8 = 1 leaves areas over the chord as they were.
    if (std::abs(growth - 1) > length_tolerance()) stretch({now.start, perp(now.direction())}, growth);
    if (std::abs(1 / growth - 1) > length_tolerance()) stretch({now.start, now.direction()}, 1 / growth);
}

std::vector<g_node*> run_editor::points() const {
    std::vector<g_node*> found;
    node_set seen;
    for (const profile_entry* entry : entries_)
        for (g_node* point : {entry->start, entry->end})
            if (point && seen.set(*point)) found.push_back(point);
    return found;
}

// Asks twice: if the points lie together, those not kept are put back from their snapshot and
// looked at again. When that alone opens the run the answer is false, and the points stay where
// the snapshot had them.
template <class Distance>
bool run_editor::stays_collapsed(Distance distance_of, std::initializer_list<g_node*> kept) {
    const std::vector<g_node*> all = points();
    const auto collapsed = [&] {
        return std::ranges::all_of(
            all, [&](g_node* point) { return distance_of(position(point)) < 10 * length_tolerance(); });
    };
    if (!collapsed()) return false;
    for (g_node* point : all)
        if (!is_among(point, kept)) snapshot_move_back(point->geometry());
    return collapsed();
}

void run_editor::spread_from_chord() {
    // The axis is taken before the collapse test, which may move the inner points back but keeps
    // both ends.
    const stretch_axis axis{span().start, span().direction()};
    const auto height = [&](vec2 p) { return std::abs(cross(axis.direction, p - axis.point)); };
    // A single entry has no corner between its ends that could be lifted.
    if (entries_.size() < 2 || !stays_collapsed(height, {start(), end()})) return;
    const vec2 outwards = (profile_.source.form.closed ? profile_.area_sign() : 1) * perp(axis.direction);
    // Factor 0 drops a point onto the chord line while keeping its place along it, and the small
    // step then lifts it to the side chosen above.
    for (g_node* point : points())
        if (point != start() && point != end())
            point->geometry().move_point_to(axis.stretched(position(point), 0) +
                                            10 * length_tolerance() * outwards);
}

// The points are laid on a tiny regular polygon through the anchor.
void run_editor::spread_from_point(g_node* anchor) {
    if (!anchor) anchor = start();
    if (!start() || !stays_collapsed([&](vec2 p) { return distance(p, position(start())); }, {anchor}))
        return;
    const double radius = 10 * res_linear(), step = two_pi / static_cast<double>(entries_.size());
    // Put one radius to the left, so that angle 0 falls exactly on the anchor.
    const vec2 centre = position(anchor) - vec2{radius, 0};
    double angle = 0;
    // Counts back one step for each entry up to the anchor, so that the laying below arrives there
    // at angle 0. With four entries and the anchor at the end of the second, it starts at -180
    // degrees, lays the next corner at -90 and meets the anchor at 0.
    for (const profile_entry* entry : entries_) {
        if (entry->start == anchor) break;
        angle -= step;
        if (entry->end == anchor) break;
    }
    node_set laid;
    // The anchor counts as laid and is not moved, not even by rounding.
    laid.set(*anchor);
    const auto lay = [&](g_node* point) {
        if (point && laid.set(*point))
            point->geometry().move_point_to(centre + radius * vec2{std::cos(angle), std::sin(angle)});
    };
    // The start of an entry is usually the end of the one before and already laid, so it is only
    // placed for the first entry or where the chain does not share the node.
    for (const profile_entry* entry : entries_) {
        lay(entry->start);
        angle += step;
        lay(entry->end);
    }
}

} // namespace rkn
