#include "numeric/equations/moving_shape.h"

#include "numeric/assembly/freedom_layout.h"
#include "numeric/entries.h"
#include "numeric/equations/curves/parameter_unknown.h"
#include "numeric/solve/linearisation.h"

namespace rkn {
namespace {

int rotation_freedom_of(const g_node& node) {
    return node.is_line() || node.is(geometry_kind::linear_pattern) ? line_rotation_freedom : 2;
}

// An offset of a driven curve has its distance as its only unknown.
int first_freedom_of(const member_record& member) {
    const g_node& node = *member.node;
    return node.is_offset_node() && member.freedom_count == 1 ? node_freedom_count(node.offset_root_node())
                                                              : 0;
}

// A freedom shared with a geometry that moves the other way takes the step negated.
double sense_of(const member_record& member, int freedom) {
    const bool reversed = freedom == 0
                              ? member.derivatives.translation_reversed
                              : member.rotation_reversed && freedom == rotation_freedom_of(*member.node);
    return reversed ? -1 : 1;
}

// The chain rule from the freedoms of a member to those of its set, which turns clockwise about its origin.
derivative_record scale_to_set(const derivative_record& member, derivative_record set) {
    set.reset();
    const internal_geometry& shape = *member.geometry;
    const freedom_values& d = member.derivatives;
    vec2 shift{d[0], d[1]};
    double turn = 0, growth = 0;
    if (shape.is_line()) {
        const vec2 along = shape.line_direction();
        shift = d[0] * left_of(along);
        turn = dot(set.origin - member.origin, along) * d[0] - member.rotation_scale * d[1];
        growth = dot(shift, shape.line_point() - set.origin);
    } else if (!shape.is_curve()) {
        turn = dot(shift, perp(shape.generic_point() - set.origin));
        growth = dot(shift, shape.generic_point() - set.origin);
        if (shape.is(geometry_kind::circle)) growth += shape.circle_radius() * d[circle_radius_freedom];
    } else {
        turn = member.rotation_scale * d[2] + dot(shift, perp(member.origin - set.origin));
        if (shape.is_ellipse())
            growth = dot(shift, shape.ellipse_center() - set.origin) +
                     shape.ellipse_major_radius() * d[major_radius_freedom] +
                     shape.ellipse_minor_radius() * d[minor_radius_freedom];
        else
            growth = member.rotation_scale * d[scale_freedom] + dot(shift, member.origin - set.origin);
    }
    // A set that slides along a line alone moves by the part of its step along that line.
    const vec2 moved = set.shift_by(shift);
    set.derivatives = {moved.x, moved.y, turn / set.rotation_scale, growth / set.rotation_scale};
    return set;
}

void scatter_derivatives(linearisation& jacobian, int row, const member_record& member,
                         const derivative_record& record) {
    const int first = first_freedom_of(member);
    for (int i = 0; i < member.freedom_count; ++i) {
        if (!member.has_unknown(i)) continue;
        const double derivative = record.derivatives[first + i];
        jacobian.add(row, member.column(i), sense_of(member, i) * derivative);
        if (std::abs(derivative) > res_angular())
            jacobian.lower_limit(member.column(i), record.step_limits[first + i]);
    }
}

// The record that has the unknowns. One that was merged into another keeps a copy of that one's columns.
const member_record* unknowns_of(const g_node& node) {
    const member_record* own = node.member;
    if (!own || own->role != member_role::carried) return own;
    return node.parent_set() ? node.parent_set()->member : nullptr;
}

} // namespace

void add_geometry_derivatives(linearisation& jacobian, int row, const g_node& node,
                              const derivative_record& record) {
    const member_record* member = unknowns_of(node);
    if (!member || !member->is_moving()) return;
    if (member == node.member) return scatter_derivatives(jacobian, row, *member, record);
    scatter_derivatives(jacobian, row, *member, scale_to_set(record, member->derivatives));
}

void add_freedom_derivative(linearisation& jacobian, int row, const g_node& node, int freedom,
                            double derivative) {
    if (!node.member) return;
    derivative_record record = node.member->derivatives;
    record.reset();
    record.derivatives[freedom] = derivative;
    add_geometry_derivatives(jacobian, row, node, record);
}

moving_shape::moving_shape(row_subject subject, int slot, int slots, derivative_order order)
    : node_(*subject.node), geometry_(node_.geometry()), parameter_(subject.parameter),
      first_variable_(slot * variable_count), variables_(slots * variable_count), order_(order) {
    if (order == derivative_order::none || !node_.member) return;
    record = node_.member->derivatives;
    record.reset();
    // An offset turns with its root, whose centre of rotation travels with each step.
    if (const member_record* root = node_.offset_root_node().member) record.origin = root->derivatives.origin;
    const member_record* carrier = unknowns_of(node_);
    if (!carrier || carrier == node_.member) return;
    scalable_ = carrier->node->is(geometry_kind::scalable_set);
    if (order == derivative_order::second) set_ = &carrier->derivatives;
}

jet moving_shape::step(int freedom) const {
    return jet::variable(first_variable_ + freedom, variables_, order_, held_);
}

jet moving_shape::turn() const {
    if (order_ == derivative_order::none) return {};
    if (set_) return step(2) / -set_->rotation_scale;
    if (is_curve()) return step(2) / -record.rotation_scale;
    const bool turns = is_line() || geometry_.is(geometry_kind::linear_pattern);
    return turns ? step(line_rotation_freedom) / record.rotation_scale : jet();
}

jet moving_shape::growth() const {
    if (set_ && scalable_) return 1.0 + step(scale_freedom) / set_->rotation_scale;
    return scalable_ && node_.is_parametric_or_spline() ? 1.0 + step(scale_freedom) / record.rotation_scale
                                                        : 1.0;
}

jet_vec moving_shape::carried(const jet_vec& point) const {
    if (order_ == derivative_order::none) return point;
    jet_vec shift = is_line() && !set_ ? step(x_shift_freedom) * left_of(direction())
                                       : jet_vec(step(x_shift_freedom), step(y_shift_freedom));
    if (set_) shift = set_->shift_by(std::move(shift));
    if (!set_ && !is_line() && !is_curve()) return point + shift;
    const vec2 origin = set_ ? set_->origin : record.origin;
    return origin + growth() * turned(point - origin, turn()) + shift;
}

std::optional<moving_shape::shift_derivatives> moving_shape::shifted_distance_derivatives(vec2 p, vec2 q) {
    // Each point is its position plus a step at zero, so each axis of the difference has the derivative 1 by
    // the first point's step along it and -1 by the second's; the rest is the chain rule of the length.
    const vec2 difference{(p.x + 0.0) - (q.x + 0.0), (p.y + 0.0) - (q.y + 0.0)};
    const double size = length(difference);
    if (size <= res_epsilon) return std::nullopt;
    const vec2 u = difference / size;
    return shift_derivatives{{u.x * 1.0 + u.y * 0.0, u.x * 0.0 + u.y * 1.0},
                             {u.x * -1.0 + u.y * 0.0, u.x * 0.0 + u.y * -1.0},
                             size};
}

jet moving_shape::shifted_distance(const moving_shape& a, const moving_shape& b) {
    const vec2 p = a.geometry_.generic_point(), q = b.geometry_.generic_point();
    if (a.order_ == derivative_order::none) return length(p - q);
    const std::optional<shift_derivatives> by = shifted_distance_derivatives(p, q);
    if (!by) return length(vec2{(p.x + 0.0) - (q.x + 0.0), (p.y + 0.0) - (q.y + 0.0)});
    const int ax = a.first_variable_, bx = b.first_variable_;
    return jet::first_order(by->distance, a.variables_, {ax, ax + 1, bx, bx + 1},
                            {by->a.x, by->a.y, by->b.x, by->b.y});
}

std::optional<jet> moving_shape::shifted_offset(const moving_shape& line, const moving_shape& other) {
    if (line.order_ == derivative_order::none) return line.still_offset(other.geometry_.generic_point());
    if (!other.moves_by_shift()) return std::nullopt;
    // The other's point is its position plus its shift, which is zero.
    const vec2 q = other.geometry_.generic_point();
    return line.offset_of({q.x + 0.0, q.y + 0.0}, other.first_variable_);
}

std::optional<jet> moving_shape::fixed_offset(const moving_shape& line, vec2 point) {
    if (line.order_ == derivative_order::none) return line.still_offset(point);
    return line.offset_of(point, no_variable);
}

jet moving_shape::still_offset(vec2 q) const {
    // A row of values takes no step: the line is at its point, along its direction, and the cross product of
    // the gap and the direction is taken in the order that the jets take it.
    const vec2 d = geometry_.generic_direction(), p = geometry_.generic_point();
    return (q.x - p.x) * d.y - (q.y - p.y) * d.x;
}

std::optional<jet> moving_shape::offset_of(vec2 q, int other) const {
    if (order_ != derivative_order::first || !is_line()) return std::nullopt;
    const vec2 d = geometry_.generic_direction(), p = geometry_.generic_point(), o = record.origin;
    // The line turns by its rotation step over its rotation scale, from the turn zero, whose sine is itself
    // and whose cosine is 1; the turn's derivative is r.
    const double scale = record.rotation_scale, turn = 0.0 / scale, r = 1 / scale, s = turn, c = 1.0;
    if (!std::isfinite(turn) || !std::isfinite(r)) return std::nullopt;

    // The direction, turned, and its derivative by the turn.
    const vec2 direction{c * d.x + s * (0.0 - d.y), c * d.y + s * d.x};
    const vec2 direction_by_turn{(0.0 - d.y) * r, d.x * r};
    // The line's point: its origin, plus its offset from the origin turned, plus the shift along the turned
    // left normal; by the shift that moves it by the normal, by the turn that turns the offset.
    const vec2 offset = p - o;
    const vec2 turned_offset{c * offset.x + s * (0.0 - offset.y), c * offset.y + s * offset.x};
    const vec2 shift{0.0 * (0.0 - direction.y), 0.0 * direction.x};
    const vec2 point{(o.x + 1.0 * turned_offset.x) + shift.x, (o.y + 1.0 * turned_offset.y) + shift.y};
    const vec2 point_by_shift{0.0 - direction.y, direction.x};
    const vec2 point_by_turn{(0.0 - offset.y) * r, offset.x * r};
    // The gap from the line's point to the other point, whose own shift, if it has one, moves it one for one.
    const vec2 gap{q.x - point.x, q.y - point.y};
    const vec2 gap_by_shift{-point_by_shift.x, -point_by_shift.y};
    const vec2 gap_by_turn{-point_by_turn.x, -point_by_turn.y};

    // The cross product of the gap and the direction, by the product rule; terms of a zero derivative are
    // left out, which changes no sum that is not zero.
    const double value = gap.x * direction.y - gap.y * direction.x;
    const double by_shift = direction.y * gap_by_shift.x - direction.x * gap_by_shift.y;
    const double by_turn = (direction.y * gap_by_turn.x + gap.x * direction_by_turn.y) -
                           (direction.x * gap_by_turn.y + gap.y * direction_by_turn.x);
    const double by_other_x = direction.y, by_other_y = -direction.x;
    for (const double number : {value, by_shift, by_turn, by_other_x, by_other_y})
        if (!std::isfinite(number)) return std::nullopt;
    const int shift_variable = first_variable_ + x_shift_freedom;
    const int turn_variable = first_variable_ + line_rotation_freedom;
    if (other == no_variable)
        return jet::first_order(value, variables_, {shift_variable, turn_variable}, {by_shift, by_turn});
    return jet::first_order(value, variables_,
                            {shift_variable, turn_variable, other + x_shift_freedom, other + y_shift_freedom},
                            {by_shift, by_turn, by_other_x, by_other_y});
}

void add_point_shift_derivatives(linearisation& jacobian, int row, const g_node& point, vec2 derivative) {
    if (!point.member) return;
    // A point that holds its own unknowns takes the derivatives as they are, with the step limits that a
    // fresh record of a point gives its shifts.
    const member_record& own = *point.member;
    const internal_geometry* shape = own.derivatives.geometry;
    if (unknowns_of(point) == &own && first_freedom_of(own) == 0 && (!shape || shape->is_point())) {
        if (!own.is_moving()) return;
        const double unlimited = res_linear() / res_angular();
        for (int i = 0; i < own.freedom_count; ++i) {
            if (!own.has_unknown(i)) continue;
            const double along = i == 0 ? derivative.x : i == 1 ? derivative.y : 0.0;
            jacobian.add(row, own.column(i), sense_of(own, i) * along);
            if (std::abs(along) > res_angular()) jacobian.lower_limit(own.column(i), unlimited);
        }
        return;
    }
    derivative_record record = point.member->derivatives;
    record.reset();
    if (const member_record* root = point.offset_root_node().member) record.origin = root->derivatives.origin;
    record.derivatives[0] = derivative.x;
    record.derivatives[1] = derivative.y;
    add_geometry_derivatives(jacobian, row, point, record);
}

jet moving_shape::size(double value, int freedom) const {
    return set_ ? value * growth() : value + step(freedom);
}

jet moving_shape::radius() const { return size(geometry_.circle_radius(), circle_radius_freedom); }

jet moving_shape::major_radius() const {
    return size(geometry_.underlying_geometry().ellipse_major_radius(), major_radius_freedom);
}

jet moving_shape::minor_radius() const {
    return size(geometry_.underlying_geometry().ellipse_minor_radius(), minor_radius_freedom);
}

jet moving_shape::offset_distance() const {
    if (!geometry_.is_offset()) return {};
    return geometry_.offset_distance() + step(geometry_.is(geometry_kind::ellipse_offset) ? 5 : 3);
}

jet moving_shape::pattern_value() const {
    if (node_freedom_count(node_) < freedoms(node_.kind())) return geometry_.pattern_value();
    return geometry_.pattern_value() +
           (geometry_.is(geometry_kind::linear_pattern) ? step(0) : step(2) / record.rotation_scale);
}

const curve_frame& moving_shape::frame() {
    if (!frame_) frame_ = parameter_->frame();
    return *frame_;
}

vec2 moving_shape::third() {
    return third_derivative(geometry_, frame().t, parameter_ ? parameter_->side : eval_side::none);
}

jet_vec moving_shape::ellipse_swell(int derivative) {
    if (set_ || !is_ellipse_or_its_offset(geometry_.kind())) return {};
    const vec2 axis = geometry_.underlying_geometry().ellipse_direction();
    const jet phase = frame().t + step(parameter_variable) + derivative * half_pi;
    return step(major_radius_freedom) * cosine(phase) * axis +
           step(minor_radius_freedom) * sine(phase) * left_of(axis);
}

// An offset moves along its root's normal when its distance changes, and when that normal turns.
jet_vec moving_shape::offset_shift() {
    if (!geometry_.is_offset()) return {};
    const curve_frame root = geometry_.underlying_geometry().frame_at(frame().t);
    const jet_vec heading = root.first + step(parameter_variable) * root.second;
    const jet_vec normal = perp(unit(heading + ellipse_swell(1)));
    return offset_distance() * normal - geometry_.offset_distance() * perp(unit(heading));
}

jet_vec moving_shape::curve_point() {
    if (order_ == derivative_order::none) return frame().point;
    if (!kept_) return moved_curve_point();
    if (!kept_->point) kept_->point = moved_curve_point();
    return *kept_->point;
}

jet_vec moving_shape::moved_curve_point() {
    const curve_frame& f = frame();
    const jet dt = step(parameter_variable);
    return carried(f.point + dt * f.first + 0.5 * dt * dt * f.second + ellipse_swell(0) + offset_shift());
}

jet_vec moving_shape::kept_tangent() {
    if (!kept_->tangent) kept_->tangent = unit(velocity());
    return *kept_->tangent;
}

jet_vec moving_shape::velocity() {
    const curve_frame& f = frame();
    if (order_ == derivative_order::none) return f.first;
    const jet dt = step(parameter_variable);
    jet_vec swell = ellipse_swell(1);
    if (geometry_.is(geometry_kind::ellipse_offset)) {
        // It runs parallel to its ellipse, at a speed of its own.
        const vec2 root = geometry_.underlying_geometry().derivative_at(f.t);
        swell = dot(f.first, root) / length_squared(root) * swell;
    }
    jet_vec own = f.first + dt * f.second + swell;
    if (order_ == derivative_order::second) own = own + 0.5 * dt * dt * third();
    return growth() * turned(own, turn());
}

jet_vec moving_shape::acceleration() {
    if (order_ == derivative_order::none) return frame().second;
    const jet_vec swell = geometry_.is_ellipse() ? ellipse_swell(2) : jet_vec();
    return growth() * turned(frame().second + step(parameter_variable) * third() + swell, turn());
}

void moving_shape::allow_full_turn() {
    record.step_limits[rotation_freedom_of(node_)] = two_pi * record.rotation_scale;
}

void moving_shape::limit_parameter_step() {
    if (order_ == derivative_order::none || !is_curve()) return;
    const double speed = length(frame().first), bend = length(frame().second);
    const double reach =
        bend > res_epsilon ? (speed > res_epsilon ? speed : 1.0) / bend : parameter_span(geometry_);
    record.parameter_step_limit = 0.5 * reach * record.parameter_scale;
}

void moving_shape::add_gradient(const jet& row, linearisation& jacobian, int row_index) {
    for (int i = 0; i < max_freedoms; ++i) record.derivatives[i] = row.derivative(first_variable_ + i);
    record.parameter_derivative = row.derivative(first_variable_ + parameter_variable);
    add_geometry_derivatives(jacobian, row_index, node_, record);
    if (!parameter_ || parameter_->fixed) return;
    if (parameter_->owner()) return jacobian.add(row_index, parameter_->column, 1.0);
    jacobian.add(row_index, parameter_->column, record.parameter_derivative / parameter_->scale);
    jacobian.lower_limit(parameter_->column, record.parameter_step_limit);
}

moving_shape::unknown moving_shape::unknown_of(int variable) const {
    if (variable == parameter_variable)
        return parameter_ && parameter_->is_free() ? unknown{parameter_->column, 1 / parameter_->scale}
                                                   : unknown{};
    const member_record* member = unknowns_of(node_);
    const int freedom = member ? variable - first_freedom_of(*member) : no_freedom;
    if (!member || !member->has_unknown(freedom)) return {};
    return {member->column(freedom), sense_of(*member, freedom)};
}

row_shapes::row_shapes(const row_subjects& subjects, derivative_order order) {
    while (size_ < 3 && subjects[size_].node) ++size_;
    for (int i = 0; i < size_; ++i) shapes_[i].emplace(subjects[i], i, size_, order);
    if (order != derivative_order::second) return;
    constexpr int each = moving_shape::variable_count;
    for (int i = 0; i < size_ * each; ++i) {
        unknowns_[i] = shapes_[i / each]->unknown_of(i % each);
        if (unknowns_[i].column >= 0) with_unknowns_ |= std::uint32_t{1} << i;
    }
    for (int i = 0; i < size_; ++i) shapes_[i]->hold_only(with_unknowns_);
}

void row_shapes::add_gradient(const jet& row, linearisation& jacobian, int row_index) {
    for (int i = 0; i < size_; ++i) shapes_[i]->add_gradient(row, jacobian, row_index);
}

void row_shapes::add_hessian(const jet& row, linearisation& hessian) const {
    // A variable without an unknown has no place in the Hessian.
    for (std::uint32_t rows = with_unknowns_; rows; rows &= rows - 1) {
        const moving_shape::unknown& a = unknowns_[std::countr_zero(rows)];
        for (std::uint32_t columns = with_unknowns_; columns; columns &= columns - 1) {
            const moving_shape::unknown& b = unknowns_[std::countr_zero(columns)];
            hessian.add(a.column, b.column,
                        a.factor * b.factor *
                            row.second_derivative(std::countr_zero(rows), std::countr_zero(columns)));
        }
    }
}

} // namespace rkn
