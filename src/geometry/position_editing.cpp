// Reading and editing the three transform records of a geometry.
#include "core/snapshot/record_kinds.h"
#include "core/snapshot/records.h"
#include "geometry/geometry_copy.h"
#include "host/context.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace rkn {
namespace {

record_slot snapshot_slot() { return in_trial_mode() ? record_slot::trial : record_slot::solved; }

bool tracking(bool track) { return track && current_position_mode() == position_mode::incremental; }

// Parts of the transform that the incremental modes compose, `second` after `first`, each by the arithmetic
// of `transform::then`: a reader that needs only the turn or the offsets composes nothing else.
transform turn_after(const transform& first, const transform& second) {
    return {.cos = first.cos * second.cos - first.sin * second.sin,
            .sin = first.sin * second.cos + first.cos * second.sin};
}

transform offsets_after(const transform& first, const transform& second) {
    return {.offset0 = first.offset0 * second.scale + second.offset0,
            .offset1 = first.offset1 * second.scale + second.offset1};
}

// How far from one the rounding of a turn composed with its inverse may leave the cosine: sixteen units in
// the last place of one.
constexpr double inverse_turn_rounding = 16 * std::numeric_limits<double>::epsilon();

// Whether a composed turn is no turn but for the rounding of its cosine: its sine is zero and its cosine
// lies within that rounding of one.
[[gnu::always_inline]] inline bool rounds_to_no_turn(const transform& turn) {
    return turn.sin == 0 && std::abs(turn.cos - 1) <= inverse_turn_rounding;
}

// All but the offsets. Inline, as the readers of composed motions are the busiest code of all. The records
// of geometry put back where the host has it are composed with the inverse of the step back, and turn by
// nothing, but the cosine may round off one with no sine: read as it stands, that scales the geometry about
// the origin by the rounding, which far out is a motion of its own. Such a turn is taken as none.
[[gnu::always_inline]] inline transform motion_after(const transform& first, const transform& second) {
    const vec2 moved = second.apply_point(first.translation());
    transform turn = turn_after(first, second);
    if (rounds_to_no_turn(turn)) turn.cos = 1;
    return {
        .scale = first.scale * second.scale, .cos = turn.cos, .sin = turn.sin, .tx = moved.x, .ty = moved.y};
}

// The offsets of an incremental mode's transform.
auto composed_offsets(const internal_geometry& g) {
    return [&g](position_mode mode) {
        return offsets_after(g.record(record_slot::previous), g.record(slot_of(mode)));
    };
}

// Calls `use` with the current transform. A mode that reads one record hands it over as it is; the two
// incremental modes hand over what `composed` gives for the mode.
template <class Composed, class Use>
auto with_mode_transform(const internal_geometry& g, Composed composed, Use use) {
    const position_mode mode = current_position_mode();
    if (mode < position_mode::incremental) return use(g.record(slot_of(mode)));
    if (is_incremental(mode)) return use(composed(mode));
    return use(g.mode_transform());
}

// The offset that gives a size the same change as the scale and the offset together.
double absorbed_offset(double size, double offset, bool negligible, double scale) {
    return (scale - 1) * size + (negligible ? 0.0 : scale * offset);
}

// Points, lines, circles and ellipses take any scale into their translation and size offsets with no change
// to how they move. A scale within the rounding of one that they composed as it is would stay in the record,
// and the steps of a scaled set, each a few units in the last place off one, gather there into a scale
// that later passes take for one that the record keeps on purpose.
bool takes_scale_exactly(const internal_geometry& g) {
    return g.is_point() || g.is_line() || g.is_circle() || g.is_ellipse();
}

void absorb_into_translation(transform& t, vec2 point) {
    t.translate(t.rotate_vector(point) * (t.scale - 1));
    t.scale = 1;
}

// The place that the mode's record takes a point, a line's point or the centre of a circle or an ellipse
// from: the base value, or where the step back takes it in the incremental modes; none in a mode that reads
// the place otherwise.
std::optional<vec2> place_under_mode_record(const internal_geometry& g) {
    if (!(g.is_point() || g.is_line() || g.is_circle() || g.is_ellipse())) return std::nullopt;
    const position_mode mode = current_position_mode();
    if (mode == position_mode::original || mode == position_mode::trial_from_solved) return std::nullopt;
    const vec2 base = g.generic_point(coords::base);
    return is_incremental(mode) ? g.record(record_slot::previous).apply_point(base) : base;
}

// The translation of the mode's record once `motion` is composed after it with its scale taken into the
// translation at the geometry's place. Absorbing the scale where the geometry now is, then composing, adds
// the record's translation to its own scaled image less itself: where the record holds a translation far
// longer than where the motion takes the geometry, as where a set was scaled about the origin and carried
// back, that sum keeps only the rounding of the long translation. Scaling the record's translation with the
// motion instead, and the rest of the place under the record by the scale less one, is the same sum without
// it.
std::optional<vec2> absorbed_translation_after(const internal_geometry& g, const transform& motion) {
    const std::optional<vec2> from = place_under_mode_record(g);
    if (!from) return std::nullopt;
    const transform& record = g.mode_record();
    const vec2 turned = record.rotate_vector(*from);
    const vec2 carried = record.scale_is_one() ? turned : record.scale * turned;
    return motion.apply_point(record.translation()) + (motion.scale - 1) * motion.rotate_vector(carried);
}

// Whether `motion`, its scale taken into the translation, would keep the geometry's place only to the
// rounding of numbers far longer than where the motion takes it, where composed as it is, scale and all, it
// keeps more of its digits. The absorbed record adds up the place under the record (in the incremental modes,
// where the step back takes the base by a translation of its own), the record's translation, the lever of a
// record that keeps a scale (the scale times the place under it, which the translation cancels) and the
// translation that absorbing gives, and keeps only the rounding of the longest: as where the pass before took
// a scalable set far out and this pass steps back out there and shrinks the set again. Where that is longer
// than the landing by more than `lost_start_factor` and the numbers that the composed record adds up, its
// translation and its scaled place, are far shorter than the absorbed translation, the motion is composed. So
// is a shrink of a record that already keeps a scale whose lever is far longer than the place it leads to:
// each shrink taken into the translation leaves the lever as long while the place comes nearer, as in the
// steps of a numeric solve that bring a far grown set back, each too small on its own to shorten the
// translation much.
bool absorbing_loses_place(const internal_geometry& g, const transform& motion) {
    const std::optional<vec2> from = place_under_mode_record(g);
    if (!from) return false;
    const transform& record = g.mode_record();
    const vec2 now = record.apply_point(*from);
    const double lever = std::abs(record.scale) * extent_of(*from);
    if (!record.scale_is_one() && std::abs(motion.scale) < 1 && lever > far_scale * reach_of_place(now))
        return true;
    const double absorbed = extent_of(*absorbed_translation_after(g, motion));
    double longest_term = std::max({extent_of(*from), absorbed, extent_of(record.translation()), lever});
    if (is_incremental(current_position_mode()))
        longest_term = std::max(longest_term, extent_of(g.record(record_slot::previous).translation()));
    const double composed = std::max(extent_of(motion.apply_point(record.translation())),
                                     std::abs(record.scale * motion.scale) * extent_of(*from));
    return far_scale * composed < absorbed &&
           longest_term > lost_start_factor * reach_of_place(motion.apply_point(now));
}

// Whether the member's step back is its set's own: the same shrink and turn, and a translation that takes the
// member's place where the set's takes it but for digits that the set's growth back to its size brings out
// no farther than the rounding of the place it grows back to. A member's record read again from the host's
// numbers once it took its set's motion is the set's similarity again, composed by other arithmetic.
bool steps_back_with_set(const internal_geometry& member, const transform& own, const transform& set_back) {
    if (same_bits(own, set_back)) return true;
    if (own.scale != set_back.scale || std::abs(own.cos - set_back.cos) > res_epsilon ||
        std::abs(own.sin - set_back.sin) > res_epsilon)
        return false;
    const vec2 now = member.generic_point(coords::base);
    const double apart = length(own.apply_point(now) - set_back.apply_point(now));
    return apart <= start_rounding * res_epsilon * reach_of_place(now) * std::abs(set_back.scale);
}

// Whether a member of a scalable set stands where its step back took it, by a translation out to a place
// whose rounding passes the resolution, and the set's scaling `motion` brings it in from there, near the
// host's numbers: as where the evaluation before brought the set back from far out, and this pass starts it
// out there again and shrinks it. Taken into the translation at the far place, the scale leaves one as long
// as the step back's that cancels it, and the sum keeps only the far place's rounding: beside the size that
// the set now has, a miss in its shape. Composed, the scale shortens the step back's translation with the
// set.
//
// The record that keeps the scale is stepped back from where the host then has the member, by the inverse of
// the scale, which grows the host's rounding there with it: an undo, or the next pass, lands off by as much
// grown. That stays within the far place's own rounding only where the member lands no farther out than the
// far place shrunk by the record's whole scale, as where the shrink is its own way in from there; not where
// the set shrinks about a place far from where the member stepped back to, or carries it off after the
// shrink, which leaves the member far beyond that.
enum class far_start_scale { none, composed, lost };

far_start_scale set_brings_in_from_far_start(const internal_geometry& member, const transform& motion) {
    if (current_position_mode() != position_mode::incremental) return far_start_scale::none;
    if (!(member.is_point() || member.is_line() || member.is_circle())) return far_start_scale::none;
    if (!member.record(record_slot::previous).scale_is_one()) return far_start_scale::none;
    const transform& record = member.mode_record();
    const bool kept = member.keeps_far_start_scale() && !record.scale_is_one();
    if (!kept && motion.scale_is_one()) return far_start_scale::none;
    const std::optional<vec2> from = place_under_mode_record(member);
    if (!from) return far_start_scale::none;
    const double far = extent_of(*from);
    if (res_epsilon * far <= res_linear()) return far_start_scale::none;
    const double landing = reach_of_place(motion.apply_point(record.apply_point(*from)));
    const bool steps_back_within_far_rounding =
        landing <= far_scale * std::abs(record.scale * motion.scale) * far;
    // A record that keeps the scale already goes on keeping it while the member lands where it steps back
    // from, and as the set moves it on without a scale, as a drag does, whose steps it takes back as
    // composed.
    if (kept) {
        if (motion.scale_is_one() || steps_back_within_far_rounding) return far_start_scale::composed;
        return far_start_scale::lost;
    }
    // Nor does it start keeping one that leads it from the far place nowhere near where it lands, as a scale
    // of almost one after the set was shrunk about a place far off.
    const double near = std::max(reach_of_place(member.generic_point(coords::base)), landing);
    const bool shrink_leads_in = std::abs(motion.scale) * far <= far_scale * landing;
    return far > far_scale * near && steps_back_within_far_rounding && shrink_leads_in
               ? far_start_scale::composed
               : far_start_scale::none;
}

} // namespace

transform internal_geometry::mode_transform() const {
    const position_mode mode = current_position_mode();
    if (is_incremental(mode)) {
        const transform& motion = composed_motion(mode);
        const transform offsets = offsets_after(record(record_slot::previous), mode_record());
        return {.offset0 = offsets.offset0,
                .offset1 = offsets.offset1,
                .scale = motion.scale,
                .cos = motion.cos,
                .sin = motion.sin,
                .tx = motion.tx,
                .ty = motion.ty};
    }
    if (mode == position_mode::trial_from_solved)
        return compose(mode_record(), inverted(record(record_slot::solved)));
    return mode_record();
}

void internal_geometry::unscale_for_host(transform& motion) const {
    if (is_circle()) motion.offset0 += (motion.scale - 1) * circle_radius(coords::base);
    if (is_ellipse()) {
        motion.offset0 += (motion.scale - 1) * ellipse_major_radius(coords::base);
        motion.offset1 += (motion.scale - 1) * ellipse_minor_radius(coords::base);
    }
    // The translation is what takes the turned base to the place the record gives it, as the engine places
    // it: a record that scales far and translates back by as much would round away that place if its scale
    // were added to the translation, and the host would not draw the geometry where it was solved.
    const vec2 base = generic_point(coords::base);
    const vec2 placed = motion.apply_point(base);
    motion.scale = 1;
    const vec2 turned = motion.rotate_vector(base);
    motion.tx = placed.x - turned.x;
    motion.ty = placed.y - turned.y;
}

transform internal_geometry::reported_mode_record() const {
    if (!current_context->snapshot_mode) return mode_record();
    return snapshot ? snapshot_transform(*this, snapshot_slot(), true) : transform{};
}

double internal_geometry::mode_scale() const {
    const double scale = mode_record().scale;
    if (in_incremental_mode()) return scale * record(record_slot::previous).scale;
    if (current_position_mode() != position_mode::trial_from_solved) return scale;
    const double solved = record(record_slot::solved).scale;
    return std::abs(solved) < res_angular() ? 1.0 : scale / solved;
}

transform internal_geometry::pair_mode_transform(const internal_geometry& other) const {
    if (const transform* in_place = pair_mode_record(other)) return *in_place;
    transform motion = pair_uses_side_buffer(other) ? *other.settled_side_buffer_ : transform{};
    motion.then(record(record_slot::previous));
    motion.then(mode_record());
    return motion;
}

// An ellipse that was only resized, in proportion to its distance from a line, has not followed the line.
bool internal_geometry::pair_uses_side_buffer(const internal_geometry& other) const {
    if (!other.settled_side_buffer_) return false;
    if (!settled_side_buffer_ || !is_ellipse() || !other.is_line()) return true;
    if (!settled_side_buffer_->is_identity(precision::rounding)) return true;
    const double major = ellipse_major_radius();
    if (major <= res_epsilon) return true;

    geometry_copy moved_ellipse(*this), moved_line(other);
    moved_ellipse.compose_mode_transform(*settled_side_buffer_);
    moved_line.compose_mode_transform(*other.settled_side_buffer_);
    const vec2 centre = ellipse_center(), along = other.line_direction();
    const double before = cross(other.line_point() - centre, along);
    const double after = cross(moved_line.line_point() - centre, along);
    const bool in_proportion =
        std::abs(after) > res_epsilon &&
        std::abs(moved_ellipse.ellipse_major_radius() / major - after / before) < res_angular();
    return !in_proportion;
}

const transform& internal_geometry::compose_motion(position_mode mode) const {
    // The offsets are left unwritten, as no reader of the composed motion looks at them: they lie on the line
    // of the previous record, which a geometry that has not moved leaves unread.
    const transform motion = motion_after(record(record_slot::previous), record(slot_of(mode)));
    transform& kept = composed_motion_.value;
    kept.scale = motion.scale;
    kept.cos = motion.cos;
    kept.sin = motion.sin;
    kept.tx = motion.tx;
    kept.ty = motion.ty;
    composed_mode_ = mode;
    return kept;
}

vec2 internal_geometry::map_point_composed(vec2 base, position_mode mode) const {
    if (!is_incremental(mode)) return mode_transform().apply_point(base);
    return compose_motion(mode).apply_point(base);
}

vec2 internal_geometry::map_vector_composed(vec2 base, position_mode mode) const {
    if (!is_incremental(mode)) return mode_transform().rotate_vector(base);
    return compose_motion(mode).rotate_vector(base);
}

// Each step as map_point takes it in that mode, but with a motion that is composed only for the occasion.
vec2 internal_geometry::generic_point_in(position_mode mode) const {
    const vec2 base = generic_point(coords::base);
    if (mode == position_mode::original) return base;
    if (mode < position_mode::incremental) return record(slot_of(mode)).apply_point(base);
    if (mode == composed_mode_) return composed_motion_.value.apply_point(base);
    if (is_incremental(mode))
        return motion_after(record(record_slot::previous), record(slot_of(mode))).apply_point(base);
    return compose(record(slot_of(mode)), inverted(record(record_slot::solved))).apply_point(base);
}

namespace {

// What a copy applies to its base values in `mode`, the current mode, but the original one: `moved` is the
// copy's record of the mode, without the offsets, and its other records are those of `held`.
transform applied_as_copy(position_mode mode, const internal_geometry& held, const transform& moved) {
    if (mode < position_mode::incremental) return moved;
    if (is_incremental(mode)) return motion_after(held.record(record_slot::previous), moved);
    return compose(moved, inverted(held.record(record_slot::solved)));
}

// A point or a vector as a copy maps it in the current mode, where `applied` is what applied_as_copy gives.
// `map` applies a transform to the base value.
template <class Map>
[[gnu::always_inline]] inline vec2 map_as_copy(vec2 base, const transform& applied, Map map) {
    return current_position_mode() == position_mode::original ? base : map(applied, base);
}

constexpr auto apply_point = [](const transform& t, vec2 p) { return t.apply_point(p); };
constexpr auto rotate_vector = [](const transform& t, vec2 v) { return t.rotate_vector(v); };

} // namespace

// Each step as map_point takes it on the copy, whose records are those that copy_header gives it but for the
// mode's record, which has composed the motion. As moved_reading reads it, but with no call to find the copy
// source unless this is an offset.
vec2 internal_geometry::generic_point_after(const transform& motion) const {
    const vec2 base = generic_point(coords::base);
    const position_mode mode = current_position_mode();
    if (mode == position_mode::original) return base;
    const internal_geometry& held = record_holder();
    // The record with the motion composed after it, as `then` composes it; no reader here looks at offsets.
    const transform moved = motion_after(held.mode_record(), motion);
    if (mode < position_mode::incremental) return moved.apply_point(base);
    if (is_incremental(mode))
        return motion_after(held.record(record_slot::previous), moved).apply_point(base);
    return compose(moved, inverted(held.record(record_slot::solved))).apply_point(base);
}

moved_reading::moved_reading(const internal_geometry& geometry, const transform& motion)
    : source_(geometry.copy_source()), held_(geometry.record_holder()),
      record_(motion_after(held_.mode_record(), motion)),
      applied_(applied_as_copy(current_position_mode(), held_, record_)) {}

void moved_reading::then(const transform& motion) {
    record_ = motion_after(record_, motion);
    applied_ = applied_as_copy(current_position_mode(), held_, record_);
}

vec2 moved_reading::generic_point() const {
    return map_as_copy(source_.generic_point(coords::base), applied_, apply_point);
}

vec2 moved_reading::generic_direction() const {
    return renormalised(map_as_copy(source_.generic_direction(coords::base), applied_, rotate_vector));
}

vec2 moved_reading::line_point() const {
    return map_as_copy(source_.line_point(coords::base), applied_, apply_point);
}

vec2 moved_reading::line_direction() const {
    return renormalised(map_as_copy(source_.line_direction(coords::base), applied_, rotate_vector));
}

double internal_geometry::map_size(double base, coords where) const {
    if (!is_mapped(where)) return base;
    // A circle's records keep a scale only to step back over a huge one; its radius goes with the scale, as
    // composing and inverting records take it to.
    const auto sized = [&](const transform& t) {
        return is_circle() ? t.apply_radius(base) : base + t.offset0;
    };
    const auto composed = [this](position_mode mode) {
        transform t = offsets_after(record(record_slot::previous), record(slot_of(mode)));
        t.scale = record(record_slot::previous).scale * record(slot_of(mode)).scale;
        return t;
    };
    return with_mode_transform(*this, composed, sized);
}

double internal_geometry::map_second_size(double base, coords where) const {
    if (!is_mapped(where)) return base;
    return with_mode_transform(*this, composed_offsets(*this),
                               [&](const transform& t) { return base + t.offset1; });
}

curve_frame internal_geometry::map_frame(const curve_frame& base, coords where) const {
    if (!is_mapped(where)) return base;
    const auto whole = [this](position_mode) { return mode_transform(); };
    return with_mode_transform(*this, whole, [&](const transform& t) { return mapped(base, t); });
}

std::optional<transform> internal_geometry::frame_motion(coords where) const {
    if (!is_mapped(where)) return std::nullopt;
    const auto whole = [this](position_mode) { return mode_transform(); };
    const transform motion = with_mode_transform(*this, whole, [](const transform& t) { return t; });
    if (motion.is_identity(precision::rounding)) return std::nullopt;
    return motion;
}

pooled_transform& internal_geometry::made_side_buffer() {
    if (!side_buffer_) side_buffer_ = std::make_unique<pooled_transform>();
    return *side_buffer_;
}

pooled_transform& internal_geometry::made_settled_side_buffer() {
    if (!settled_side_buffer_) settled_side_buffer_ = std::make_unique<pooled_transform>();
    return *settled_side_buffer_;
}

// The side buffer is made once and then kept, so the busy path asks for nothing to be made.
template <class Edit>
void internal_geometry::edit_mode_record(bool track, Edit edit) {
    if (tracking(track)) edit(side_buffer_ ? *side_buffer_ : made_side_buffer());
    edit(mode_record());
}

void internal_geometry::set_mode_transform(const transform& t, bool track) {
    if (tracking(track)) compose_into_side_buffer(compose(t, inverted(mode_transform())));
    mode_record() = in_incremental_mode() ? compose(t, inverted(record(record_slot::previous))) : t;
}

void internal_geometry::set_mode_transform_absorbing(transform t, bool track) {
    if (t.scale_is_one()) return set_mode_transform(t, track);
    if (slot_of(current_position_mode()) == record_slot::solved) note_absorbed_scale(t.scale, true);
    absorb_scale(t, coords::base);
    set_mode_transform(t, track);
}

namespace {

// While the component records carry the pass along, a motion is composed as it is, scale and all, and
// nothing is edited after it (see `carry_pass_along`).
bool carries_pass_along() {
    return carrying_pass_along != pass_carry::none && current_position_mode() == position_mode::incremental;
}

} // namespace

void internal_geometry::compose_mode_transform(const transform& t, bool track) {
    if (carries_pass_along()) return carry_pass_along(t);
    // By value: t may be the very record that is being edited.
    edit_mode_record(track, [t](transform& edited) { edited.then(t); });
}

// A motion that carries the whole pass along, as the component records give it once the solve is done. The
// step back moves with the geometry, and the record and the motion tracked so far in the pass are seen from
// there, so that the place is the one that composing t would give; taking t back the same way gives both
// records back. Composed after the record alone, t would count as the pass's own motion, which the next pass
// steps back from: with nothing listed to carry the geometry on again, it would go back to where the solve
// left it, or be carried on a second time where it replays the tracked motion. Geometry carried on starts
// the next pass where it stands (see `start_where_carried`).
void internal_geometry::carry_pass_along(const transform& t) {
    const transform back = inverted(t);
    transform& step_back = record(record_slot::previous);
    step_back = compose(t, step_back);
    transform& kept = mode_record();
    kept = compose(t, compose(kept, back));
    if (side_buffer_) static_cast<transform&>(*side_buffer_) = compose(t, compose(*side_buffer_, back));
    carried_on_ = carrying_pass_along == pass_carry::on;
}

// Started where the last pass started, carried on, the pass would have to find again from a turned start
// what the last one found, and a solve is not the same in every turned frame: under-defined geometry settles
// where the walk from its start leads it, and at a point of a curve that has no tangent any turn fits. So a
// call that changed nothing would move it. The solve's motion goes into the step back with the records', and
// the pass starts from where the geometry stands, with nothing tracked to replay.
void internal_geometry::start_where_carried() {
    carried_on_ = false;
    transform& step_back = record(record_slot::previous);
    transform& solved = record(record_slot::solved);
    step_back = compose(solved, step_back);
    solved = transform{};
    if (side_buffer_) static_cast<transform&>(*side_buffer_) = transform{};
}

void internal_geometry::compose_mode_transform_absorbing(transform t, bool track) {
    if (t.scale == 1 || (t.scale_is_one() && !takes_scale_exactly(*this)) || carries_pass_along())
        return compose_mode_transform(t, track);
    if (slot_of(current_position_mode()) == record_slot::solved) note_absorbed_scale(t.scale, false);
    // The next pass begins by taking the tracked motion back, from wherever this pass has since taken the
    // geometry. The motion with its scale takes it back there as it takes back what moved with it; its scale
    // taken into the translation and the size offsets holds only at the place where it found the geometry.
    const bool tracks_motion = tracking(track) && !t.scale_is_one();
    if (tracks_motion) compose_into_side_buffer(t);
    // Composed as it is where that keeps the place to more digits.
    if (absorbing_loses_place(*this, t)) return compose_mode_transform(t, track && !tracks_motion);
    const std::optional<vec2> translation = absorbed_translation_after(*this, t);
    absorb_scale(t, coords::current);
    compose_mode_transform(t, track && !tracks_motion);
    // Only where the scale went into the translation: a record that keeps it composes it as it is.
    if (!translation || !t.scale_is_one()) return;
    transform& record = mode_record();
    record.tx = translation->x;
    record.ty = translation->y;
}

void internal_geometry::compose_motion_of_set(const transform& t, const internal_geometry& set, bool track) {
    // The member took the set's step back, a shrink, where that leads it to the same place near the start
    // (as a far grown set brought back leaves it). Where the set grows back to the size it had, a growth
    // taken into the translation would leave a record that leads out from that place only to the rounding
    // of the far place, and an undo, which takes the record back first and grows by the inverse of the
    // step back after, would grow that rounding with the set: the member would come back off its set. A
    // set that changed its size leaves its members the change in their translations, as they keep it.
    if (carries_pass_along()) return compose_mode_transform(t, track);
    const transform& step_back = record(record_slot::previous);
    const transform overall{.scale = step_back.scale * mode_record().scale * t.scale};
    if (current_position_mode() == position_mode::incremental && !step_back.scale_is_one() &&
        steps_back_with_set(*this, step_back, set.record(record_slot::previous)) &&
        overall.scale_is_one(precision::resolution))
        return compose_mode_transform(t, track);
    switch (set_brings_in_from_far_start(*this, t)) {
    case far_start_scale::composed: far_start_scale_ = true; return compose_mode_transform(t, track);
    case far_start_scale::lost: {
        // Composed as it is, the motion keeps the member where it goes; the record's scale then goes into its
        // translation and radius at the place it steps back to, as the set's motions taken in one by one
        // would have left it.
        far_start_scale_ = false;
        compose_mode_transform(t, track);
        const std::optional<vec2> from = place_under_mode_record(*this);
        transform& kept = mode_record();
        const double scale = kept.scale;
        if (slot_of(current_position_mode()) == record_slot::solved) note_absorbed_scale(scale, false);
        if (is_circle()) kept.offset0 += (scale - 1) * step_back.apply_radius(circle_radius(coords::base));
        absorb_into_translation(kept, *from);
        return;
    }
    case far_start_scale::none: break;
    }
    compose_mode_transform_absorbing(t, track);
}

void internal_geometry::apply_transform(const transform& t, bool track) {
    if (!current_context->snapshot_mode) {
        mode_record() = t;
        return;
    }
    if (!snapshot) return;
    transform change = inverted(snapshot_transform(*this, snapshot_slot(), track));
    if (!track) change.then(inverted(snapshot_transform(*this, record_slot::previous, false)));
    change.then(t);
    mode_record().then(change);
}

void internal_geometry::translate_mode_transform(vec2 shift, bool track) {
    edit_mode_record(track, [&](transform& t) { t.translate(shift); });
}

void internal_geometry::rotate_mode_transform(vec2 centre, double sine, double cosine, bool track) {
    compose_mode_transform(transform::rotation_about(centre, sine, cosine), track);
}

void internal_geometry::shift_mode_offset0(double change, bool track) {
    edit_mode_record(track, [&](transform& t) { t.shift_offset0(change); });
}

void internal_geometry::shift_mode_offset1(double change, bool track) {
    edit_mode_record(track, [&](transform& t) { t.shift_offset1(change); });
}

void internal_geometry::scale_position_about(vec2 centre, double factor, bool track) {
    const vec2 p = generic_point();
    translate_mode_transform(factor * (p - centre) + centre - p, track);
}

void internal_geometry::compose_into_side_buffer(const transform& t) { made_side_buffer().then(t); }

void internal_geometry::set_side_buffer(const transform& tracked) {
    if (side_buffer_ || !tracked.is_identity(precision::rounding))
        static_cast<transform&>(made_side_buffer()) = tracked;
}

void internal_geometry::set_circle_radius(double radius, bool track) {
    shift_mode_offset0(radius - circle_radius(), track);
}

void internal_geometry::set_ellipse_major_radius(double radius, bool track) {
    const double now = ellipse_major_radius();
    if (radius > 0 && now > 0) shift_mode_offset0(radius - now, track);
}

void internal_geometry::set_ellipse_minor_radius(double radius, bool track) {
    const double now = ellipse_minor_radius();
    if (radius > 0 && now > 0) shift_mode_offset1(radius - now, track);
}

void internal_geometry::move_point_to(vec2 point, bool track) {
    translate_mode_transform(point - point_point(), track);
}

void internal_geometry::move_line_to(vec2 point, vec2 direction, bool track) {
    const vec2 through = line_point(), along = line_direction();
    rotate_mode_transform(through, cross(direction, along), dot(direction, along), track);
    translate_mode_transform(point - through, track);
}

void internal_geometry::move_circle_to(vec2 centre, double radius, bool track) {
    translate_mode_transform(centre - circle_center(), track);
    set_circle_radius(radius, track);
}

void internal_geometry::move_ellipse_to(vec2 centre, double major, double minor, vec2 direction, bool track) {
    const vec2 from = ellipse_center(), along = ellipse_direction();
    rotate_mode_transform(from, cross(direction, along), dot(direction, along), track);
    translate_mode_transform(centre - from, track);
    shift_mode_offset0(major - ellipse_major_radius(), track);
    shift_mode_offset1(minor - ellipse_minor_radius(), track);
}

void internal_geometry::absorb_scale(transform& t, coords where) const {
    const auto first_offset = [&](double size) {
        return absorbed_offset(size, t.offset0, t.offset0_negligible(), t.scale);
    };
    switch (kind_) {
    case geometry_kind::point:
    case geometry_kind::line:
        absorb_into_translation(t, generic_point(where));
        t.offset0 = t.offset1 = 0;
        break;
    case geometry_kind::circle:
    case geometry_kind::circle_variant:
        t.offset0 = first_offset(circle_radius(where));
        absorb_into_translation(t, circle_center(where));
        break;
    case geometry_kind::ellipse:
        t.offset0 = first_offset(ellipse_major_radius(where));
        t.offset1 = absorbed_offset(ellipse_minor_radius(where), t.offset1, t.offset1_negligible(), t.scale);
        absorb_into_translation(t, ellipse_center(where));
        break;
    case geometry_kind::parametric:
    case geometry_kind::spline: t = {.cos = t.cos, .sin = t.sin}; break;
    case geometry_kind::linear_pattern:
        t = {.offset0 = first_offset(pattern_value(where)), .cos = t.cos, .sin = t.sin};
        break;
    case geometry_kind::circular_pattern: t = {}; break;
    case geometry_kind::curve_offset:
    case geometry_kind::ellipse_offset: t = {.offset0 = first_offset(offset_distance(where))}; break;
    default: break;
    }
}

void internal_geometry::invert_mode_record() { mode_record() = inverted(mode_record()); }

void internal_geometry::swap_inverted_records() {
    // An undo takes the call back, and the pass after it starts where the call found the geometry.
    carried_on_ = false;
    transform &solved = record(record_slot::solved), &previous = record(record_slot::previous);
    // Each record is undone however far it scaled: a member of a set grown a quadrillionfold steps back by
    // a shrink below the relative zero, and the undo that puts it back out must grow it as far again.
    previous = undoing(std::exchange(solved, undoing(previous)));
    if (side_buffer_) std::swap(*side_buffer_, made_settled_side_buffer());
    // The host takes the swapped motion with its scale taken into the translation, and lands only to the
    // rounding of that translation: where that motion or the one that undoes it again scales far, the
    // record is kept again from where the host then has the geometry, as after a pass, or undoing the undo
    // would scale that rounding up with it.
    if (const double scale = previous.scale * solved.scale; scale != 1) note_taken_back_scale(scale);
}

void internal_geometry::settle_mode_records(bool keep_solved, const internal_geometry* set) {
    far_start_scale_ = false;
    if (carried_on_) start_where_carried();
    take_kept_scale_of_source(set);
    // Reads through `held` leave the records of known value as they are.
    const internal_geometry& held = *this;
    const transform &solved = held.record(record_slot::solved),
                    &previous = held.record(record_slot::previous);
    const known_value solved_known = known_record(record_slot::solved);
    const position_mode mode = current_position_mode();
    switch (mode) {
    case position_mode::solved:
        if (re_evaluating())
            assign_record(record_slot::previous, inverted(solved), inverse_of(solved_known));
        else
            assign_record(record_slot::previous, solved, solved_known);
        reset_record(record_slot::solved);
        return;
    case position_mode::trial:
    case position_mode::second_trial: reset_record(slot_of(mode)); return;
    case position_mode::incremental:
    case position_mode::incremental_trial: break;
    default: return;
    }

    // The step back of the pass before, which the host's numbers stood behind when this pass began.
    const transform prior_step_back = previous;
    // The mode's record as the pass leaves it; a trial's is written only where it is kept.
    const bool incremental = mode == position_mode::incremental;
    const transform settled = incremental ? held.mode_record() : keep_solved ? solved : inverted(previous);
    const known_value settled_known = incremental   ? known_record(slot_of(mode))
                                      : keep_solved ? solved_known
                                                    : inverse_of(known_record(record_slot::previous));
    // A record that is the very inverse of the step back, as a geometry that did not move leaves it, steps
    // back by that step back itself: inverting it again would start the next pass off by the rounding of
    // the step back's translation, which a scaled set magnifies.
    // The record holds this pass's motion after the undoing of the last step back, so its scale is the
    // product of the two passes': a set that the last pass brought back from far and this one shrank may
    // keep less than a single motion inverts, and its step back must undo it all the same, as its members'
    // do.
    if (settled_known != known_value::none || !same_bits(settled, inverted(previous)))
        assign_record(record_slot::previous, undoing(settled), inverse_of(settled_known));
    if (set) take_step_back_of_set(*set, prior_step_back);
    if (state_flag_ || re_evaluating()) {
        reset_record(slot_of(mode));
        inversion.now = false;
    } else {
        if (!incremental) assign_record(slot_of(mode), settled, settled_known);
        if (side_buffer_) take_back_tracked_motion();
    }
    if (incremental && side_buffer_) made_settled_side_buffer() = std::exchange(*side_buffer_, {});
}

// A record that keeps no scale, as a member of a scalable set keeps none, takes the scale of the motion back
// into its translation and size offsets at the place that the motion leaves.
void internal_geometry::take_back_tracked_motion() {
    const transform back = inverted(*side_buffer_);
    if (back.scale_is_one() || !mode_record().scale_is_one() || !takes_scale_exactly(*this))
        return mode_record().then(back);
    compose_mode_transform_absorbing(back, false);
}

void internal_geometry::refresh_mode_transform(bool keep) {
    far_start_scale_ = false;
    // The mode's record goes back to where the pass began, and with it the scale that the motions since have
    // taken into its translation: a solve that scaled a set and was put back would otherwise have the host's
    // values kept in a record of that scale. A geometry whose base is up to date keeps its note when its
    // record is put back to the step back: the scale was taken in before this pass, and the host has not yet
    // given it.
    const record_slot slot = slot_of(current_position_mode());
    const bool from_previous = in_incremental_mode() && !re_evaluating();
    // Nor is any motion tracked since the pass began still in the record: the next pass, which takes the
    // tracked motion back out of the record, would move what was put back by the inverse of it.
    if (side_buffer_ && current_position_mode() == position_mode::incremental) *side_buffer_ = {};
    if (from_previous && (keep || !state_flag_)) {
        if (slot == record_slot::solved && !state_flag_) note_absorbed_scale(1.0, true);
        assign_record(slot, undoing(std::as_const(*this).record(record_slot::previous)),
                      inverse_of(known_record(record_slot::previous)));
        return_held_copy_to_last_call_end();
        return;
    }
    if (slot == record_slot::solved) note_absorbed_scale(1.0, true);
    reset_record(slot);
    if (from_previous) inversion.now = false;
}

void internal_geometry::take_back_untold_motion() {
    const position_mode mode = current_position_mode();
    if (mode == position_mode::solved) return reset_record(record_slot::solved);
    if (mode != position_mode::incremental) return;
    const internal_geometry& held = *this;
    assign_record(record_slot::solved, inverted(held.record(record_slot::previous)),
                  inverse_of(known_record(record_slot::previous)));
}

void internal_geometry::reset_mode_transform() {
    if (current_context->snapshot_mode && snapshot) return snapshot_return_to_base(*this);
    reset_record(slot_of(current_position_mode()));
}

void internal_geometry::reset_record(record_slot slot) {
    composed_mode_ = position_mode::original;
    set_known_record(slot, known_value::identity);
}

void internal_geometry::assign_record(record_slot slot, const transform& value, known_value known) {
    if (known == known_value::none) {
        record(slot) = value;
        return;
    }
    composed_mode_ = position_mode::original;
    set_known_record(slot, known);
}

void internal_geometry::reset_transforms() {
    carried_on_ = false;
    known_records_ = all_identity_records;
    composed_mode_ = position_mode::original;
}

void internal_geometry::reset_transforms_and_buffers() {
    reset_transforms();
    if (side_buffer_) *side_buffer_ = {};
    if (settled_side_buffer_) *settled_side_buffer_ = {};
}

void internal_geometry::free_side_buffers() {
    side_buffer_.reset();
    settled_side_buffer_.reset();
    drag_start_.reset();
}

bool internal_geometry::take_source_records() {
    const internal_geometry& source = copy_source();
    if (&source == this) return false;
    records_ = source.records_;
    known_records_ = source.known_records_;
    composed_mode_ = position_mode::original;
    return true;
}

} // namespace rkn
