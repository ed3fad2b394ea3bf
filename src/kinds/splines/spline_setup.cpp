/*
 * Turns a record into the settings, conditions, knots and control points of a spline, then fits
 * the curve through the conditions. A field that the record leaves out falls back on the spline's
 * earlier state, or is worked out from the fields already taken. The same refit serves later
 * solves, with live targets in place of stored ones. Conditions, fit records and statuses are
 * matched by position, so their order must not change between the steps of a fit.
 */
#include "kinds/splines/spline_setup.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

#include "geometry/curved/spline_geometry.h"
#include "graph/unknowns/v_node.h"
#include "kinds/splines/fitting/knot_placement.h"
#include "kinds/splines/spline_node.h"
#include "partition/partition.h"

namespace rkn {
namespace {

// Pairs lie flat as x, y, x, y: index 3 reads elements 6 and 7.
vec2 pair_at(const double* pairs, int index) { return {pairs[2 * index], pairs[2 * index + 1]}; }

// Any result other than solved or over-defined is reported as not solved.
RKN_bs_status status_of(fit_result result) {
    if (result == fit_result::solved) return RKN_BS_STATUS_OK;
    return result == fit_result::over_defined ? RKN_BS_STATUS_OVER_DEFINED : RKN_BS_STATUS_NOT_SOLVED;
}

// A direction and a length at one parameter are one first derivative.
void pair_directions_with_lengths(const spline_g_node& spline) {
    // `waiting` is the latest direction or length still without a partner. The scan needs the
    // conditions in order of parameter, since a later parameter ends the wait: a direction at 2
    // pairs with a length at 2, but not with one at 3.
    interpolation_condition* waiting = nullptr;
    for (interpolation_condition* condition : spline.conditions()) {
        // Old pairs are cleared as the scan goes, because a new record may have changed types or
        // parameters.
        condition->partner = nullptr;
        if (waiting && parameter_exceeds(condition->parameter, waiting->parameter)) waiting = nullptr;
        if (condition->type < condition_type::tangent_direction) continue;
        if (waiting && waiting->type != condition->type) {
            condition->partner = waiting;
            std::exchange(waiting, nullptr)->partner = condition;
        } else {
            // A second condition of the same type cannot complete the pair, so it takes the place
            // of the one that waited.
            waiting = condition;
        }
    }
}

// One application of a record to a spline.
class spline_setup {
public:
    // The old shape is read before anything changes, as later steps fall back on it when the
    // spline has already been altered.
    spline_setup(spline_g_node& spline, const RKN_bs_data& record)
        : spline_(spline), record_(record), old_(spline_shape_of(spline)) {}

    // The order matters. Settings give the degree and period that knots need, conditions may
    // decide where knots go, and knots fix the number of control points to which weights,
    // freedoms, nodes and positions are then sized.
    fit_result run(bool creating) {
        take_settings();
        if (record_.mask != 0) spline_.release_points();
        take_conditions(creating);
        take_knots();
        take_weights_and_freedoms();
        take_control_points();
        spline_.attach_points();

        // The curve is set up with whatever points the fit leaves, even when it fails, so the
        // spline always has a complete curve.
        const fit_result result = spline_refit(spline_, shape_, fit_targets::stored);
        spline_.curve().setup(shape_.periodic, rational_, shape_.order, shape_.points, shape_.weights,
                              shape_.knots, creating);
        // Internal nodes take their place from the fitted curve; other nodes are not moved here.
        for (int i = 0; i < count(); ++i)
            if (g_node* node = spline_.control_point_node(i); node && node->is_internal())
                node->geometry().set_point(shape_.points[i]);
        return result;
    }

private:
    // An array of the record may be read only after this test, since the mask alone tells which
    // fields are filled.
    bool gives(unsigned field) const { return (record_.mask & field) != 0; }
    // Valid only once take_knots has run: 10 knots at order 4 make 6 control points.
    int count() const { return static_cast<int>(shape_.knots.size()) - shape_.order; }

    void take_settings() {
        // The spline's mask gathers the fields of successive records, while gives() looks at the
        // present one alone.
        spline_.given_mask |= record_.mask;
        if (gives(RKN_BS_RIGIDITY)) spline_.rigidity = record_.rigidity;
        if (gives(RKN_BS_DEPENDENCE)) spline_.dependence = record_.dependence;
        if (gives(RKN_BS_SOLVING_MODE)) spline_.solving_mode = record_.solving_mode;
        if (gives(RKN_BS_PARAMETERISATION)) spline_.parameterisation = record_.parameterisation;
        shape_.periodic =
            gives(RKN_BS_PERIODICITY) ? record_.periodicity == RKN_BS_PERIODICITY_PER : old_.periodic;
        // The order is one more than the degree, so a cubic has order 4.
        shape_.order = gives(RKN_BS_DEGREE) ? record_.degree + 1 : old_.order;
        rational_ = gives(RKN_BS_RATIONALITY) ? record_.rationality == RKN_BS_RATIONALITY_RAT
                                              : spline_.curve().is_rational();
    }

    void take_conditions(bool creating) {
        // A new number of conditions replaces all of them with blank ones; with the same number,
        // each keeps what the record does not mention.
        if (gives(RKN_BS_INTERP_N) && record_.interp_n != spline_.condition_count()) make_blank_conditions();
        period_end_ = spline_.period_end_parameter();
        // The period ends at one extra parameter after those of the conditions: with 5 conditions
        // it is element 5. The conditions must therefore have their new count by now.
        if (shape_.periodic && gives(RKN_BS_INTERP_PARAMETERS) && spline_.condition_count() > 0)
            period_end_ = record_.interp_parameters[spline_.condition_count()];
        spline_.set_period_end_parameter(period_end_);

        for (interpolation_condition* condition : spline_.conditions()) {
            // The record is read at the condition's own index, not at its place in this loop,
            // because the list may be in another order than the host's arrays.
            condition->assign(overridden(*condition, condition->index));
            if (condition->point && !condition->point->is_internal())
                condition->point->propagate_geometry(false);
            // At creation, or when vectors were just given, only points are read again, so the
            // given vectors survive.
            condition->refresh_vector(creating || gives(RKN_BS_INTERP_VECTORS));
        }
        // The parameters are new, so the conditions are indexed again before the pairing that
        // relies on their order.
        spline_.index_conditions();
        pair_directions_with_lengths(spline_);
    }

    void make_blank_conditions() {
        condition_record blank;
        // A record that gives nodes but no types means points; with another type the nodes would
        // be ignored in overridden().
        if (gives(RKN_BS_INTERP_G_NODES)) blank.type = condition_type::through_point;
        std::vector<std::unique_ptr<interpolation_condition>> conditions;
        for (int i = 0; i < record_.interp_n; ++i)
            conditions.push_back(std::make_unique<interpolation_condition>(spline_, i, blank));
        spline_.set_conditions(std::move(conditions));
    }

    condition_record overridden(condition_record values, int i) const {
        // The type is settled first, as the fields below are read according to it.
        if (gives(RKN_BS_INTERP_TYPES)) values.type = static_cast<condition_type>(record_.interp_types[i]);
        if (gives(RKN_BS_INTERP_PARAMETERS)) values.parameter = record_.interp_parameters[i];
        if (gives(RKN_BS_INTERP_WEIGHTS)) values.weight = record_.interp_weights[i];
        if (gives(RKN_BS_INTERP_DURATIONS))
            values.duration = static_cast<condition_duration>(record_.interp_durations[i]);
        // A condition on a vector lets go of its point, and one on a point ignores the record's
        // vectors.
        if (values.type != condition_type::through_point) {
            values.point = nullptr;
            if (gives(RKN_BS_INTERP_VECTORS)) values.vector = pair_at(record_.interp_vectors, i);
        } else if (gives(RKN_BS_INTERP_G_NODES)) {
            values.point = record_.interp_g_nodes[i];
        }
        // Each condition has two places for variables: condition 3 has elements 6 and 7. The
        // second is read only where the type makes two equations.
        if (gives(RKN_BS_INTERP_V_NODES) && !is_point_condition(values.type)) {
            values.host_variable_a = record_.interp_v_nodes[2 * i];
            if (equation_count(values.type) == 2) values.host_variable_b = record_.interp_v_nodes[2 * i + 1];
        }
        return values;
    }

    void take_knots() {
        // Where the number of control points has been given, it decides the number of knots: 6
        // points at order 4 need 10. Otherwise the knots are placed to suit the conditions, and
        // the number of points follows from them.
        if (spline_.was_given(RKN_BS_CP_N)) {
            const int points = gives(RKN_BS_CP_N) ? record_.cp_n : static_cast<int>(old_.points.size());
            shape_.knots.resize(points + shape_.order);
        } else {
            shape_.knots = spline_place_knots(fit_conditions_of(spline_), shape_.order,
                                              shape_.periodic ? std::optional(period_end_) : std::nullopt);
        }
        // Exactly as many knots are copied as were just sized. Knots given by an earlier record
        // outlast a record without any.
        if (gives(RKN_BS_KNOT_VECTOR))
            std::copy_n(record_.knot_vector, shape_.knots.size(), shape_.knots.begin());
        else if (spline_.was_given(RKN_BS_KNOT_VECTOR))
            shape_.knots = old_.knots;
    }

    // Old weights last only while the curve is rational. Points without a weight get 1, and points
    // without a freedom are free, so both lists end with one entry for each control point.
    void take_weights_and_freedoms() {
        if (gives(RKN_BS_CP_WEIGHTS))
            shape_.weights.assign(record_.cp_weights, record_.cp_weights + count());
        else if (rational_)
            shape_.weights = old_.weights;
        shape_.weights.resize(count(), 1.0);
        if (gives(RKN_BS_CP_FREEDOMS))
            spline_.control_point_freedoms.assign(record_.cp_freedoms, record_.cp_freedoms + count());
        spline_.control_point_freedoms.resize(count(), RKN_BS_CP_FREEDOM_FREE);
    }

    void take_control_points() {
        if (gives(RKN_BS_CP_G_NODES))
            spline_.control_point_nodes.assign(record_.cp_g_nodes, record_.cp_g_nodes + count());
        spline_.control_point_nodes.resize(count());

        std::vector<std::optional<vec2>> known(count());
        // Nodes just given are read in any case. Nodes kept from before count only where they
        // define the spline and no vectors were given; under conditions they would merely repeat
        // the last fit.
        const bool reads_nodes =
            gives(RKN_BS_CP_G_NODES) || (!gives(RKN_BS_CP_VECTORS) && !spline_.is_interp_dependent());
        for (int i = 0; i < count(); ++i) {
            // Where both are given, a node's position goes before the vector at the same index.
            if (g_node* node = spline_.control_point_node(i); reads_nodes && node && !node->is_internal()) {
                node->propagate_geometry(false);
                known[i] = node->geometry().point_point();
            } else if (gives(RKN_BS_CP_VECTORS)) {
                known[i] = pair_at(record_.cp_vectors, i);
            }
        }
        // Known positions replace the guesses; the rest only give the fit somewhere to start.
        shape_.points = guessed_points(known);
        for (int i = 0; i < count(); ++i) shape_.points[i] = known[i].value_or(shape_.points[i]);
    }

    std::vector<vec2> guessed_points(std::span<const std::optional<vec2>> known) const {
        // Points of the right number are the nearest start, so they are kept before anything is
        // invented.
        if (std::ssize(old_.points) == count()) return old_.points;
        const box& bounds = spline_.owner_partition()->settings().extent;
        // An extent of no size would put every guess in one place, so 1 is used instead.
        const double extent = bounds.size() > 0 ? bounds.size() : 1.0;
        if (gives(RKN_BS_CP_G_NODES) && !spline_.is_interp_dependent())
            return spline_fill_control_point_gaps(known, extent);
        return spline_initial_control_points(shape_, fit_conditions_of(spline_), period_end_, extent);
    }

    spline_g_node& spline_;
    const RKN_bs_data& record_;
    const spline_shape old_;
    spline_shape shape_;
    bool rational_ = false;
    double period_end_ = 0.0;
};

// From this index on, the control points repeat the first ones.
int first_repeated_point(const spline_g_node& spline, const spline_shape& shape) {
    // The number of points as an answer means that none repeat. A periodic cubic with 10 points
    // has its tail at 7, so points 7, 8 and 9 repeat 0, 1 and 2.
    const int count = static_cast<int>(shape.points.size()), degree = shape.order - 1, tail = count - degree;
    if (!spline.was_given(RKN_BS_CP_N)) return shape.periodic ? tail : count;
    if (spline.was_given(RKN_BS_CP_G_NODES)) {
        for (int i = 0; i < degree; ++i) {
            // A missing node on either side proves nothing; only two different nodes rule out the
            // repeat.
            const g_node *first = spline.control_point_node(i), *again = spline.control_point_node(tail + i);
            if (first && again && first != again) return count;
        }
        return shape.periodic ? tail : count;
    }
    if (!spline.was_given(RKN_BS_CP_VECTORS)) return count;
    const auto same = [&](int i, int j) { return distance(shape.points[i], shape.points[j]) < res_linear(); };
    // With vectors alone, the repeat starts at the first point from the tail on that coincides
    // with point 0.
    int repeat = tail;
    while (repeat < count && !same(repeat, 0)) ++repeat;
    // All the points after it must match in step. Of 8 points, if 6 meets 0 then 7 must meet 1, or
    // nothing is taken to repeat.
    for (int i = repeat; i < count; ++i)
        if (!same(i, i - repeat)) return count;
    return repeat;
}

} // namespace

RKN_bs_status spline_setup_from_record(spline_g_node& spline, const RKN_bs_data* record, bool creating) {
    // An empty mask stands in for a missing record. It must outlive the setup, which keeps a
    // reference to it.
    const RKN_bs_data nothing{};
    return status_of(spline_setup(spline, record ? *record : nothing).run(creating));
}

spline_shape spline_shape_of(const spline_g_node& spline) {
    const spline_geometry& curve = spline.curve();
    spline_shape shape;
    shape.periodic = spline.is_periodic();
    shape.order = curve.order();
    for (int i = 0; i < curve.control_point_count(); ++i) {
        shape.points.push_back(curve.control_point(i, coords::base));
        shape.weights.push_back(curve.weight(i));
    }
    for (int j = 0; j < curve.knot_count(); ++j) shape.knots.push_back(curve.knot(j));
    return shape;
}

std::vector<fit_condition> fit_conditions_of(const spline_g_node& spline) {
    std::vector<fit_condition> records;
    for (const interpolation_condition* condition : spline.conditions())
        records.push_back({condition->type, condition->parameter, condition->vector, condition->weight});
    return records;
}

std::vector<control_point_role> spline_control_point_roles(const spline_g_node& spline,
                                                           const spline_shape& shape) {
    const int repeat = first_repeated_point(spline, shape);
    std::vector<control_point_role> roles;
    std::unordered_map<const g_node*, int> numbers;
    int next = 0;
    for (int i = 0; i < std::ssize(shape.points); ++i) {
        // Points on one node share a number: nodes A, B, A, C get 0, 1, 0, 2. A point without a
        // node gets a new number, and a repeated point takes that of the point it repeats.
        int number = next;
        if (i >= repeat)
            number = roles[i - repeat].distinct;
        else if (const g_node* node = spline.control_point_node(i))
            number = numbers.try_emplace(node, next).first->second;
        // The next number moves on only when it was used, so the numbers have no gaps.
        if (number == next) ++next;
        roles.push_back({number, spline.control_point_is_fixed(i)});
    }
    return roles;
}

fit_result spline_refit(spline_g_node& spline, spline_shape& shape, fit_targets targets) {
    const std::vector<interpolation_condition*>& conditions = spline.conditions();
    // Without conditions there is nothing to meet, and the shape stays as given.
    if (conditions.empty()) return fit_result::solved;
    const bool live = targets == fit_targets::live;
    const auto target_of = [&](const interpolation_condition& c) {
        return live ? c.target_value() : c.vector;
    };
    std::vector<fit_condition> records = fit_conditions_of(spline);
    const std::vector<control_point_role> roles = spline_control_point_roles(spline, shape);
    const condition_balance balance = spline_condition_balance(roles, records);

    for (std::size_t i = 0; i < conditions.size(); ++i) {
        fit_condition& record = records[i];
        record.target = target_of(*conditions[i]);
        // Where conditions define the spline, none is left out; otherwise those that the balance
        // removed are.
        record.skip = !spline.is_interp_dependent() && balance.statuses[i] == condition_status::removed;
        if (!conditions[i]->partner) continue;
        // The length gives up its own rows, and the direction carries both as a first derivative:
        // length 10 along (0, 2) becomes (0, 10).
        record.skip |= record.type == condition_type::tangent_length;
        record.type = condition_type::first_derivative;
        record.target = target_of(*conditions[i]->partner).x * unit(record.target);
    }
    // Too many conditions for the free points are reported without a fit, which leaves the shape
    // untouched.
    const fit_result result = balance.spare_freedoms < 0 ? fit_result::over_defined
                                                         : spline.fitter.fit(shape, roles, records, live);
    // A live fit leaves the statuses alone, so they still describe the last fit to stored vectors.
    if (live) return result;
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        // A failure of the whole fit overrides the separate status of each condition.
        conditions[i]->status = balance.statuses[i];
        if (result == fit_result::over_defined) conditions[i]->status = condition_status::over_defined;
        if (result == fit_result::not_solved) conditions[i]->status = condition_status::not_solved;
    }
    return result;
}

} // namespace rkn
