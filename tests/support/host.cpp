/*
 * Stands in for the application that owns the geometry: it keeps the items, answers the solver's
 * callbacks about them and adds geometry and constraints for the tests. The solver knows an item
 * by its address, and each callback casts that address back, reading simple values from the item
 * and the rest from its extras through host::more(). The constructor installs the callbacks before
 * it runs the script. Helpers such as add_curve() and constrain() store an item with its extras
 * first and then hand it to the solver.
 */
#include "support/host.h"

#include "sketch/report.h"

#include <gtest/gtest.h>

namespace rkn::test {
namespace {

item& item_at(void* pointer) { return *static_cast<item*>(pointer); }

using sketch::unless_refused;

// A null target means that the caller does not want this value.
void copy_out(vec2 from, double* to) {
    if (to) to[0] = from.x, to[1] = from.y;
}

// A curve's item holds its movement: the origin has gone to its point, and the x axis to its direction.
curve_point moved_curve_at(void* g, double t, RKN_discontinuity_side side) {
    const item& curve = item_at(g);
    const vec2 axis{curve.direction.x, curve.direction.y};
    // Expresses a drawn vector in the moved axes. With direction (0, 1) and point (5, 0), the
    // drawn point (2, 0) turns to (0, 2) and lands on (5, 2). Derivatives are turned but not
    // shifted.
    const auto turned = [&](vec2 v) { return v.x * axis + v.y * left_of(axis); };
    const curve_point drawn = host::more(g).curve.at(t, side);
    return {turned(drawn.point) + vec2{curve.point.x, curve.point.y}, turned(drawn.first),
            turned(drawn.second)};
}

void copy_out(const curve_point& from, double* point, double* first, double* second) {
    copy_out(from.point, point), copy_out(from.first, first), copy_out(from.second, second);
}

// Writes the value and answers 1, or answers 0 and leaves the target untouched.
int give(std::optional<double> value, double* to) { return value ? *to = *value, 1 : 0; }

void add_curve_callbacks(RKN_frustum_functions& table) {
    // Relies on the table already holding the line callback, which replace_callbacks() ensures by
    // fetching the current table first.
    table.parametric_direction = table.line_direction;
    table.parametric_period = [](void* g) { return host::more(g).curve.period; };
    table.parametric_limits = [](double* lower, double* upper, void* g) {
        const auto& limits = host::more(g).curve.limits;
        return limits ? *lower = limits->lower, *upper = limits->upper, 1 : 0;
    };
    // At a corner the plain evaluator answers for the upper side; the discontinuity callback below
    // lets the solver choose the side.
    table.parametric_evaluator = [](double* point, double* first, double* second, void* g, double t) {
        copy_out(moved_curve_at(g, t, RKN_DS_UPPER), point, first, second);
    };
    table.parametric_n_discons = [](void* g) { return static_cast<int>(host::more(g).curve.corners.size()); };
    // The solver counts corners from 1, the vector from 0.
    table.parametric_discon_data = [](double* t, double* point, double* first, double* second, void* g,
                                      int index, RKN_discontinuity_side side) {
        *t = host::more(g).curve.corners.at(index - 1);
        copy_out(moved_curve_at(g, *t, side), point, first, second);
    };
    table.parametric_regenerate = [](void* g) {
        if (host::more(g).curve.regenerate) host::more(g).curve.regenerate();
    };
    table.offset_orientation = [](void* g, void*) { return host::more(g).offset_side; };
    table.offset_distance = [](void* g, void*) { return item_at(g).value; };
    // Writes to the same two places that the orientation and distance callbacks read, so the
    // solver's new values are what it hears next.
    table.update_offset_data = [](void* g, void*, RKN_offset_side side, double distance, int) {
        host::more(g).offset_side = side, item_at(g).value = distance;
    };
}

void add_help_callbacks(RKN_frustum_functions& table) {
    table.dimension_point = [](double* point, void* d, void* g) {
        const auto& points = host::more(d).help_points;
        return points.contains(g) ? copy_out(points.at(g), point), 1 : 0;
    };
    table.dimension_point_update = [](const double* point, void* d, void* g) {
        host::more(d).help_points[g] = {point[0], point[1]};
    };
    // The key is an ordered pair: a point saved for g and other is not found for other and g.
    table.equal_distance_dimension_point = [](double* point, void* d, void* g, void* other) {
        const auto& points = host::more(d).pair_help_points;
        const auto found = points.find({g, other});
        return found != points.end() ? copy_out(found->second, point), 1 : 0;
    };
    table.equal_distance_dimension_point_update = [](const double* point, void* d, void* g, void* other) {
        host::more(d).pair_help_points[{g, other}] = {point[0], point[1]};
    };
    // A parameter stored for this very geometry wins over the single one on the constraint's item.
    table.dimension_parameter = [](void* d, void* g) {
        const auto& parameters = host::more(d).help_parameters;
        return parameters.contains(g) ? parameters.at(g) : item_at(d).help_parameter;
    };
    // Writes to whichever place the reading callback would use, so a parameter without an entry of
    // its own stays on the item.
    table.dimension_parameter_update = [](double t, void* d, void* g) {
        auto& parameters = host::more(d).help_parameters;
        (parameters.contains(g) ? parameters.at(g) : item_at(d).help_parameter) = t;
    };
    // With no stored parameter the answer is the vector kind, and t is left unset.
    table.ellipse_dimension_parameter = [](void* d, void* g, double* t) {
        const auto& parameters = host::more(d).help_parameters;
        if (!parameters.contains(g)) return RKN_ELLIPSE_PARAMETER_VECTOR;
        return *t = parameters.at(g), RKN_ELLIPSE_PARAMETER_PARAMETER;
    };
    table.dimension_parameters = [](void* d, double* pair) {
        std::copy_n(host::more(d).parameter_pair, 2, pair);
    };
    table.dimension_parameters_update = [](void* d, const double* pair) {
        std::copy_n(pair, 2, host::more(d).parameter_pair);
    };
}

// The constant of a linear equation is its item's value, and a coefficient the value of the term's item.
void add_equation_callbacks(RKN_frustum_functions& table) {
    table.equation_type = [](void* e) {
        const extras& relation = host::more(e);
        // The residual is looked at first, so a relation with both a residual and bounds counts as
        // non-linear. One bound is enough for an inequality.
        return relation.residual                      ? RKN_NON_LINEAR_EQUATION
               : relation.minimum || relation.maximum ? RKN_INEQUALITY
                                                      : RKN_LINEAR_EQUATION;
    };
    table.equation_constant_value = [](void* e) { return item_at(e).value; };
    table.equation_coefficient_value = [](void*, void*, void* term) { return item_at(term).value; };
    // Calls the stored function, so it must be set; an empty result from it is reported as a
    // failure to evaluate.
    table.equation_residual = [](void* e, double* residual) {
        return give(host::more(e).residual(), residual) ? RKN_EQUATION_OK : RKN_EQUATION_FAIL;
    };
    table.inequality_minimum = [](double* bound, void* e) { return give(host::more(e).minimum, bound); };
    table.inequality_maximum = [](double* bound, void* e) { return give(host::more(e).maximum, bound); };
}

} // namespace

host::host(std::string_view script) {
    replace_callbacks([](RKN_frustum_functions& table) {
        add_curve_callbacks(table);
        add_help_callbacks(table);
        add_equation_callbacks(table);
        // Any debug message from the solver fails the running test without stopping it.
        table.debug_message = [](RKN_debug_message_type, const char* text, const char* detail) {
            ADD_FAILURE() << text << " " << detail;
        };
    });
    run(script);
}

// Returns the result of the last line that carried out an action, or nothing if none did. A faulty
// line fails the test, but the lines after it still run.
std::optional<RKN_evaluation_type> host::run(std::string_view script) {
    std::optional<RKN_evaluation_type> last;
    while (!script.empty()) {
        const std::string_view line = script.substr(0, script.find('\n'));
        // The extra one is the line break; the minimum covers a last line without one.
        script.remove_prefix(std::min(line.size() + 1, script.size()));
        const sketch::line_outcome outcome = sketch::run_line(*this, line);
        EXPECT_EQ(outcome.fault, "") << line;
        if (outcome.action) last = outcome.action->result;
    }
    return last;
}

// Fetches the whole table, changes it and registers it again, so callbacks that `change` does not
// touch stay in force.
void host::replace_callbacks(const std::function<void(RKN_frustum_functions&)>& change) {
    RKN_frustum_functions table;
    solver().enquire_frustum_functions(&table);
    change(table);
    solver().register_frustum_functions(&table);
}

// An unknown name ends the whole test program, so callers can use the reference without a check.
item& host::operator[](const std::string& name) const {
    item* found = find(name);
    if (found) return *found;
    std::fprintf(stderr, "the test names no item '%s'\n", name.c_str());
    std::abort();
}

// The item's owner must be a host. Looking up an item that has no extras yet creates default ones,
// so items made by a script can be asked as well.
extras& host::more(void* pointer) { return static_cast<host*>(item_at(pointer).owner)->extras_[pointer]; }

curve_point host::on_curve(const std::string& name, double t) {
    // A parametric curve is computed here from its item, without the solver; other names must be
    // splines.
    if ((*this)[name].g_type == RKN_PARAMETRIC) return moved_curve_at(&(*this)[name], t, RKN_DS_UPPER);
    double v[6] = {};
    EXPECT_EQ(solver().spline_evaluator(g(name), t, 2, RKN_DS_UPPER, v), RKN_BS_STATUS_OK);
    return {{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}};
}

std::string host::status(const std::string& name) { return sketch::status_name(*this, (*this)[name]); }

std::vector<std::string> host::unsolved() {
    std::vector<std::string> found;
    for (const item& one : items()) {
        // Erased items and plain geometry have no verdict of interest. A constraint or equation is
        // listed with its status unless that is D_SOLVED or begins with D_BETWEEN.
        if (one.erased || (one.role != sketch::role::constraint && one.role != sketch::role::equation))
            continue;
        const std::string verdict = sketch::status_name(*this, one);
        if (verdict != "D_SOLVED" && !verdict.starts_with("D_BETWEEN"))
            found.push_back(one.name + " " + verdict);
    }
    return found;
}

item& host::add_item(item made, sketch::role role, extras details) {
    item& kept = keep(std::move(made), role);
    // The extras are in place before the functions below pass the item to the solver, so a
    // callback made during that call already finds them.
    extras_[&kept] = std::move(details);
    return kept;
}

item& host::add_curve(std::string name, curve_shape shape) {
    item& kept = add_item({.name = std::move(name), .g_type = RKN_PARAMETRIC}, sketch::role::group,
                          {.curve = std::move(shape)});
    kept.node = unless_refused(solver().add_g(&kept));
    return kept;
}

item& host::add_offset(std::string name, const std::string& base, RKN_offset_side side, double distance) {
    // The side goes into the extras and the distance into the item's value, where the offset
    // callbacks look for them.
    item& kept =
        add_item({.name = std::move(name), .value = distance}, sketch::role::group, {.offset_side = side});
    kept.node = unless_refused(solver().add_offset_g(&kept, g(base)));
    return kept;
}

item& host::add_spline(std::string name, RKN_bs_data& data, RKN_bs_status* status) {
    item& kept = add_item({.name = std::move(name), .g_type = RKN_SPLINE}, sketch::role::group);
    kept.node = unless_refused(solver().add_spline_g(&kept, &data, status));
    return kept;
}

item& host::constrain(std::string name, RKN_d_type type, const std::vector<std::string>& ends, double value,
                      extras details) {
    item& kept = add_item({.name = std::move(name), .d_type = type, .value = value}, sketch::role::constraint,
                          std::move(details));
    std::vector<item*> geometry;
    // The names are looked up in the order given, and an unknown one aborts.
    for (const std::string& end : ends) geometry.push_back(&(*this)[end]);
    return connect(kept, geometry);
}

// The extras decide through the equation type callback whether this is non-linear, an inequality
// or linear. The equation node must exist before variables can join it, and each variable's own
// item serves as its term.
item& host::add_relation(std::string name, const std::vector<std::string>& variables, extras details) {
    item& kept = add_item({.name = std::move(name)}, sketch::role::equation, std::move(details));
    kept.node = unless_refused(solver().add_e(&kept));
    for (const std::string& variable : variables)
        solver().add_v_to_e(&(*this)[variable], kept.as<e_node>(), (*this)[variable].as<v_node>());
    return kept;
}

extras at_parameter(host& h, const std::string& curve, double t) {
    // Keyed by the curve's address, as the help parameter callbacks expect.
    return {.help_parameters = {{&h[curve], t}}};
}

item& equal_parameter(host& h, const std::string& name, const std::string& curve, const std::string& first,
                      const std::string& second) {
    p_node* a = h.solver().parameter_node(nullptr, h.g(curve), h.d(first));
    p_node* b = h.solver().parameter_node(nullptr, h.g(curve), h.d(second));
    item& same = h.add_item({.name = name, .d_type = RKN_EQUAL_PARAMETER});
    // If either parameter node is missing, no constraint is added and the item comes back without
    // a node being assigned here.
    if (a && b) same.node = h.solver().add_d(&same, a, b);
    return same;
}

} // namespace rkn::test
