// How a copy takes its records from its source, and a member from its set, when a pass steps back: the
// scale, the turn and the step back that the source or the set kept, to the rounding of where they went.
#include "core/snapshot/record_kinds.h"
#include "geometry/internal_geometry.h"
#include "host/context.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace rkn {
namespace {

// The set's motion in the last pass, as its settled records keep it: in the step back itself where the mode
// keeps the solved record there, else as the inverse of the step back.
transform settled_motion_of(const internal_geometry& set) {
    const transform& step_back = set.record(record_slot::previous);
    const bool kept_as_is = current_position_mode() == position_mode::solved && !re_evaluating();
    return kept_as_is ? step_back : inverted(step_back);
}

// How far out the set's motion in the last pass took its members' copies, which hold the rounding there: as
// its settled records keep that motion, or as its solved record still holds it where the walk reaches a
// member before the set, as at the start of a re-evaluation that follows a full evaluation.
double reach_of_set_motion(const internal_geometry& set) {
    return std::max(extent_of(settled_motion_of(set).translation()),
                    extent_of(set.record(record_slot::solved).translation()));
}

} // namespace

void internal_geometry::take_kept_scale_of_source(const internal_geometry* set) {
    const internal_geometry& source = copy_source();
    if (&source == this || !(is_point() || is_line() || is_circle())) return;
    const transform &kept = source.record(record_slot::solved), &own = record(record_slot::solved);
    if (kept.scale_is_one() || !own.scale_is_one()) return;
    const std::optional<transform> back = inverse(own), kept_back = inverse(kept);
    if (!back || !kept_back) return;
    // Both lead to where the source now is; the translation lost the start's digits below the rounding there.
    const vec2 now = source.generic_point(coords::base);
    // A set scaled about a point far from its members took the copy out as far as its translation and back,
    // and the copy holds the rounding of that place.
    double reach = reach_of_place(now);
    if (set) reach = std::max(reach, reach_of_set_motion(*set));
    // A set scaled far about a point off a line takes the line's point far along it, and a copy's record that
    // holds the scale as a translation leads the point back from there: the copy's place across the line is
    // good to the rounding of that far place.
    const vec2 far = back->apply_point(now);
    if (is_line()) reach = std::max(reach, extent_of(far));
    const double tolerance = lost_start_factor * res_epsilon * reach;
    const vec2 apart = far - kept_back->apply_point(now);
    // Of a line, only the place across it: the two may take its point to different places along it.
    const double off =
        is_line() ? std::abs(cross(kept_back->rotate_vector(source.line_direction(coords::base)), apart))
                  : length(apart);
    if (off > tolerance) return;
    // A circle's radius steps back as the copy's own record has it: the copy holds its set's size, which its
    // source, solved outside the set with its own radius, need not share.
    transform taken = kept;
    if (is_circle()) {
        const double radius = source.circle_radius(coords::base);
        taken.offset0 = radius - kept.scale * back->apply_radius(radius);
    }
    assign_record(record_slot::solved, taken, known_value::none);
}

namespace {

// A record and a step back that turn by the same angle, each without a scale: one undoes the other's turn.
bool turns_back_alike(const transform& record, const transform& step_back) {
    return record.scale_is_one() && step_back.scale_is_one() &&
           std::abs(record.cos - step_back.cos) <= res_epsilon &&
           std::abs(record.sin + step_back.sin) <= res_epsilon;
}

} // namespace

void internal_geometry::align_step_back_with_source(const internal_geometry& source,
                                                    const internal_geometry& set) {
    transform& own = record(record_slot::solved);
    const transform& source_back = source.record(record_slot::previous);
    const bool translated =
        own.is_translation(precision::rounding) && source_back.is_translation(precision::rounding);
    // A copy that turned with its source steps back through the same turn, and is measured across the line
    // where the line began.
    if (!translated && !turns_back_alike(own, source_back)) return;
    const std::optional<transform> back = inverse(own);
    if (!back) return;
    // The set's motion in this pass, kept by now as the inverse of its step back. A set that did not grow
    // took the copy no farther out than its place, whose rounding its own step back keeps.
    const transform motion = inverted(set.record(record_slot::previous));
    if (std::abs(motion.scale) <= start_rounding) return;
    const vec2 now = source.generic_point(coords::base), start = source_back.apply_point(now);
    const vec2 direction = source.line_direction(coords::base);
    const vec2 began = translated ? direction : source_back.rotate_vector(direction),
               normal{-began.y, began.x};
    const double across = dot(normal, back->apply_point(now) - start);
    // The copy's record went through the line's start at the set's size, and lost the digits below the
    // rounding there; a miss of more than that is the copy's own and stays.
    const double passed = std::max(extent_of(now), std::abs(motion.scale) * extent_of(start));
    if (std::abs(across) > start_rounding * res_epsilon * passed) return;
    // A set grown far may have taken the copy's point far along the line, and a step back that leaves it out
    // there puts the line off its start near the set by the rounding of its direction times that distance:
    // where that passes the start's own rounding, a copy that did not turn steps back onto the start itself.
    const double along = dot(began, back->apply_point(now) - start);
    if (translated && std::abs(along) > start_rounding * extent_of(start)) {
        const vec2 turned = own.rotate_vector(start);
        own.tx = now.x - turned.x, own.ty = now.y - turned.y;
        return;
    }
    own.translate(translated ? across * normal : own.rotate_vector(across * normal));
}

void internal_geometry::take_unslid_record_of_source(const internal_geometry& set) {
    const internal_geometry& source = copy_source();
    if (&source == this || !is_line()) return;
    // A drag's step may have settled the source already: its solved record then holds none of the step's
    // motion, which the source keeps as the inverse of its step back, and the copy that took it would start
    // the next step where the last one left it while the set's other members start where the drag began.
    // The copy keeps its own record, but now stands where the source settled, so its step back must lead
    // across the line to where the source's does: a record that lost digits there in a set scaled far about
    // the origin and carried back would start the next step off the line's start by them, and the set's
    // scale would carry that across to the other members.
    if (current_position_mode() == position_mode::incremental)
        return align_step_back_with_source(source, set);
    const transform &kept = source.record(record_slot::solved), &own = record(record_slot::solved);
    // Only where the source did not turn: a copy that turns with it steps back with the other members.
    if (!kept.is_translation(precision::rounding) || !own.scale_is_one()) return;
    const std::optional<transform> back = inverse(own), kept_back = inverse(kept);
    if (!back || !kept_back) return;
    // The slide is far against where the source is now, or against where it began, as where the last pass
    // took the source far from its start: the step back leads there, and the set is measured there.
    const vec2 now = source.generic_point(coords::base), start = kept_back->apply_point(now);
    const double reach = reach_of_place(now);
    if (length(own.translation()) <= lost_start_factor * std::min(reach, reach_of_place(start))) return;
    // The copy's step back takes the line's point far along it, and its place across the line is good to the
    // rounding there.
    const vec2 far = back->apply_point(now), apart = far - start;
    const double far_reach = std::max({reach, std::abs(far.x), std::abs(far.y)});
    const vec2 direction = kept_back->rotate_vector(source.line_direction(coords::base));
    if (std::abs(cross(direction, apart)) > lost_start_factor * res_epsilon * far_reach) return;
    assign_record(record_slot::solved, kept, known_value::none);
}

namespace {

// The step back that the source takes into the next pass. A pass that goes on from the last settles the
// source's records wherever the walk meets it, before its copy or after: a source still to settle, whose
// record holds a motion that its step back does not undo yet, will step back by that record's inverse.
transform settled_step_back(const internal_geometry& source, const transform& record_back, bool incremental) {
    const transform& step_back = source.record(record_slot::previous);
    const transform& kept = source.record(record_slot::solved);
    const bool still_to_settle = incremental && !kept.is_identity(precision::rounding) &&
                                 !compose(kept, step_back).is_identity(precision::rounding);
    return still_to_settle ? record_back : step_back;
}

} // namespace

void internal_geometry::take_step_back_of_source(const internal_geometry* set) {
    const internal_geometry& source = copy_source();
    if (&source == this || !(is_point() || is_circle())) return;
    const transform &kept = source.record(record_slot::solved), &own = record(record_slot::solved);
    if (!kept.scale_is_one() || !own.scale_is_one()) return;
    const std::optional<transform> back = inverse(own), kept_back = inverse(kept);
    if (!back || !kept_back) return;
    const vec2 now = source.generic_point(coords::base), start = kept_back->apply_point(now);
    const vec2 apart = back->apply_point(now) - start;
    const bool incremental = current_position_mode() == position_mode::incremental;
    const transform source_back = settled_step_back(source, *kept_back, incremental);
    // A drag's source keeps the step's motion, once settled, as the inverse of its step back: a copy that
    // steps back to where that takes the source went with it, and keeps its own record, however far off the
    // two are and however short the step.
    if (incremental) {
        const vec2 settled_start = source_back.apply_point(now);
        if (length(back->apply_point(now) - settled_start) <=
            start_rounding * res_epsilon * extent_of(settled_start))
            return;
    }
    // The copy landed on its source, to the rounding of where the two went; or, where the source stays where
    // its pass began, to the resolution, which is as near as the solve puts a copy on what it stands for...
    const double reach = reach_of_place(now);
    const double rounding = lost_start_factor * res_epsilon * reach;
    const bool source_stays = compose(kept, source_back).is_identity(precision::rounding);
    // A source that stays, as the point that its set scales about, where the set's motion took the copy as
    // far out as that motion's translation and back: the copy holds the rounding of that place.
    const double stays_rounding =
        set ? lost_start_factor * res_epsilon * std::max(reach, reach_of_set_motion(*set)) : rounding;
    if (length(apart) > (source_stays ? std::max(stays_rounding, res_linear()) : rounding)) return;
    // ...but its step back would start it off its source's start by more than the start's own rounding. Where
    // the set's motion took the copy far out, the set steps back by a shrink and the next pass grows it again
    // from the start: any miss there, however far within the start's rounding, comes out grown with the set.
    const double size = extent_of(start);
    const bool went_far = set && reach_of_set_motion(*set) > far_scale * reach_of_place(start);
    if (length(apart) <= start_rounding * res_epsilon * size && !(went_far && length(apart) > 0)) return;
    // A circle's radius steps back by the copy's own record still: the copy holds its set's size, which its
    // source, solved outside the set with its own radius, need not share.
    transform taken = kept;
    if (is_circle()) taken.offset0 = own.offset0;
    assign_record(record_slot::solved, taken, known_value::none);
}

namespace {

// The one point that a motion of no scale and one that scales take to the same place, where the two scale
// apart: none where they do not.
std::optional<vec2> meeting_point(const transform& unscaled, const transform& scaled) {
    const vec2 apart = unscaled.translation() - scaled.translation();
    if (std::abs(unscaled.cos - scaled.cos) <= res_epsilon &&
        std::abs(unscaled.sin - scaled.sin) <= res_epsilon)
        return transform{.cos = unscaled.cos, .sin = -unscaled.sin}.rotate_vector(apart / (scaled.scale - 1));
    // They turn apart: the point solves (s R - R') x = t' - t, whose matrix is a turn scaled.
    const double along = scaled.scale * scaled.cos - unscaled.cos,
                 across = scaled.scale * scaled.sin - unscaled.sin;
    const double size = along * along + across * across;
    if (!(size > 0) || !std::isfinite(size)) return std::nullopt;
    return vec2{along * apart.x - across * apart.y, across * apart.x + along * apart.y} / size;
}

} // namespace

void internal_geometry::settle_keeping_place(bool keep_solved, drag_pull pull) {
    if (is_line()) return settle_line_keeping_place(keep_solved, pull);
    const internal_geometry& source = copy_source();
    // A member of the set's own is its own source: the host's numbers stand where its record leads from.
    const bool copies = (is_point() || is_circle()) && current_position_mode() == position_mode::incremental;
    // Reads through `self` leave the records of known value as they are.
    const internal_geometry& self = *this;
    // The start is the one this copy kept only while its step back is still the one that led there; the
    // call's motion takes it to where the call left the copy.
    const bool kept = drag_start_ && same_bits(drag_start_->step_back, self.record(record_slot::previous));
    const std::optional<vec2> end =
        kept ? std::optional(self.record(record_slot::solved).apply_point(drag_start_->place)) : std::nullopt;
    settle_mode_records(keep_solved);
    if (!copies) return;
    // A drag's records run from where it began: the step back leads from where the host now holds the
    // source to where the copy began, by the copy's own motion. The solve may have left the source off the
    // copy by up to the resolution, and that gap, carried back with the motion, would start the next call
    // off where this one left the copy, with its set, by the gap.
    const vec2 now = source.generic_point(coords::base);
    const vec2 start = self.record(record_slot::previous).apply_point(now);
    if (!drag_start_) drag_start_ = std::make_unique<drag_start>();
    bool keeps_start = false;
    if (end) {
        // The start that leads to where the call left the copy is its end carried back, taken afresh at each
        // call: the records of the whole set walk alike, call by call, by the rounding of their places, and
        // a start kept from an earlier call would part the copy from its set by that walk.
        const vec2 shift = self.record(record_slot::previous).apply_point(*end) - start;
        // Only a call that moved the copy less than the resolution can leave such a gap; after a longer one
        // the solve put the source on the copy, and the copy starts again from the source.
        keeps_start = length(*end - drag_start_->end) <= res_linear() && length(shift) <= res_linear();
        // Even a shift within the rounding of the place: taken afresh at each call, it holds the rounding of
        // one call only, while a gap that small, left at every call, would gather.
        if (keeps_start && length(shift) > 0) {
            transform back = self.record(record_slot::previous);
            back.translate(shift);
            assign_record(record_slot::previous, back, known_value::none);
        }
    }
    drag_start_->step_back = self.record(record_slot::previous);
    drag_start_->place = drag_start_->step_back.apply_point(now);
    drag_start_->end = end.value_or(start);
    drag_start_->held = keeps_start;
}

void internal_geometry::return_held_copy_to_last_call_end() {
    if (!drag_start_ || !drag_start_->held || current_position_mode() != position_mode::incremental) return;
    const internal_geometry& self = *this;
    if (!same_bits(drag_start_->step_back, self.record(record_slot::previous))) return;
    const vec2 shift = drag_start_->end - generic_point();
    mode_record().translate(shift);
}

namespace {

// Whether a call left a line's copy off its source's line by more than the rounding of the motion that took
// it there. A copy that nothing pulls goes where its set's motion takes it, and lands off that place by the
// rounding of the motion's numbers, as far out as its translation: a set turned far from the origin moves
// its members by a translation longer than their places. Carried on from there at every call, that rounding
// would gather into the set's shape, while anything more is motion that the host was not told of.
bool left_past_rounding(vec2 end, vec2 end_direction, const transform& motion, vec2 now, vec2 direction) {
    const double unit = start_rounding * std::numeric_limits<double>::epsilon();
    const double reach = std::max(reach_of_place(now), extent_of(motion.translation()));
    return std::abs(cross(direction, end - now)) > unit * reach ||
           std::abs(cross(direction, end_direction)) > unit;
}

bool only_translates(const transform& t) { return t.scale == 1 && t.cos == 1 && t.sin == 0; }

// How far across its source's line a call that only translated the copy, from a start that only translated
// it, left it, where the host still holds the source as it did when that start was taken. The two
// translations say it exactly, without the rounding of the far place that they were applied to: a set that
// the drag carries by less than that rounding at each call is told from one that stays.
std::optional<double> across_by_translations(const transform& motion, const transform& step_back, vec2 now,
                                             vec2 source_place, vec2 direction) {
    if (!only_translates(motion) || !only_translates(step_back) || now.x != source_place.x ||
        now.y != source_place.y)
        return std::nullopt;
    return cross(direction, motion.translation() + step_back.translation());
}

// The rounding of the sum of two translations, which is all that a gap that they say holds.
double translation_rounding(const transform& motion, const transform& step_back) {
    return start_rounding * std::numeric_limits<double>::epsilon() *
           std::max(extent_of(motion.translation()), extent_of(step_back.translation()));
}

} // namespace

void internal_geometry::settle_line_keeping_place(bool keep_solved, drag_pull pull) {
    const internal_geometry& source = copy_source();
    const std::optional<transform> kept_back = inverse(source.record(record_slot::solved));
    const bool copies = &source != this && kept_back && current_position_mode() == position_mode::incremental;
    // Reads through `self` leave the records of known value as they are.
    const internal_geometry& self = *this;
    // As for a point, the start is the one this copy kept only while its step back is still the one that led
    // there, and the call's motion takes it to where the call left the copy.
    const bool kept = drag_start_ && same_bits(drag_start_->step_back, self.record(record_slot::previous));
    const transform motion = self.record(record_slot::solved);
    std::optional<line_end> end =
        kept ? std::optional(line_end{motion.apply_point(drag_start_->place),
                                      motion.rotate_vector(drag_start_->place_direction), std::nullopt})
             : std::nullopt;
    const transform source_back = copies ? settled_step_back(source, *kept_back, true) : transform{};
    settle_mode_records(keep_solved);
    if (!copies) return;
    if (!drag_start_) drag_start_ = std::make_unique<drag_start>();
    const vec2 now = source.generic_point(coords::base), direction = source.line_direction(coords::base);
    // Where the source's records hold no motion, as while the host is told nothing of the drag's short calls,
    // the copy's own record holds all that the copy is off it, and a gap past the rounding of the place then
    // starts the next call where the copy stands. Elsewhere, as after a call that the host was told of, the
    // copy keeps its start, as a point does, and takes only the gap that its own call left.
    const bool source_stays = source_back.is_identity(precision::rounding);
    const bool started_where_copy_stands =
        source_stays && took_line_start_where_copy_stands(motion, source_back, now, direction, pull);
    if (end)
        end->across =
            across_by_translations(motion, drag_start_->step_back, now, drag_start_->source_place, direction);
    if (!started_where_copy_stands && end &&
        (pull != drag_pull::none || left_past_rounding(end->point, end->direction, motion, now, direction) ||
         (end->across && std::abs(*end->across) > translation_rounding(motion, drag_start_->step_back))))
        carry_line_start_to_call_end(*end, now, direction, pull);
    const transform& back = self.record(record_slot::previous);
    drag_start_->step_back = back;
    drag_start_->place = back.apply_point(now);
    drag_start_->place_direction = back.rotate_vector(direction);
    drag_start_->end = end ? end->point : drag_start_->place;
    drag_start_->end_direction = end ? end->direction : drag_start_->place_direction;
    drag_start_->source_place = now;
    drag_start_->held = false;
}

// Whether the step back now leads to where the copy stands: only for a gap within the resolution and past
// the rounding of the place.
bool internal_geometry::took_line_start_where_copy_stands(const transform& motion,
                                                          const transform& source_back, vec2 now,
                                                          vec2 direction, drag_pull pull) {
    const vec2 left = motion.apply_point(source_back.apply_point(now));
    // A line's copy is off its source only across it, and by the angle between the two.
    const double gap = std::abs(cross(direction, left - now)),
                 turn =
                     std::abs(cross(direction, motion.rotate_vector(source_back.rotate_vector(direction))));
    // Only a gap shorter than the resolution is one that the next call would walk further; past it, the
    // solve put the source on the copy, and the copy starts again from its source.
    if (gap > res_linear() || turn > res_angular()) return false;
    if (gap <= start_rounding * res_epsilon * reach_of_place(now) && turn <= start_rounding * res_epsilon)
        return false;
    // The step back leads to where the copy now stands after the record that the next call starts from. A
    // drag's records run from where it began, and the next call starts the copy with its set's motion so
    // far, which is the call's `motion`, not with the record that the settling leaves: a step back that
    // undid the settled record would start the copy ahead of its set by that motion, and the set, pulled
    // back onto the drag, would leave its other members behind by as much.
    const internal_geometry& self = *this;
    // A fixed source is never moved onto its copy: the copy's gap is the set's offset from the fixed line,
    // which only the solve can close. A step back that kept it whole would start each call off the line by
    // all the drag's motion across it so far, until a call took the copy past the resolution and the set
    // could not be solved there. After the record that the settling leaves, the step back leads to where the
    // copy now stands, and the solve takes the set back to its line from there.
    if (pull == drag_pull::along_fixed) {
        assign_record(record_slot::previous,
                      compose(inverted(self.record(record_slot::solved)), compose(motion, source_back)),
                      known_value::none);
        return true;
    }
    const transform back = compose(inverted(motion), compose(motion, source_back));
    // The source's step back holds none of the slide along the line that the set gave the copy. That slide
    // is no part of the line's place, but the copy's point keeps it, or the next call would read the slide
    // taken back as a motion of the copy.
    const vec2 along = back.rotate_vector(direction);
    const double slide =
        dot(along, self.record(record_slot::previous).apply_point(now) - back.apply_point(now));
    assign_record(record_slot::previous, compose(back, transform::translation_by(slide * along)),
                  known_value::none);
    return true;
}

// The step back moved by the gap that a short call left, so that the next call starts the copy where this
// one left it.
void internal_geometry::carry_line_start_to_call_end(const line_end& end, vec2 now, vec2 direction,
                                                     drag_pull pull) {
    // Only a call that moved the copy less than the resolution can leave a gap that the next call would walk
    // further, and it is settled even within the rounding of the place: taken afresh at each call, it holds
    // the rounding of one call only, while a gap that small, left at every call, would gather.
    // A pulled copy slides along its line with the drag, which the host is told of past the resolution. The
    // slide of a copy that nothing pulls is no part of its place, so only its move across the line counts.
    const vec2 moved = end.point - drag_start_->end;
    const double call_move =
        pull != drag_pull::none ? length(moved) : std::abs(cross(drag_start_->end_direction, moved));
    const bool short_call = call_move <= res_linear() &&
                            std::abs(cross(drag_start_->end_direction, end.direction)) <= res_angular();
    const double gap = std::abs(end.across.value_or(cross(direction, end.point - now))),
                 turn = std::abs(cross(direction, end.direction));
    // Exactly no gap and no turn is the one call that leaves nothing to carry: any other, however small, is.
    if (!short_call || gap > res_linear() || turn > res_angular() || (gap == 0 && turn == 0)) return;
    const internal_geometry& self = *this;
    // A gap that the translations say exactly is carried as they say it, below the rounding of the place
    // too: a set carried by less than that at each call would otherwise lose it at each.
    if (end.across && turn == 0 && only_translates(self.record(record_slot::previous))) {
        const vec2 normal{-direction.y, direction.x};
        assign_record(
            record_slot::previous,
            compose(self.record(record_slot::previous), transform::translation_by(*end.across * normal)),
            known_value::none);
        return;
    }
    // The step back leads from the source across onto where the call left the copy, and back from there. A
    // slide along the line is no part of its place, and a step back that took one would slide the set.
    const vec2 across = end.point - direction * dot(direction, end.point - now);
    assign_record(
        record_slot::previous,
        compose(self.record(record_slot::previous), carrying(now, direction, across, end.direction)),
        known_value::none);
}

void internal_geometry::take_motion_of_set(const internal_geometry& set) {
    const internal_geometry& source = copy_source();
    if (&source == this || !(is_point() || is_circle()) ||
        current_position_mode() != position_mode::incremental)
        return;
    const transform& own = record(record_slot::solved);
    const std::optional<transform> back = inverse(own);
    if (!own.scale_is_one() || !back) return;
    const vec2 now = source.generic_point(coords::base), from = back->apply_point(now);
    // The set's motion in this pass. The walk that settles records settles a set before its members, so the
    // set keeps it by now as the inverse of its step back; its solved record holds only what is left of the
    // motion past the change that the pass tracked, which agrees with the copy's near the start alone.
    const transform motion = inverted(set.record(record_slot::previous));
    if (std::abs(motion.scale) <= start_rounding) return;
    // The two motions differ in their scale, so they agree at one point only: where the copy began, if it
    // moved as the set did. A point or a circle has no direction for the turns to keep, and the set may have
    // turned by the rounding of its far place where the copy, at the point the set scales about, did not.
    const std::optional<vec2> start = meeting_point(own, motion);
    if (!start) return;
    // The copy met its source, to the rounding of where the two went. A set scaled about a point far from
    // its members takes them out as far as its translation and back, and a copy that it carried there holds
    // the rounding of that place, however near the origin it came back...
    const double reach = std::max(reach_of_place(now), extent_of(motion.translation()));
    if (length(from - *start) > lost_start_factor * res_epsilon * reach) return;
    // ...and its own step back would bring the gap back at the start unscaled.
    const double size = extent_of(*start);
    if (length(from - *start) <= start_rounding * res_epsilon * size) return;
    // A circle's radius comes from where the copy's own step back takes it, now through the set's scale: the
    // copy holds its set's size, which its source need not share.
    transform taken = motion;
    if (is_circle()) {
        const double radius = source.circle_radius(coords::base);
        taken.offset0 = radius - motion.scale * back->apply_radius(radius);
    }
    assign_record(record_slot::solved, taken, known_value::none);
}

void internal_geometry::take_step_back_of_set(const internal_geometry& set,
                                              const transform& prior_step_back) {
    if (!(is_point() || is_line() || is_circle())) return;
    const transform &own = record(record_slot::previous), &kept = set.record(record_slot::previous);
    // Only a step back that shrinks takes the far place's rounding down; one that grows, as a set that shrank
    // on its way out leaves it, would magnify that rounding past what the member's own translation keeps.
    if (!own.scale_is_one() || kept.scale_is_one() || std::abs(kept.scale) > 1) return;
    // A line's direction steps back through the record's turn: the set's leads to the same line only where
    // it turns as the line's own does.
    if (is_line() &&
        (std::abs(own.cos - kept.cos) > res_epsilon || std::abs(own.sin - kept.sin) > res_epsilon))
        return;
    // The host holds the point, the line's point or the centre where the told motion took it from a place as
    // far out as the set went, to the rounding there; the set's step back takes that rounding back down with
    // the set's scale, the member's own translation keeps it whole. The told motion began where the host's
    // numbers stood before the pass, which the pass before stepped back from: a set that shrank in this pass
    // took them from as far out as it had grown in that one.
    const vec2 now = generic_point(coords::base), start = kept.apply_point(now);
    const vec2 began = undoing(prior_step_back).apply_point(own.apply_point(now));
    const double reach = std::max(
        {reach_of_place(now), extent_of(set.record(record_slot::solved).translation()), extent_of(began)});
    const double apart = length(own.apply_point(now) - start);
    // A copy stands for a member placed outside the set, and steps back as that member does; but where its
    // own step back is a translation longer than its start, in numbers of a coarser rounding, as one from a
    // far place is, every motion of the pass composed after it keeps the rounding of that length, and the
    // set's growth out again magnifies that into a miss in its shape. Such a copy steps back as its set does,
    // even where its translation lands it on its start.
    const bool copy = &copy_source() != this;
    if (copy && extent_of(own.translation()) <= coarser_numbers * reach_of_place(start)) return;
    if (apart > start_rounding * res_epsilon * reach ||
        (!copy && apart <= start_rounding * res_epsilon * extent_of(start)))
        return;
    // A circle's radius steps back to where its own step back takes it, now through the set's scale.
    transform taken = kept;
    if (is_circle()) {
        const double radius = circle_radius(coords::base);
        taken.offset0 = own.apply_radius(radius) - kept.scale * radius;
    }
    assign_record(record_slot::previous, taken, known_value::none);
    // The record leads there too, for a later settling of the same pass reads the step back from it.
    if (record(record_slot::solved).scale_is_one())
        assign_record(record_slot::solved, inverted(taken), known_value::none);
}

void internal_geometry::take_absorbed_scale_of(const internal_geometry& point) {
    if (!is_point() || !point.is_point() || slot_of(current_position_mode()) != record_slot::solved) return;
    note_absorbed_scale(point.absorbed_scale(), true);
}

} // namespace rkn
