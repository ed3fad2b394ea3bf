// The solver's side of a geometry node: its kind, the host's item, and where the solver has moved it.
//
// This class answers by asking the host at every read. Subclasses keep a copy of the shape, add curve data,
// or stand for another geometry. Any geometry may be asked anything; a kind that lacks the value gives a
// neutral answer. Readers give the value under the current position mode unless asked for coords::base.
//
// Every editing operation takes `track`: in the incremental mode a tracked change is also added to the
// running account of the geometry's motion (its side buffer).
#pragma once

#include "foundation/pooled.h"
#include "foundation/transform.h"
#include "foundation/vec2.h"
#include "geometry/chirality_inputs.h"
#include "geometry/curved/curve_frame.h"
#include "geometry/geometry_kind.h"
#include "geometry/position_mode.h"
#include "host/context.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace rkn {

class curve_extensions;
class g_snapshot;
class parameter_interval;
class pattern_geometry;
class position_record;
class spline_geometry;
struct item_ref;
struct parametric_extension;

// A step back by a translation keeps the digits of where the geometry went, and loses those of the start
// below them. The records that step back over a scale are told by this factor: a shrink by more than it, and
// a loss or a miss of more than it times the rounding of the place in question.
constexpr double lost_start_factor = 0x1p20;
// How far a copy may be from its source and still count as landed on it is measured against the size of the
// numbers of the place, never taken below one.
inline double reach_of_place(vec2 place) { return std::max(extent_of(place), 1.0); }
// The next re-evaluation, which may scale back from the start as far as the step back went, brings any loss
// of more than this many units of the start's last place out at the far place.
constexpr double start_rounding = 4;
// Numbers more than this many times longer than others lie in a higher binade: their rounding is coarser.
constexpr double coarser_numbers = 2;
// A step back by a translation from more than this many times as far as the start can lose the start's
// digits.
constexpr double far_scale = 4;

// What a geometry leaves unchanged: decides how two placements of it are compared.
enum class pose_form { general = 0, line_like = 1, point_like = 2 };

struct pose {
    vec2 point{};
    vec2 direction{};
    pose_form form = pose_form::general;
};

// The side of its base on which an offset curve runs. Left and inside are the negative distances.
enum class offset_placement { left = 0, right = 1, inside = 2, outside = 3 };

// Whether a parametric curve's snapshot record keeps its whole motion, so that the records of the curve say
// nothing while snapshots are in force. Defined with the snapshot records.
bool snapshot_holds_curve_motion(const internal_geometry& curve);

// Whether a circle has been turned inside out, kept in step with the three records. The chirality update
// reads `now`.
struct inversion_state {
    chirality_field<bool> now{false};
    bool settled = false; // as of the last analysis
    bool saved = false;   // for undoing
};

// A direction that the host gave, made a unit vector. One without length, or not finite, stays NaN, so
// that nothing placed from it passes as solved.
vec2 host_unit_direction(vec2 direction);

// Chords serve to check a length that quadrature has solved for.
enum class length_method { chords, quadrature };

// Whether a drag pulls a copy's member by its anchor, or the copy's set slides along it: such a copy moves
// with the drag, which the host is told of, while one that nothing pulls lands where its set takes it. A
// line that the set slides along may be fixed, and the solve never moves it onto its copy.
enum class drag_pull { none, pulled, along_fixed };

// A side buffer takes a slot of the pool, as the geometry does, rather than one of the heap: the first
// incremental passes make one for nearly every geometry that they move.
struct pooled_transform : transform, pooled {};

class internal_geometry : public pooled {
public:
    // A geometry of the engine's own, with no host item. Also stands for the parameter-like kinds.
    explicit internal_geometry(geometry_kind kind) : kind_(kind) {}
    // A geometry for a host item; with `keep` set the pointer is only carried and the host is never asked.
    internal_geometry(geometry_kind kind, void* application_pointer, bool keep = false)
        : kind_(kind), application_item_(!keep), application_pointer_(application_pointer) {}
    internal_geometry(const internal_geometry&) = delete;
    internal_geometry& operator=(const internal_geometry&) = delete;
    virtual ~internal_geometry();

    // ---- Kind and identity

    geometry_kind kind() const { return kind_; }
    void set_kind(geometry_kind kind) { kind_ = kind; }
    bool is(geometry_kind kind) const { return kind_ == kind; }
    bool is_point() const { return kind_ == geometry_kind::point; }
    bool is_line() const { return kind_ == geometry_kind::line; }
    bool is_circle() const { return rkn::is_circle(kind_); } // of either sort
    bool is_ellipse() const { return kind_ == geometry_kind::ellipse; }
    bool is_curve() const { return rkn::is_curve(kind_); }
    bool is_offset() const { return rkn::is_offset(kind_); }
    virtual shape_class shape() const { return shape_class_of(kind_); }
    virtual bool is_owned_line() const { return false; }

    // The geometry that a copy stands for; any other answers itself.
    virtual internal_geometry& copy_source() const { return self(); }

    int number = 0; // the node's running number, the last tie-break of every ordering
    inversion_state inversion;

    // ---- The host's item

    item_ref item() const;       // for a routed call about its values
    item_ref curve_item() const; // for one about its curve
    void* application_pointer() const { return application_pointer_; }
    void* extension_item() const { return extension_item_; }
    bool is_application_item() const { return application_item_; }
    bool is_extension_item() const { return extension_owned_; }
    bool is_made_for_extension() const { return made_for_extension_; }
    // No host item at all: nobody is asked about it and nobody is told.
    virtual bool is_unflagged() const {
        return !application_item_ && !extension_owned_ && !made_for_extension_;
    }

    void set_application_pointer(void* pointer) { application_pointer_ = pointer; }
    void set_extension_item(void* item) { extension_item_ = item; }
    void set_extension_owned(bool on) { extension_owned_ = on; }
    void set_made_for_extension(bool on) { made_for_extension_ = on; }
    void hand_over_to_extension(); // the application pointer becomes the extension's item
    void forget_host_item() { application_item_ = extension_owned_ = made_for_extension_ = false; }

    // Set when the base value is taken to be up to date, so that an incremental pass starts from the
    // identity.
    bool state_flag() const { return state_flag_; }
    // Whether the mode's record keeps the shrink of a set that this pass brought in from the far place its
    // step back starts the geometry at (see `compose_motion_of_set`); dropped as the mode's work ends.
    bool keeps_far_start_scale() const { return far_start_scale_; }
    virtual void set_state_flag(bool on) { state_flag_ = on; }

    // ---- Shape values. Directions are of unit length.

    virtual vec2 point_point(coords where = coords::current) const;
    virtual vec2 line_point(coords where = coords::current) const;
    virtual vec2 line_direction(coords where = coords::current) const;
    virtual vec2 circle_center(coords where = coords::current) const;
    virtual double circle_radius(coords where = coords::current) const;
    virtual vec2 ellipse_center(coords where = coords::current) const;
    virtual vec2 ellipse_direction(coords where = coords::current) const;
    virtual double ellipse_major_radius(coords where = coords::current) const;
    virtual double ellipse_minor_radius(coords where = coords::current) const;
    virtual double scalar_value() const { return 0.0; } // of a scalar unknown

    // The point, line point, centre or curve start; (0, 0) for a kind without one.
    virtual vec2 generic_point(coords where = coords::current) const;
    vec2 generic_point_by_kind(coords where = coords::current) const; // the same, ignoring overrides
    // The direction of a line, curve or linear pattern; (0, 0) for a kind without one.
    virtual vec2 generic_direction(coords where = coords::current) const;
    vec2 tangent_at(const position_record& position) const; // unit; clockwise on a circle
    virtual pose transformed_value(record_slot slot) const; // under that one record, whatever the mode
    virtual bool same_size_in_records() const;              // in the solved and the trial record

    virtual bool circle_allow_zero_radius() const;
    bool circle_allow_inversion() const; // asks the host once, until the cache is cleared
    std::optional<bool> cached_inversion_answer() const { return inversion_allowed_; }
    void clear_inversion_cache() { inversion_allowed_.reset(); }

    // ---- Sizes at the current mode. These edit the mode's record, never the stored value.

    void set_circle_radius(double radius, bool track = false);
    void set_ellipse_major_radius(double radius,
                                  bool track = false); // ignored unless old and new are positive
    void set_ellipse_minor_radius(double radius, bool track = false);
    virtual void set_pattern_value(double /*value*/, bool /*track*/ = false) {}
    virtual void move_offset_distance(double /*distance*/, bool /*track*/ = false) {}

    // ---- Placing at given values, by editing the mode's record

    virtual void move_point_to(vec2 point, bool track = false);
    virtual void move_line_to(vec2 point, vec2 direction, bool track = false);
    void move_circle_to(vec2 centre, double radius, bool track = false);
    void move_ellipse_to(vec2 centre, double major, double minor, vec2 direction, bool track = false);

    // ---- Stored values. A geometry that stores none ignores these.

    virtual void set_point(vec2) {}
    virtual void set_line_point(vec2) {}
    virtual void set_line_direction(vec2) {}
    void set_line(vec2 point, vec2 direction) {
        set_line_point(point);
        set_line_direction(direction);
    }
    virtual void set_circle(vec2 /*centre*/, double /*radius*/) {}
    virtual void set_ellipse(vec2 /*centre*/, double /*major*/, double /*minor*/, vec2 /*direction*/) {}
    virtual void set_offset_distance(double) {}
    virtual void copy_value_from(const internal_geometry&) {} // points and lines take the other's base value
    virtual void fetch_value() {}                             // stores the current value; the records stay
    virtual void refresh_from_host() {}                       // reads the base value again
    // Whether a radius dimension of the circle's own gives its radius again at every pass, so that the next
    // pass solves it from where the step back takes the centre rather than going on from the record. Told
    // before the base value is read again.
    virtual void note_radius_dimensioned(bool /*dimensioned*/) {}
    // How far the motion that the host was last asked to apply, and was not told of, takes a circle's centre.
    // Told by each report, before the base value is read again.
    virtual void note_untold_motion(vec2 /*moved_by*/) {}
    // The solved record that the last read from the host rewrote into a translation with offsets, where a
    // circle or an ellipse came in from far out by a shrink; none elsewhere. `put_back_shrink` restores it.
    virtual const transform* shrink_put_aside() const { return nullptr; }
    virtual void put_back_shrink() {}
    // Whether the last read from the host might have rewritten the shrink of a circle's or an ellipse's
    // solved record so, its step back keeping the scale, but left it a scale: it led from the place it shrank
    // from only to more than the rounding of where the host now has it, or kept a scale of its own. Both
    // speak only of a read that lands scalable sets together, until the next one.
    virtual bool shrink_left_scaled() const { return false; }
    virtual void reset(); // the current value becomes the base value, and the records the identity

    // ---- The records: reading

    transform mode_transform() const; // the current transform, composed as the mode demands
    // The same as the host applies it to its item: the scale that a point's, a line's, a circle's or an
    // ellipse's record may keep, which the host does not apply to them, is taken into the translation.
    transform host_mode_transform() const {
        transform motion = mode_transform();
        if (!motion.scale_is_one() && (is_point() || is_line() || is_circle() || is_ellipse()))
            unscale_for_host(motion);
        return motion;
    }
    // A record whose value is known is answered from a constant, so that its lines are not read.
    const transform& record(record_slot slot) const {
        const int index = record_index(slot);
        if ((known_records_ & known_bit(index)) == 0) return records_[storage_index(index)].value;
        return (known_records_ & inverse_bit(index)) != 0 ? inverse_of_identity_record : identity_record;
    }
    const transform& mode_record() const { return record(slot_of(current_position_mode())); } // not composed
    transform reported_mode_record() const; // the same, but the snapshot's while snapshots are in force
    double mode_scale() const;
    // The transform to use when this geometry is placed against `other`.
    transform pair_mode_transform(const internal_geometry& other) const;
    // The same where it is a record as it stands, to be read in place; null where it has to be composed.
    // Inline, as every geometry placed asks it of the known geometry of each of its constraints.
    const transform* pair_mode_record(const internal_geometry& other) const {
        if (current_context->snapshot_mode && snapshot_holds_curve_motion(copy_source()))
            return &identity_record;
        if (!in_incremental_mode() || other.state_flag_ || current_position_settings->re_evaluating)
            return &mode_record();
        return nullptr;
    }
    const transform* side_buffer() const { return side_buffer_.get(); } // tracked motion so far, or null
    const transform* settled_side_buffer() const { return settled_side_buffer_.get(); } // of the last pass

    // A base value as `where` asks for it.
    // Inline, even where the compiler would rather not, since points and directions are mapped far more
    // often than anything else.
    [[gnu::always_inline]] vec2 map_point(vec2 base, coords where = coords::current) const {
        const position_mode mode = current_position_mode();
        if (where != coords::current || mode == position_mode::original) return base;
        if (mode < position_mode::incremental) return record(slot_of(mode)).apply_point(base);
        if (mode == composed_mode_) return composed_motion_.value.apply_point(base);
        return map_point_composed(base, mode);
    }
    [[gnu::always_inline]] vec2 map_vector(vec2 base, coords where = coords::current) const { // turned only
        const position_mode mode = current_position_mode();
        if (where != coords::current || mode == position_mode::original) return base;
        if (mode < position_mode::incremental) return record(slot_of(mode)).rotate_vector(base);
        if (mode == composed_mode_) return composed_motion_.value.rotate_vector(base);
        return map_vector_composed(base, mode);
    }
    // The transform by which `map_vector` turns a vector in the current mode, where one is kept to be read in
    // place; null in the original mode, and in a mode that composes its transform for each read.
    const transform* vector_map() const {
        const position_mode mode = current_position_mode();
        if (mode == position_mode::original) return nullptr;
        if (mode < position_mode::incremental) return &record(slot_of(mode));
        if (mode == composed_mode_) return &composed_motion_.value;
        return is_incremental(mode) ? &compose_motion(mode) : nullptr;
    }
    // The generic point as a copy of this geometry reads it once `motion` has been composed after the copy's
    // mode record: the same bits, with no copy made.
    vec2 generic_point_after(const transform& motion) const;
    // The generic point as it reads in `mode`, without entering the mode, so that the composed motion that is
    // kept for the current mode stays.
    vec2 generic_point_in(position_mode mode) const;
    double map_size(double base, coords where = coords::current) const;        // plus the first offset
    double map_second_size(double base, coords where = coords::current) const; // plus the second offset
    curve_frame map_frame(const curve_frame& base, coords where = coords::current) const;
    // What `map_frame` moves a frame by, read once for many frames: none where it leaves frames as they are.
    std::optional<transform> frame_motion(coords where = coords::current) const;

    // ---- The records: editing

    // Any access here counts as a write: it makes the composed motion stale (see `composed_motion_`), and a
    // record whose value is known has that value written out first (see `known_records_`).
    transform& record(record_slot slot) {
        composed_mode_ = position_mode::original;
        transform& stored = records_[storage_index(record_index(slot))].value;
        if (const known_value known = known_record(slot); known != known_value::none) {
            stored = known_transform(known);
            set_known_record(slot, known_value::none);
        }
        return stored;
    }
    transform& mode_record() { return record(slot_of(current_position_mode())); }
    // The mode's record together with the scale that the solved record has taken into its translation since
    // the host last gave the values. A solve that is taken back puts both back: the record alone would keep
    // the motion while the note of its scale said the motion of the solve taken back.
    struct kept_mode_record {
        transform record;
        double absorbed_scale = 1.0;
    };
    kept_mode_record keep_mode_record() const { return {mode_record(), absorbed_scale()}; }
    void put_back_mode_record(const kept_mode_record& kept) {
        mode_record() = kept.record;
        note_absorbed_scale(kept.absorbed_scale, true);
    }
    void set_mode_transform(const transform& t, bool track = false);     // so that mode_transform() answers t
    void set_mode_transform_absorbing(transform t, bool track = false);  // the same, after absorb_scale
    void compose_mode_transform(const transform& t, bool track = false); // t after the mode's record
    void compose_mode_transform_absorbing(transform t, bool track = false);
    // Composes the motion of `set`, the scalable set that holds this geometry, into the mode's record. A
    // member that steps back by the set's own scaled step back keeps the scale of a motion that grows the
    // set back to its size, as the set does.
    void compose_motion_of_set(const transform& t, const internal_geometry& set, bool track);
    void apply_transform(const transform& t, bool track = false); // the mode's record becomes t
    void translate_mode_transform(vec2 shift, bool track = false);
    void rotate_mode_transform(vec2 centre, double sine, double cosine,
                               bool track = false);             // sine > 0: clockwise
    void shift_mode_offset0(double change, bool track = false); // radius, major radius, step, offset distance
    void shift_mode_offset1(double change, bool track = false); // minor radius
    void scale_position_about(vec2 centre, double factor, bool track = false); // moves the generic point only
    void compose_into_side_buffer(const transform& t);
    // The motion tracked so far becomes `tracked`, as it was before a motion that has since been undone.
    void set_side_buffer(const transform& tracked);

    // Rewrites t with scale 1 so that it moves this geometry, whose values are read as `where` says, alike.
    virtual void absorb_scale(transform& t, coords where) const;

    void invert_mode_record();
    void swap_inverted_records(); // the solved and previous records become each other's inverse
    // Ends the work of the current mode. `set` is the scalable set that holds the geometry, if any, settled
    // already.
    void settle_mode_records(bool keep_solved, const internal_geometry* set = nullptr);
    // A copy of a line that slid far along itself where its source, keeping no scale, did not: takes the
    // source's record where both leave the line in one place across itself, so that the step back does not
    // slide the copy as far and give that place only to the rounding there. In a drag, where the copy keeps
    // its own record, its step back is brought across the line to where the source's leads.
    void take_unslid_record_of_source(const internal_geometry& set);
    // A copy of a line that `set` grew far and carried back: moves its step back across the line onto the
    // source's, where the two miss each other by no more than the rounding at the size the copy went through.
    void align_step_back_with_source(const internal_geometry& source, const internal_geometry& set);
    // A copy of a point or a circle that a scalable set carried onto its source, keeping no scale where
    // neither does: takes the source's record, so that the copy starts the next pass where its source does,
    // and not off it by the rounding of the far place where the two met, which the set, scaling back, would
    // magnify. A circle's radius keeps its own step back. Given the copy's `set`, a source that stays where
    // its pass began may be met to the rounding of as far out as the set's motion took the copy.
    void take_step_back_of_source(const internal_geometry* set = nullptr);
    // A copy of a point or a circle that moved as its scalable set did, the set's scale taken into a
    // translation: takes the set's own record, so that the next pass steps back by the set's scale from where
    // its source now is, and the gap at which the copy met its source comes back scaled down with the set. A
    // circle keeps the radius that its own step back gives it.
    void take_motion_of_set(const internal_geometry& set);
    // A point, a line or a circle of a scalable set whose step back holds the set's scale as a translation:
    // steps back by the set's own step back where the two lead to one place but for the rounding of the far
    // place that the host's numbers went through. That place may be where the pass before took them back
    // from by `prior_step_back`, its step back. The translation keeps that rounding whole where the set was
    // small when the pass began, and the set's scale, growing it again, would part the member from its set.
    void take_step_back_of_set(const internal_geometry& set, const transform& prior_step_back);
    // Settles the records of a copy in a rigid set, through a drag. A copy of a point or a circle that a
    // call moved by less than the resolution, and that the solve left off its source by no more than that,
    // starts the next call where this one left it, with its set, and not where its source's gap, carried
    // back, would put it: a gap that each call may leave would otherwise gather, call by call, into the set's
    // shape.
    void settle_keeping_place(bool keep_solved, drag_pull pull);
    // The same for a line: a copy that a step left off its source by no more than the resolution steps back
    // from where the host now holds the source to where the drag began, so that it starts the next step
    // where this one left it. A copy that nothing pulls goes where its set takes it, and does so only
    // where that leaves it off its source by more than the rounding of the motion that took it there.
    void settle_line_keeping_place(bool keep_solved, drag_pull pull);
    // A point put on another point, as a coincidence puts it, moved as that point did: its solved record
    // takes in the scale that the other's took in, so that once the host gives the place that both share,
    // the two keep one record and step back alike.
    void take_absorbed_scale_of(const internal_geometry& point);
    void refresh_mode_transform(bool keep = false); // back to where the current mode starts
    // The host was told nothing of the motion that the current mode's record holds: the record takes it
    // back, so that the next pass steps back from where the host still has the geometry, and not from where
    // the record, by that motion, says it is.
    void take_back_untold_motion();
    void reset_mode_transform();         // the mode's record becomes the identity
    void reset_record(record_slot slot); // the record becomes the identity
    void reset_transforms();
    void reset_transforms_and_buffers();
    void free_side_buffers();
    bool take_source_records(); // a copy takes its source's records; false for any other geometry

    // ---- Curves

    // `side` matters only at a discontinuity or where an extension joins the curve.
    virtual curve_frame evaluate_curve(double t, frame_parts wanted = whole_frame,
                                       coords where = coords::current,
                                       eval_side side = eval_side::none) const;
    // The curve's own formula, with no regard for extensions or discontinuities.
    virtual curve_frame evaluate_curve_direct(double t, frame_parts wanted, coords where) const;
    curve_frame frame_at(double t, eval_side side = eval_side::none, coords where = coords::current) const {
        return evaluate_curve(t, whole_frame, where, side);
    }
    vec2 point_at(double t, eval_side side = eval_side::none, coords where = coords::current) const {
        return evaluate_curve(t, point_only, where, side).point;
    }
    vec2 derivative_at(double t, eval_side side = eval_side::none, coords where = coords::current) const {
        return evaluate_curve(t, first_only, where, side).first;
    }
    vec2 second_derivative_at(double t, eval_side side = eval_side::none,
                              coords where = coords::current) const {
        return evaluate_curve(t, second_only, where, side).second;
    }
    virtual vec2 curve_direction(coords where = coords::current) const; // the reference direction

    virtual curve_range parameter_range() const;  // enabled extensions included
    virtual curve_range parameter_limits() const; // the same, read afresh from the host or the knots
    virtual curve_range usable_parameter_limits() const {
        return parameter_range();
    }                                // less any gap at an end
    virtual bool is_bounded() const; // has ends or extensions
    virtual double parametric_period() const;
    virtual double parameter_resolution() const; // parameters closer than this are the same
    virtual void update_parameter_resolution() {}
    virtual bool same_parameter_point(double t1, double t2) const;

    virtual int discontinuity_count() const;
    // Discontinuity i, counted from 1, seen from one side. The frame's t is that side's parameter.
    virtual curve_frame discontinuity_data(int i, discontinuity_side side, frame_parts wanted = whole_frame,
                                           coords where = coords::current) const;
    double discontinuity_parameter(int i, discontinuity_side side) const {
        return discontinuity_data(i, side, {false, false, false}, coords::base).t;
    }
    virtual void rebuild_discontinuities() {}

    // The gapless parameter closes every jump of the host's (raw) parameter to a point.
    virtual double gapless_parameter(double raw) const { return raw; }
    virtual double raw_parameter(double gapless) const { return gapless; }
    virtual double normalise_parameter(double t) const { return t; } // moved out of any gap
    virtual std::optional<parameter_gap> parameter_in_gap(double) const { return std::nullopt; }

    // |C'(t)|. At a discontinuity a positive `direction` takes the lower side, any other the upper.
    virtual double curve_speed(double direction, double t, coords where = coords::current) const;
    // For t1 <= t2 within the curve's own range; curve_length_between takes any two parameters.
    virtual std::optional<double> curve_length(double t1, double t2, length_method method,
                                               coords where) const;

    virtual parameter_interval* curve_parameter_interval() const { return nullptr; } // for the solvers
    virtual void refresh_parameter_bounds() {}
    virtual void rebuild_parameter_bounds() {}

    virtual curve_extensions* extensions() const {
        return nullptr;
    } // null for a kind that cannot be extended
    parametric_extension* lower_extension() const;
    parametric_extension* upper_extension() const;
    bool has_extension() const { return lower_extension() || upper_extension(); }
    bool is_parametric_or_extended() const;
    virtual void refresh_extensions() {}
    // Asks how both ends are extended. Answers the host's error bits for data that were refused, else 0.
    virtual unsigned update_extensions(bool /*ask_extension_object*/) { return 0; }

    virtual void set_extension_routing(bool) {}
    virtual bool is_extension_routed() const { return false; } // the extension object evaluates this curve
    virtual bool is_extension_only() const { return false; }

    // Only a host's parametric curve remembers its evaluations.
    virtual bool cache_enabled() const { return false; }
    virtual void set_cache_enabled(bool) {}
    virtual void cache_clear() {}

    // ---- Offset curves

    virtual internal_geometry& underlying_geometry() const {
        return self();
    } // the first curve that is no offset
    virtual internal_geometry& offset_base_geometry() const { return self(); } // the curve directly beneath
    virtual void set_offset_geometries(internal_geometry& /*base*/, internal_geometry& /*root*/) {}
    void set_offset_base(internal_geometry& base) { set_offset_geometries(base, base.underlying_geometry()); }
    // The geometry whose records a copy of this one takes. An offset moves with the curve beneath it, but a
    // copy of an offset holds such records already, and may have been moved on its own since.
    const internal_geometry& record_holder() const {
        return is_offset() && &copy_source() == this ? underlying_geometry() : *this;
    }
    // From the underlying curve, positive to its right.
    virtual double offset_distance(coords = coords::current) const { return 0.0; }
    virtual vec2 offset_displacement(double /*t*/, coords = coords::current) const { return {1.0, 0.0}; }
    virtual offset_placement offset_side() const { return offset_placement::right; }
    virtual void refresh_offset_side() {}
    virtual void report_offset_change(bool /*force*/, bool /*to_extension*/) {}

    // ---- Patterns

    virtual pattern_geometry* as_pattern() const { return nullptr; } // a copy answers its source's
    virtual double pattern_value(coords = coords::current) const { return 0.0; } // step: distance or angle
    virtual vec2 pattern_direction(coords = coords::current) const { return {}; }
    virtual vec2 pattern_centre(coords = coords::current) const { return {}; }
    int pattern_count() const;       // 0 for a free step
    int pattern_orientation() const; // +1 counter-clockwise, -1 clockwise

    // ---- Splines

    virtual spline_geometry* as_spline() const { return nullptr; } // a copy answers its source's
    int spline_control_point_count() const;
    vec2 spline_control_point(int i, coords where = coords::current) const;

protected:
    struct header_copy {};
    // Starts with the header that copy_header would give it, without first making a header of its own.
    internal_geometry(const internal_geometry& source, header_copy);
    // Takes over the kind, host item and flags of `source`, and the records of its `record_holder`.
    void copy_header(const internal_geometry& source);
    internal_geometry& self() const { return const_cast<internal_geometry&>(*this); }
    // The solved record has taken a motion of this scale into its translation; `whole` where the motion is
    // the whole of it. A kind that keeps its values notes it, for when the host gives them again.
    virtual void note_absorbed_scale(double /*scale*/, bool /*whole*/) {}
    virtual double absorbed_scale() const { return 1.0; }
    // The same for the motion of an undo, whose inverse the next undo applies.
    virtual void note_taken_back_scale(double /*scale*/) {}
    friend class geometry_copy; // which notes it on its source

private:
    void unscale_for_host(transform& motion) const; // takes a kept scale into the translation and offsets
    // A copy of a point, line or circle whose solved record is the translation that its source's, keeping a
    // scale, stands for: takes the source's, so that both step back to the same start. A circle's radius
    // keeps the copy's own step back. `set` is the scalable set that holds the copy, if any, whose motion may
    // have taken it far out and back.
    void take_kept_scale_of_source(const internal_geometry* set);
    // `map_point` in the modes that compose two records, when the composed motion is stale or not kept.
    vec2 map_point_composed(vec2 base, position_mode mode) const;
    vec2 map_vector_composed(vec2 base, position_mode mode) const; // the same for `map_vector`
    // The scale, turn and translation of the incremental mode `mode`, as `composed_motion_` keeps them; the
    // offsets of the answer are not to be read.
    const transform& composed_motion(position_mode mode) const {
        return mode == composed_mode_ ? composed_motion_.value : compose_motion(mode);
    }
    const transform& compose_motion(position_mode mode) const; // makes `composed_motion_` afresh
    template <class Edit>
    void edit_mode_record(bool track, Edit edit);
    pooled_transform& made_side_buffer();
    pooled_transform& made_settled_side_buffer();
    void take_back_tracked_motion();           // from the mode's record, as the pass that tracked it ends
    void carry_pass_along(const transform& t); // see `carrying_pass_along`
    void start_where_carried();                // as a pass begins, once `carry_pass_along` carried it on
    // A copy that `settle_keeping_place` holds off its source, put back to where the last call left it: the
    // step back undone would put it on its source's numbers, off its set by the gap that the call left, and
    // the calls after would go on from there with the set's shape changed by that gap.
    void return_held_copy_to_last_call_end();
    // The two ways of `settle_line_keeping_place`: the step back that leads to where the copy stands, for a
    // gap past the rounding of the place off a source that stays, which answers whether it took that step
    // back; and the step back moved by the gap that a short call left, as a point's is.
    bool took_line_start_where_copy_stands(const transform& motion, const transform& source_back, vec2 now,
                                           vec2 direction, drag_pull pull);
    // Where a call left a line's copy: a point of it and its direction there, and how far across its
    // source's line, where the records that took it there say so exactly.
    struct line_end {
        vec2 point;
        vec2 direction;
        std::optional<double> across;
    };
    void carry_line_start_to_call_end(const line_end& end, vec2 now, vec2 direction, drag_pull pull);
    bool pair_uses_side_buffer(const internal_geometry& other) const;

    // The values that a record may be known to hold without its storage: the identity, which a reset gives,
    // and its inverse, which differs from it in the signs of four zeros and which settling a pass gives.
    enum class known_value : std::uint8_t { none = 0, identity = 1, inverse_of_identity = 2 };
    static constexpr known_value inverse_of(known_value known) {
        using enum known_value;
        return known == identity ? inverse_of_identity : known == inverse_of_identity ? identity : none;
    }
    static constexpr transform identity_record{};
    // As `inverse` gives it for the identity.
    static constexpr transform inverse_of_identity_record{
        .offset0 = -0.0, .offset1 = -0.0, .sin = -0.0, .ty = -0.0};
    static const transform& known_transform(known_value known) {
        return known == known_value::inverse_of_identity ? inverse_of_identity_record : identity_record;
    }
    static constexpr unsigned known_bit(int index) { return 1u << index; }
    static constexpr unsigned inverse_bit(int index) { return 1u << (index + record_slot_count); }
    static constexpr std::uint8_t all_identity_records = (1u << record_slot_count) - 1;
    // Where a record lies in `records_`: the solved record, then the trial record, which every jig writes,
    // and the previous record last, so that the first two take a line each.
    static constexpr int storage_index(int index) { return index == 0 ? 0 : record_slot_count - index; }
    known_value known_record(record_slot slot) const {
        const int index = record_index(slot);
        if ((known_records_ & known_bit(index)) == 0) return known_value::none;
        return (known_records_ & inverse_bit(index)) != 0 ? known_value::inverse_of_identity
                                                          : known_value::identity;
    }
    void set_known_record(record_slot slot, known_value known) {
        const int index = record_index(slot);
        unsigned bits = known_records_ & ~(known_bit(index) | inverse_bit(index));
        if (known != known_value::none) bits |= known_bit(index);
        if (known == known_value::inverse_of_identity) bits |= inverse_bit(index);
        known_records_ = static_cast<std::uint8_t>(bits);
    }
    // The record becomes `value`, of which `known` says what is known; a known value is not written.
    void assign_record(record_slot slot, const transform& value, known_value known);
    // A transform that is left unwritten when the geometry is made, so that making one writes none of the
    // lines that its records and its composed motion take. Each is read only once it has been written: a
    // record while `known_records_` knows no value for it, the composed motion while `composed_mode_` names
    // a mode.
    union unwritten_transform {
        unwritten_transform() {}
        transform value;
    };

    // The members that nearly every pass over the geometry reads come first, on the object's first cache
    // line. The snapshot pointer and the records follow (see `storage_index`), and the composed motion, whose
    // offsets are never read, ends the object, so that its other fields share a line with the shape.
    geometry_kind kind_;
    bool application_item_ = false;
    bool extension_owned_ = false;
    bool made_for_extension_ = false;
    bool state_flag_ = true;
    bool far_start_scale_ = false;
    bool carried_on_ = false; // the component records carried it on after the last solve
    // What each record is known to hold, whatever its storage holds, so that resetting a record writes only
    // this byte and reading it reads only this line: the `known_bit` of its `record_index` says that its
    // value is known, and then its `inverse_bit` says which. Set where a record is made a known value as a
    // whole, or taken with the records of another geometry; cleared by the non-const `record`, which writes
    // the value into the storage first, and through which every other write goes. A record of no known value
    // may hold one all the same.
    std::uint8_t known_records_ = all_identity_records;
    mutable std::optional<bool> inversion_allowed_;
    mutable position_mode composed_mode_ =
        position_mode::original; // the mode of `composed_motion_`; original: stale
    void* application_pointer_ = nullptr;
    void* extension_item_ = nullptr;
    std::unique_ptr<pooled_transform> side_buffer_;
    std::unique_ptr<pooled_transform> settled_side_buffer_;
    // Where a copy in a rigid set starts the next call of a drag, and where the last one left it, with the
    // step back that leads there: see `settle_keeping_place`. Dropped with the side buffers.
    struct drag_start {
        transform step_back;
        vec2 place;
        vec2 end;
        // A line's directions at `place` and `end`.
        vec2 place_direction;
        vec2 end_direction;
        // Where the host held the source when `place` was taken.
        vec2 source_place;
        // The last call left the copy at `end`, off where its source's numbers would start the next one, and
        // the next call starts it there.
        bool held = false;
    };
    std::unique_ptr<drag_start> drag_start_;

public:
    g_snapshot* snapshot = nullptr; // destroyed with the geometry; seldom read, so kept off the first line

private:
    std::array<unwritten_transform, record_slot_count> records_; // by `storage_index`
    // The mode's record after the previous one, without the offsets, for the incremental mode
    // `composed_mode_`: points and vectors are read many times between two moves of a geometry. It is
    // answered only in that mode, so a change of mode makes it stale; and every write to a record makes it
    // stale, since all of them go through the non-const `record` (or assign `records_` and say so). A
    // reference that `record` or `mode_record` hands out is written through before the geometry is read
    // again. It gives the very bits that composing afresh gives, being composed by the same arithmetic.
    mutable unwritten_transform composed_motion_;
};

// What differs between a geometry's trial position and its current one.
struct geometry_change {
    bool radius = false;
    bool major_radius = false;
    bool minor_radius = false;
    bool turned = false;
    bool moved = false;
    bool scaled = false;
    bool value = false; // a pattern's step or an offset's distance

    // As the host's change codes have them: 1, 2, 4 ... in the order above.
    unsigned bits() const {
        return radius * 1u | major_radius * 2u | minor_radius * 4u | turned * 8u | moved * 16u |
               scaled * 32u | value * 64u;
    }
    bool any() const { return bits() != 0; }
};

// A geometry placed by a transform is compared where the transform takes `pivot`, a place of the geometry in
// the host's numbers: at the origin a grown set far out reaches numbers whose rounding its members never see.
geometry_change change_code(const internal_geometry& g, double length_tolerance, double angle_tolerance,
                            vec2 pivot = {});
// The rounding that the transform of a geometry placed by one leaves at `pivot`, in either of the two places
// that `change_code` compares: what it carries is placed no finer.
double transform_rounding(const internal_geometry& g, vec2 pivot);

} // namespace rkn
