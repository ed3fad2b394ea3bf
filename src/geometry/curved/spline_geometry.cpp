/*
 * Holds a B-spline as a record of homogeneous control points and knots, and answers for its shape,
 * parameters and frames. setup builds the record and derives the range, period and corners from
 * it; until then curve_ is null and the simple readers fall back to zeros. The record holds base
 * values, and reads map them through the geometry's transforms into the coordinates asked for.
 * evaluate_curve tries the extensions first, then a sided evaluation at a discontinuity, and then
 * evaluate_span by way of evaluate_curve_direct. The saved states hold points and knots but no
 * weights, so putting one back leaves the curve's weights alone.
 */
#include "geometry/curved/spline_geometry.h"

#include "foundation/bspline.h"
#include "foundation/resolutions.h"

#include <algorithm>
#include <utility>

namespace rkn {
namespace {

knot_side span_side(discontinuity_side side) {
    return side == discontinuity_side::upper ? knot_side::upper : knot_side::lower;
}

std::vector<double> inner_knots(const bspline_record& curve, int least_multiplicity) {
    std::vector<double> values;
    for (const knot_run& run : curve.knot_runs(least_multiplicity, knot_class::inner))
        values.push_back(run.value);
    return values;
}

} // namespace

spline_geometry::spline_geometry(void* application_pointer)
    : internal_parametric(application_pointer, geometry_kind::spline) {}

// Rebuilds the curve through setup instead of sharing the record, so the two splines can be
// changed independently. The saved states are filled from the new curve, not taken from the
// source. A source that was never set up gives a copy without a curve.
spline_geometry::spline_geometry(const spline_geometry& source) : internal_parametric(source) {
    if (!source.curve_) return;
    std::vector<vec2> points;
    std::vector<double> weights;
    for (int i = 0; i < source.control_point_count(); ++i) {
        points.push_back(source.control_point(i, coords::base));
        weights.push_back(source.weight(i));
    }
    setup(!source.range_.bounded, source.rational_, source.order(), points, weights, source.curve_->knots(),
          true);
}

// Defined here, where bspline_record is a complete type, because the header only declares it and
// unique_ptr needs the full type to delete it.
spline_geometry::~spline_geometry() = default;

// The weights must be at least as many as the points, and the knots at least points plus order;
// knots beyond that are ignored. Four points of order 4 take the first 8 knots.
void spline_geometry::setup(bool periodic, bool rational, int order, std::span<const vec2> points,
                            std::span<const double> weights, std::span<const double> knots,
                            bool fill_states) {
    std::vector<homogeneous_point> homogeneous;
    // Points are stored multiplied by their weight: (3, 1) with weight 2 becomes (6, 2) with w =
    // 2.
    for (std::size_t i = 0; i < points.size(); ++i)
        homogeneous.push_back({weights[i] * points[i], weights[i]});
    auto curve = std::make_unique<bspline_record>();
    curve->set_knots(order - 1, knots.first(points.size() + order));
    curve->set_control_points(homogeneous);
    curve_ = std::move(curve);

    rational_ = rational;
    // Must come before knot_range(), which takes its limits from the new record but copies this
    // flag from range_. find_corners() reads the flag too.
    range_.bounded = !periodic;
    range_ = knot_range();
    period_ = range_.width();
    find_corners();
    refresh_from_host();
    if (!fill_states) return;
    for (const spline_slot slot :
         {spline_slot::saved_a, spline_slot::saved_b, spline_slot::solved, spline_slot::trial})
        refresh_state(slot);
}

// The tangent may jump at a knot that is repeated as often as the degree, the seam of a periodic curve too.
void spline_geometry::find_corners() {
    // A knot of multiplicity m in a curve of degree p keeps p - m continuous derivatives, so m = p
    // leaves the position continuous but not the tangent.
    const int degree = curve_->degree();
    corners_ = inner_knots(*curve_, degree);
    if (range_.bounded) return;
    // Knot number `degree` is where the curve's domain starts. The tolerance grows with the size
    // of the parameter, but not below res_epsilon itself: a seam at 1000 allows 1000 times
    // res_epsilon.
    const double seam = knot(degree), tolerance = std::max(1.0, std::abs(seam)) * res_epsilon;
    const auto at_seam = [&](double u) { return std::abs(u - seam) <= tolerance; };
    // The seam is the lowest parameter of the domain, so inserting it at the front keeps corners_
    // increasing.
    if (std::count_if(curve_->knots().begin(), curve_->knots().end(), at_seam) >= degree)
        corners_.insert(corners_.begin(), seam);
}

int spline_geometry::order() const { return curve_ ? curve_->degree() + 1 : 0; }
int spline_geometry::control_point_count() const { return curve_ ? curve_->control_count() : 0; }
double spline_geometry::weight(int i) const { return curve_ ? curve_->control_points()[i].w : 0.0; }
double spline_geometry::knot(int j) const { return curve_ ? curve_->knots()[j] : 0.0; }

// Recovers the position from its weighted form, then maps it. A point whose weight is not positive
// has no position to recover and is read as the origin before mapping.
vec2 spline_geometry::control_point(int i, coords where) const {
    if (!curve_) return {};
    const homogeneous_point& point = curve_->control_points()[i];
    return map_point(point.w > 0 ? point.position() : vec2{}, where);
}

// Takes a base point, whatever coordinates the caller works in. Returning the old base point is
// what lets exchange_state swap in one pass.
vec2 spline_geometry::set_control_point(int i, vec2 point) {
    const vec2 previous = control_point(i, coords::base);
    if (curve_) curve_->set_control_point(i, {weight(i) * point, weight(i)});
    return previous;
}

// The positions stay and only their pull changes, so each is read back with its old weight and
// multiplied by the new one. The new list is complete before the record is touched. There must be
// a weight for each control point.
void spline_geometry::set_weights(std::span<const double> weights) {
    std::vector<homogeneous_point> points;
    for (int i = 0; i < control_point_count(); ++i)
        points.push_back({weights[i] * control_point(i, coords::base), weights[i]});
    if (curve_) curve_->set_control_points(points);
}

// Replaces the knots in the record only; range_, period_ and corners_ are not derived again here.
void spline_geometry::set_knots(std::span<const double> knots) {
    if (curve_) curve_->set_knots(curve_->degree(), knots.first(knot_count()));
}

void spline_geometry::transform_control_points(const double (*matrix)[3]) {
    if (curve_) curve_->transform_control_points(matrix);
}

spline_match spline_geometry::same_shape(const internal_geometry& other_geometry, bool compare_knots) const {
    const spline_geometry* other = other_geometry.as_spline();
    if (!other || other->order() != order() || other->control_point_count() != control_point_count())
        return spline_match::different;
    // Weights matter as soon as either spline is rational. When neither is, they are not compared.
    if (rational_ || other->rational_)
        for (int i = 0; i < control_point_count(); ++i)
            if (std::abs(weight(i) - other->weight(i)) > res_angular()) return spline_match::different;
    if (!compare_knots) return spline_match::same;

    // Knots are compared by value, so the same spacing over a shifted or scaled range does not
    // match. The forward test comes first, so a symmetric knot vector answers `same` and not
    // `reversed`.
    const int last = knot_count() - 1;
    const auto knots_agree = [&](auto other_knot) {
        for (int j = 0; j <= last; ++j)
            if (!same_parameter_point(knot(j), other_knot(j))) return false;
        return true;
    };
    if (knots_agree([&](int j) { return other->knot(j); })) return spline_match::same;
    // Mirrors the other's knots within their own range: 0, 0, 1, 3, 3 reads as 0, 0, 2, 3, 3.
    if (knots_agree([&](int j) { return other->knot(last) + other->knot(0) - other->knot(last - j); }))
        return spline_match::reversed;
    return spline_match::different;
}

// The value at t of the i-th basis function, without weights. It is zero outside the `order` spans
// from knot i to knot i + order.
double spline_geometry::basis_value(int i, double t) const {
    if (!curve_) return 0.0;
    const int k = order(), last = knot_count() - 1;
    // Spans are half open, so without this the last function would come out as 0 at the final
    // knot, where it should carry the end point. The index last - k is that of the last control
    // point.
    if ((i == 0 && t == knot(0)) || (i == last - k && t == knot(last))) return 1.0;
    if (t < knot(i) || t >= knot(i + k)) return 0.0;

    // The Cox-de Boor triangle, raised one degree at a time.
    small_vector<double> basis(k);
    for (int j = 0; j < k; ++j) basis[j] = t >= knot(i + j) && t < knot(i + j + 1) ? 1.0 : 0.0;
    // A zero value is dropped before the division, because repeated knots make the denominator
    // zero too and 0 / 0 would spoil the sum.
    const auto share = [&](double value, double reach, int from, int to) {
        return value == 0.0 ? 0.0 : reach * value / (knot(to) - knot(from));
    };
    // Each pass leaves one entry fewer in use, until basis[0] holds the answer. With order 2,
    // knots 0, 0, 1, 1, i = 0 and t = 0.25, the start is {0, 1} and the single pass gives 0 + 0.75
    // * 1 / (1 - 0) = 0.75.
    for (int degree = 1; degree < k; ++degree)
        for (int j = 0, m = i; j < k - degree; ++j, ++m)
            basis[j] = share(basis[j], t - knot(m), m, m + degree) +
                       share(basis[j + 1], knot(m + degree + 1) - t, m + 1, m + degree + 1);
    return k > 0 ? basis[0] : 0.0;
}

// A knot within the resolution of t counts as above it, and the first of a repeated run is
// returned. With knots 0, 0, 1, 1, 2, 2 and t = 1 the index is 2, while last_knot_below gives 3.
// Both need a curve that has been set up.
int spline_geometry::first_knot_above(double t) const {
    const auto& knots = curve_->knots();
    const auto above =
        std::partition_point(knots.begin(), knots.end(), [&](double u) { return u + resolution_ <= t; });
    return std::min(static_cast<int>(above - knots.begin()), knot_count() - 1);
}

int spline_geometry::last_knot_below(double t) const {
    const auto& knots = curve_->knots();
    const auto above =
        std::partition_point(knots.begin(), knots.end(), [&](double u) { return u - resolution_ < t; });
    return std::max(static_cast<int>(above - knots.begin()) - 1, 0);
}

std::vector<double> spline_geometry::discontinuities_of_order(int continuity) const {
    if (!curve_) return {};
    // The derivative of order c can jump where the multiplicity is at least degree - c + 1. For a
    // cubic, the second derivative needs a double knot and the first a triple one.
    if (curve_->degree() > 1) return inner_knots(*curve_, curve_->degree() - continuity + 1);
    const auto first = curve_->knots().begin() + 2;
    return {first, first + std::max(control_point_count() - 3, 0)};
}

void spline_geometry::evaluate_side(double t, discontinuity_side side, std::span<vec2> derivatives) const {
    // Clearing first gives every entry a defined value, also when there is no curve. Entries for
    // orders above the degree are not requested and stay zero.
    std::fill(derivatives.begin(), derivatives.end(), vec2{});
    if (!curve_ || derivatives.empty()) return;
    const int highest = std::min(static_cast<int>(derivatives.size()) - 1, curve_->degree());
    const auto values = curve_->evaluate(knot_range().confine(t), span_side(side), highest);
    std::copy(values.begin(), values.end(), derivatives.begin());
}

void spline_geometry::refresh_state(spline_slot slot) {
    spline_state& saved = state(slot);
    saved.points.resize(control_point_count());
    // Reads current coordinates, so the state records the curve with its motion applied, whereas
    // write_back_state and exchange_state store a state's points as base values.
    for (int i = 0; i < control_point_count(); ++i) saved.points[i] = control_point(i);
    saved.knots = curve_ ? curve_->knots() : std::vector<double>{};
}

void spline_geometry::write_back_state(spline_slot slot) {
    const spline_state& saved = state(slot);
    // A state saved with another number of points does not fit this curve and is ignored. Knots
    // are checked separately, so a state with points alone still moves them.
    if (std::ssize(saved.points) != control_point_count()) return;
    for (int i = 0; i < control_point_count(); ++i) set_control_point(i, saved.points[i]);
    if (std::ssize(saved.knots) == knot_count()) set_knots(saved.knots);
}

void spline_geometry::exchange_state(spline_slot slot) {
    spline_state& saved = state(slot);
    if (!curve_ || std::ssize(saved.points) != control_point_count()) return;
    for (int i = 0; i < control_point_count(); ++i) saved.points[i] = set_control_point(i, saved.points[i]);
    // The curve's knots go into the state before set_knots overwrites them, and the state's old
    // ones live on as a temporary until the call ends. Exchanging twice therefore restores both
    // sides.
    if (std::ssize(saved.knots) == knot_count()) set_knots(std::exchange(saved.knots, curve_->knots()));
}

// Sizes the points but leaves the state's knots as they are. The index must be below the control
// point count.
void spline_geometry::set_state_point(spline_slot slot, int i, vec2 point) {
    state(slot).points.resize(control_point_count());
    state(slot).points[i] = point;
}

vec2 spline_geometry::generic_point(coords where) const {
    return map_point(curve_ ? curve_->start_point() : vec2{}, where);
}

void spline_geometry::refresh_from_host() {
    if (!is_application_item() || !curve_) return;
    update_parameter_resolution();
    direction_ = curve_direction(coords::base);
    refresh_parameter_bounds();
    refresh_extensions();
}

// Makes the present position the new base. The points must be written before the transforms are
// reset, since control_point(i) reads through them; the other order would lose the motion.
void spline_geometry::reset() {
    for (int i = 0; i < control_point_count(); ++i) set_control_point(i, control_point(i));
    reset_transforms();
    free_side_buffers();
}

curve_frame spline_geometry::evaluate_curve(double t, frame_parts wanted, coords where,
                                            eval_side side) const {
    if (const auto extended = extensions_.evaluate(t, wanted, where, side)) return *extended;
    const double inside = knot_range().confine(t);
    const auto sided = evaluate_at_discontinuity(inside, wanted, where, side);
    curve_frame frame = sided ? *sided : evaluate_curve_direct(inside, wanted, where);
    // The caller gets back the parameter it asked for, not the one confined to the knot range.
    frame.t = t;
    return frame;
}

curve_frame spline_geometry::evaluate_curve_direct(double t, frame_parts wanted, coords where) const {
    return evaluate_span(t, discontinuity_side::lower, wanted, where);
}

// Does the evaluation on one side of t, to the highest derivative wanted, and maps the result. It
// does not confine t, so callers pass a parameter in the knot range.
curve_frame spline_geometry::evaluate_span(double t, discontinuity_side side, frame_parts wanted,
                                           coords where) const {
    if (!curve_ || !(wanted.point || wanted.first || wanted.second)) return {t};
    auto values = curve_->evaluate(t, span_side(side), wanted.second ? 2 : wanted.first ? 1 : 0);
    // Derivatives that were not requested become zero vectors, so the indexing below stays in
    // bounds.
    values.resize(3);
    return map_frame({t, values[0], values[1], values[2]}, where);
}

vec2 spline_geometry::curve_direction(coords where) const {
    if (!curve_) return {1, 0};
    // A periodic curve has no chord, and a closed one has a chord of almost no length; both fall
    // through to the first leg of the control polygon.
    const vec2 chord = range_.bounded ? curve_->end_point() - curve_->start_point() : vec2{};
    if (length(chord) > res_linear()) return map_vector(unit(chord), where);
    // A first leg shorter than the length tolerance is rounding, which turns wherever the last motion left
    // it: such a spline points nowhere, as a leg of nothing does.
    const vec2 leg = control_point(1, where) - control_point(0, where);
    return length(leg) > length_tolerance() ? unit(leg) : vec2{1, 0};
}

// Repeats the tests of curve_direction, so a change to either method's tolerances or order of
// choice must be made in both.
bool spline_geometry::points_nowhere(coords where) const {
    if (!curve_) return true;
    const vec2 chord = range_.bounded ? curve_->end_point() - curve_->start_point() : vec2{};
    return length(chord) <= res_linear() &&
           length(control_point(1, where) - control_point(0, where)) <= length_tolerance();
}

curve_range spline_geometry::knot_range() const {
    if (!curve_) return range_;
    return {curve_->range().lower, curve_->range().upper, range_.bounded};
}

// The extensions can only enlarge the range, since the lower and upper limits are each taken from
// whichever reaches further. Whether it is bounded stays the curve's own answer.
curve_range spline_geometry::widened(curve_range own) const {
    const curve_range extended = extensions_.widen(own);
    return {std::min(own.lower, extended.lower), std::max(own.upper, extended.upper), own.bounded};
}

curve_frame spline_geometry::discontinuity_data(int i, discontinuity_side side, frame_parts wanted,
                                                coords where) const {
    // Discontinuities are numbered from 1, so i must lie between 1 and discontinuity_count().
    const double corner = corners_[i - 1];
    const curve_range own = knot_range();
    // What comes just before the seam of a periodic curve is the end of its range. For a range of
    // 0 to 4 with a corner at 0, the lower side is evaluated at 4 but still reported at t = 0.
    const bool before_seam =
        side == discontinuity_side::lower && !own.bounded && std::abs(corner - own.lower) < resolution_;
    curve_frame frame = evaluate_span(before_seam ? own.upper : corner, side, wanted, where);
    frame.t = corner;
    return frame;
}

} // namespace rkn
