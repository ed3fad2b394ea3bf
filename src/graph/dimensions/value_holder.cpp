/*
 * Keeps a value with up to two recorded positions, and passes them to the host as a proposed
 * dimension or constraint. The setters fill the two ends, `position_on` finds one by its geometry,
 * and the weight and report methods translate the nodes, types and positions into the arguments of
 * a `frustum_` call. A weight method and its report method describe the proposal in the same way,
 * so a change to one belongs in the other as well.
 */
#include "graph/dimensions/value_holder.h"

#include "geometry/internal_geometry.h"
#include "graph/dimensions/dimension_data.h"
#include "graph/g_node.h"
#include "host/frustum_calls.h"

namespace rkn {
namespace {

// A proposal's help positions as the host takes them: points on circles and ellipses, else parameters.
class proposal_positions {
public:
    // Without a second node the second half of `help_` keeps its defaults, even if a second
    // position is stored.
    proposal_positions(const value_holder& holder, const g_node& first, const g_node* second) {
        describe(holder.first_position(), first, points_[0], help_.point1, help_.parameter1);
        if (second) describe(holder.second_position(), *second, points_[1], help_.point2, help_.parameter2);
    }
    // `help_` points into `points_` of this same object, so a copy would point into the original.
    proposal_positions(const proposal_positions&) = delete;

    // The result still points into this object, which therefore has to outlive the host's use of
    // it.
    operator proposal_help() const { return help_; }

private:
    static void describe(const position_record* position, const g_node& on, vec2& storage, const vec2*& point,
                         double& parameter) {
        // An end with no position leaves both the point and the parameter as they were.
        if (!position) return;
        if (on.is_circle() || is_ellipse_or_its_offset(on.kind()))
            point = &(storage = position->point());
        else
            parameter = position->parameter();
    }

    vec2 points_[2];
    proposal_help help_;
};

// A missing node, such as the second of a radius, becomes a null item.
void* item_of(const g_node* node) { return node ? node->application_pointer() : nullptr; }

// The cast keeps the number, so both enumerations must number their values alike. The same holds
// for the directed types below.
RKN_d_type for_host(d_type type) { return static_cast<RKN_d_type>(type); }

RKN_directed_type for_host(directed_type type) { return static_cast<RKN_directed_type>(type); }

} // namespace

value_holder::value_holder(d_type type, double start_value) : kind(type), value(start_value) {}

value_holder::value_holder(double start_value, const directed_distance_record& along)
    : kind(d_type::distance), value(start_value), directed(along) {}

// The holder owns its record of the position but only points to the geometry, which must outlive
// that use. Setting an end again destroys the old record, so pointers got earlier from
// `first_position` or `position_on` no longer hold.
void value_holder::set_first_position(const position_record& position, internal_geometry& geometry) {
    ends_[0] = {std::make_unique<recorded_position>(position), &geometry};
    take_d_snapshot(*ends_[0].position);
}

void value_holder::set_second_position(const position_record& position, internal_geometry& geometry) {
    ends_[1] = {std::make_unique<recorded_position>(position), &geometry};
    take_d_snapshot(*ends_[1].position);
}

position_record* value_holder::position_on(const internal_geometry& geometry) const {
    // Ends match by `same_item`, not by address. If both match, the first is returned.
    for (const end& stored : ends_)
        if (stored.position && same_item(*stored.geometry, geometry)) return stored.position.get();
    return nullptr;
}

int value_holder::position_count() const { return (first_position() ? 1 : 0) + (second_position() ? 1 : 0); }

bool value_holder::take_position_on(position_record& target, const internal_geometry& geometry) const {
    const position_record* position = position_on(geometry);
    // With no position on the geometry, `target` is left untouched and the result is false.
    if (position) target.assign_from(*position);
    return position != nullptr;
}

bool value_holder::apply_position(const position_record& source, const internal_geometry& geometry) {
    position_record* position = position_on(geometry);
    if (position) position->take_mode_position(source);
    return position != nullptr;
}

double value_holder::autodim_weight(g_node& first, g_node* second) const {
    const proposal_positions help(*this, first, second);
    // A directed distance goes by `directed.type` in place of `kind`.
    if (!directed)
        return frustum_autodim_weight(for_host(kind), value, item_of(&first), item_of(second), help);
    // The host gets either the direction or the line: when a line is set, the direction is passed
    // as null.
    return frustum_autodim_dir_weight(for_host(directed.type), value, item_of(&first), item_of(second),
                                      directed.line ? nullptr : &directed.direction, item_of(directed.line),
                                      help);
}

void value_holder::report_automatic_dimension(g_node& first, g_node* second) const {
    const proposal_positions help(*this, first, second);
    if (!directed)
        return frustum_automatic_dimension(for_host(kind), value, &first, second, item_of(&first),
                                           item_of(second), help);
    // Unlike the weight call, this one passes the line's node as well as its item.
    frustum_automatic_dir_dimension(for_host(directed.type), value, &first, second, item_of(&first),
                                    item_of(second), directed.line ? nullptr : &directed.direction,
                                    directed.line, item_of(directed.line), help);
}

double value_holder::autocon_weight(g_node& first, g_node& second) const {
    // The temporary lives until the end of the full expression, so its points remain valid
    // throughout the call.
    return frustum_autocon_weight(for_host(kind), &first, &second, item_of(&first), item_of(&second),
                                  proposal_positions(*this, first, &second));
}

void value_holder::report_automatic_constraint(g_node& first, g_node& second) const {
    frustum_automatic_constraint(for_host(kind), &first, &second, item_of(&first), item_of(&second),
                                 proposal_positions(*this, first, &second));
}

// The forms for three nodes pass no help positions, so any that are stored have no effect here.
double value_holder::autocon_weight(g_node& first, g_node& second, g_node& third) const {
    return frustum_autocon_weight3(for_host(kind), &first, &second, &third, item_of(&first), item_of(&second),
                                   item_of(&third));
}

void value_holder::report_automatic_constraint(g_node& first, g_node& second, g_node& third) const {
    frustum_automatic_constraint3(for_host(kind), &first, &second, &third, item_of(&first), item_of(&second),
                                  item_of(&third));
}

} // namespace rkn
