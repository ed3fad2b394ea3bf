// The records of geometry whose value is not kept as numbers: parametric curves and sets keep motions only,
// splines their control points, a copy asks its source's record, and a variable keeps its value.
#include "core/snapshot/fit.h"
#include "core/snapshot/record_kinds.h"

#include "geometry/basic_geometry.h"
#include "geometry/curved/spline_geometry.h"
#include "geometry/internal_geometry.h"
#include "graph/unknowns/v_node.h"

#include <memory>
#include <utility>

namespace rkn {
namespace {

// Leaves the geometry with no motion in its records. Callers run it before they write records or
// points, because the reset would wipe whatever was put there earlier.
void clear_records(internal_geometry& g) {
    g.free_side_buffers();
    g.reset_transforms();
}

// The records that keep motions only. `base` undoes the solved record as it was at capture.
class motion_snapshot : public g_snapshot {
public:
    using g_snapshot::g_snapshot;

    bool transform_to(transform& out, record_slot which, const internal_geometry* other,
                      bool) const override {
        const internal_geometry& target = other ? *other : own();
        if (target.kind() != own().kind()) return false;
        // The previous record is answered from base_ alone, so `other` matters for it only through
        // the kind test above.
        if (which == record_slot::previous) {
            out = base_;
            return true;
        }
        const position_mode_scope reading(reading_mode(which));
        // Undoes base_ first, which leads from the captured place back to the raw one, and then
        // applies the target's whole present motion. The result leads from the captured place to
        // where the target stands in the mode being read.
        out = compose(target.mode_transform(), inverted(base_));
        return true;
    }

protected:
    internal_geometry& own() const { return *geometry(); }

    void capture_base() {
        // If the solved record moved the geometry by (5, 0) at capture, base_ moves it by (-5, 0).
        base_ = inverted(std::as_const(own()).record(record_slot::solved));
        own().free_side_buffers();
    }
    // Only the previous record and the record of the present snapshot mode are kept. The slot is
    // looked up again when they are put back, so saving and restoring must run in the same mode,
    // or the kept motion lands in the other slot.
    void keep_records() {
        saved_previous_ = std::as_const(own()).record(record_slot::previous);
        saved_mode_record_ = std::as_const(own()).record(snapshot_mode_slot());
    }
    void put_records_back() {
        own().record(record_slot::previous) = saved_previous_;
        own().record(snapshot_mode_slot()) = saved_mode_record_;
    }
    // With the previous record at identity, the mode's record alone places the geometry at its
    // captured base.
    void set_base_records() {
        own().record(record_slot::previous) = transform{};
        own().record(snapshot_mode_slot()) = base_;
    }
    void set_identity_records() {
        own().record(record_slot::previous) = transform{};
        own().record(snapshot_mode_slot()) = transform{};
    }
    // Frame 0 shows the geometry at its captured base. For any other frame the records stay reset,
    // which shows the raw place.
    void switch_motion_frame(int frame) {
        own().reset_transforms();
        if (frame == 0) own().record(record_slot::solved) = base_;
    }
    // Whether the rebase measures the present place rather than taking the motion back.
    bool measures() const { return !has_extension_item() || active; }

    transform base_;
};

// Without a full copy this record keeps nothing: each operation that would touch the curve returns
// true and leaves it alone, and base_ stays the identity.
class parametric_snapshot final : public motion_snapshot {
public:
    parametric_snapshot(internal_geometry& curve, bool full_copy)
        : motion_snapshot(&curve), full_(full_copy) {
        capture(true);
    }

    bool capture(bool) override {
        if (!full_) return true;
        capture_base();
        // A new base makes motions measured from the old one meaningless, so both start again from
        // identity.
        to_solved_ = to_trial_ = transform{};
        return true;
    }
    bool rebase_transforms(bool remeasure, bool update_record2) override {
        if (!full_) return true;
        const bool measured = measures() || remeasure;
        own().record(record_slot::previous) = base_;
        // When the motion is taken back, the solved record is the inverse of the previous one.
        // With base_ at (-5, 0) it becomes (5, 0), the two cancel, and the curve stands at its raw
        // place. Otherwise the motion last recorded for that mode is used.
        own().record(record_slot::solved) = measured ? to_solved_ : inverted(base_);
        if (update_record2) own().record(record_slot::trial) = measured ? to_trial_ : inverted(base_);
        own().free_side_buffers();
        return true;
    }
    bool switch_frame(int frame) override {
        if (full_) switch_motion_frame(frame);
        return true;
    }
    bool save_state() override {
        if (full_) keep_records();
        return true;
    }
    bool restore_state() override {
        if (full_) put_records_back();
        return true;
    }
    bool apply_base_value(internal_geometry*, bool) override {
        if (full_) set_base_records();
        return true;
    }
    bool apply_raw_value() override {
        if (full_) set_identity_records();
        return true;
    }
    bool holds_transforms_only() const override { return full_; }

    // Keeps the present place as one motion from the captured base, in the member for the present
    // snapshot mode. With base_ at (-5, 0), an identity previous record and a mode record of (8,
    // 0), the motion is (13, 0). Replaying it sets the mode record to 13 - 5 = 8 again, so the
    // pair is a round trip as long as base_ and the mode are unchanged.
    bool record_curve_motion() override {
        if (!full_) return true;
        const transform& previous = std::as_const(own()).record(record_slot::previous);
        const transform& mode = std::as_const(own()).record(snapshot_mode_slot());
        (snapshot_mode_slot() == record_slot::trial ? to_trial_ : to_solved_) =
            compose(compose(mode, previous), inverted(base_));
        own().free_side_buffers();
        return true;
    }
    bool replay_curve_motion() override {
        if (!full_) return true;
        const transform& motion = snapshot_mode_slot() == record_slot::trial ? to_trial_ : to_solved_;
        // The mode's record takes over the entire motion, so the previous record has to be
        // identity, or its part would count twice.
        own().record(record_slot::previous) = transform{};
        own().record(snapshot_mode_slot()) = compose(motion, base_);
        own().free_side_buffers();
        return true;
    }

private:
    bool full_;
    transform to_solved_, to_trial_; // the motions for the solved and the trial record
};

// A set rebases by fitting one motion to its members.
class set_snapshot final : public motion_snapshot {
public:
    // The list of members is the record's own, but the geometries in it are not: they must outlive
    // the record.
    set_snapshot(internal_geometry& set, std::vector<internal_geometry*> members)
        : motion_snapshot(&set), members_(std::move(members)) {
        capture(true);
    }

    bool capture(bool) override {
        capture_base();
        return true;
    }
    bool rebase_transforms(bool remeasure, bool update_record2) override {
        // An empty set has nothing to fit, so its records stay as they are and the rebase counts
        // as done.
        if (members_.empty()) return true;
        const snapshot_fit fit(members_);
        const std::optional<fitted_motion> previous = fit.fit(record_slot::previous);
        // A geometry of kind `set` may only move rigidly. A fit that needs scaling is refused for
        // it, while the other kinds of set accept one.
        const bool rigid_only = own().is(geometry_kind::set);
        if (!previous || (rigid_only && previous->scaled)) return false;
        // Unless the present place is measured, both later motions are the inverse of the previous
        // one, so together they come to no motion at all.
        transform solved = inverted(previous->motion), trial = solved;
        if (remeasure || active) {
            const std::optional<fitted_motion> s = fit.fit(record_slot::solved);
            if (!s || (rigid_only && s->scaled)) return false;
            solved = s->motion;
            if (update_record2) {
                const std::optional<fitted_motion> t = fit.fit(record_slot::trial);
                if (!t || (rigid_only && t->scaled)) return false;
                trial = t->motion;
            }
        }
        // Reached only after every fit needed has succeeded, so a refused rebase leaves the
        // records of the set and its members untouched.
        write_records(own(), previous->motion, solved, trial, update_record2);
        if (rigid_only)
            for (internal_geometry* member : members_)
                if (member->is(geometry_kind::parametric) || member->is(geometry_kind::spline))
                    write_records(*member, previous->motion, solved, trial, update_record2);
        return true;
    }
    bool switch_frame(int frame) override {
        switch_motion_frame(frame);
        return true;
    }
    bool save_state() override {
        keep_records();
        return true;
    }
    bool restore_state() override {
        put_records_back();
        return true;
    }
    bool apply_base_value(internal_geometry*, bool) override {
        set_base_records();
        return true;
    }
    bool apply_raw_value() override {
        set_identity_records();
        return true;
    }
    bool holds_transforms_only() const override { return true; }

private:
    // The trial record is written only on request; otherwise it keeps what it held, even though a
    // value was passed for it.
    static void write_records(internal_geometry& g, const transform& previous, const transform& solved,
                              const transform& trial, bool with_trial) {
        g.record(record_slot::previous) = previous;
        g.record(record_slot::solved) = solved;
        if (with_trial) g.record(record_slot::trial) = trial;
    }

    std::vector<internal_geometry*> members_;
};

// The two records of a spline's control points that its snapshot reads and writes, as the partition captures
// them when tracking starts.
constexpr spline_slot first_mode_record = spline_slot::saved_a;
// raw_ pairs with the first slot and current_ with the second, both when a capture without a full
// copy reads them and when a rebase writes them. The two places must agree, or raw and captured
// points would change roles.
constexpr spline_slot second_mode_record = spline_slot::saved_b;

// A spline keeps its control points; with a full copy it also expresses their motion as one similarity.
class spline_snapshot final : public g_snapshot {
public:
    // Capturing comes first because it fills initial_. The spline is then moved onto those points,
    // so building the record changes the geometry.
    spline_snapshot(spline_geometry& spline, bool full_copy) : g_snapshot(&spline), full_(full_copy) {
        capture(true);
        set_points(initial_);
    }

    bool capture(bool also_initial) override {
        if (!full_) {
            raw_ = spline().state(first_mode_record).points;
            current_ = spline().state(second_mode_record).points;
        } else {
            // Raw points are the stored ones, and current_ holds them with the solved motion
            // undone: a solved motion of (5, 0) and a raw point (12, 0) give a current point (7,
            // 0).
            const transform ti = inverted(std::as_const(own()).record(record_slot::solved));
            raw_ = read_points(coords::base);
            current_ = raw_;
            for (vec2& p : current_) p = ti.apply_point(p);
        }
        // A later capture may renew current_ and leave initial_ at the earlier points, which is
        // why callers choose between the two.
        if (also_initial) initial_ = current_;
        return true;
    }

    bool transform_to(transform& out, record_slot which, const internal_geometry* other,
                      bool use_current) const override {
        const internal_geometry& target = other ? *other : spline();
        if (target.kind() != spline().kind()) return false;
        // Without a full copy no motion is tracked, and the answer is the identity, reported as
        // success.
        if (!full_) {
            out = transform{};
            return true;
        }
        const std::vector<vec2>& copy = use_current ? current_ : initial_;
        std::vector<vec2> present;
        // `present` stays empty for the previous record, which is fitted from the raw points to
        // the copy and needs no present place.
        if (which != record_slot::previous) {
            const position_mode_scope reading(reading_mode(which));
            present = points_of(target, coords::current);
        }
        const std::optional<transform> fitted = fit_points(copy, present, which);
        if (!fitted) return false;
        out = *fitted;
        return true;
    }

    bool rebase_transforms(bool remeasure, bool update_record2) override {
        spline().state(first_mode_record).points = raw_;
        spline().state(second_mode_record).points = current_;
        const bool measured = !has_extension_item() || remeasure || active;
        if (!full_) {
            if (!measured) set_points(raw_);
            return true;
        }
        // All fits are made before set_points(raw_), since the solved and trial fits read where
        // the control points stand now. A failed fit returns before the control points or the
        // transforms change.
        transform previous, solved, trial;
        if (!transform_to(previous, record_slot::previous, nullptr, true)) return false;
        // Taking the motion back needs no second fit: the inverse of the previous motion returns
        // the copy to the raw points.
        solved = trial = inverted(previous);
        if (measured) {
            if (!transform_to(solved, record_slot::solved, nullptr, true)) return false;
            if (update_record2 && !transform_to(trial, record_slot::trial, nullptr, true)) return false;
        }
        set_points(raw_);
        own().record(record_slot::previous) = previous;
        own().record(record_slot::solved) = solved;
        if (update_record2) own().record(record_slot::trial) = trial;
        return true;
    }

    bool switch_frame(int frame) override {
        transform t;
        // A fit that fails leaves `t` at identity, so the frame is then built on the raw points
        // with no motion.
        if (full_) transform_to(t, record_slot::previous, nullptr, true);
        if (frame == 0 && !full_) {
            set_points(current_);
            return true;
        }
        set_points(raw_);
        if (!full_) return true;
        own().record(record_slot::previous) = t;
        // The previous record already carries raw points onto the copy. Frame 0 stops there, while
        // any other frame adds the inverse and shows the raw place.
        own().record(record_slot::solved) = frame == 0 ? transform{} : power(t, -1);
        return true;
    }

    bool save_state() override {
        // Points are saved without their motion, because the two records kept beside them supply
        // it on restore. As with the other records, the snapshot mode must be the same at both
        // ends.
        saved_ = read_points(coords::base);
        saved_previous_ = std::as_const(own()).record(record_slot::previous);
        saved_mode_record_ = std::as_const(own()).record(snapshot_mode_slot());
        return true;
    }
    bool restore_state() override {
        // Clearing comes first, since it resets the transforms and would otherwise erase the two
        // that are put back next.
        clear_records(spline());
        own().record(record_slot::previous) = saved_previous_;
        own().record(snapshot_mode_slot()) = saved_mode_record_;
        set_points(saved_);
        return true;
    }
    bool apply_base_value(internal_geometry* target, bool choice) override {
        internal_geometry& written = target ? *target : spline();
        clear_records(written);
        set_points(choice ? current_ : initial_);
        return true;
    }
    bool apply_raw_value() override {
        clear_records(spline());
        set_points(raw_);
        return true;
    }
    bool holds_transforms_only() const override { return false; }

private:
    spline_geometry& spline() const { return static_cast<spline_geometry&>(*geometry()); }
    internal_geometry& own() const { return *geometry(); }

    static std::vector<vec2> points_of(const internal_geometry& g, coords where) {
        std::vector<vec2> points;
        const int n = g.spline_control_point_count();
        points.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) points.push_back(g.spline_control_point(i, where));
        return points;
    }
    std::vector<vec2> read_points(coords where) const {
        const position_mode_scope stored(position_mode::original);
        return points_of(spline(), where);
    }
    // The spline's record of the present mode keeps each point where it now stands.
    void set_points(const std::vector<vec2>& points) {
        // Writes no further than the shorter of the two lists: surplus saved points are ignored,
        // and surplus control points keep their values.
        const int n = std::min(spline().control_point_count(), static_cast<int>(points.size()));
        for (int i = 0; i < n; ++i) {
            spline().set_control_point(i, points[static_cast<std::size_t>(i)]);
            spline().set_state_point(current_spline_slot(), i, spline().control_point(i));
        }
    }

    // The similarity that carries the raw control points onto `copy` (the previous record), or `copy` onto
    // `present` (the solved or trial record), fitted over points that stand for the control points.
    std::optional<transform> fit_points(const std::vector<vec2>& copy, const std::vector<vec2>& present,
                                        record_slot which) const {
        std::vector<std::unique_ptr<internal_point>> points;
        std::vector<internal_geometry*> group;
        const std::size_t n = std::min(raw_.size(), copy.size());
        for (std::size_t i = 0; i < n; ++i) {
            auto& point = points.emplace_back(std::make_unique<internal_point>(raw_[i]));
            point->record(record_slot::previous) = transform::translation_by(copy[i] - raw_[i]);
            if (i < present.size()) point->record(which) = transform::translation_by(present[i] - copy[i]);
            group.push_back(point.get());
        }
        // No points means nothing to fit, and the answer is the identity, not a failure.
        if (group.empty()) return transform{};
        return compute_snapshot_transform(group, which);
    }

    bool full_;
    std::vector<vec2> current_, initial_, raw_, saved_;
};

// A copy's record asks the record of the geometry it stands for.
class reference_snapshot final : public g_snapshot {
public:
    explicit reference_snapshot(internal_geometry& copy) : g_snapshot(&copy) { capture(true); }

    // Nothing is measured at capture: a copy only keeps its two records, and questions about
    // motion go to its source.
    bool capture(bool) override { return save_state(); }
    bool save_state() override {
        kept_previous_ = std::as_const(own()).record(record_slot::previous);
        kept_solved_ = std::as_const(own()).record(record_slot::solved);
        return true;
    }
    bool restore_state() override {
        // Unlike the other records, this one keeps the solved slot by name, so the snapshot mode
        // may differ between saving and restoring.
        own().record(record_slot::previous) = kept_previous_;
        own().record(record_slot::solved) = kept_solved_;
        return true;
    }
    bool rebase_transforms(bool, bool) override { return true; }
    bool switch_frame(int) override { return true; }

    bool transform_to(transform& out, record_slot which, const internal_geometry* other,
                      bool use_current) const override {
        const internal_geometry& source = own().copy_source();
        // Without this test a geometry that is its own source would ask itself without end. A
        // source with no record cannot answer either.
        if (&source == &own() || !source.snapshot) return false;
        // The source's record is measured against the copy's own place unless the caller names
        // another geometry, so the answer describes the copy's motion and not the source's.
        return source.snapshot->transform_to(out, which, other ? other : &own(), use_current);
    }
    bool apply_base_value(internal_geometry*, bool choice) override {
        transform t;
        // If the source cannot answer, `t` stays the identity and the copy does not move.
        transform_to(t, snapshot_mode_slot(), nullptr, choice);
        own().mode_record().then(inverted(t));
        return true;
    }
    bool apply_raw_value() override {
        transform to_copy, to_present;
        transform_to(to_copy, record_slot::previous, nullptr, false);
        transform_to(to_present, snapshot_mode_slot(), nullptr, false);
        // The motions are undone in reverse order, present to copy and then copy to raw. If raw to
        // copy was (-5, 0) and copy to present (2, 0), the copy is moved by (-2, 0) and then (5,
        // 0), back to the raw place.
        own().mode_record().then(compose(inverted(to_copy), inverted(to_present)));
        return true;
    }

private:
    internal_geometry& own() const { return *geometry(); }

    transform kept_previous_, kept_solved_;
};

// A variable's record: its value less the solved offset, its raw value, and a saved value with its offsets.
class variable_snapshot final : public g_snapshot {
public:
    explicit variable_snapshot(vnode_record& variable) : g_snapshot(nullptr), variable_(&variable) {
        variable.snapshot = this;
        capture(true);
    }
    ~variable_snapshot() override {
        if (variable_ && variable_->snapshot == this) variable_->snapshot = nullptr;
    }

    vnode_record* variable_record() const override { return variable_; }
    geometry_kind kind() const override { return geometry_kind::scalar_unknown; }
    bool is_flagged() const override { return variable_ && variable_->state_flag(); }
    bool has_extension_item() const override { return variable_ && variable_->extension_item(); }
    void detach() override { variable_ = nullptr; }

    bool capture(bool also_initial) override {
        if (!variable_) return true;
        const double v = variable_->value();
        current_ = v - variable_->offset(record_slot::solved);
        if (also_initial) initial_ = current_;
        raw_ = v;
        return true;
    }
    bool transform_to(transform&, record_slot, const internal_geometry*, bool) const override {
        return false;
    }

    bool switch_frame(int frame) override {
        if (!variable_) return true;
        variable_->base_value = raw_;
        const double d = current_ - raw_;
        variable_->set_offset(record_slot::previous, d);
        variable_->set_offset(record_slot::solved, frame == 0 ? 0.0 : -d);
        return true;
    }
    bool rebase_transforms(bool remeasure, bool update_record2) override {
        if (!variable_) return true;
        const double v = variable_->value();
        const bool measured = !has_extension_item() || remeasure || active;
        variable_->base_value = raw_;
        variable_->set_offset(record_slot::previous, current_ - raw_);
        const double solved = measured ? v - current_ : -(current_ - raw_);
        variable_->set_offset(record_slot::solved, solved);
        if (update_record2)
            variable_->set_offset(record_slot::trial, variable_->offset(record_slot::trial) + solved);
        return true;
    }
    bool save_state() override {
        if (!variable_) return true;
        // The stored value, as a geometry's save keeps it: the offsets that are kept with it give the rest.
        saved_ = variable_->value(coords::base);
        saved_previous_offset_ = variable_->offset(record_slot::previous);
        saved_mode_offset_ = variable_->offset(snapshot_mode_slot());
        return true;
    }
    bool restore_state() override {
        if (!variable_) return true;
        reset_variable(saved_);
        variable_->set_offset(record_slot::previous, saved_previous_offset_);
        variable_->set_offset(snapshot_mode_slot(), saved_mode_offset_);
        return true;
    }
    bool apply_base_value(internal_geometry*, bool choice) override {
        if (variable_) reset_variable(choice ? current_ : initial_);
        return true;
    }
    bool apply_raw_value() override {
        if (variable_) reset_variable(raw_);
        return true;
    }

private:
    void reset_variable(double value) {
        variable_->clear_offsets();
        variable_->clear_accounts();
        variable_->base_value = value;
    }

    vnode_record* variable_;
    double current_ = 0, initial_ = 0, raw_ = 0, saved_ = 0;
    double saved_previous_offset_ = 0, saved_mode_offset_ = 0;
};

} // namespace

std::unique_ptr<g_snapshot> make_parametric_record(internal_geometry& curve, bool full_copy) {
    return std::make_unique<parametric_snapshot>(curve, full_copy);
}

std::unique_ptr<g_snapshot> make_spline_record(internal_geometry& spline, bool full_copy) {
    spline_geometry* geometry = spline.as_spline();
    if (!geometry || geometry != &spline) return nullptr;
    return std::make_unique<spline_snapshot>(*geometry, full_copy);
}

std::unique_ptr<g_snapshot> make_set_record(internal_geometry& set,
                                            const std::vector<internal_geometry*>& members) {
    return std::make_unique<set_snapshot>(set, members);
}

std::unique_ptr<g_snapshot> make_reference_record(internal_geometry& copy) {
    return std::make_unique<reference_snapshot>(copy);
}

std::unique_ptr<g_snapshot> make_variable_record(vnode_record& variable) {
    return std::make_unique<variable_snapshot>(variable);
}

} // namespace rkn
