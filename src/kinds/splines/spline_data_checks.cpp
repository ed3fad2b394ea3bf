/*
 * Decides whether a record that creates, changes or enquires about a spline is acceptable, before
 * anything acts on it. A refusal adds the offending fields to the record's error mask and returns
 * false. Creation and update first test which fields occur together, then derive an outline of the
 * resulting spline and test its counts, parameters and knots. The order matters, because later
 * steps index arrays by counts and types that earlier steps have checked. The same outline also
 * tells callers how many control points a record would give.
 */
#include "kinds/splines/spline_data_checks.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "geometry/curved/spline_geometry.h"
#include "kinds/splines/fitting/knot_placement.h"
#include "kinds/splines/spline_node.h"

namespace rkn {
namespace {

constexpr unsigned control_point_geometry = RKN_BS_CP_G_NODES | RKN_BS_CP_VECTORS;
constexpr unsigned condition_geometry = RKN_BS_INTERP_G_NODES | RKN_BS_INTERP_VECTORS;
constexpr unsigned counts = RKN_BS_CP_N | RKN_BS_INTERP_N;
constexpr unsigned counted_parameters = RKN_BS_INTERP_N | RKN_BS_INTERP_PARAMETERS;
constexpr unsigned weighting = RKN_BS_RATIONALITY | RKN_BS_CP_WEIGHTS;
// Subtracting 1 from a single bit leaves every lower bit: 8 - 1 = 7.
constexpr unsigned curve_fields = RKN_BS_INTERP_G_NODES - 1; // every field up to the number of conditions
// Doubling first includes the bit itself: 2 * 8 - 1 = 15.
constexpr unsigned all_fields = 2 * RKN_BS_INTERP_D_STATUSES - 1;

// True when at least one of `fields` is present, not all of them. The combined masks above are
// used in that sense.
bool announces(const RKN_bs_data& record, unsigned fields) { return (record.mask & fields) != 0; }

// Returns false so that a check can end with it or use it after `||`. Bits set earlier stay.
bool refuse(RKN_bs_data& record, unsigned fields) {
    record.error_mask |= fields;
    return false;
}

// What the spline would be if the record were accepted.
struct spline_outline {
    bool by_conditions = false; // it has no count of control points
    bool periodic = false;
    int degree = 0;
    // Includes the `degree` repeated points of a closed spline. Creation from conditions leaves it
    // 0, as count_check then counts the conditions instead.
    int control_points = 0;
    std::vector<condition_record> conditions;
};

bool has_known_types(const RKN_bs_data& record, int count) {
    if (!announces(record, RKN_BS_INTERP_TYPES)) return true;
    // Relies on these two being the lowest and highest type. It has to pass before
    // conditions_after, which casts the values unchecked.
    return std::all_of(record.interp_types, record.interp_types + count, [](RKN_bs_itype type) {
        return type >= RKN_BS_ITYPE_COI && type <= RKN_BS_ITYPE_DERIV1_LEN;
    });
}

// Types, parameters and points only. The spline's own conditions stay when their number does.
std::vector<condition_record> conditions_after(const spline_g_node* spline, const RKN_bs_data& record,
                                               int count) {
    std::vector<condition_record> conditions;
    if (spline)
        for (const interpolation_condition* condition : spline->conditions())
            if (!condition->added_by_engine) conditions.push_back(*condition);
    // With another number, nothing of the old conditions carries over; they start from defaults,
    // as points if nodes are given.
    if (static_cast<int>(conditions.size()) != count) {
        conditions.assign(count, {});
        if (announces(record, RKN_BS_INTERP_G_NODES))
            for (condition_record& condition : conditions) condition.type = condition_type::through_point;
    }
    for (int i = 0; i < count; ++i) {
        // The cast keeps the number, so both enumerations must be numbered alike.
        if (announces(record, RKN_BS_INTERP_TYPES))
            conditions[i].type = static_cast<condition_type>(record.interp_types[i]);
        if (announces(record, RKN_BS_INTERP_PARAMETERS))
            conditions[i].parameter = record.interp_parameters[i];
        if (announces(record, RKN_BS_INTERP_G_NODES)) conditions[i].point = record.interp_g_nodes[i];
    }
    return conditions;
}

// A direction and a length at one parameter make one control point.
int defined_control_points(const std::vector<condition_record>& conditions) {
    // Four points with one direction and one length give 5. The length is left out because its
    // direction already counts for the pair.
    return static_cast<int>(std::ranges::count_if(
        conditions, [](const condition_record& c) { return c.type != condition_type::tangent_length; }));
}

// No curvature is given, and at each parameter directions and lengths come in pairs.
bool groups_are_whole(const std::vector<condition_record>& conditions) {
    for (std::size_t i = 0; i < conditions.size();) {
        const double t = conditions[i].parameter;
        int unpaired = 0;
        for (; i < conditions.size() && !parameter_exceeds(conditions[i].parameter, t); ++i) {
            const condition_type type = conditions[i].type;
            if (type == condition_type::curvature) return false;
            // Adds 1 for a direction and takes 1 off for a length, so a group balances at 0
            // whatever the order within it.
            unpaired +=
                (type == condition_type::tangent_direction) - (type == condition_type::tangent_length);
        }
        if (unpaired != 0) return false;
    }
    return true;
}

// A step back within rounding is accepted. Values that are not finite are tested for separately,
// since comparisons with NaN are false and would let it through.
bool never_decreases(const double* values, int count) {
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(values[i]) || (i > 0 && parameter_exceeds(values[i - 1], values[i]))) return false;
    return true;
}

bool count_check(const spline_outline& spline, RKN_bs_data& record) {
    // Comes first because the degree is used below to count and index knots.
    if (spline.degree < 1) return refuse(record, RKN_BS_DEGREE);
    const int defined = defined_control_points(spline.conditions);
    // An open spline needs degree + 1 control points, so a cubic needs 4. A closed one repeats its
    // points around the seam and makes do with 2.
    if (spline.by_conditions && (spline.periodic ? defined < 2 : defined <= spline.degree))
        return refuse(record, RKN_BS_INTERP_N);
    if (!spline.by_conditions && spline.control_points <= spline.degree) return refuse(record, RKN_BS_CP_N);

    // A closed cubic with 6 defined points has 6 + 3 = 9 control points, and so 13 knots.
    const int points =
        spline.by_conditions ? defined + (spline.periodic ? spline.degree : 0) : spline.control_points;
    if (announces(record, RKN_BS_CP_G_NODES))
        for (int i = 0; i < points; ++i)
            if (record.cp_g_nodes[i] && !record.cp_g_nodes[i]->is_point())
                return refuse(record, RKN_BS_CP_G_NODES);
    for (const condition_record& condition : spline.conditions)
        if (condition.type == condition_type::through_point &&
            !(condition.point && condition.point->is_point()))
            return refuse(record, RKN_BS_INTERP_G_NODES);

    // A closed spline takes one more parameter than it has conditions: the one that ends the
    // period.
    const int parameters = static_cast<int>(spline.conditions.size()) + spline.periodic;
    if (announces(record, RKN_BS_INTERP_PARAMETERS) && !spline.conditions.empty()) {
        const double* given = record.interp_parameters;
        // Matters only where the conditions define the spline. The negated comparison also catches
        // NaN.
        const bool has_no_range = spline.by_conditions && !(given[parameters - 1] > given[0]);
        if (!never_decreases(given, parameters) || has_no_range)
            return refuse(record, RKN_BS_INTERP_PARAMETERS);
    }
    if (announces(record, RKN_BS_KNOT_VECTOR)) {
        const double* knots = record.knot_vector;
        // The curve runs from knot `degree` to knot `points`, and that stretch must have length. A
        // cubic on 4 points with knots 0 0 0 0 1 1 1 1 passes, since knot 4 is above knot 3.
        if (!never_decreases(knots, points + spline.degree + 1) || !(knots[points] > knots[spline.degree]))
            return refuse(record, RKN_BS_KNOT_VECTOR);
    }
    return true;
}

// The number of conditions and their types can be read.
bool conditions_are_readable(RKN_bs_data& record, int count) {
    // Tested before the types, because the count bounds the read of their array.
    if (count < 0) return refuse(record, RKN_BS_INTERP_N);
    return has_known_types(record, count) || refuse(record, RKN_BS_INTERP_TYPES);
}

// Tests only which fields come together, not the values in the arrays. A record needs rigidity,
// periodicity and degree, one of the two counts, and geometry for control points or conditions.
bool creation_fields_agree(RKN_bs_data& record) {
    for (unsigned field : {RKN_BS_RIGIDITY, RKN_BS_PERIODICITY, RKN_BS_DEGREE})
        if (!announces(record, field)) return refuse(record, field);
    if (!announces(record, counts)) return refuse(record, counts);
    const bool counted = announces(record, RKN_BS_CP_N);
    // The count that was given decides which kind of geometry is reported as lacking.
    if (!announces(record, control_point_geometry | condition_geometry))
        return refuse(record, counted ? control_point_geometry : condition_geometry);
    // Control points given by count need their rationality and knots stated, and weights as well
    // when rational.
    if (counted) {
        if (!announces(record, RKN_BS_RATIONALITY)) return refuse(record, RKN_BS_RATIONALITY);
        if (!announces(record, RKN_BS_KNOT_VECTOR)) return refuse(record, RKN_BS_KNOT_VECTOR);
        if (record.rationality == RKN_BS_RATIONALITY_RAT && !announces(record, RKN_BS_CP_WEIGHTS))
            return refuse(record, RKN_BS_CP_WEIGHTS);
    }
    // Condition geometry and parameters come together or not at all.
    if (announces(record, condition_geometry) != announces(record, RKN_BS_INTERP_PARAMETERS))
        return refuse(record, counted_parameters);
    return true;
}

bool update_fields_agree(const spline_g_node& spline, RKN_bs_data& record) {
    // Counts what the host gave at any time, in this record or before.
    const auto known = [&](unsigned fields) { return spline.was_given(fields) || announces(record, fields); };
    const bool passes_through_model =
        std::ranges::any_of(spline.conditions(), [](const interpolation_condition* c) {
            return c->point && !c->point->is_internal();
        });
    const bool closes_conditions = record.periodicity == RKN_BS_PERIODICITY_PER && !spline.is_periodic() &&
                                   !known(RKN_BS_CP_N); // which needs the parameter that ends the period
    // The periodicity was read above without asking whether it was announced; this test keeps an
    // unannounced value from having an effect.
    if (announces(record, RKN_BS_PERIODICITY) && (passes_through_model || closes_conditions) &&
        !announces(record, RKN_BS_INTERP_PARAMETERS))
        return refuse(record, RKN_BS_PERIODICITY | RKN_BS_INTERP_PARAMETERS);

    bool rational = spline.curve().is_rational();
    if (announces(record, RKN_BS_RATIONALITY)) {
        if (!known(control_point_geometry)) return refuse(record, RKN_BS_RATIONALITY);
        rational = record.rationality == RKN_BS_RATIONALITY_RAT;
        // The two must agree both ways: turning rational brings weights, and turning non-rational
        // forbids them.
        if (rational != announces(record, RKN_BS_CP_WEIGHTS)) return refuse(record, weighting);
    }
    const bool sets_dependence = announces(record, RKN_BS_DEPENDENCE);
    const RKN_bs_dependence dependence = sets_dependence ? record.dependence : spline.dependence;
    // A spline that depends on its conditions cannot also have a number of control points set by
    // the host, whether now or earlier.
    if (dependence == RKN_BS_DEPENDENCE_INTERP && known(RKN_BS_CP_N))
        return refuse(record, RKN_BS_DEPENDENCE | RKN_BS_CP_N);
    if (!spline.was_given(counts)) return refuse(record, counts);

    // A new count makes the earlier geometry unusable, so the record has to bring geometry of its
    // own, and weights if the spline is or becomes rational.
    if (announces(record, RKN_BS_CP_N) && known(control_point_geometry)) {
        if (!announces(record, control_point_geometry))
            return refuse(record, RKN_BS_CP_N | control_point_geometry);
        if (rational && !announces(record, RKN_BS_CP_WEIGHTS)) return refuse(record, weighting);
    }
    // The same rule for conditions. A count of 0 asks for no geometry or parameters.
    if (announces(record, RKN_BS_INTERP_N) && record.interp_n > 0 && known(condition_geometry)) {
        if (!announces(record, condition_geometry))
            return refuse(record, RKN_BS_INTERP_N | condition_geometry);
        if (!announces(record, RKN_BS_INTERP_PARAMETERS)) return refuse(record, counted_parameters);
    }
    // Weights are refused when the spline would not be rational.
    return rational || !announces(record, RKN_BS_CP_WEIGHTS) || refuse(record, weighting);
}

// Takes each property from the record if announced, otherwise from the spline as it is.
spline_outline outline_after(const spline_g_node& spline, const RKN_bs_data& record) {
    spline_outline outline;
    outline.by_conditions = !spline.was_given(RKN_BS_CP_N) && !announces(record, RKN_BS_CP_N);
    outline.periodic = announces(record, RKN_BS_PERIODICITY) ? record.periodicity == RKN_BS_PERIODICITY_PER
                                                             : spline.is_periodic();
    outline.degree = announces(record, RKN_BS_DEGREE) ? record.degree : spline.curve().order() - 1;
    // A negative count can arrive through bs_data_control_point_count, which does not check it,
    // and would become a huge size if not raised to 0.
    outline.conditions =
        conditions_after(&spline, record, std::max(bs_data_condition_count(spline, record), 0));
    if (outline.by_conditions)
        outline.control_points =
            defined_control_points(outline.conditions) + (outline.periodic ? outline.degree : 0);
    else
        outline.control_points = announces(record, RKN_BS_CP_N) ? record.cp_n : spline.control_point_count();
    return outline;
}

// Knots that the host has given stay until it gives others, so their number must still be right.
bool kept_knots_fit(const spline_g_node& spline, const spline_outline& outline, RKN_bs_data& record) {
    if (announces(record, RKN_BS_KNOT_VECTOR)) return true;
    // Knots that the host never gave put no limit on a spline defined by its conditions.
    if (outline.by_conditions && !spline.was_given(RKN_BS_KNOT_VECTOR)) return true;
    const int order = spline.curve().order();
    // A spline has control points + degree + 1 knots. A cubic with 5 points keeps 9, so raising
    // the degree to 4 would need 10 and is refused.
    if (outline.control_points + outline.degree + 1 == spline.control_point_count() + order) return true;
    // Names the field that upset the number if it was the count or the degree. Otherwise, as when
    // the number of conditions changed, only the knots are reported.
    unsigned cause = 0;
    if (announces(record, RKN_BS_CP_N))
        cause = RKN_BS_CP_N;
    else if (outline.degree + 1 != order)
        cause = RKN_BS_DEGREE;
    return refuse(record, RKN_BS_KNOT_VECTOR | cause);
}

} // namespace

bool bs_data_presence_check(RKN_bs_data& record) {
    const std::pair<unsigned, const void*> arrays[] = {
        {RKN_BS_CP_VECTORS, record.cp_vectors},
        {RKN_BS_CP_WEIGHTS, record.cp_weights},
        {RKN_BS_CP_FREEDOMS, record.cp_freedoms},
        {RKN_BS_KNOT_VECTOR, record.knot_vector},
        {RKN_BS_CP_G_NODES, record.cp_g_nodes},
        {RKN_BS_INTERP_G_NODES, record.interp_g_nodes},
        {RKN_BS_INTERP_V_NODES, record.interp_v_nodes},
        {RKN_BS_INTERP_VECTORS, record.interp_vectors},
        {RKN_BS_INTERP_PARAMETERS, record.interp_parameters},
        {RKN_BS_INTERP_TYPES, record.interp_types},
        {RKN_BS_INTERP_WEIGHTS, record.interp_weights},
        {RKN_BS_INTERP_DURATIONS, record.interp_durations},
        {RKN_BS_INTERP_STATUSES, record.interp_statuses},
        {RKN_BS_INTERP_D_STATUSES, record.interp_d_statuses},
    };
    // Collects all missing arrays before refusing, so the host learns of them at once. A null
    // array that is not announced is no error.
    unsigned missing = 0;
    for (const auto& [field, array] : arrays)
        if (announces(record, field) && !array) missing |= field;
    return missing == 0 || refuse(record, missing);
}

bool bs_data_creation_check(RKN_bs_data& record) {
    // Presence goes first, so that the steps after it can read any announced array.
    if (!bs_data_presence_check(record) || !creation_fields_agree(record)) return false;
    // The count has meaning only when announced; without it the spline has no conditions.
    const int condition_count = announces(record, RKN_BS_INTERP_N) ? record.interp_n : 0;
    if (!conditions_are_readable(record, condition_count)) return false;

    const bool counted = announces(record, RKN_BS_CP_N);
    const spline_outline outline{.by_conditions = !counted,
                                 .periodic = record.periodicity == RKN_BS_PERIODICITY_PER,
                                 .degree = record.degree,
                                 .control_points = counted ? record.cp_n : 0,
                                 .conditions = conditions_after(nullptr, record, condition_count)};
    if (announces(record, RKN_BS_INTERP_TYPES))
        for (const condition_record& condition : outline.conditions) {
            // A through_point condition takes its geometry from the nodes, any other type from the
            // vectors, so a mixed list needs both.
            const unsigned needed = condition.type == condition_type::through_point ? RKN_BS_INTERP_G_NODES
                                                                                    : RKN_BS_INTERP_VECTORS;
            if (!announces(record, needed)) return refuse(record, needed);
        }
    if (counted && announces(record, RKN_BS_DEPENDENCE) && record.dependence == RKN_BS_DEPENDENCE_INTERP)
        return refuse(record, RKN_BS_DEPENDENCE | RKN_BS_CP_N);
    // Has to come before count_check, whose count of defined control points assumes that each
    // length has its direction.
    if (!groups_are_whole(outline.conditions)) return refuse(record, RKN_BS_INTERP_TYPES);
    if (!counted && !announces(record, RKN_BS_INTERP_PARAMETERS))
        return refuse(record, RKN_BS_INTERP_PARAMETERS);
    return count_check(outline, record);
}

// Reads announced arrays without testing them for null, so bs_data_presence_check must have passed
// on the record before.
bool bs_data_update_check(const spline_g_node& spline, RKN_bs_data& record) {
    if (!update_fields_agree(spline, record)) return false;
    if (!conditions_are_readable(record, bs_data_condition_count(spline, record))) return false;
    const spline_outline outline = outline_after(spline, record);
    // A degree below 1 skips the knot test, so that count_check refuses it as a degree.
    if (outline.degree >= 1 && !kept_knots_fit(spline, outline, record)) return false;
    if (!groups_are_whole(outline.conditions)) return refuse(record, RKN_BS_INTERP_TYPES);
    return count_check(outline, record);
}

bool bs_data_enquiry_check(const spline_g_node& spline, RKN_bs_data& record) {
    if (!bs_data_presence_check(record)) return false;
    // Without conditions, only the curve's own fields and the condition balance can be asked for,
    // plus whatever the host gave. With conditions everything can, except parameters that the host
    // did not give.
    const unsigned always_known = spline.conditions().empty() ? curve_fields | RKN_BS_INTERP_CON_BAL
                                                              : all_fields & ~RKN_BS_INTERP_PARAMETERS;
    const unsigned unknown = record.mask & ~(always_known | spline.given_mask);
    return unknown == 0 || refuse(record, unknown);
}

std::optional<int> bs_data_control_point_count(RKN_bs_data& record) {
    // The comma records the error and then yields the empty optional.
    const auto refused = [&](unsigned field) { return refuse(record, field), std::nullopt; };
    if (announces(record, RKN_BS_CP_N))
        return record.cp_n < 0 ? refused(RKN_BS_CP_N) : std::optional(record.cp_n);
    if (!announces(record, RKN_BS_INTERP_N) || record.interp_n < 0) return refused(RKN_BS_INTERP_N);
    if (!announces(record, RKN_BS_INTERP_PARAMETERS)) return refused(RKN_BS_INTERP_PARAMETERS);
    // Needed because the conditions are about to be read from the arrays, and an announced one
    // could be null.
    if (!bs_data_presence_check(record)) return std::nullopt;
    // Counts distinct points: nothing is added for a closed spline, whereas the overload for an
    // existing spline includes the `degree` repeated ones.
    return defined_control_points(conditions_after(nullptr, record, record.interp_n));
}

int bs_data_control_point_count(const spline_g_node& spline, const RKN_bs_data& record) {
    return outline_after(spline, record).control_points;
}

// An announced count is returned as it is, even when negative, so callers must check it.
int bs_data_condition_count(const spline_g_node& spline, const RKN_bs_data& record) {
    if (announces(record, RKN_BS_INTERP_N)) return record.interp_n;
    return static_cast<int>(
        std::ranges::count(spline.conditions(), false, &interpolation_condition::added_by_engine));
}

} // namespace rkn
