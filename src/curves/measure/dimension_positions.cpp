#include "curves/measure/dimension_positions.h"

#include "curves/measure/start_position.h"
#include "curves/solve/curve_solution.h"
#include "geometry/basic_geometry.h"
#include "geometry/relations/pair_positions.h"
#include "host/context.h"

#include <array>
#include <cmath>

namespace rkn {
namespace {

// The ways in which the positions on circles are tried across their centres. Each acts on what the one
// before it left, so that the last three go through every combination.
enum class side_variant {
    as_found,
    either_direction, // from here on the direction of measurement is not compared
    first_of_no_size,
    second_of_no_size,
    both_of_no_size,
    first,
    second,
    first_again,
};

constexpr std::array other_variants{side_variant::either_direction,
                                    side_variant::first_of_no_size,
                                    side_variant::second_of_no_size,
                                    side_variant::both_of_no_size,
                                    side_variant::first,
                                    side_variant::second,
                                    side_variant::first_again};

// One end of the dimension, and where its answer goes.
struct measured_end {
    const internal_geometry& geometry;
    position_record& position;

    vec2 centre() const { return geometry.is_circle() ? geometry.circle_center() : position.point(); }
    void mirror() const { position.set_point(2 * centre() - position.point()); }
};

struct measurement {
    measured_end first;
    measured_end second;
    const dimension_data& dimension;
    sign_code signs;
    // Whether the caller reads on which side of the circles the nearest positions lie. Where it does not, the
    // search for them answers `as_asked` without judging the side.
    bool side_read = true;

    bool has_circle() const { return first.geometry.is_circle() || second.geometry.is_circle(); }
    double length() const { return distance(first.position.point(), second.position.point()); }

    measurement into(position_record& a, position_record& b) const {
        return {{first.geometry, a}, {second.geometry, b}, dimension, signs, side_read};
    }
};

side_result found_or_failed(bool found) { return found ? side_result::as_asked : side_result::failed; }

side_result try_variant(const measurement& m, side_variant variant) {
    using enum side_variant;
    if (!m.has_circle()) return side_result::as_asked;
    const bool circle_1 = m.first.geometry.is_circle(), circle_2 = m.second.geometry.is_circle();
    const bool tentative =
        variant == first_of_no_size || variant == second_of_no_size || variant == both_of_no_size;
    const bool mirror_1 = variant == first_of_no_size || variant == both_of_no_size || variant == first ||
                          variant == first_again;
    const bool mirror_2 = variant == second_of_no_size || variant == both_of_no_size || variant == second;
    if (mirror_1 && (!circle_1 || (tentative && !m.signs.coincides(which_sign::first))))
        return side_result::neither;
    if (mirror_2 && (!circle_2 || (tentative && !m.signs.coincides(which_sign::second))))
        return side_result::neither;
    if (variant == first_again && !circle_2) return side_result::neither;

    const auto mirror = [&] {
        if (mirror_1) m.first.mirror();
        if (mirror_2) m.second.mirror();
    };
    mirror();
    const sign_match match =
        sign_code_check(m.first.position.point(), m.second.position.point(), m.first.centre(),
                        m.second.centre(), m.signs, {circle_1, circle_2, variant == as_found});
    if (match != sign_match::different)
        return match == sign_match::same ? side_result::as_asked : side_result::reversed;
    if (tentative) mirror();
    return side_result::neither;
}

bool some_variant_matches(const measurement& m) {
    for (side_variant variant : other_variants)
        if (try_variant(m, variant) == side_result::as_asked) return true;
    return false;
}

// A help position on one side of a corner is measured along the tangent of that side.
bool positions_at_corner(measured_end curve, measured_end other, const dimension_data& dimension) {
    const curve_frame frame = curve.geometry.evaluate_curve(
        curve.position.parameter(), point_and_first, coords::current, dimension.side_on(curve.geometry));
    const internal_line tangent(frame.point, frame.first);
    position_record start(other.geometry), on_tangent(tangent);
    if (const position_record* help = dimension.help_position_on(other.geometry))
        start = *help;
    else
        move_nearest(start, other.geometry, frame.point);
    return g_distance_positions_near({other.geometry, start, other.position}, {tangent, on_tangent});
}

// Against a circle, any other geometry is seen from its nearest point. On the rim that point is no distance
// from the circle whether measured from inside or from outside, and the side it reads is a matter of
// rounding.
bool on_the_rim(const internal_geometry& a, const internal_geometry& b, const point_pair& nearest) {
    return a.is_circle() != b.is_circle() && distance(nearest.first, nearest.second) < res_linear();
}

// `nearest_found` is the pair of nearest points where the caller has found it already.
side_result positions_without_help(const measurement& m, const point_pair* nearest_found = nullptr) {
    const point_pair nearest =
        nearest_found ? *nearest_found : g_nearest_points(m.first.geometry, m.second.geometry);
    if (!nearest.found) return side_result::failed;
    m.first.position.set_point(nearest.first);
    m.second.position.set_point(nearest.second);
    if (!m.signs.is_set() || !m.side_read) return side_result::as_asked;
    if (on_the_rim(m.first.geometry, m.second.geometry, nearest)) return side_result::as_asked;

    const auto centre = [](const internal_geometry& g, vec2 point) {
        return g.is_circle() ? g.circle_center() : point;
    };
    const sign_triple asked = m.signs.signs();
    const sign_triple shown =
        circle_pair_configuration(centre(m.first.geometry, nearest.first),
                                  centre(m.second.geometry, nearest.second), radius_or_zero(m.first.geometry),
                                  radius_or_zero(m.second.geometry))
            .signs();
    const bool reversed = (!m.first.geometry.is_circle() || shown.first == -asked.first) &&
                          (!m.second.geometry.is_circle() || shown.second == -asked.second);
    return reversed ? side_result::reversed : side_result::as_asked;
}

// The search at one end. A help parameter that the solver has moved in this step is already the answer.
struct end_search {
    end_search(measured_end end, const dimension_data& dimension, bool first_end)
        : end(end), start(end.geometry, dimension, first_end) {
        const help_position* help = dimension.help_on(end.geometry);
        helped = help != nullptr;
        settled = help && help->changed && start.position.on_curve();
        at_corner = dimension.side_on(end.geometry) != eval_side::none;
        if (settled || at_corner) end.position.assign_from(start.position);
    }

    search_end search() const { return {end.geometry, start.position, end.position}; }
    void start_opposite(const end_search& other) {
        move_nearest(start.position, end.geometry, other.start.position.point());
    }

    measured_end end;
    start_position start;
    bool helped, settled, at_corner;
};

side_result positions_of(const measurement& m, const point_pair* nearest_found = nullptr) {
    if (!m.dimension.has_help_position_on(m.first.geometry) &&
        !m.dimension.has_help_position_on(m.second.geometry))
        return positions_without_help(m, nearest_found);

    end_search a(m.first, m.dimension, true), b(m.second, m.dimension, false);
    if (a.at_corner && (b.at_corner || positions_at_corner(m.first, m.second, m.dimension)))
        return side_result::as_asked;
    if (b.at_corner && positions_at_corner(m.second, m.first, m.dimension)) return side_result::as_asked;

    if (a.helped != b.helped) {
        end_search &helped = a.helped ? a : b, &other = a.helped ? b : a;
        if (helped.settled)
            return found_or_failed(
                move_nearest(other.end.position, other.end.geometry, helped.end.position.point()));
        other.start_opposite(helped);
        if (other.end.geometry.is_circle())
            return found_or_failed(g_distance_positions_near(a.search(), b.search()));
    }

    curve_solution solution(&m.dimension);
    if (!g_distance_positions_near(a.search(), b.search(), b.settled ? &solution : nullptr)) {
        m.first.position.assign_from(a.start.position);
        m.second.position.assign_from(b.start.position);
        return side_result::failed;
    }
    return try_variant(m, side_variant::as_found);
}

side_result positions_trying_sides(const measurement& m) {
    const side_result plain = positions_of(m);
    if (!m.has_circle() || plain == side_result::failed || plain == side_result::as_asked) return plain;
    const position_record found_first = m.first.position, found_second = m.second.position;
    if (some_variant_matches(m)) return side_result::as_asked;

    // Nothing fits as asked. The nearest reversed fit is sought from the positions as they were found.
    m.first.position = found_first;
    m.second.position = found_second;
    if (const side_result result = try_variant(m, side_variant::as_found); result != side_result::neither)
        return result;
    for (side_variant variant : other_variants)
        if (const side_result result = try_variant(m, variant); result != side_result::neither) return result;
    return side_result::neither;
}

// Takes the move of the current mode back for the length of a block.
class unmoved_scope {
public:
    explicit unmoved_scope(internal_geometry& geometry)
        : motion(geometry.reported_mode_record()), geometry_(geometry), saved_(geometry.mode_record()) {
        if (const auto back = inverse(motion)) geometry.compose_mode_transform(*back);
    }
    ~unmoved_scope() { geometry_.mode_record() = saved_; }
    unmoved_scope(const unmoved_scope&) = delete;
    unmoved_scope& operator=(const unmoved_scope&) = delete;

    const transform motion;

private:
    internal_geometry& geometry_;
    transform saved_;
};

} // namespace

side_result dimension_positions(const internal_geometry& first, const internal_geometry& second,
                                const dimension_data& dimension, sign_code signs, position_record& a,
                                position_record& b) {
    return positions_of({{first, a}, {second, b}, dimension, signs});
}

side_result dimension_positions_circles(const internal_geometry& first, const internal_geometry& second,
                                        const dimension_data& dimension, sign_code signs, position_record& a,
                                        position_record& b) {
    return positions_trying_sides({{first, a}, {second, b}, dimension, signs});
}

side_result dimension_positions_unmoved(internal_geometry& first, internal_geometry& second,
                                        const dimension_data& dimension, sign_code signs, position_record& a,
                                        position_record& b) {
    const measurement m{{first, a}, {second, b}, dimension, signs};
    if (!m.has_circle()) return positions_of(m);

    side_result result = side_result::failed;
    bool moved = false;
    {
        const unmoved_scope first_back(first), second_back(second);
        moved = !first_back.motion.is_identity(precision::rounding) ||
                !second_back.motion.is_identity(precision::rounding);
        result = positions_of(m);
        if (result == side_result::failed) return result;
        position_record trial_a = a, trial_b = b;
        if (result != side_result::as_asked && some_variant_matches(m.into(trial_a, trial_b))) {
            a = trial_a;
            b = trial_b;
            result = side_result::as_asked;
        }
    }
    if (moved) result = positions_of(m);
    return result == side_result::reversed ? side_result::neither : result;
}

namespace {

// Where a match puts the positions that it finds: nowhere, for a caller that asks only whether there is one.
struct matched_positions {
    position_record* a = nullptr;
    position_record* b = nullptr;
};

// The sign of the match, 1 or -1, or 0 where there is none; with `sign_wanted` false, only whether there is
// one is read of the answer. `nearest_found` is the pair of nearest points where the caller has found it
// already.
int match_distance(const internal_geometry& first, const internal_geometry& second,
                   const dimension_data& dimension, sign_code signs, double value, matched_positions found,
                   bool sign_wanted = true, const point_pair* nearest_found = nullptr) {
    // A zero length matches on either side, so at a zero value the side of the nearest positions decides
    // only the sign, and a caller that does not want it is spared judging the side. A host that is asked for
    // values sees the sizes that the judgement reads, so for it the side is judged all the same.
    const bool side_read = sign_wanted || value != 0.0 || current_context->ask_host_values;
    position_record trial_a = blank_position(first, &dimension), trial_b = blank_position(second, &dimension);
    const measurement m{{first, trial_a}, {second, trial_b}, dimension, signs, side_read};
    const auto accepts = [&](int sign) {
        if (std::abs(sign * m.length() - value) >= res_linear()) return false;
        if (found.a) found.a->assign_from(trial_a);
        if (found.b) found.b->assign_from(trial_b);
        return true;
    };
    const auto sign_of = [](side_result result) { return result == side_result::reversed ? -1 : 1; };

    const side_result plain = positions_of(m, nearest_found);
    if (plain == side_result::failed) return 0;
    if (accepts(sign_of(plain))) return sign_of(plain);
    if (!m.has_circle()) {
        if (accepts(-sign_of(plain))) return -sign_of(plain);
    } else {
        for (side_variant variant : other_variants) {
            const side_result result = try_variant(m, variant);
            if (result != side_result::neither && accepts(sign_of(result))) return sign_of(result);
        }
    }

    // A contact holds wherever the two touch, even away from the help positions.
    if (std::abs(value) >= res_linear() || is_free_form(first) || is_free_form(second)) return 0;
    const point_pair nearest = nearest_found ? *nearest_found : g_nearest_points(first, second);
    if (!nearest.found || std::abs(distance(nearest.first, nearest.second) - value) >= res_linear()) return 0;
    if (found.a) found.a->set_point(nearest.first);
    if (found.b) found.b->set_point(nearest.second);
    return 1;
}

} // namespace

int match_given_distance(const internal_geometry& first, const internal_geometry& second,
                         const dimension_data& dimension, sign_code signs, double value, position_record& a,
                         position_record& b) {
    return match_distance(first, second, dimension, signs, value, {&a, &b});
}

bool matches_given_distance(const internal_geometry& first, const internal_geometry& second,
                            const dimension_data& dimension, sign_code signs, double value) {
    // At a zero value the side is not read (see `match_distance`), and without help positions the match
    // tries the nearest points first. A position on a point, a line or a circle is the point it is set to,
    // so that try is the distance between the nearest points; only where it fails does the match go on.
    const auto keeps_set_point = [](const internal_geometry& g) {
        return g.is_line() || is_point_or_circle(g.kind());
    };
    if (value == 0.0 && !current_context->ask_host_values && keeps_set_point(first) &&
        keeps_set_point(second) && !dimension.has_help_position_on(first) &&
        !dimension.has_help_position_on(second)) {
        const point_pair nearest = g_nearest_points(first, second);
        if (!nearest.found) return false;
        if (distance(nearest.first, nearest.second) < res_linear()) return true;
        return match_distance(first, second, dimension, signs, value, {}, /*sign_wanted=*/false, &nearest) !=
               0;
    }
    return match_distance(first, second, dimension, signs, value, {}, /*sign_wanted=*/false) != 0;
}

void refresh_help_positions(internal_geometry& first, internal_geometry& second, dimension_data& dimension,
                            sign_code signs, std::optional<double> value) {
    position_record* const helps[] = {dimension.help_position_on(first), dimension.help_position_on(second)};
    if (!helps[0] && !helps[1]) return;

    position_record found[] = {blank_position(first, &dimension), blank_position(second, &dimension)};
    const measurement m{{first, found[0]}, {second, found[1]}, dimension, signs};
    if (dimension.retired) {
        positions_of(m);
    } else if (value) {
        if (match_given_distance(first, second, dimension, signs, *value, found[0], found[1]) == 0)
            positions_trying_sides(m);
    } else if (dimension_positions_unmoved(first, second, dimension, signs, found[0], found[1]) ==
               side_result::failed) {
        return;
    }
    for (int i : {0, 1}) {
        if (!helps[i]) continue;
        helps[i]->held = false;
        if (!helps[i]->is_held()) helps[i]->take_mode_position(found[i]);
    }
}

} // namespace rkn
