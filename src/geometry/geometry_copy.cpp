/*
 * Lets a geometry be read under transform records that belong to the copy. Most geometric reads
 * ask the source for its base value and map it through the copy's own records, so motion composed
 * on the copy shows in them and the source stays put. Parameter questions pass straight through,
 * and so do the moves that place the source itself. Offset curves take a longer path in
 * evaluate_source, which maps the curve beneath and applies the source's distance afterwards. A
 * copy must have a source before it is read.
 */
#include "geometry/geometry_copy.h"

#include "core/snapshot/records.h"
#include "geometry/curved/ellipse_terms.h"

namespace rkn {

// As `assign` would make it, but with no header of its own to be overwritten.
geometry_copy::geometry_copy(const internal_geometry& source)
    : internal_geometry(source, header_copy{}), source_(&source.copy_source()) {
    // The copied header describes the source, and the copy must not pass for the host's item.
    forget_host_item();
    if (is_curve()) extensions_.copy_from(source, *this);
    take_g_snapshot(*this);
}

// Starts empty and then assigns, so copying an empty copy is allowed and gives another empty one.
geometry_copy::geometry_copy(const geometry_copy& other) : geometry_copy() { *this = other; }

geometry_copy& geometry_copy::operator=(const geometry_copy& other) {
    // An empty copy has no source to hand on, and copy_source() would dereference a null pointer,
    // so this case is settled before assign.
    if (other.empty()) {
        source_ = nullptr;
    } else if (this != &other) {
        assign(other);
    }
    return *this;
}

// The records come from `source` itself but the base values from what it stands for. A copy of a
// moved copy thus starts at the moved place, without a chain of copies.
void geometry_copy::assign(const internal_geometry& source) { stand_for(source, source.copy_source()); }

void geometry_copy::stand_for(const internal_geometry& model, internal_geometry& source) {
    // The old snapshot has to go while the header that belongs to it is still in place; a new one
    // is taken once the records and extensions are complete.
    if (snapshot) snapshot_destroy(*this);
    copy_header(model);
    // Set before the copy is asked what it is, because shape() answers through source_.
    source_ = &source;
    forget_host_item();
    if (is_curve()) extensions_.copy_from(model, *this);
    take_g_snapshot(*this);
}

// Asking for the base value leaves out the source's own motion, which the copied records already
// hold; a current value would have it applied twice. The other mapped reads follow the same
// pattern.
vec2 geometry_copy::point_point(coords where) const {
    return map_point(source_->point_point(coords::base), where);
}

vec2 geometry_copy::line_point(coords where) const {
    return map_point(source_->line_point(coords::base), where);
}

// Mapping may scale a vector, so directions are brought back to unit length afterwards.
vec2 geometry_copy::line_direction(coords where) const {
    return renormalised(map_vector(source_->line_direction(coords::base), where));
}

vec2 geometry_copy::circle_center(coords where) const {
    return map_point(source_->circle_center(coords::base), where);
}

double geometry_copy::circle_radius(coords where) const {
    return map_size(source_->circle_radius(coords::base), where);
}

vec2 geometry_copy::ellipse_center(coords where) const {
    return map_point(source_->ellipse_center(coords::base), where);
}

vec2 geometry_copy::ellipse_direction(coords where) const {
    return renormalised(map_vector(source_->ellipse_direction(coords::base), where));
}

double geometry_copy::ellipse_major_radius(coords where) const {
    return map_size(source_->ellipse_major_radius(coords::base), where);
}

double geometry_copy::ellipse_minor_radius(coords where) const {
    return map_second_size(source_->ellipse_minor_radius(coords::base), where);
}

vec2 geometry_copy::generic_point(coords where) const {
    return map_point(source_->generic_point(coords::base), where);
}

vec2 geometry_copy::generic_direction(coords where) const {
    return renormalised(map_vector(source_->generic_direction(coords::base), where));
}

// Changes the source and leaves the copy's records alone.
void geometry_copy::move_point_to(vec2 point, bool track) { source_->move_point_to(point, track); }

void geometry_copy::move_line_to(vec2 point, vec2 direction, bool track) {
    source_->move_line_to(point, direction, track);
}

void geometry_copy::move_offset_distance(double distance, bool track) {
    source_->move_offset_distance(distance, track);
}

// The copy's own extensions answer first, as they were copied along with the records; the source
// is asked only where they give nothing.
curve_frame geometry_copy::evaluate_curve(double t, frame_parts wanted, coords where, eval_side side) const {
    if (const auto extended = extensions_.evaluate(t, wanted, where, side)) return *extended;
    return evaluate_source(t, wanted, where, side);
}

curve_frame geometry_copy::evaluate_curve_direct(double t, frame_parts wanted, coords where) const {
    // No side means the source's direct evaluation, which is also how evaluate_source tells the
    // two callers apart.
    return evaluate_source(t, wanted, where, std::nullopt);
}

curve_frame geometry_copy::evaluate_source(double t, frame_parts wanted, coords where,
                                           std::optional<eval_side> side) const {
    // Built from the copy's mapped centre, direction and radii, instead of mapping a finished
    // frame of the source.
    if (is_ellipse()) return axes_of(*this, where).frame(t);
    if (!is_offset())
        return map_frame(side ? source_->evaluate_curve(t, wanted, coords::base, *side)
                              : source_->evaluate_curve_direct(t, wanted, coords::base),
                         where);

    // The records of a copied offset are those of the curve beneath it; the distance stays the source's.
    const extensions_off hidden(source_->underlying_geometry());
    // Made after `hidden`, so that object is in force while the curve beneath is copied, and is
    // released only after this copy is gone.
    geometry_copy beneath(source_->underlying_geometry());
    // The curve beneath must follow the copied offset's motion and not its own. Its records are
    // cleared, and the copy's transform is put in only when mapped coordinates are wanted;
    // otherwise current coordinates are the base ones.
    beneath.reset_transforms();
    if (is_mapped(where)) beneath.mode_record() = mode_transform();
    // The whole frame is needed whatever the caller wants, since even an offset point depends on
    // the tangent; `wanted` is applied in offset_frame.
    const curve_frame frame = beneath.evaluate_source(t, whole_frame, coords::current, side);
    return offset_frame(beneath, frame, source_->offset_distance(where), wanted);
}

vec2 geometry_copy::curve_direction(coords where) const {
    return renormalised(map_vector(source_->curve_direction(coords::base), where));
}

bool geometry_copy::same_parameter_point(double t1, double t2) const {
    return source_->same_parameter_point(t1, t2);
}

curve_frame geometry_copy::discontinuity_data(int i, discontinuity_side side, frame_parts wanted,
                                              coords where) const {
    return map_frame(source_->discontinuity_data(i, side, wanted, coords::base), where);
}

std::optional<parameter_gap> geometry_copy::parameter_in_gap(double t) const {
    return source_->parameter_in_gap(t);
}

std::optional<double> geometry_copy::curve_length(double t1, double t2, length_method method,
                                                  coords where) const {
    auto length = source_->curve_length(t1, t2, method, coords::base);
    // Only the scale of a motion alters a length: 4 at a scale of 1.5 gives 6. An empty answer
    // from the source stays empty.
    if (length && is_mapped(where)) *length *= mode_scale();
    return length;
}

internal_geometry& geometry_copy::underlying_geometry() const {
    // A curve that is not an offset answers with the copy itself, so its motion is still seen. For
    // an offset the result is the source's real curve, without the copy's records.
    return is_offset() ? source_->underlying_geometry() : self();
}

internal_geometry& geometry_copy::offset_base_geometry() const {
    return is_offset() ? source_->offset_base_geometry() : self();
}

// Read in the coordinates asked for and not mapped again, so the distance follows the source and
// not the copy's motion.
double geometry_copy::offset_distance(coords where) const { return source_->offset_distance(where); }

vec2 geometry_copy::offset_displacement(double t, coords where) const {
    return source_->offset_displacement(t, where);
}

void geometry_copy::report_offset_change(bool force, bool to_extension) {
    source_->report_offset_change(force, to_extension);
}

double geometry_copy::pattern_value(coords where) const {
    return map_size(source_->pattern_value(coords::base), where);
}

vec2 geometry_copy::pattern_direction(coords where) const {
    return renormalised(map_vector(source_->pattern_direction(coords::base), where));
}

vec2 geometry_copy::pattern_centre(coords where) const {
    return map_point(source_->pattern_centre(coords::base), where);
}

void geometry_copy::set_pattern_value(double value, bool track) {
    // Stores the change in the copy's mode record and leaves the source's value as it is. Going
    // from a current value of 5 to 8 shifts the offset by 3.
    shift_mode_offset0(value - pattern_value(), track);
}

} // namespace rkn
