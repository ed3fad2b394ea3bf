// The records of geometry that keeps a value of its own: points, lines, circles, ellipses, patterns and
// offsets. Each keeps four copies of the value: the current and the initial base value (the value with the
// solved record undone), the raw value as the geometry reported it, and the saved value.
#include "core/snapshot/record_kinds.h"

#include "geometry/internal_geometry.h"
#include "geometry/pattern_geometry.h"

#include <type_traits>
#include <utility>

namespace rkn {
namespace {

// A translation, then a turn about the translated point.
transform carrying_point(vec2 from, vec2 to) { return transform::translation_by(to - from); }

// What differs between the kinds. Each provides:
//   value read(g, where)               the value as the geometry gives it
//   value to_base(Ti, raw)             the value with the solved record undone (Ti is its inverse)
//   void store(g, value)               makes the value the geometry's stored value
//   transform motion(from, to, start)  the transform that carries one value onto another
//   initial_for_zero                   whether choice 0 of `apply_base_value` gives the initial copy
struct point_kind {
    using value = vec2;
    static constexpr bool initial_for_zero = true;
    static value read(const internal_geometry& g, coords where) { return g.point_point(where); }
    // `ti` is already the inverse of the solved record, so applying it forwards takes the solved
    // motion off the raw point.
    static value to_base(const transform& ti, value raw) { return ti.apply_point(raw); }
    static void store(internal_geometry& g, value v) { g.set_point(v); }
    static transform motion(value from, value to, transform) { return carrying_point(from, to); }
};

struct line_value {
    vec2 point, direction;
};

struct line_kind {
    using value = line_value;
    static constexpr bool initial_for_zero = true;
    static value read(const internal_geometry& g, coords where) {
        return {g.line_point(where), unit(g.line_direction(where))};
    }
    static value to_base(const transform& ti, value raw) {
        // The direction is only turned, never translated, and is brought back to unit length so
        // that rounding in the rotation does not build up.
        return {ti.apply_point(raw.point), unit(ti.rotate_vector(raw.direction))};
    }
    static void store(internal_geometry& g, value v) { g.set_line(v.point, v.direction); }
    static transform motion(value from, value to, transform) {
        return carrying(from.point, from.direction, to.point, to.direction);
    }
};

struct circle_value {
    vec2 centre;
    double radius;
};

struct circle_kind {
    using value = circle_value;
    static constexpr bool initial_for_zero = false;
    static value read(const internal_geometry& g, coords where) {
        return {g.circle_center(where), g.circle_radius(where)};
    }
    static value to_base(const transform& ti, value raw) {
        // The radius change travels in `offset0`. With `ti.offset0` at -2, a raw radius of 7 gives
        // a base radius of 5.
        return {ti.apply_point(raw.centre), raw.radius + ti.offset0};
    }
    static void store(internal_geometry& g, value v) { g.set_circle(v.centre, v.radius); }
    static transform motion(value from, value to, transform) {
        transform t = carrying_point(from.centre, to.centre);
        // The translation alone would leave the size unchanged, so the radius difference is added:
        // going from radius 3 to radius 5 shifts `offset0` by 2.
        t.shift_offset0(to.radius - from.radius);
        return t;
    }
};

struct ellipse_value {
    vec2 centre, direction;
    double major, minor;
};

struct ellipse_kind {
    using value = ellipse_value;
    static constexpr bool initial_for_zero = false;
    static value read(const internal_geometry& g, coords where) {
        return {g.ellipse_center(where), unit(g.ellipse_direction(where)), g.ellipse_major_radius(where),
                g.ellipse_minor_radius(where)};
    }
    static value to_base(const transform& ti, value raw) {
        return {ti.apply_point(raw.centre), ti.rotate_vector(raw.direction), raw.major + ti.offset0,
                raw.minor + ti.offset1};
    }
    static void store(internal_geometry& g, value v) {
        g.set_ellipse(v.centre, v.major, v.minor, v.direction);
    }
    static transform motion(value from, value to, transform) {
        transform t = carrying(from.centre, from.direction, to.centre, to.direction);
        // The major radius uses `offset0` and the minor one `offset1`, the same pairing that
        // `to_base` reads. Changing one side alone would mix up the radii.
        t.shift_offset0(to.major - from.major);
        t.shift_offset1(to.minor - from.minor);
        return t;
    }
};

// A pattern's step is read and written with the record's own writes kept from its captured copies.
struct pattern_value {
    double step;
    vec2 place; // the step direction of a linear pattern, the centre of a circular one
};

void store_step(internal_geometry& g, double step) {
    // A geometry that is not a pattern is left alone, since `as_pattern` then gives null.
    if (pattern_geometry* pattern = g.as_pattern()) pattern->store_pattern_value(step);
}

struct linear_pattern_kind {
    using value = pattern_value;
    static constexpr bool initial_for_zero = true;
    static value read(const internal_geometry& g, coords where) {
        return {g.pattern_value(where), unit(g.pattern_direction(where))};
    }
    static value to_base(const transform& ti, value raw) {
        return {raw.step + ti.offset0, unit(ti.rotate_vector(raw.place))};
    }
    static void store(internal_geometry& g, value v) {
        store_step(g, v.step);
        // The downcast relies on `make_value_record` choosing this kind only for linear patterns;
        // a null pattern stays null through the cast and is skipped.
        if (auto* linear = static_cast<linear_pattern_geometry*>(g.as_pattern()))
            linear->set_pattern_direction(v.place);
    }
    static transform motion(value from, value to, transform) {
        // A direction has no position, so the turn is about the origin. The sine argument is
        // cross(to, from), in the same order as in `carrying`; the step difference travels in
        // `offset0`.
        transform t = transform::rotation_about({}, cross(to.place, from.place), dot(to.place, from.place));
        t.shift_offset0(to.step - from.step);
        return t;
    }
};

struct circular_pattern_kind {
    using value = pattern_value;
    static constexpr bool initial_for_zero = true;
    static value read(const internal_geometry& g, coords where) {
        return {g.pattern_value(where), g.pattern_centre(where)};
    }
    static value to_base(const transform& ti, value raw) {
        return {raw.step + ti.offset0, ti.apply_point(raw.place)};
    }
    static void store(internal_geometry& g, value v) {
        store_step(g, v.step);
        if (auto* circular = static_cast<circular_pattern_geometry*>(g.as_pattern()))
            circular->set_pattern_centre(v.place);
    }
    static transform motion(value from, value to, transform) {
        // The centre has no direction to match, so a translation is enough and no turn is added.
        transform t = carrying_point(from.place, to.place);
        t.shift_offset0(to.step - from.step);
        return t;
    }
};

// An offset's motion is its first number alone; the others stay as the caller set them.
struct offset_kind {
    using value = double;
    static constexpr bool initial_for_zero = true;
    static value read(const internal_geometry& g, coords where) { return g.offset_distance(where); }
    static value to_base(const transform& ti, value raw) { return raw + ti.offset0; }
    static void store(internal_geometry& g, value v) { g.set_offset_distance(v); }
    static transform motion(value from, value to, transform start) {
        // `start` is the caller's transform. Only `offset0` is overwritten, so `transform_to`
        // hands back the other numbers as they came in, whereas the other kinds build a new
        // transform.
        start.offset0 = to - from;
        return start;
    }
};

template <class Kind>
class value_snapshot : public g_snapshot {
public:
    using value = typename Kind::value;

    explicit value_snapshot(internal_geometry& geometry) : g_snapshot(&geometry) {}

    // Captures the geometry, whose stored value becomes the initial copy. Once the record is made whole.
    void start() {
        capture(true);
        // From here on the geometry stores its base value, not the raw one it was read with. The
        // raw value survives in `raw_`.
        store(initial_);
    }

    bool capture(bool also_initial) override {
        const value raw = Kind::read(own(), coords::base);
        const transform ti = inverted(std::as_const(own()).record(record_slot::solved));
        // For patterns, `capture(false)` leaves both base copies alone and renews only `raw_`. For
        // the other kinds it renews `current_` and `raw_` and keeps `initial_`.
        if (!keeps_initial_only() || also_initial) current_ = Kind::to_base(ti, raw);
        // Has to follow the line above, because the initial copy is taken from the freshly
        // computed current one.
        if (also_initial) initial_ = current_;
        raw_ = raw;
        after_capture();
        return true;
    }

    bool transform_to(transform& out, record_slot which, const internal_geometry* other,
                      bool use_current) const override {
        const internal_geometry& target = other ? *other : own();
        // A target of another kind cannot be read as this value. The answer is false and `out`
        // stays untouched.
        if (!same_kind(target)) return false;
        const value& from = use_current ? current_ : initial_;
        // The previous record leads from the raw value to the chosen base copy, so it needs no
        // reading of the target. The other records lead from the base copy to where the target is
        // now.
        if (which == record_slot::previous) {
            out = Kind::motion(raw_, from, out);
            return true;
        }
        // The mode has to stay in force while `Kind::read` runs, so the scope object lives until
        // the return.
        const position_mode_scope reading(reading_mode(which));
        out = Kind::motion(from, Kind::read(target, coords::current), out);
        return true;
    }

    bool raw_motion_to(transform& out, const internal_geometry& current) const override {
        // Unlike `transform_to`, this starts at the raw value and does not compare kinds, so
        // `current` must be a geometry that `Kind::read` can read.
        out = Kind::motion(raw_, Kind::read(current, coords::current), out);
        return true;
    }

    bool switch_frame(int frame) override {
        // Both frames store the raw value and differ only in the records laid over it. For a
        // circle with raw radius 7 and current base radius 5, the previous record shifts by -2.
        // Frame 0 leaves the solved record as the identity, giving 5; another frame shifts back by
        // 2, giving 7.
        store(raw_);
        transform t;
        transform_to(t, record_slot::previous, nullptr, true);
        own().record(record_slot::previous) = t;
        own().record(record_slot::solved) = frame == 0 ? transform{} : power(t, -1);
        after_switch(frame);
        return true;
    }

    bool rebase_transforms(bool remeasure, bool update_record2) override {
        transform to_current, to_present;
        // Both motions are worked out before `store(raw_)` below, because measuring the second one
        // reads the geometry, which the store changes.
        transform_to(to_current, record_slot::previous, nullptr, true);
        // The present position is measured when there is no extension item, on request, or while
        // the record is active. Otherwise the inverse of `to_current` is used, which leads back to
        // the raw value without reading the geometry.
        if (!has_extension_item() || remeasure || active)
            transform_to(to_present, record_slot::solved, nullptr, true);
        else
            to_present = inverted(to_current);
        store(raw_);
        own().record(record_slot::previous) = to_current;
        own().record(record_slot::solved) = to_present;
        if (update_record2) compose_into_trial(to_present);
        after_rebase();
        return true;
    }

    bool save_state() override {
        // There is room for one saved state. A second save before a restore replaces the first, so
        // the state from before it can no longer be brought back.
        before_save();
        saved_ = Kind::read(own(), coords::base);
        saved_previous_ = std::as_const(own()).record(record_slot::previous);
        saved_mode_record_ = std::as_const(own()).record(snapshot_mode_slot());
        return true;
    }

    bool restore_state() override {
        before_restore();
        // Clearing comes before the two records are written back, since resetting the transforms
        // afterwards would wipe them.
        clear_records(own());
        store(saved_);
        own().record(record_slot::previous) = saved_previous_;
        own().record(snapshot_mode_slot()) = saved_mode_record_;
        return true;
    }

    bool apply_base_value(internal_geometry* target, bool choice) override {
        before_base_value();
        internal_geometry& written = target ? *target : own();
        clear_records(written);
        // For a point, choice false gives `false != true`, so the initial copy is used, and choice
        // true gives the current one. For a circle or ellipse it is the other way round.
        const bool initial = choice != Kind::initial_for_zero;
        // The value goes to the copy source of the written geometry, while the records cleared
        // above are those of the written geometry itself.
        store_into(written.copy_source(), initial ? initial_ : current_);
        return true;
    }

    bool apply_raw_value() override {
        before_raw_value();
        clear_records(own());
        store(raw_);
        return true;
    }

    bool move_back() override {
        // Points alone can be moved back to their initial place; for the other kinds nothing
        // changes and the answer is false.
        if constexpr (std::is_same_v<Kind, point_kind>) {
            own().move_point_to(initial_);
            return true;
        }
        return false;
    }

    void take_pattern_value(double step) override {
        if constexpr (std::is_same_v<value, pattern_value>) {
            // Without this test, storing the raw or saved step through this record could overwrite
            // both base copies with it. A step set from elsewhere passes and replaces both, while
            // `raw_` and `saved_` keep theirs.
            if (writing_) return;
            current_.step = initial_.step = step;
        }
    }

    value current_{}, initial_{}, raw_{}, saved_{};

protected:
    internal_geometry& own() const { return *geometry(); }
    virtual bool same_kind(const internal_geometry& other) const { return other.kind() == own().kind(); }
    // The hooks do nothing by default. `circle_snapshot` overrides them to keep its inversion
    // flags in step with the value.
    virtual void after_capture() {}
    virtual void after_switch(int) {}
    virtual void after_rebase() {}
    virtual void before_save() {}
    virtual void before_restore() {}
    virtual void before_base_value() {}
    virtual void before_raw_value() {}

private:
    // True for the two pattern kinds. Their base copies change only through a capture that also
    // renews the initial one, or through `take_pattern_value`.
    static bool keeps_initial_only() { return std::is_same_v<value, pattern_value>; }

    static void clear_records(internal_geometry& g) {
        // Transforms belong to the value they were measured against, so the paths that swap in a
        // whole value clear them first.
        g.free_side_buffers();
        g.reset_transforms();
    }

    void store(const value& v) { store_into(own(), v); }
    void store_into(internal_geometry& g, const value& v) {
        // The flag belongs to this record even when `g` is another geometry, and it covers just
        // the one store.
        writing_ = true;
        Kind::store(g, v);
        writing_ = false;
    }

    void compose_into_trial(const transform& to_present) {
        transform& trial = own().record(record_slot::trial);
        // For an offset the numbers add up: a trial `offset0` of 1 and a present motion of 2 give
        // 3, and the rest of the trial record is kept. The other kinds compose the whole
        // transform.
        if constexpr (std::is_same_v<Kind, offset_kind>)
            trial.offset0 += to_present.offset0;
        else
            trial = compose(trial, to_present);
    }

    bool writing_ = false; // the record writes a pattern's step itself
};

// A circle also keeps whether it was inside out at capture and at the save, and its base value never is.
class circle_snapshot final : public value_snapshot<circle_kind> {
public:
    explicit circle_snapshot(internal_geometry& circle) : value_snapshot(circle) {}

private:
    // Comparing kinds exactly would refuse a circle against a circle variant, although both get
    // this record.
    bool same_kind(const internal_geometry& other) const override { return other.is_circle(); }
    void after_capture() override {
        base_inverted_ = false;
        inverted_at_capture_ = own().inversion.now;
    }
    // Frame 0 shows the base value, which is not inverted; another frame shows the raw value with
    // the inversion found at capture.
    void after_switch(int frame) override { own().inversion.now = frame != 0 && inverted_at_capture_; }
    void after_rebase() override {
        own().inversion.settled = inverted_at_capture_;
        own().inversion.saved = base_inverted_;
    }
    void before_save() override { inverted_at_save_ = own().inversion.now; }
    void before_restore() override { own().inversion.now = inverted_at_save_; }
    void before_base_value() override { own().inversion.now = base_inverted_; }
    void before_raw_value() override { own().inversion.now = inverted_at_capture_; }

    bool base_inverted_ = false;
    bool inverted_at_capture_ = false;
    bool inverted_at_save_ = false;
};

template <class Record>
std::unique_ptr<g_snapshot> started(internal_geometry& geometry) {
    auto record = std::make_unique<Record>(geometry);
    // Capturing calls the virtual `after_capture`. During the base constructor that call would not
    // reach `circle_snapshot`, so it waits until the whole object exists.
    record->start();
    return record;
}

} // namespace

transform carrying(vec2 from_point, vec2 from_direction, vec2 to_point, vec2 to_direction) {
    transform t = carrying_point(from_point, to_point);
    // After the translation the carried point already lies on `to_point`, so turning about it
    // leaves it there. From direction (1,0) to (0,1) the cross product passed is -1 and the dot
    // product 0.
    t.rotate_about(to_point, cross(to_direction, from_direction), dot(to_direction, from_direction));
    return t;
}

std::unique_ptr<g_snapshot> make_value_record(internal_geometry& geometry) {
    switch (geometry.kind()) {
    case geometry_kind::point: return started<value_snapshot<point_kind>>(geometry);
    case geometry_kind::line: return started<value_snapshot<line_kind>>(geometry);
    case geometry_kind::circle:
    case geometry_kind::circle_variant: return started<circle_snapshot>(geometry);
    case geometry_kind::ellipse: return started<value_snapshot<ellipse_kind>>(geometry);
    case geometry_kind::linear_pattern: return started<value_snapshot<linear_pattern_kind>>(geometry);
    case geometry_kind::circular_pattern: return started<value_snapshot<circular_pattern_kind>>(geometry);
    case geometry_kind::curve_offset:
    case geometry_kind::ellipse_offset: return started<value_snapshot<offset_kind>>(geometry);
    // Kinds that keep no value of their own here get null, which the caller has to handle.
    default: return nullptr;
    }
}

} // namespace rkn
