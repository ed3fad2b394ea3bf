#include "geometry/basic_geometry.h"

#include "geometry/relations/symmetry_tests.h"
#include "host/context.h"
#include "host/routed_calls.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace rkn {
namespace {

bool asking_host(const internal_geometry& g) { return current_context->ask_host_values && !g.is_unflagged(); }

bool has_owner(const internal_geometry& g) { return g.is_application_item() || g.is_extension_item(); }

// A unit in the last place of a number, to within a factor of two, for each unit of its size: the spacing of
// doubles at 1. The engine's relative zero is ten of these, far more than a step back may lose where the next
// pass scales a millionfold from where it lands.
constexpr double last_place = std::numeric_limits<double>::epsilon();

// A point's or a circle's record keeps a scale past `far_scale`. A line's keeps one only past a millionfold
// either way: its scale is read from its place across itself alone, and where a drag grows its set some tens
// of times in steps, stepping back by that scale takes the line off the members that lie on it.
bool scales_past_start(double scale, double grown = far_scale) {
    return std::abs(scale) > grown || std::abs(scale) * lost_start_factor < 1;
}

bool shrinks_past_start(double scale) { return std::abs(scale) * lost_start_factor < 1; }

// Whether the record is kept again once the host has taken a motion of `scale`: where that scaled past the
// start, or where it was an undo's, `taken_back`, and the next undo, its inverse, does.
bool keeps_scale_after(double scale, bool taken_back) {
    return scales_past_start(scale) || (taken_back && scales_past_start(1 / scale));
}

// The similarity about the origin that takes `from` to `to`: the same motion of the point as any other that
// takes it there, but one whose inverse brings `to` back to `from` to the rounding of `from`. No similarity
// about the origin moves a place to or from the origin itself: there the translation does, and its inverse
// gives `from` back to its own digits.
std::optional<transform> similarity_taking(vec2 from, vec2 to) {
    if (from == vec2{} || to == vec2{}) {
        transform t;
        t.translate(to - from);
        return t;
    }
    const double norm = dot(from, from);
    if (!(norm > 0)) return std::nullopt;
    const double along = dot(to, from) / norm, across = cross(from, to) / norm;
    const double scale = std::hypot(along, across);
    if (!(scale > 0) || !std::isfinite(scale)) return std::nullopt;
    transform t{.scale = scale, .cos = along / scale, .sin = -across / scale};
    t.translate(to - t.apply_point(from));
    return t;
}

// The similarity that scales by `scale` and turns as `solved` does, and takes `from` to `now`.
transform similarity_of_set(const transform& solved, double scale, vec2 from, vec2 now) {
    transform t{.scale = scale, .cos = solved.cos, .sin = solved.sin};
    t.translate(now - t.apply_point(from));
    return t;
}

// Where the solved motion began, the step back that the pass began with if it went on from the one before,
// and the record to keep in place of the solved one, if any.
struct kept_motion {
    vec2 from;
    const transform* step_back = nullptr;
    std::optional<transform> record;
};

// A circle's radius where a pass began and where the host has it now.
struct radii {
    double start, now;
};

// What `scaled_motion` knows of a member besides where it began and where the host has it now.
struct scaled_motion_options {
    std::optional<radii> radius = std::nullopt; // a circle's or an ellipse's; none for a point
    double set_scale = 1;                       // by which the solved motion scaled a point's set
    // The motion was composed after the step back, as the incremental modes compose it.
    bool went_on_from_step_back = false;
};

// Once the host has taken the solved motion, which took `start` to `now` and scaled past the start on the
// way: the solved record, from which the next evaluation steps back, as a scale where the translation that it
// holds could not step back to where the pass began to that place's own rounding; none where it can, and
// nothing at all where the record leads from neither start. A pass that went on from the last began where the
// step back took the start, and its record leads on from there: a circle's radius as well as its centre,
// since a centre on the pivot of a scaled set reads alike from either start. A point of a set that grew,
// whose similarity about the origin would scale more than a millionfold past its set's scale, as where it
// began next to the origin and went far, keeps the set's similarity instead, as lines do.
std::optional<kept_motion> scaled_motion(const internal_geometry& g, vec2 start, vec2 now,
                                         const scaled_motion_options& known) {
    const std::optional<radii>& radius = known.radius;
    const transform& solved = g.record(record_slot::solved);
    if (!solved.scale_is_one()) return std::nullopt;
    const std::optional<transform> back = inverse(solved);
    if (!back) return std::nullopt;
    // The host moved the member from where the pass began by a translation, so where that was far out, as
    // where the pass brought a grown set in again, the place now is good only to the rounding there.
    const double reach = std::max(extent_of(now), extent_of(start));
    // How far the record, led from `from`, where `to_from` took the start, misses where the host has the
    // member: its place, and a circle's radius.
    const auto place_miss = [&](vec2 from) { return length(solved.apply_point(from) - now); };
    const auto radius_miss = [&](const transform& to_from) {
        return std::abs(solved.apply_radius(to_from.apply_radius(radius->start)) - radius->now);
    };
    const auto leads_on = [&](vec2 from, const transform& to_from) {
        if (place_miss(from) > lost_start_factor * res_epsilon * reach) return false;
        return !radius || radius_miss(to_from) <= lost_start_factor * res_epsilon * std::abs(radius->now);
    };
    const auto miss_from = [&](vec2 from, const transform& to_from) {
        return radius ? std::max(place_miss(from), radius_miss(to_from)) : place_miss(from);
    };
    const transform& step_back = g.record(record_slot::previous);
    const vec2 stepped_start = step_back.apply_point(start);
    // A circle's step back may give it another radius and leave its centre where it is: it steps back all
    // the same, as the other members of its set do.
    const bool steps_back = !step_back.is_identity(precision::rounding) ||
                            (radius && std::abs(step_back.apply_radius(radius->start) - radius->start) >
                                           start_rounding * last_place * std::abs(radius->start));
    const bool from_start = leads_on(start, transform{});
    // Both starts may lead on to within the rounding of a far place, as where the last pass moved the member
    // little and this one sent it far: the record leads from the one that it takes nearer, unless the motion
    // is known to have been composed after the step back, whichever start that rounding puts nearer.
    const bool from_step_back = steps_back && leads_on(stepped_start, step_back) &&
                                (!from_start || known.went_on_from_step_back ||
                                 miss_from(stepped_start, step_back) < miss_from(start, transform{}));
    if (!from_start && !from_step_back) return std::nullopt;
    kept_motion kept;
    kept.from = from_step_back ? stepped_start : start;
    if (from_step_back) kept.step_back = &step_back;
    const vec2 from = kept.from;
    const double size = extent_of(from);
    if (from != now && length(back->apply_point(now) - from) > start_rounding * last_place * size)
        kept.record = similarity_taking(from, now);
    // The similarity about the origin that takes a start next to the origin far off scales far more than the
    // set did, and the next pass, which scales the set again from the step back, cannot cancel the two. The
    // set's own similarity, turned as the solved record, steps back to the rounding of the far place over
    // the set's scale, which that pass scales up to no more than the rounding of the far place again. Only
    // a set that grew: over the scale of one that shrank, that rounding is far coarser than the far place's
    // own, and a pass that does not scale the set back, as the next step of a drag, keeps it so.
    if (kept.record && !radius && std::abs(known.set_scale) > 1 &&
        std::abs(kept.record->scale) > lost_start_factor * std::abs(known.set_scale))
        kept.record = similarity_of_set(solved, known.set_scale, from, now);
    return kept;
}

// Whether stepping back by `motion` from a radius of `now` gives the radius `from` to its own rounding, or to
// `loss` times that.
bool steps_back_to_radius(const transform& motion, double now, double from, double loss = 1) {
    const std::optional<transform> back = inverse(motion);
    return back &&
           std::abs(back->apply_radius(now) - from) <= loss * start_rounding * res_epsilon * std::abs(from);
}

// The same for an ellipse's minor radius, which the second offset grows.
bool steps_back_to_minor_radius(const transform& motion, double now, double from, double loss = 1) {
    const std::optional<transform> back = inverse(motion);
    return back && std::abs(back->apply_minor_radius(now) - from) <=
                       loss * start_rounding * res_epsilon * std::abs(from);
}

// Whether the translation of a record that takes a place `from` to `now` is far longer than either place: a
// pass that goes on from where the record left its geometry, applying it again, finds that place only to the
// rounding of the translation.
bool far_translation(const transform& t, vec2 from, vec2 now) {
    return extent_of(t.translation()) > far_scale * std::max({extent_of(now), extent_of(from), 1.0});
}

// A circle's record that scales as its radius did, from `from_radius` to `now_radius`, turns as the solved
// motion did, and takes the centre from `from` to `now`: its step back gives the radius and the centre that
// the pass began with to their own digits.
std::optional<transform> radius_scaled_motion(const transform& solved, vec2 from, double from_radius,
                                              vec2 now, double now_radius) {
    if (!(from_radius > 0) || !(now_radius > 0)) return std::nullopt;
    const double scale = now_radius / from_radius;
    if (!std::isfinite(scale)) return std::nullopt;
    transform t{.scale = scale, .cos = solved.cos, .sin = solved.sin};
    t.offset0 = now_radius - scale * from_radius;
    t.translate(now - t.apply_point(from));
    return t;
}

// What a circle's record that scales about the origin loses of the radius `now`, taking it back and on again
// as the next pass, which reads the circle through the step back and the record both, does: where a centre
// next to the origin went far, the offset is as huge as the scale, and its rounding swallows the radius.
double radius_lost_again(const transform& record, double now) {
    const std::optional<transform> back = inverse(record);
    if (!back) return std::numeric_limits<double>::infinity();
    return std::abs(record.apply_radius(back->apply_radius(now)) - now);
}

// What the step back of a circle's record that scales with its radius may lose of the centre where it begins:
// the rounding of the centre's place now and of the record's translation, over the record's scale.
double centre_lost_over_scale(const transform& record, vec2 now) {
    return start_rounding * last_place * std::max(extent_of(now), extent_of(record.translation())) /
           std::abs(record.scale);
}

// The same where the next pass goes on from the record: the centre is then read at its place now, to that
// place's rounding and the translation's, whatever the step back lost of it.
double centre_lost_at_size(const transform& record, vec2 now) {
    return start_rounding * last_place * std::max(extent_of(now), extent_of(record.translation()));
}

// The one point that a similarity which scales or turns leaves where it is; none for a motion that only
// translates, or where its rounding leaves none.
std::optional<vec2> fixed_point(const transform& t) {
    // Solving p = scale * turn(p) + translation, whose matrix I - scale * turn is a scaled rotation.
    const double along = 1 - t.scale * t.cos, turn = t.scale * t.sin;
    const double det = along * along + turn * turn;
    if (!(det > res_epsilon) || !std::isfinite(det)) return std::nullopt;
    return vec2{(along * t.tx + turn * t.ty) / det, (along * t.ty - turn * t.tx) / det};
}

// Whether the line through `point` along the unit `direction` passes through the origin, to the resolution:
// its place across itself is then only the rounding of its point, and tells no scale about the origin.
bool through_origin(vec2 point, vec2 direction) { return std::abs(cross(direction, point)) < res_linear(); }

// The same for a line that the solved motion took from the line through `start` along `start_direction` to
// the one through `now` along `now_direction`: the kept record turns as the solved one does and scales about
// the origin, so that stepping back gives the start's place across the line to its own digits. Only the
// place across the line counts; where along it the point lands does not. A line that its set's scale took
// across the origin changed the sign of its place, which no scale about the origin gives, and one through the
// origin gives no scale about it: the record scales by the set's scale `set_scale` instead, as the set's
// similarity, which steps back as well. So does the record of a line whose set grew `by_set`, about a point
// off the origin, some times over but short of where its own scale is kept. In any set that grew, the
// translation is judged by the start's last place, as a point's, since the next pass scales its loss up
// again: a miss of some tens of those units, grown a trillionfold, is far outside the rounding there.
std::optional<transform> scaled_line_motion(const internal_geometry& g, vec2 start, vec2 start_direction,
                                            vec2 now, vec2 now_direction, double set_scale, bool by_set) {
    const transform& solved = g.record(record_slot::solved);
    if (!solved.scale_is_one()) return std::nullopt;
    const vec2 turned = solved.rotate_vector(start_direction);
    // The lines' places across themselves, as signed distances from the origin.
    const double from = cross(start_direction, start), to = cross(turned, now);
    const double reach = extent_of(now);
    const bool on_origin = through_origin(start, start_direction);
    const double place = on_origin ? extent_of(start) : std::abs(from);
    const std::optional<transform> back = inverse(solved);
    if (!back) return std::nullopt;
    const double translation_miss = std::abs(cross(start_direction, back->apply_point(now) - start));
    const bool grew = std::abs(set_scale) > 1;
    if (translation_miss <= start_rounding * (by_set || grew ? last_place : res_epsilon) * place)
        return std::nullopt;
    if (std::abs(cross(now_direction, solved.apply_point(start) - now)) >
        lost_start_factor * res_epsilon * reach)
        return std::nullopt;
    const double about_origin = on_origin ? 0 : to / from;
    const bool across_origin = !on_origin && !(about_origin > 0);
    // A line that the set took onto the origin gives no scale about it either: its place there is only
    // rounding, and that over its place at the start is a scale that the next pass may not step back from.
    const bool onto_origin = !on_origin && through_origin(now, now_direction);
    // A turn changes the sign of the place on its own, and leaves the scale to be told by the other members,
    // unless the set's growth gives it already: some times over, or past a millionfold, where the line would
    // keep a scale read from its place, which the turn has made no scale at all. A turn below the angular
    // resolution is none: a set grown a trillionfold from a start the size of its rounding turns by that
    // much, and the sign of the line's place is then its scale's doing.
    const bool grown_far = set_scale > lost_start_factor;
    if (across_origin && !by_set && !grown_far &&
        !(solved.is_translation(precision::resolution) && solved.cos > 0))
        return std::nullopt;
    // As for a point, a scale about the origin a millionfold past the set's, as where the line began next to
    // the origin and went far, is one that the next pass cannot cancel.
    const bool far_past_set = std::abs(about_origin) > lost_start_factor * std::abs(set_scale);
    // The set's similarity about a pivot near the line and far from the origin, grown far, holds a
    // translation across the line as many times longer than the line's place as the set grew, whose rounding
    // a pass that goes on from the record brings out across the line, again at each step of a shrink that it
    // takes into that translation, as an ellipse's: the scale about the origin that its place gives is kept
    // there. Not so for a line through the pivot itself: the growth leaves it on itself and slides its point
    // along it, which a record that scales about the origin would keep only across the line, so that its step
    // back leaves the line's point out where the growth took it while the other members step back. The set's
    // similarity steps it back with them, however far the set grew. It passes through the pivot at the start
    // to the start's rounding, which the growth scales up with the set, and now to that and the rounding
    // here.
    const transform as_its_set = similarity_of_set(solved, set_scale, start, now);
    const auto through_pivot = [&] {
        const std::optional<vec2> pivot = fixed_point(as_its_set);
        const double pivot_rounding =
            start_rounding * res_epsilon * (reach + std::abs(set_scale) * extent_of(start));
        return pivot && std::abs(cross(now_direction, *pivot - now)) <= pivot_rounding;
    };
    const auto set_translation_far = [&] {
        if (through_pivot()) return false;
        return std::abs(cross(now_direction, as_its_set.translation())) >
               far_scale * std::max({std::abs(from), std::abs(to), 1.0});
    };
    const bool as_set = on_origin || onto_origin || across_origin || (by_set && !set_translation_far()) ||
                        far_past_set || (grown_far && through_pivot());
    const double scale = as_set ? set_scale : about_origin;
    if (!(scale > 0) || !std::isfinite(scale)) return std::nullopt;
    transform t{.scale = scale, .cos = solved.cos, .sin = solved.sin};
    const vec2 off = now - t.apply_point(start);
    if (!as_set) {
        t.translate(off - turned * dot(turned, off));
        return t;
    }
    // The set's own motion takes the start to where the line's point now is; another scale would take it
    // only across, and where it lands along the line depends on that scale. Kept only where it steps back
    // to the start's own digits, as the translation did not; or, in a set that grew, nearer the start than
    // the translation: past its scale the far place's rounding over that scale is coarser than those digits,
    // and the next pass scales the miss of either record up by it again. That pass composes the step back
    // with its own record, which keeps the step back's translation only to that translation's rounding: in a
    // set that shrank far from the origin, the far place's over the set's scale, however exactly the step
    // back alone takes the line's point now to the start.
    t.translate(off);
    const std::optional<transform> set_back = inverse(t);
    if (!set_back) return std::nullopt;
    const double set_miss = std::abs(cross(start_direction, set_back->apply_point(now) - start)) +
                            last_place * extent_of(set_back->translation());
    if (set_miss > start_rounding * res_epsilon * place && !((by_set || grew) && set_miss < translation_miss))
        return std::nullopt;
    return t;
}

// Whether the solved record of a line that the host now has through `now` along the unit `now_direction` is
// to be led from where the step back took the line's start: wherever the step back moved the line and the
// record does not lead on from the start itself to within the rounding of the far place. Both starts may
// lead on to within the rounding of a far place, as where the set scaled about a point near the line, which
// moved it little across itself: the record leads from the one it takes nearer, and turns no further off.
// Where the step back turned the line by more than the rounding of a direction and the record turns it back
// onto the line now from there, the pass went on from the step back, whichever start the rounding of the far
// place happens to put nearer: led from the start, the record would carry that turn, and the next pass would
// scale it up across the line. Nor need it have turned where the motion is known to have been composed after
// the step back.
bool leads_on_from_step_back(const internal_geometry& g, vec2 start, vec2 start_direction, vec2 now,
                             vec2 now_direction, bool after_step_back) {
    const transform &solved = g.record(record_slot::solved), &step_back = g.record(record_slot::previous);
    if (step_back.is_identity(precision::rounding)) return false;
    const auto miss_from = [&](vec2 from) {
        return std::abs(cross(now_direction, solved.apply_point(from) - now));
    };
    const auto turn_from = [&](vec2 direction) {
        return std::abs(cross(now_direction, solved.rotate_vector(direction)));
    };
    const double miss = miss_from(start), miss_from_step_back = miss_from(step_back.apply_point(start));
    const double far_rounding = lost_start_factor * res_epsilon * extent_of(now);
    const double turn = turn_from(start_direction),
                 turn_from_step_back = turn_from(step_back.apply_direction(start_direction));
    const bool turned_from_step_back = turn - turn_from_step_back > start_rounding * res_epsilon;
    const bool nearer_from_step_back =
        (after_step_back && miss_from_step_back <= far_rounding) ||
        (turn_from_step_back <= turn &&
         (miss_from_step_back < miss || (turned_from_step_back && miss_from_step_back <= far_rounding)));
    const bool from_start = miss <= far_rounding && !nearer_from_step_back;
    return !from_start;
}

// Whether `rotate_vector` of the transform gives the bits that the identity's does: those of a turn by
// nothing, whose sine is a positive zero. The scale and translation play no part in it.
bool turns_nothing(const transform& t) { return t.cos == 1.0 && std::bit_cast<std::uint64_t>(t.sin) == 0; }

// Once the host has taken the solved motion, which scaled by `set_scale` and took a circle from `start` to
// `now`: the record from which the next evaluation steps back, keeping a scale where a translation and an
// offset would lose the digits of where the pass began; nothing where they keep them. `radius_dimensioned`
// where a radius dimension of the circle's own gives the radius again at every pass.
std::optional<transform> kept_circle_motion(const internal_geometry& g, double set_scale, bool taken_back,
                                            centred_size start, centred_size now, bool radius_dimensioned) {
    if (!keeps_scale_after(set_scale, taken_back)) return std::nullopt;
    std::optional<kept_motion> kept =
        scaled_motion(g, start.centre, now.centre, {.radius = radii{start.radius, now.radius}});
    if (!kept) return std::nullopt;
    // The radius scales with the record, from the radius that the pass began with.
    const double from_radius = kept->step_back ? kept->step_back->apply_radius(start.radius) : start.radius;
    if (kept->record) kept->record->offset0 = now.radius - kept->record->scale * from_radius;
    const transform& solved = g.record(record_slot::solved);
    const transform& offset_record = kept->record ? *kept->record : solved;
    // The record that scales with the radius: the radius, grown with its set, gives the set's scale.
    const std::optional<transform> sized =
        radius_scaled_motion(solved, kept->from, from_radius, now.centre, now.radius);
    // What the step back of that record may lose of the centre. Where a radius dimension of the circle's own
    // gives the radius again, the next pass solves the circle from where the step back takes it: the rounding
    // of the centre's place over the shrinking, great where that place is far. Where the radius only follows
    // its set, that pass goes on from the record, and reads the centre at its place now, to that place's own
    // rounding.
    const auto centre_lost = [&](const transform& motion) {
        return radius_dimensioned ? centre_lost_over_scale(motion, now.centre)
                                  : centre_lost_at_size(motion, now.centre);
    };
    // A radius that grew far more than the centre moved, as where the set scales about a point near the
    // centre, would step back by an offset as long as its growth, to the rounding of the far radius.
    const bool grown = now.radius > far_scale * from_radius;
    // A scale about the origin, which a centre next to it makes huge, holds an offset as huge, whose rounding
    // the records composed in the next pass bring out on the radius: where that loses more than the sized
    // record may lose of the centre, the sized record is kept instead.
    const bool radius_swallowed = kept->record && sized &&
                                  radius_lost_again(*kept->record, now.radius) >
                                      std::max(start_rounding * last_place * now.radius, centre_lost(*sized));
    // But a scale about a pivot far from the origin holds a translation as many times longer than the pivot's
    // place as the radius grew, whose rounding a pass that goes on from the record brings out on the centre.
    // The offset is kept there where it loses the radius no more than a millionfold past its own rounding,
    // and where that loss, scaled up as far as the radius grew by the next pass, which scales again from
    // where the step back takes the circle, is no more than the sized record loses of the centre.
    const auto offset_keeps_radius = [&] {
        const std::optional<transform> back = inverse(offset_record);
        if (!back || !steps_back_to_radius(offset_record, now.radius, from_radius, lost_start_factor))
            return false;
        const double lost = std::abs(back->apply_radius(now.radius) - from_radius) * std::abs(sized->scale);
        return lost <= std::max(start_rounding * last_place * now.radius, centre_lost(*sized));
    };
    // The sized record steps the centre back to the rounding of its inverse's translation, which a set that
    // shrank about a pivot far from the start's place makes as many times longer than the pivot's place as
    // the set shrank; the next pass, whose record keeps no scale, composes that rounding into the centre
    // unscaled. The solved record, a translation with the radius's offset, keeps the radius to its digits: it
    // stays where it leads the centre back nearer the start, and a start close to the origin was all that
    // found its miss too great.
    const auto solved_steps_back_nearer = [&] {
        const std::optional<transform> solved_back = inverse(solved), sized_back = inverse(*sized);
        if (!solved_back || !sized_back || !steps_back_to_radius(solved, now.radius, from_radius))
            return false;
        const double sized_miss = length(sized_back->apply_point(now.centre) - kept->from);
        return sized_miss > start_rounding * last_place * extent_of(kept->from) &&
               length(solved_back->apply_point(now.centre) - kept->from) < sized_miss;
    };
    if ((kept->record && (grown || radius_swallowed)) ||
        !steps_back_to_radius(offset_record, now.radius, from_radius))
        if (sized && !(far_translation(*sized, kept->from, now.centre) && offset_keeps_radius())) {
            kept->record = sized;
            if (solved_steps_back_nearer()) return std::nullopt;
        }
    return kept->record;
}

} // namespace

std::optional<transform> kept_ellipse_motion(const internal_geometry& g, double set_scale, bool taken_back,
                                             centred_size start, centred_size now, double start_minor,
                                             double now_minor) {
    if (!keeps_scale_after(set_scale, taken_back)) return std::nullopt;
    const std::optional<kept_motion> kept =
        scaled_motion(g, start.centre, now.centre, {.radius = radii{start.radius, now.radius}});
    if (!kept) return std::nullopt;
    const transform& solved = g.record(record_slot::solved);
    const transform step_back = kept->step_back ? *kept->step_back : transform{};
    const double from_major = step_back.apply_radius(start.radius);
    const double from_minor = step_back.apply_minor_radius(start_minor);
    // The set's similarity, turned as the solved motion and scaled as the major radius grew, steps the centre
    // back to the rounding of its translation over the scale, and both radii to their own digits. The next
    // pass, which scales the set again from where the step back takes it, scales any loss up by as much.
    if (!kept->record && steps_back_to_radius(solved, now.radius, from_major) &&
        steps_back_to_minor_radius(solved, now_minor, from_minor))
        return std::nullopt;
    std::optional<transform> sized =
        radius_scaled_motion(solved, kept->from, from_major, now.centre, now.radius);
    if (!sized) return std::nullopt;
    sized->offset1 = now_minor - sized->scale * from_minor;
    // As a circle's: a scale about a pivot far from the origin holds a translation as many times longer than
    // the pivot's place as the radii grew, whose rounding a pass that goes on from the record brings out on
    // the centre, again at each step of a shrink that it takes into that translation. The record that leads
    // from the start without it, the similarity about the origin or the solved motion, gives both radii by
    // its offsets instead, where they lose neither more than a millionfold past its own rounding, nor more,
    // scaled up as far as the radii grew by the next pass, than the sized record loses of the centre, which
    // that pass reads at its place now.
    transform offset_record = kept->record ? *kept->record : solved;
    // The similarity about the origin that takes the centre where it went may turn otherwise than the
    // ellipse did, and would turn its axis as far on the next pass and on an undo: the record turns as the
    // solved motion does, scaled alike.
    if (kept->record && (kept->record->cos != solved.cos || kept->record->sin != solved.sin))
        offset_record = similarity_of_set(solved, kept->record->scale, kept->from, now.centre);
    if (kept->record) {
        offset_record.offset0 = now.radius - offset_record.scale * from_major;
        offset_record.offset1 = now_minor - offset_record.scale * from_minor;
    }
    const auto offsets_keep_radii = [&] {
        const std::optional<transform> back = inverse(offset_record);
        if (!back || !steps_back_to_radius(offset_record, now.radius, from_major, lost_start_factor) ||
            !steps_back_to_minor_radius(offset_record, now_minor, from_minor, lost_start_factor))
            return false;
        const double centre_lost = centre_lost_at_size(*sized, now.centre);
        const auto keeps = [&](double lost, double radius) {
            return lost * std::abs(sized->scale) <=
                   std::max(start_rounding * last_place * radius, centre_lost);
        };
        return keeps(std::abs(back->apply_radius(now.radius) - from_major), now.radius) &&
               keeps(std::abs(back->apply_minor_radius(now_minor) - from_minor), now_minor);
    };
    if (far_translation(*sized, kept->from, now.centre) && offsets_keep_radii()) return offset_record;
    // A set that shrank while its centre went far leaves the step back a translation over that scale as many
    // times longer than the centre's place as it shrank, and the next pass, composing its own motion after
    // the step back, reads the centre only to that translation's rounding, which the shrink does not scale
    // down. The record then scales as far as the centre went from the start's place instead: its step back
    // brings the centre from no farther than that place, and the radii, by their offsets, still to their own
    // digits.
    const double place = std::max(extent_of(kept->from), 1.0);
    if (extent_of(sized->translation()) > far_scale * place * std::abs(sized->scale)) {
        const double went = std::max(extent_of(now.centre), 1.0) / place;
        *sized = similarity_of_set(solved, went, kept->from, now.centre);
        sized->offset0 = now.radius - went * from_major;
        sized->offset1 = now_minor - went * from_minor;
    }
    return sized;
}

bool may_unshrink(const internal_geometry& g, taken_motion taken) {
    return !taken.back && shrinks_past_start(taken.scale) &&
           shrinks_past_start(g.record(record_slot::solved).scale) &&
           g.record(record_slot::previous).scale_is_one();
}

std::optional<transform> solved_record_without_scale(const internal_geometry& g, taken_motion taken,
                                                     centred_size start, centred_size now, double start_minor,
                                                     double now_minor) {
    const transform &solved = g.record(record_slot::solved), &step_back = g.record(record_slot::previous);
    if (!may_unshrink(g, taken)) return std::nullopt;
    const vec2 from = step_back.apply_point(start.centre);
    if (length(solved.apply_point(from) - now.centre) >
        start_rounding * res_epsilon * reach_of_place(now.centre))
        return std::nullopt;
    transform t{.cos = solved.cos, .sin = solved.sin};
    t.translate(now.centre - t.apply_point(from));
    t.offset0 = now.radius - step_back.apply_radius(start.radius);
    t.offset1 = now_minor - step_back.apply_minor_radius(start_minor);
    return t;
}

void absorbed_motion::note(double by, bool whole) {
    scale = whole ? by : scale * by;
    // A further scale of one leaves the motion as it was composed.
    if (whole || by != 1) after_step_back = by != 1 && is_incremental(current_position_mode());
    if (whole) taken_back = false;
}

vec2 internal_point::point_point(coords where) const {
    return asking_host(*this) ? internal_geometry::point_point(where) : map_point(point_, where);
}

// The host's value replaces the start, which the solved record (after the step back, where the pass went on
// from the last) still leads from; it keeps a scale where a translation would lose the digits of where the
// pass began. So does the record after an undo whose inverse, which the next undo applies at the place the
// host has now, scales past the start.
void internal_point::refresh_from_host() {
    if (!has_owner(*this)) return;
    const vec2 start = std::exchange(point_, routed_point_point(item()));
    const absorbed_motion absorbed = std::exchange(absorbed_, {});
    if (!keeps_scale_after(absorbed.scale, absorbed.taken_back)) return;
    if (const std::optional<kept_motion> kept =
            scaled_motion(*this, start, point_,
                          {.set_scale = absorbed.scale, .went_on_from_step_back = absorbed.after_step_back});
        kept && kept->record)
        record(record_slot::solved) = *kept->record;
}

internal_line::internal_line(const internal_line& source) : internal_geometry(geometry_kind::line) {
    copy_header(source);
    copy_value_from(source);
}

internal_line::internal_line(const internal_geometry& line, const internal_geometry& axis)
    : internal_line(point_mirror_in_line(line.line_point(), axis),
                    mirror_vector_in_line(line.line_direction(), axis)) {
    set_application_pointer(this);
}

vec2 internal_line::line_point(coords where) const {
    return asking_host(*this) ? internal_geometry::line_point(where) : map_point(point_, where);
}

vec2 internal_line::line_direction(coords where) const {
    if (asking_host(*this)) return internal_geometry::line_direction(where);
    if (!is_mapped(where) || !is_finite(unit_direction_)) return unit_direction_;
    const transform* turn = vector_map();
    if (!turn) return renormalised(map_vector(unit_direction_));
    if (turns_nothing(*turn)) return unturned_direction_;
    return renormalised(turn->rotate_vector(unit_direction_));
}

pose internal_line::transformed_value(record_slot slot) const {
    return {record(slot).apply_point(point_), record(slot).rotate_vector(direction_), pose_form::line_like};
}

void internal_line::set_line_direction(vec2 direction) {
    direction_ = direction;
    unit_direction_ = is_finite(direction) ? unit(direction) : direction;
    unturned_direction_ = renormalised(transform{}.rotate_vector(unit_direction_));
}

void internal_line::copy_value_from(const internal_geometry& other) {
    set_line(other.line_point(coords::base), other.line_direction(coords::base));
}

// As a point's: the record that steps back keeps a scale where a translation would lose the start's place. A
// pass that went on from the last began where the step back took the start. A line through the origin, whose
// scale is its set's and not read from its place, keeps it past `far_scale` as a point does; so does one
// whose place across itself grew by its set's scale, as where the set scaled about the origin: its record is
// then the set's similarity, and steps back with the other members, which keep theirs past `far_scale`. Any
// other line keeps a scale of its own, read from its place, only past a millionfold, and short of that the
// set's similarity; one through the point its set grew about keeps the set's similarity however far it grew.
void internal_line::refresh_from_host() {
    if (!has_owner(*this)) return;
    const item_ref line = item();
    const vec2 start = std::exchange(point_, routed_line_point(line)), start_direction = unit_direction_;
    set_line_direction(host_unit_direction(routed_line_direction(line)));
    const absorbed_motion absorbed = std::exchange(absorbed_, {});
    const double set_scale = absorbed.scale;
    if (!scales_past_start(set_scale)) return;
    const transform &solved = record(record_slot::solved), &step_back = record(record_slot::previous);
    const double reach = extent_of(point_);
    const bool stepped_back = leads_on_from_step_back(*this, start, start_direction, point_, unit_direction_,
                                                      absorbed.after_step_back);
    const vec2 from = stepped_back ? step_back.apply_point(start) : start;
    const vec2 from_direction = stepped_back ? step_back.apply_direction(start_direction) : start_direction;
    const double place = cross(from_direction, from);
    const bool on_origin = through_origin(from, from_direction);
    const double grown_place = cross(solved.rotate_vector(from_direction), point_);
    const bool grown_as_set =
        std::abs(grown_place - set_scale * place) <= lost_start_factor * res_epsilon * reach;
    const bool by_set = !on_origin && !grown_as_set && !scales_past_start(set_scale, lost_start_factor);
    if (const std::optional<transform> kept =
            scaled_line_motion(*this, from, from_direction, point_, unit_direction_, set_scale, by_set))
        record(record_slot::solved) = *kept;
}

vec2 internal_circle::circle_center(coords where) const {
    return asking_host(*this) ? internal_geometry::circle_center(where) : map_point(centre_, where);
}

double internal_circle::circle_radius(coords where) const {
    return asking_host(*this) ? internal_geometry::circle_radius(where) : map_size(radius_, where);
}

bool internal_circle::same_size_in_records() const {
    return std::abs(record(record_slot::solved).offset0 - record(record_slot::trial).offset0) < res_linear();
}

void internal_circle::refresh_from_host() {
    if (!has_owner(*this)) return;
    const item_ref circle = item();
    const vec2 start = std::exchange(centre_, routed_circle_center(circle));
    const double start_radius = std::exchange(radius_, routed_circle_radius(circle));
    // A circle that its set scaled far, and whose centre the host still has where the pass began: the motion
    // of the centre that the host was asked about was too small to tell it, and a record that kept it would
    // lead from neither start. That motion alone is taken out: where a re-evaluation solves the set again
    // where it was, the host is asked about no motion, while the record leads from where the step back took
    // the circle with the rest of its set, and stays so.
    if (const vec2 untold = -std::exchange(untold_motion_, vec2{});
        scales_past_start(absorbed_scale_) && centre_ == start && (untold.x != 0 || untold.y != 0) &&
        length(untold) < res_linear())
        record(record_slot::solved).translate(untold);
    // Nor was it told of a growth of the radius too small to tell, where it was told of the motion of the
    // centre, as where the set scaled a circle of almost no size: a record that kept it would step the next
    // pass back by a growth that the host never took, from the radius that the host still has to one below
    // zero.
    if (scales_past_start(absorbed_scale_) && centre_ != start && radius_ == start_radius) {
        transform& solved = record(record_slot::solved);
        const double growth = solved.apply_radius(start_radius) - start_radius;
        if (growth != 0 && std::abs(growth) < res_linear()) solved.offset0 -= growth;
    }
    const double taken_scale = std::exchange(absorbed_scale_, 1.0);
    const bool taken_back = std::exchange(taken_back_, false);
    shrink_put_aside_.reset();
    const bool may_be_unshrunk = may_unshrink(*this, {taken_scale, taken_back});
    if (const std::optional<transform> kept = kept_circle_motion(
            *this, taken_scale, taken_back, {start, start_radius}, {centre_, radius_}, radius_dimensioned_))
        record(record_slot::solved) = *kept;
    else if (const std::optional<transform> unscaled = solved_record_without_scale(
                 *this, {taken_scale, taken_back}, {start, start_radius}, {centre_, radius_})) {
        shrink_put_aside_ = std::exchange(record(record_slot::solved), *unscaled);
        current_context->shrink_put_aside = true;
    }
    shrink_left_scaled_ = may_be_unshrunk && !shrink_put_aside_;
    landing_read_ = current_context->landing_read;
}

bool internal_circle::read_now() const { return landing_read_ == current_context->landing_read; }

void internal_circle::put_back_shrink() {
    if (shrink_put_aside_ && read_now())
        record(record_slot::solved) = *std::exchange(shrink_put_aside_, std::nullopt);
}

void internal_circle::note_absorbed_scale(double scale, bool whole) {
    absorbed_scale_ = whole ? scale : absorbed_scale_ * scale;
    if (whole) taken_back_ = false;
}

void internal_circle::note_taken_back_scale(double scale) {
    absorbed_scale_ = scale;
    taken_back_ = true;
}

} // namespace rkn
