/*
 * Carries out what a host asks of a spline: creating it, changing it, reading it back, evaluating
 * it and transforming it. Creation and the full update check the record, drop earlier evaluation
 * results and leave the work to `spline_setup_from_record`. The update from a callback writes
 * straight into the existing curve and conditions, so the number of control points stays as it is.
 * In that update and in the enquiry, the record's mask selects what is read or written. Calls that
 * start from a bare node go through `with_spline`, which turns a refused request into a status.
 */
#include "kinds/splines/spline_operations.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "geometry/curved/spline_geometry.h"
#include "graph/unknowns/v_node.h"
#include "host/context.h"
#include "kinds/splines/fitting/knot_placement.h"
#include "kinds/splines/spline_data_checks.h"
#include "kinds/splines/spline_node.h"
#include "kinds/splines/spline_setup.h"
#include "partition/partition.h"

namespace rkn {
namespace {

bool names(const RKN_bs_data& record, unsigned field) { return (record.mask & field) != 0; }

// Pairs lie flat as x, y, x, y, so index 3 fills slots 6 and 7.
void put_pair(double* pairs, int index, vec2 value) {
    pairs[2 * index] = value.x;
    pairs[2 * index + 1] = value.y;
}

// The body answers whether the request was sound.
template <class Body>
RKN_bs_status with_spline(g_node* node, Body body) {
    // A null node counts as bad data, and only a node of another kind gets the status of its own.
    // The body therefore runs with a real spline and needs no test for it.
    if (!node) return RKN_STATUS_BS_BAD_DATA;
    spline_g_node* spline = node_cast<spline_g_node>(node);
    if (!spline) return RKN_BS_STATUS_NOT_A_SPLINE;
    return body(*spline) ? RKN_BS_STATUS_OK : RKN_STATUS_BS_BAD_DATA;
}

// `parameters` is laid out by the conditions' own `index`, not by their place in `conditions()`.
// For a periodic spline it holds one value more, at `count`: the parameter where the period ends.
void take_parameters(spline_g_node& spline, const double* parameters, int count) {
    for (interpolation_condition* condition : spline.conditions()) {
        const double old_value = std::exchange(condition->parameter, parameters[condition->index]);
        // The tolerance grows with the old value: it is `res_epsilon` at 0 and 100 times that at
        // 99. The flag is only ever raised here, so one moved parameter is enough and a later
        // unmoved one does not clear it.
        if (std::abs(condition->parameter - old_value) > (std::abs(old_value) + 1) * res_epsilon)
            spline.host_changed_parameters = true;
    }
    if (spline.is_periodic()) spline.set_period_end_parameter(parameters[count]);
}

// False, with nothing changed, when the parameters would call for another number of control points.
bool update_parameters(spline_g_node& spline, const RKN_bs_data& record) {
    const int count = bs_data_condition_count(spline, {});
    // The new parameters go into a copy first, so that the knots can be tried out before the
    // spline itself is touched.
    std::vector<fit_condition> moved = fit_conditions_of(spline);
    for (int i = 0; i < spline.condition_count(); ++i)
        moved[i].parameter = record.interp_parameters[spline.condition_at(i)->index];
    // Knots that the host gave stay as they are; only knots placed by the engine have to follow
    // the parameters.
    if (!spline.was_given(RKN_BS_KNOT_VECTOR)) {
        const auto period_end =
            spline.is_periodic() ? std::optional(record.interp_parameters[count]) : std::nullopt;
        const std::vector<double> knots = spline_place_knots(moved, spline.curve().order(), period_end);
        // The curve keeps its arrays, so the new knots must match the old ones in number: 9 placed
        // knots for a curve with 10 are refused. Knots out of order are refused too, which happens
        // before anything is stored.
        if (std::ssize(knots) != spline.curve().knot_count() || !std::ranges::is_sorted(knots)) return false;
        spline.curve().set_knots(knots);
    }
    take_parameters(spline, record.interp_parameters, count);
    return true;
}

// Fields whose bit is not in the mask keep what the host had in them.
void fill_settings(const spline_g_node& spline, RKN_bs_data& record) {
    if (names(record, RKN_BS_RIGIDITY)) record.rigidity = spline.rigidity;
    if (names(record, RKN_BS_DEPENDENCE)) record.dependence = spline.dependence;
    if (names(record, RKN_BS_SOLVING_MODE)) record.solving_mode = spline.solving_mode;
    if (names(record, RKN_BS_PARAMETERISATION)) record.parameterisation = spline.parameterisation;
    if (names(record, RKN_BS_PERIODICITY))
        record.periodicity = spline.is_periodic() ? RKN_BS_PERIODICITY_PER : RKN_BS_PERIODICITY_NON_PER;
    if (names(record, RKN_BS_RATIONALITY))
        record.rationality =
            spline.curve().is_rational() ? RKN_BS_RATIONALITY_RAT : RKN_BS_RATIONALITY_NON_RAT;
    // The curve stores its order, one more than the degree: order 4 is reported as degree 3.
    if (names(record, RKN_BS_DEGREE)) record.degree = spline.curve().order() - 1;
    if (names(record, RKN_BS_CP_N)) record.cp_n = spline.control_point_count();
    if (names(record, RKN_BS_INTERP_N)) record.interp_n = bs_data_condition_count(spline, {});
}

// While a curve regenerates, a proxy may hold the positions that the host is to see.
const spline_geometry& curve_on_show(const spline_g_node& spline) {
    for (const g_node* stand_in : spline.owner_partition()->node_stack)
        if (stand_in->group_original() == &spline) return *stand_in->geometry().as_spline();
    return spline.curve();
}

// Positions come from the curve on show, while weights and knots come from the spline's own curve.
// The arrays must have room for the spline's control points and knots.
void fill_curve(const spline_g_node& spline, RKN_bs_data& record) {
    const spline_geometry& curve = curve_on_show(spline);
    for (int i = 0; i < spline.control_point_count(); ++i) {
        if (names(record, RKN_BS_CP_G_NODES)) {
            const g_node* node = spline.control_point_node(i);
            // The host gets its own node back, reached through the original and then the proxy's
            // original. An internal node is reported as null, just like a control point without a
            // node.
            record.cp_g_nodes[i] = node && !node->original_node().is_internal()
                                       ? &node->original_node().proxy_original()
                                       : nullptr;
        }
        if (names(record, RKN_BS_CP_VECTORS)) put_pair(record.cp_vectors, i, curve.control_point(i));
        if (names(record, RKN_BS_CP_WEIGHTS)) record.cp_weights[i] = spline.curve().weight(i);
        if (names(record, RKN_BS_CP_FREEDOMS)) record.cp_freedoms[i] = spline.control_point_freedoms[i];
    }
    if (names(record, RKN_BS_KNOT_VECTOR))
        for (int j = 0; j < spline.curve().knot_count(); ++j) record.knot_vector[j] = spline.curve().knot(j);
}

// Writes go to the slot of the condition's `index`, so the order in which conditions are visited
// does not matter. Nodes and vectors take two values per condition: index 2 fills slots 4 and 5.
void fill_condition(const interpolation_condition& condition, RKN_bs_data& record) {
    const int i = condition.index;
    if (names(record, RKN_BS_INTERP_G_NODES)) record.interp_g_nodes[i] = condition.point;
    if (names(record, RKN_BS_INTERP_V_NODES)) {
        record.interp_v_nodes[2 * i] = condition.host_variable_a;
        record.interp_v_nodes[2 * i + 1] = condition.host_variable_b;
    }
    if (names(record, RKN_BS_INTERP_TYPES))
        record.interp_types[i] = static_cast<RKN_bs_itype>(condition.type);
    if (names(record, RKN_BS_INTERP_PARAMETERS)) record.interp_parameters[i] = condition.parameter;
    if (names(record, RKN_BS_INTERP_VECTORS))
        put_pair(record.interp_vectors, i,
                 condition.duration == condition_duration::creation_only ? condition.value_on_curve()
                                                                         : condition.current_vector());
    if (names(record, RKN_BS_INTERP_DURATIONS))
        record.interp_durations[i] = static_cast<RKN_bs_iduration>(condition.duration);
    if (names(record, RKN_BS_INTERP_WEIGHTS)) record.interp_weights[i] = condition.weight;
    if (names(record, RKN_BS_INTERP_STATUSES))
        record.interp_statuses[i] = static_cast<RKN_bs_istatus>(condition.status);
    if (names(record, RKN_BS_INTERP_D_STATUSES))
        record.interp_d_statuses[i] = current_options().for_host(condition.d_status);
}

// Only active conditions enter the balance. Their vectors are left empty, since type, parameter
// and weight are what is passed on.
int spare_freedoms(const spline_g_node& spline) {
    std::vector<fit_condition> active;
    for (const interpolation_condition* condition : spline.conditions())
        if (spline.is_active(*condition))
            active.push_back({condition->type, condition->parameter, {}, condition->weight});
    return spline_condition_balance(spline_control_point_roles(spline, spline_shape_of(spline)), active)
        .spare_freedoms;
}

} // namespace

added_spline add_spline(partition& part, void* application, RKN_bs_data& record) {
    // This check comes before the spline exists, so a refused record leaves the partition as it
    // was.
    if (!bs_data_creation_check(record)) return {nullptr, RKN_STATUS_BS_BAD_DATA};
    part.forget_evaluation();
    auto* spline = new spline_g_node(part.unknown_list, std::make_unique<spline_geometry>(application));
    // A setup that reports trouble does not remove the spline: the caller gets the node together
    // with that status, and must look at both.
    const RKN_bs_status status = spline_setup_from_record(*spline, &record, true);
    spline->register_snapshot();
    return {spline, status};
}

RKN_bs_status spline_update_body(spline_g_node& spline, RKN_bs_data* record) {
    // No record, or one with an empty mask, skips the checks and goes straight on to the setup.
    if (record && record->mask != 0) {
        // The presence check runs first, and the update check is reached only when it has passed.
        if (!bs_data_presence_check(*record) || !bs_data_update_check(spline, *record))
            return RKN_STATUS_BS_BAD_DATA;
        spline.owner_partition()->forget_evaluation_and_analysis();
    }
    return spline_setup_from_record(spline, record, false);
}

RKN_bs_status spline_update_in_callback(spline_g_node& spline, RKN_bs_data* record) {
    if (!record || record->mask == 0) return RKN_BS_STATUS_OK;
    // Only fields that the spline was given before may be changed here. With a mask of 0110 and
    // given fields 0100, the error mask becomes 0010 and the update is refused.
    record->error_mask = record->mask & ~spline.given_mask;
    if (record->error_mask != 0 || !bs_data_presence_check(*record)) return RKN_STATUS_BS_BAD_DATA;
    // Of the changes below, this is the one that can still be refused. It runs first, so that a
    // refusal leaves weights, knots and vectors untouched as well.
    if (names(*record, RKN_BS_INTERP_PARAMETERS) && !update_parameters(spline, *record)) {
        record->error_mask = RKN_BS_INTERP_PARAMETERS;
        return RKN_STATUS_BS_BAD_DATA;
    }
    spline_geometry& curve = spline.curve();
    // The arrays are taken to be as long as the curve's present counts; the record's own counts
    // are not consulted.
    if (names(*record, RKN_BS_CP_WEIGHTS))
        curve.set_weights(std::span(record->cp_weights, curve.control_point_count()));
    if (names(*record, RKN_BS_KNOT_VECTOR))
        curve.set_knots(std::span(record->knot_vector, curve.knot_count()));
    if (names(*record, RKN_BS_INTERP_VECTORS))
        for (interpolation_condition* condition : spline.conditions()) {
            const double* given = record->interp_vectors + 2 * condition->index;
            // A condition with a point takes its value from that point, not from the record. One
            // added by the engine has no vector of its own in the host's array.
            if (!condition->point && !condition->added_by_engine) condition->set_vector({given[0], given[1]});
        }
    return RKN_BS_STATUS_OK;
}

RKN_bs_status spline_enquire(g_node* node, RKN_bs_data* record) {
    if (!record) return RKN_STATUS_BS_BAD_DATA;
    return with_spline(node, [&](const spline_g_node& spline) {
        // The check comes before the first write, so a refused enquiry fills in nothing.
        if (!bs_data_enquiry_check(spline, *record)) return false;
        fill_settings(spline, *record);
        fill_curve(spline, *record);
        for (const interpolation_condition* condition : spline.conditions())
            if (!condition->added_by_engine) fill_condition(*condition, *record);
        // The period's end goes one slot past the last condition: with 6 conditions in slots 0 to
        // 5 it lands in slot 6, where `take_parameters` reads it too.
        if (names(*record, RKN_BS_INTERP_PARAMETERS) && spline.is_periodic())
            record->interp_parameters[bs_data_condition_count(spline, {})] = spline.period_end_parameter();
        if (names(*record, RKN_BS_INTERP_CON_BAL)) record->interp_con_bal = spare_freedoms(spline);
        return true;
    });
}

// Both outputs are optional, so a host can ask for the count alone, make room, and call again for
// the parameters.
RKN_bs_status spline_discontinuity_parameters(g_node* node, int level, int* count, double* parameters) {
    return with_spline(node, [&](const spline_g_node& spline) {
        const spline_geometry& curve = spline.curve();
        // A curve of order 4 accepts levels 1 to 3.
        if (level < 1 || level >= curve.order()) return false;
        std::vector<double> found;
        if (level > 1) found = curve.discontinuities_of_order(level);
        // Level 1 is answered from the curve's numbered discontinuities, which count from 1. For
        // higher levels the loop condition fails at once and the search above has the answer.
        for (int i = 1; level == 1 && i <= curve.discontinuity_count(); ++i)
            found.push_back(curve.discontinuity_parameter(i, discontinuity_side::upper));
        if (count) *count = static_cast<int>(found.size());
        if (parameters) std::ranges::copy(found, parameters);
        return true;
    });
}

// `values` needs 2 * (derivatives + 1) numbers: with 2 derivatives that is 6, the position first.
RKN_bs_status spline_evaluate(g_node* node, double parameter, int derivatives, RKN_discontinuity_side side,
                              double* values) {
    return with_spline(node, [&](const spline_g_node& spline) {
        if (!values || derivatives < 0) return false;
        std::vector<vec2> found(derivatives + 1);
        // Any side other than 0 is treated as 1, so the cast yields one of two values.
        spline.curve().evaluate_side(parameter, static_cast<discontinuity_side>(side != 0), found);
        for (int k = 0; k <= derivatives; ++k) put_pair(values, k, found[k]);
        return true;
    });
}

// The curve is defined between these two knots, not over the whole knot vector. With order 4 and 5
// control points there are knots 0 to 8, and the limits are knots 3 and 5. Either output may be
// null.
RKN_bs_status spline_limits(g_node* node, double* lower, double* upper) {
    return with_spline(node, [&](const spline_g_node& spline) {
        const spline_geometry& curve = spline.curve();
        if (lower) *lower = curve.knot(curve.order() - 1);
        if (upper) *upper = curve.knot(curve.control_point_count());
        return true;
    });
}

RKN_bs_status spline_transform(g_node* node, const double* matrix) {
    return with_spline(node, [&](spline_g_node& spline) {
        if (!matrix) return false;
        double rows[3][3];
        // The nine numbers are read row by row: `matrix[5]` becomes row 1, column 2.
        for (int i = 0; i < 9; ++i) rows[i / 3][i % 3] = matrix[i];
        spline.curve().transform_control_points(rows);
        return true;
    });
}

} // namespace rkn
