/*
 * Keeps the records that remember where geometries and variables were, and runs passes and queries
 * over them. A snapshot phase owns one list in the context; the take functions add records to it,
 * and ending the phase deletes them all. A geometry and its record point at each other, so
 * construction, unlinking and destruction have to keep both sides in step. The passes visit the
 * whole list even after a failure, and the queries fall back to the identity or to no value when
 * there is no record to ask.
 */
#include "core/snapshot/records.h"

#include "core/snapshot/record_kinds.h"
#include "geometry/internal_geometry.h"
#include "graph/dimensions/dimension_record.h"
#include "graph/unknowns/v_node.h"
#include "host/context.h"
#include "host/extension.h"

namespace rkn {

// ---- The record and its list

g_snapshot::g_snapshot(internal_geometry* geometry) : geometry_(geometry) {
    // The geometry's pointer is overwritten without a look at an earlier record, so callers that
    // must not replace one test it first, as take_g_snapshot() does.
    if (geometry_) geometry_->snapshot = this;
}

g_snapshot::~g_snapshot() {
    if (owner_) owner_->unlink(*this);
    // The pointer is cleared only while it still names this record; another record may have taken
    // it over since.
    if (geometry_ && geometry_->snapshot == this) geometry_->snapshot = nullptr;
}

// These versions read through the geometry and need a record that has one.
geometry_kind g_snapshot::kind() const { return geometry_->kind(); }
bool g_snapshot::is_flagged() const { return geometry_->state_flag(); }
bool g_snapshot::has_extension_item() const { return geometry_->extension_item() != nullptr; }

snapshot_list::~snapshot_list() {
    while (first_) delete first_; // each record unlinks itself
}

// The list takes ownership, as its destructor deletes what is still linked. The record must not be
// in another list, whose links would be overwritten here.
void snapshot_list::append(g_snapshot& record) {
    record.owner_ = this;
    record.previous_ = last_;
    record.next_ = nullptr;
    (last_ ? last_->next_ : first_) = &record;
    last_ = &record;
    ++size_;
}

void snapshot_list::unlink(g_snapshot& record) {
    if (record.owner_ != this) return;
    (record.previous_ ? record.previous_->next_ : first_) = record.next_;
    (record.next_ ? record.next_->previous_ : last_) = record.previous_;
    // Clearing the owner makes a second unlink, or the one in the record's destructor, do nothing.
    // Whoever unlinks a record without destroying it has to delete it.
    record.owner_ = nullptr;
    --size_;
}

// ---- Making and destroying

namespace {

bool has_no_position(geometry_kind kind) { return is_parameter_like(kind); }

std::unique_ptr<g_snapshot> record_of_kind(internal_geometry& geometry,
                                           const std::vector<internal_geometry*>* members, bool full_copy) {
    // Copies are sorted out before the kind is looked at, so a copied curve or set gets a
    // reference record and not one of its own kind.
    if (&geometry.copy_source() != &geometry) return make_reference_record(geometry);
    switch (geometry.kind()) {
    case geometry_kind::parametric: return make_parametric_record(geometry, full_copy);
    case geometry_kind::spline: return make_spline_record(geometry, full_copy);
    case geometry_kind::scalable_set:
    case geometry_kind::set:
        return make_set_record(geometry, members ? *members : std::vector<internal_geometry*>{});
    default: return make_value_record(geometry);
    }
}

} // namespace

bool make_g_snapshot(snapshot_list& list, internal_geometry& geometry,
                     const std::vector<internal_geometry*>* members, bool full_copy) {
    const bool copy = &geometry.copy_source() != &geometry;
    // A copy goes on even if its kind has no position, because its record refers to the source.
    // The result is true whether or not a record was made.
    if (!copy && has_no_position(geometry.kind())) return true;
    if (std::unique_ptr<g_snapshot> record = record_of_kind(geometry, members, full_copy))
        list.append(*record.release());
    return true;
}

bool make_variable_snapshot(snapshot_list& list, vnode_record& variable) {
    list.append(*make_variable_record(variable).release());
    return true;
}

void take_g_snapshot(internal_geometry& geometry) {
    snapshot_list* list = current_context->snapshots;
    // The first record of a phase stands: later calls for the same geometry must not replace the
    // state kept from before the changes.
    if (!list || current_context->snapshots_suspended || geometry.snapshot) return;
    make_g_snapshot(*list, geometry, nullptr, false);
}

void take_v_snapshot(vnode_record& variable) {
    snapshot_list* list = current_context->snapshots;
    // Unlike for geometries, the suspension flag is not consulted for variables.
    if (list && !variable.snapshot) make_variable_snapshot(*list, variable);
}

// The pointer is emptied before the delete, so the record's destructor finds nothing left to clear
// in the geometry; it still unlinks itself from its list.
void snapshot_destroy(internal_geometry& geometry) { delete std::exchange(geometry.snapshot, nullptr); }

void begin_snapshot_phase(engine_context& context) {
    // Beginning twice drops the lists of the earlier phase instead of leaking them.
    end_snapshot_phase(context);
    context.snapshots = new snapshot_list;
    context.dimension_records = new dimension_record_list;
}

void end_snapshot_phase(engine_context& context) {
    // The context loses the list before its records are destroyed, so nothing can be added to it
    // meanwhile. Ending a phase that never began deletes null, which does nothing.
    delete std::exchange(context.snapshots, nullptr);
    delete std::exchange(context.dimension_records, nullptr);
}

// ---- Passes

namespace {

template <class Visit>
bool for_every_record(snapshot_list& list, Visit visit) {
    bool all = true;
    // The visit stands to the left of && so that it runs for each record; the other way round, one
    // failure would skip all the rest.
    for (g_snapshot& record : list) all = visit(record) && all;
    return all;
}

// This relies on the order of the enumeration: the kinds from parametric to set are held back. A
// kind added inside that span is rebased only if one of the later passes picks it.
bool rebased_first(geometry_kind kind) {
    return static_cast<int>(kind) < static_cast<int>(geometry_kind::parametric) ||
           static_cast<int>(kind) > static_cast<int>(geometry_kind::set);
}

} // namespace

bool activate_all_snapshots(snapshot_list& list) {
    for (g_snapshot& record : list) record.active = true;
    return true;
}

bool capture_all_snapshots(snapshot_list& list) {
    return for_every_record(list, [](g_snapshot& record) { return record.capture(false); });
}

bool switch_all_frames(snapshot_list& list, int frame) {
    return for_every_record(
        list, [frame](g_snapshot& record) { return !record.has_subject() || record.switch_frame(frame); });
}

bool switch_all_frames_by_flag(snapshot_list& list) {
    return for_every_record(list, [](g_snapshot& record) {
        return !record.has_subject() || record.switch_frame(record.is_flagged() ? 0 : 1);
    });
}

// Three sweeps go over the list: plain values first, then curves, then sets. Each result is stored
// before they are combined, so a failure in one sweep does not stop the next.
bool rebase_all_snapshots(snapshot_list& list, bool remeasure, bool update_record2) {
    const auto rebase_where = [&](auto wanted) {
        return for_every_record(list, [&](g_snapshot& record) {
            if (!record.has_subject() || !wanted(record)) return true;
            return record.rebase_transforms(remeasure, update_record2);
        });
    };
    const bool values = rebase_where([](g_snapshot& r) { return rebased_first(r.kind()); });
    const bool curves = rebase_where([](g_snapshot& r) {
        return r.geometry() && (r.kind() == geometry_kind::parametric || r.kind() == geometry_kind::spline);
    });
    const bool sets = rebase_where([](g_snapshot& r) { return r.geometry() && is_set(r.kind()); });
    return values && curves && sets;
}

// ---- Queries

namespace {

// The two circle kinds count as one, so a circle that has changed from one to the other can still
// be compared.
bool same_kind(const internal_geometry& a, const internal_geometry& b) {
    return a.kind() == b.kind() || (a.is_circle() && b.is_circle());
}

} // namespace

// No value means that the question cannot be asked: the kinds differ, or there is no list or no
// record. A motion that could not be found for a simple kind comes back as the identity instead.
std::optional<transform> snapshot_current_motion(const internal_geometry& recorded,
                                                 const internal_geometry& current) {
    if (!same_kind(recorded, current) || !current_context->snapshots || !recorded.snapshot)
        return std::nullopt;
    const g_snapshot& record = *recorded.snapshot;
    switch (recorded.kind()) {
    case geometry_kind::point:
    case geometry_kind::line:
    case geometry_kind::circle:
    case geometry_kind::circle_variant:
    case geometry_kind::ellipse: {
        transform t;
        if (!record.raw_motion_to(t, current)) return transform{};
        return t;
    }
    case geometry_kind::parametric:
    case geometry_kind::spline:
    case geometry_kind::scalable_set:
    case geometry_kind::set:
    case geometry_kind::linear_pattern:
    case geometry_kind::circular_pattern:
    case geometry_kind::curve_offset:
    case geometry_kind::ellipse_offset: {
        // The motion is put together from two stages, the one in the previous record and the one
        // in the slot of the current mode, which is trial in the trial modes and solved otherwise.
        transform raw_to_initial, initial_to_present;
        record.transform_to(raw_to_initial, record_slot::previous, nullptr, false);
        record.transform_to(initial_to_present, snapshot_mode_slot(), nullptr, false);
        return compose(initial_to_present, raw_to_initial);
    }
    default: return transform{};
    }
}

transform snapshot_transform(const internal_geometry& geometry, record_slot which, bool use_current) {
    transform t;
    // On failure a fresh identity is returned, so that whatever the call may have left in t is not
    // passed on.
    if (geometry.snapshot && !geometry.snapshot->transform_to(t, which, nullptr, use_current)) return {};
    return t;
}

// A geometry without a record, or whose record gives no transform, counts as not moved.
bool moved_since_capture(const internal_geometry& geometry) {
    if (!geometry.snapshot) return false;
    transform t;
    if (!geometry.snapshot->transform_to(t, record_slot::solved, nullptr, false)) return false;
    return !t.is_identity(precision::rounding);
}

void snapshot_return_to_base(internal_geometry& geometry) {
    if (geometry.snapshot) geometry.snapshot->apply_base_value(&geometry, true);
}

void snapshot_move_back(internal_geometry& point) {
    if (point.snapshot) point.snapshot->move_back();
}

void snapshot_replay_curve_motion(internal_geometry& geometry) {
    if (geometry.snapshot) geometry.snapshot->replay_curve_motion();
}

bool extension_gives_snapshot_values() {
    constexpr int snapshot_values = 1;
    extension* ext = current_context->extension;
    return ext && ext->evaluation_state(false) == snapshot_values;
}

void snapshot_store_pattern_value(internal_geometry& pattern, double value) {
    // Outside snapshot mode, or when the extension is not asking for snapshot values, the value is
    // dropped without notice.
    if (pattern.snapshot && current_context->snapshot_mode && extension_gives_snapshot_values())
        pattern.snapshot->take_pattern_value(value);
}

// While the extension evaluates snapshot values the answer is false, even for a parametric curve
// whose record holds only transforms.
bool snapshot_holds_curve_motion(const internal_geometry& curve) {
    return curve.is(geometry_kind::parametric) && curve.snapshot && curve.snapshot->holds_transforms_only() &&
           !extension_gives_snapshot_values();
}

} // namespace rkn
