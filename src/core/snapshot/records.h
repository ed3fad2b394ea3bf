// Snapshot records: while an outside user drives the engine through the direct interface, every geometry
// and every variable can keep a record of its value as it was captured. A record holds that value in the
// geometry's base frame (with its solved record undone) twice, as current and as initial copy, the raw value
// as the geometry reported it at capture, and a saved state for going back. With the records the model is put
// back into a captured or saved state, its motion is re-expressed as transform records relative to the
// captured value, and the transform enquiries measure how a geometry moved since its capture.
//
// The records live in one list that the context owns while a snapshot phase lasts. Outside that phase there
// is no list, every hook does nothing and every query answers that there is nothing to tell.
#pragma once

#include "foundation/transform.h"
#include "geometry/geometry_kind.h"
#include "geometry/position_mode.h"

#include <optional>
#include <vector>

namespace rkn {

struct engine_context;
class internal_geometry;
class snapshot_list;
class vnode_record;

// The record of one geometry, or of one variable. Every operation answers true unless it names a failure.
class g_snapshot {
public:
    // Links the record to its geometry, whose `snapshot` it becomes; a variable's record passes null.
    explicit g_snapshot(internal_geometry* geometry);
    // Leaves its list and lets go of its geometry.
    virtual ~g_snapshot();
    g_snapshot(const g_snapshot&) = delete;
    g_snapshot& operator=(const g_snapshot&) = delete;

    // Reads the geometry afresh: the current copy and the raw value, and with `also_initial` the initial
    // copy.
    virtual bool capture(bool also_initial) = 0;
    // Re-expresses the geometry as its raw value under records that carry it to where it is now. Unless
    // `remeasure` is set, an inactive record of an extension's geometry takes the motion back to its base
    // value instead of measuring the present place. With `update_record2` the trial record follows.
    virtual bool rebase_transforms(bool remeasure, bool update_record2) = 0;
    // The raw value, with the previous record carrying it to the current copy; frame 0 leaves the solved
    // record the identity, any other frame makes it the way back.
    virtual bool switch_frame(int frame) = 0;
    // Keeps the present value and the previous and mode records.
    virtual bool save_state() = 0;
    // Puts a captured copy into the target (null: the record's own geometry) with its records reset. Which
    // copy `choice` picks depends on the kind.
    virtual bool apply_base_value(internal_geometry* target, bool choice) = 0;
    // Puts the raw value back with the records reset.
    virtual bool apply_raw_value() = 0;
    // Puts back what `save_state` kept.
    virtual bool restore_state() = 0;
    // Record `which` of the motion: `previous` carries the raw value onto the current copy (the initial copy
    // unless `use_current`); `solved` and `trial` carry that copy onto `other` (null: the own geometry) as it
    // reads in the incremental or incremental trial mode. False when `other` is of another kind (the two
    // circles count as one), and then `out` is not written.
    virtual bool transform_to(transform& out, record_slot which, const internal_geometry* other,
                              bool use_current) const = 0;
    // A point is placed where it was captured, in the current mode; false for any other kind.
    virtual bool move_back() { return false; }
    // The motion from the raw value onto `current` as it reads in the current mode; false for a record that
    // keeps no value.
    virtual bool raw_motion_to(transform& /*out*/, const internal_geometry& /*current*/) const {
        return false;
    }

    internal_geometry* geometry() const { return geometry_; }
    virtual vnode_record* variable_record() const { return nullptr; }
    bool has_subject() const { return geometry_ || variable_record(); }
    virtual geometry_kind kind() const;
    // The geometry's state flag: its base value is taken to be up to date.
    virtual bool is_flagged() const;
    virtual bool has_extension_item() const;
    // The variable record is going, and the record forgets it.
    virtual void detach() {}
    // A record of a parametric curve or a set, which keeps motions only and no value; for a parametric curve
    // only when it copies the curve in full.
    virtual bool holds_transforms_only() const { return false; }

    // The motions of a parametric curve's record; nothing for any other record.
    virtual bool record_curve_motion() { return true; }
    virtual bool replay_curve_motion() { return true; }
    // A pattern's step, set while the extension says that it gives the snapshot's values, becomes both
    // captured copies.
    virtual void take_pattern_value(double /*value*/) {}

    // Cleared for geometry that an evaluation left unsolved and that is not fixed.
    bool active = true;

protected:
    transform saved_previous_;
    transform saved_mode_record_;

private:
    friend class snapshot_list;
    internal_geometry* geometry_;
    snapshot_list* owner_ = nullptr;
    g_snapshot* next_ = nullptr;
    g_snapshot* previous_ = nullptr;
};

// The records of one snapshot phase, in the order they were made. The list owns them.
class snapshot_list {
public:
    snapshot_list() = default;
    ~snapshot_list();
    snapshot_list(const snapshot_list&) = delete;
    snapshot_list& operator=(const snapshot_list&) = delete;

    void append(g_snapshot& record);
    // The record stays alive and is no longer the list's.
    void unlink(g_snapshot& record);
    bool empty() const { return !first_; }
    int size() const { return size_; }

    class iterator {
    public:
        explicit iterator(g_snapshot* at) : at_(at) {}
        g_snapshot& operator*() const { return *at_; }
        // Steps on before the visit, so that a visit may destroy the record it is given.
        iterator& operator++() {
            at_ = at_->next_;
            return *this;
        }
        bool operator==(const iterator& other) const { return at_ == other.at_; }

    private:
        g_snapshot* at_;
    };
    iterator begin() const { return iterator(first_); }
    iterator end() const { return iterator(nullptr); }

private:
    g_snapshot* first_ = nullptr;
    g_snapshot* last_ = nullptr;
    int size_ = 0;
};

// ---- Making and destroying records

// The record of the geometry's kind, or a record of transforms only when it is a copy of another geometry.
// Parameter-like kinds get none. `members` are the value sources of a set's members; `full_copy` makes a
// parametric curve or a spline keep its whole motion. True in every case.
bool make_g_snapshot(snapshot_list& list, internal_geometry& geometry,
                     const std::vector<internal_geometry*>* members, bool full_copy);
bool make_variable_snapshot(snapshot_list& list, vnode_record& variable);

// The hooks of everything that is about to change a geometry or a variable: each makes the record once,
// while the context keeps a snapshot list. `take_g_snapshot` makes none while snapshots are suspended.
void take_g_snapshot(internal_geometry& geometry);
void take_v_snapshot(vnode_record& variable);
// The geometry's record goes, if it has one.
void snapshot_destroy(internal_geometry& geometry);

// A snapshot phase starts with new empty lists of snapshot and dimension records, the old ones freed with
// their records, and ends when they are freed.
void begin_snapshot_phase(engine_context& context);
void end_snapshot_phase(engine_context& context);

// ---- Passes over the list; each visits every record, and a failure does not stop it.

bool activate_all_snapshots(snapshot_list& list);
bool capture_all_snapshots(snapshot_list& list);
bool switch_all_frames(snapshot_list& list, int frame);
// Frame 0 for each record whose geometry is flagged, else 1.
bool switch_all_frames_by_flag(snapshot_list& list);
// Values and variables first, then parametric curves and splines, then sets, which fit their members.
bool rebase_all_snapshots(snapshot_list& list, bool remeasure, bool update_record2);

// ---- What the rest of the engine asks of a geometry's record

// The motion of `current` since `recorded` was captured; nothing without a list or a record, or when the
// two differ in kind.
std::optional<transform> snapshot_current_motion(const internal_geometry& recorded,
                                                 const internal_geometry& current);
// The record's `transform_to` on the own geometry; the identity without a record or when it answers false.
transform snapshot_transform(const internal_geometry& geometry, record_slot which, bool use_current);
// Whether the geometry has moved since its capture, as the incremental or incremental trial mode reads it;
// a geometry without a record has not.
bool moved_since_capture(const internal_geometry& geometry);
// Resets the mode's record of a geometry that has a record, by putting its captured value back.
void snapshot_return_to_base(internal_geometry& geometry);
// A point that has a record is placed where it was captured.
void snapshot_move_back(internal_geometry& point);
void snapshot_replay_curve_motion(internal_geometry& geometry);
// A pattern's new step, while the context is in snapshot mode and the extension gives the snapshot's values.
void snapshot_store_pattern_value(internal_geometry& pattern, double value);
// Whether the extension says that it gives the snapshot's values (it answers 1 for the evaluation state).
bool extension_gives_snapshot_values();

} // namespace rkn
