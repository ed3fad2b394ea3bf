/*
 * Supplies curves given by exact formulas and answers the engine's curve callbacks from them. The
 * engine hands each callback a shape's address as an untyped pointer; the callback turns it back
 * into the shape, evaluates its formula and copies out the parts that were asked for. A bare_curve
 * refreshes from the host in its constructor, so a bare_host must be alive by then. The root
 * finder uses none of this and can serve as an independent reference.
 */
#include "support/bare_curves.h"

namespace rkn::test {
namespace {

bare_shape& shape_at(void* g) { return *static_cast<bare_shape*>(g); }

// A null output means that the caller does not want that part, and it is skipped.
void copy_out(const curve_frame& frame, double* point, double* first, double* second) {
    for (const auto& [from, to] :
         {std::pair{frame.point, point}, {frame.first, first}, {frame.second, second}})
        if (to) to[0] = from.x, to[1] = from.y;
}

} // namespace

bare_shape wave() {
    return {[](double t, bool) {
                return curve_frame{t, {t, std::sin(t)}, {1, std::cos(t)}, {0, -std::sin(t)}};
            },
            {0, 7, true}};
}

bare_shape bean() {
    const auto at = [](double t, bool) {
        // The polar form r = 3 + cos 2t, differentiated by the product rule: `out` turns into
        // `along`, and `along` into -`out`. At t = pi/2, r is 2 and the second derivative is 2 *
        // `out`, pointing away from the centre; that is the dent.
        const vec2 out{std::cos(t), std::sin(t)}, along = left_of(out);
        const double r = 3 + std::cos(2 * t), dr = -2 * std::sin(2 * t), d2r = -4 * std::cos(2 * t);
        return curve_frame{t, r * out, dr * out + r * along, (d2r - r) * out + 2 * dr * along};
    };
    return {at, {0, two_pi, false}};
}

bare_shape elbow() {
    const auto at = [](double t, bool lower) {
        // Both legs give (1, 0) at t = 1, but the direction is (1, 0) on arrival and (0, 1) on
        // leaving.
        return t < 1 || (t == 1 && lower) ? curve_frame{t, {t, 0}, {1, 0}}
                                          : curve_frame{t, {1, t - 1}, {0, 1}};
    };
    return {at, {0, 2, true}, {{1, 1}}};
}

bare_shape unit_square() {
    const auto at = [](double t, bool lower) {
        const vec2 corners[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
        // At t = 2 the arriving side starts at 1 and runs up to (1, 1), while the leaving side
        // starts there at 2. At t = 0 the arriving side starts at -1, which the mask turns into
        // side 3, the one that closes the square.
        const double start = lower ? std::ceil(t) - 1 : std::floor(t);
        const int side = static_cast<int>(start) & 3;
        const vec2 along = corners[side + 1] - corners[side];
        return curve_frame{t, corners[side] + (t - start) * along, along};
    };
    // The corners are not listed by ascending parameter: the first is at t = 2.
    return {at, {0, 4, false}, {{2, 2}, {3, 3}, {0, 0}, {1, 1}}};
}

bare_host::bare_host() {
    RKN_frustum_functions& table = context_.frustum_functions;
    table.parametric_direction = [](double* direction, void*) { direction[0] = 1, direction[1] = 0; };
    table.parametric_period = [](void* g) { return shape_at(g).range.width(); };
    table.parametric_limits = [](double* lower, double* upper, void* g) {
        *lower = shape_at(g).range.lower, *upper = shape_at(g).range.upper;
        return static_cast<int>(shape_at(g).range.bounded);
    };
    table.parametric_evaluator = [](double* point, double* first, double* second, void* g, double t) {
        // Counts only these calls, not those for discontinuities or extensions.
        ++shape_at(g).evaluations;
        copy_out(shape_at(g).at(t, false), point, first, second);
    };
    table.parametric_n_discons = [](void* g) { return static_cast<int>(shape_at(g).jumps.size()); };
    table.parametric_discon_data = [](double* t, double* point, double* first, double* second, void* g,
                                      int index, RKN_discontinuity_side side) {
        // The engine counts discontinuities from 1; an index outside the list throws.
        const bare_shape::jump jump = shape_at(g).jumps.at(index - 1);
        *t = side == RKN_DS_LOWER ? jump.arrives : jump.leaves;
        copy_out(shape_at(g).at(*t, side == RKN_DS_LOWER), point, first, second);
    };
    table.parametric_extension_data = [](RKN_para_ext_type* type, RKN_para_ext_start_type* start_type,
                                         RKN_para_ext_end_type* end_type, void* g, RKN_para_ext_end which) {
        const auto& end = shape_at(g).ends[which];
        if (!end) return RKN_PARA_EXT_NONE;
        *type = end->type, *start_type = end->start_type, *end_type = RKN_PARA_EXT_END_TYPE_FIXED;
        return RKN_PARA_EXT_EXTENDED;
    };
    // Reads the optional unchecked, so it may be asked only about an end that was reported as
    // extended.
    table.parametric_extension_parameters = [](double* start, double* limit, void* g,
                                               RKN_para_ext_end which) {
        *start = shape_at(g).ends[which]->start, *limit = shape_at(g).ends[which]->limit;
    };
    table.parametric_extension_evaluator = [](double* point, double* first, double* second, void* g, double t,
                                              RKN_para_ext_end) {
        copy_out(shape_at(g).at(t, false), point, first, second);
    };
}

std::vector<double> sampled_roots(const curve_range& range, const std::function<double(double)>& f) {
    constexpr int samples = 4001;
    std::vector<double> found;
    for (int i = 0; i < samples; ++i) {
        double a = range.lower + range.width() * i / samples,
               b = range.lower + range.width() * (i + 1) / samples;
        // Zero counts as positive, so a root where f merely touches zero is missed, as are two
        // roots within one step.
        if ((f(a) < 0) == (f(b) < 0)) continue;
        // The midpoint replaces the end whose sign it shares, so the crossing stays between `a`
        // and `b`. Fifty halvings shrink a step of 7 / 4001 to about 1.6e-18.
        for (int k = 0; k < 50; ++k) ((f((a + b) / 2) < 0) == (f(a) < 0) ? a : b) = (a + b) / 2;
        found.push_back(a);
    }
    return found;
}

} // namespace rkn::test
