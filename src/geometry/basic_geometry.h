// Points, lines and circles that keep a copy of their shape: the host's items when its answers may be
// cached, and the engine's own constructions.
#pragma once

#include "geometry/internal_geometry.h"

#include <cstdint>
#include <optional>

namespace rkn {

// A centre and a radius: a circle's, or an ellipse's with its major radius.
struct centred_size {
    vec2 centre;
    double radius;
};

// Once the host has taken the solved motion, which scaled by `set_scale`, took an ellipse's centre and major
// radius from `start` to `now` and its minor radius from `start_minor` to `now_minor`: the record from which
// the next evaluation steps back, where the translation and the offsets would lose the digits of where the
// pass began, an ellipse centred on a pivot far from the origin included; nothing where they keep them. The
// record turns as the solved motion did, since the ellipse's direction goes with the turn, and scales as its
// major radius did, so that both radii step back to their digits with the centre; but where that scale about
// a pivot far from the origin would hold a translation far longer than the places, it scales about the origin
// as a circle's does, and gives both radii by its offsets.
// `taken_back` where the motion was an undo's, whose inverse the next undo applies.
std::optional<transform> kept_ellipse_motion(const internal_geometry& g, double set_scale, bool taken_back,
                                             centred_size start, centred_size now, double start_minor,
                                             double now_minor);

// The motion that the host took since it last gave a circle or an ellipse: its scale, and whether it was an
// undo's.
struct taken_motion {
    double scale = 1.0;
    bool back = false;
};

// Whether `solved_record_without_scale` may rewrite the solved record at all: the host took a shrink past the
// start that was no undo's, the record shrinks as far, and the step back keeps the scale. Which of those it
// does rewrite depends on where the record leads from.
bool may_unshrink(const internal_geometry& g, taken_motion taken);

// Once the host has taken the solved motion of a pass, which shrank by `taken.scale` since it last gave the
// geometry: where that and the solved record shrink by more than `lost_start_factor`, as one that brought a
// far grown set back in, the record leads from the place that it shrank from only to the rounding of where
// the host now has the centre, grown by as much, and an undo, which takes the geometry back through that
// place to where the pass began, would bring that rounding out there. Where the step back and the record lead
// from `start` to `now`, the record that turns as the solved one does and gives the centre by a translation
// and the radii by offsets, which leads back to that place to its own digits, as a point's does; nothing
// elsewhere. Where the host took no such shrink, as where it is read again before an undo, the record stays:
// a shrink to nothing leads any start to the place now, and the record that leads from there would undo
// nothing. So does the record of an undo: it is the inverse of the one its pass left, as are those of the
// other members of the set, and the next undo inverts them all again; rewritten for this member alone, its
// record would lead it through the far place that the set left while the rest scale back. The minor radii are
// an ellipse's.
std::optional<transform> solved_record_without_scale(const internal_geometry& g, taken_motion taken,
                                                     centred_size start, centred_size now,
                                                     double start_minor = 0, double now_minor = 0);

// What the solved motion has done to a point or a line since the host last gave it: the scale that it has
// taken into the translation, and whether it was composed after the step back, as the incremental modes
// compose it.
struct absorbed_motion {
    double scale = 1.0;
    bool after_step_back = false;
    // The motion undid a pass, and the next undo scales by its inverse.
    bool taken_back = false;

    // Takes in a further scale, or with `whole` the scale of the whole motion.
    void note(double by, bool whole);
};

class internal_point : public internal_geometry {
public:
    explicit internal_point(vec2 point) : internal_geometry(geometry_kind::point), point_(point) {}
    explicit internal_point(void* application_pointer)
        : internal_geometry(geometry_kind::point, application_pointer) {}

    vec2 point_point(coords where = coords::current) const override;
    vec2 generic_point(coords where = coords::current) const override {
        return internal_point::point_point(where);
    }
    void set_point(vec2 point) override { point_ = point; }
    void copy_value_from(const internal_geometry& other) override {
        point_ = other.point_point(coords::base);
    }
    void fetch_value() override { point_ = point_point(); }
    void refresh_from_host() override;

private:
    void note_absorbed_scale(double scale, bool whole) override { absorbed_.note(scale, whole); }
    double absorbed_scale() const override { return absorbed_.scale; }
    void note_taken_back_scale(double scale) override {
        absorbed_.note(scale, true);
        absorbed_.taken_back = true;
    }

    vec2 point_{};
    absorbed_motion absorbed_;
};

class internal_line : public internal_geometry {
public:
    internal_line(vec2 point, vec2 direction) : internal_geometry(geometry_kind::line) {
        set_line(point, direction);
    }
    explicit internal_line(void* application_pointer)
        : internal_geometry(geometry_kind::line, application_pointer) {}
    // The same host item, stored values and records as `source`.
    internal_line(const internal_line& source);
    // The mirror image of `line` in `axis`, both where they are now.
    internal_line(const internal_geometry& line, const internal_geometry& axis);

    vec2 line_point(coords where = coords::current) const override;
    vec2 line_direction(coords where = coords::current) const override;
    vec2 generic_point(coords where = coords::current) const override {
        return internal_line::line_point(where);
    }
    vec2 generic_direction(coords where = coords::current) const override {
        return internal_line::line_direction(where);
    }
    pose transformed_value(record_slot slot) const override;
    void set_line_point(vec2 point) override { point_ = point; }
    void set_line_direction(vec2 direction) override;
    void copy_value_from(const internal_geometry& other) override;
    void fetch_value() override { set_line(line_point(), line_direction()); }
    void refresh_from_host() override;

private:
    void note_absorbed_scale(double scale, bool whole) override { absorbed_.note(scale, whole); }
    double absorbed_scale() const override { return absorbed_.scale; }

    vec2 point_{};
    vec2 direction_{1.0, 0.0}; // as given
    vec2 unit_direction_{1.0, 0.0};
    // The unit direction as a turn by nothing maps it, which differs from it at most in its last digits and
    // the signs of zeros; kept, as most lines are read under a record that has not turned them.
    vec2 unturned_direction_{1.0, 0.0};
    absorbed_motion absorbed_;
};

class internal_circle : public internal_geometry {
public:
    internal_circle(vec2 centre, double radius)
        : internal_geometry(geometry_kind::circle), centre_(centre), radius_(radius) {}
    explicit internal_circle(void* application_pointer)
        : internal_geometry(geometry_kind::circle, application_pointer) {}

    vec2 circle_center(coords where = coords::current) const override;
    double circle_radius(coords where = coords::current) const override;
    vec2 generic_point(coords where = coords::current) const override {
        return internal_circle::circle_center(where);
    }
    bool same_size_in_records() const override;
    void set_circle(vec2 centre, double radius) override {
        centre_ = centre;
        radius_ = radius;
    }
    void fetch_value() override { set_circle(circle_center(), circle_radius()); }
    void refresh_from_host() override;
    void note_radius_dimensioned(bool dimensioned) override { radius_dimensioned_ = dimensioned; }
    void note_untold_motion(vec2 moved_by) override { untold_motion_ = moved_by; }
    const transform* shrink_put_aside() const override {
        return shrink_put_aside_ && read_now() ? &*shrink_put_aside_ : nullptr;
    }
    void put_back_shrink() override;
    bool shrink_left_scaled() const override { return shrink_left_scaled_ && read_now(); }

private:
    void note_absorbed_scale(double scale, bool whole) override;
    double absorbed_scale() const override { return absorbed_scale_; }
    void note_taken_back_scale(double scale) override;

    vec2 centre_{};
    double radius_ = 1.0;
    double absorbed_scale_ = 1.0; // by the solved motion since the host last gave the circle
    bool taken_back_ = false;     // that motion was an undo's
    bool radius_dimensioned_ = false;
    vec2 untold_motion_{}; // of the centre, since the host last gave the circle
    // Since the read of `landing_read_`, in the count of the engine's context.
    std::optional<transform> shrink_put_aside_;
    bool shrink_left_scaled_ = false;
    std::uint64_t landing_read_ = 0;
    bool read_now() const;
};

} // namespace rkn
