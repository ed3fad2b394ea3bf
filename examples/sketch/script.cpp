#include "script.h"

#include "automation.h"
#include "statement.h"

#include <chrono>
#include <map>
#include <numbers>
#include <utility>

namespace sketch {
namespace {

struct constraint_word {
    RKN_d_type type;
    int ends;
    bool has_value = false;
};

const std::map<std::string, RKN_g_type> shape_words{
    {"point", RKN_POINT}, {"line", RKN_LINE}, {"circle", RKN_CIRCLE}, {"ellipse", RKN_ELLIPSE}};

const std::map<std::string, constraint_word> constraint_words{
    {"distance", {RKN_DISTANCE, 2, true}},
    {"angle", {RKN_ANGLE, 2, true}},
    {"radius", {RKN_RADIUS, 1, true}},
    {"major_radius", {RKN_MAJOR_RADIUS, 1, true}},
    {"minor_radius", {RKN_MINOR_RADIUS, 1, true}},
    {"coincident", {RKN_COINCIDENT, 2}},
    {"tangent", {RKN_TANGENT, 2}},
    {"parallel", {RKN_PARALLEL, 2}},
    {"perpendicular", {RKN_PERPENDICULAR, 2}},
    {"concentric", {RKN_CONCENTRIC, 2}},
    {"equal_radius", {RKN_EQUAL_RADIUS, 2}},
    {"symmetric", {RKN_SYMMETRIC, 3}},
    {"midpoint", {RKN_MIDPOINT, 3}},
    {"equal_distance", {RKN_EQUAL_DISTANCE, 4}},
    {"patterned", {RKN_PATTERNED, 3, true}},
};

const std::map<std::string, RKN_solving_mode> mode_words{{"standard", RKN_STANDARD_SOLVE},
                                                         {"minimum_move", RKN_MINIMUM_MOVE_SOLVE},
                                                         {"relaxation", RKN_RELAXATION_SOLVE},
                                                         {"weighted", RKN_WEIGHTED_STANDARD_SOLVE}};

// ---- Building ----

void read_shape(statement& line, model& sketch, RKN_g_type type) {
    item shape{.name = line.new_name(), .g_type = type, .point = line.position()};
    if (type == RKN_LINE || type == RKN_ELLIPSE) shape.direction = line.direction();
    if (type == RKN_CIRCLE || type == RKN_ELLIPSE) shape.radius = line.number();
    if (type == RKN_ELLIPSE) shape.minor_radius = line.number();
    if (line.complete()) sketch.add_shape(std::move(shape));
}

void read_spline(statement& line, model& sketch) {
    const std::string name = line.new_name();
    const int degree = line.whole_number();
    const std::vector<item*> control_points = line.geometry_to_the_end();
    if (line.complete()) sketch.add_spline(name, degree, control_points);
}

template <RKN_g_type Type>
void read_set(statement& line, model& sketch) {
    const std::string name = line.new_name();
    const std::vector<item*> members = line.geometry_to_the_end();
    if (line.complete()) sketch.add_set(name, Type, members);
}

void read_pattern(statement& line, model& sketch) {
    const std::string name = line.new_name();
    item* reference = line.geometry();
    if (line.complete()) sketch.add_pattern(name, *reference);
}

// The library's `fix` toggles, and a script's does not.
void read_fix(statement& line, model& sketch) {
    const std::vector<item*> geometry = line.geometry_to_the_end();
    if (!line.complete()) return;
    for (item* one : geometry)
        if (!std::exchange(one->fixed, true)) sketch.solver().fix(one->as<g_node>());
}

double read_value(statement& line, RKN_d_type type) {
    if (type == RKN_PATTERNED) return line.whole_number();
    return type == RKN_ANGLE ? line.number() / 180 * std::numbers::pi : line.number();
}

void read_constraint(statement& line, model& sketch, constraint_word kind) {
    item constraint{.name = line.new_name(), .d_type = kind.type};
    std::vector<item*> ends(kind.ends);
    for (item*& end : ends) end = line.geometry();
    if (kind.has_value) constraint.value = read_value(line, kind.type);
    if (kind.type == RKN_DISTANCE && line.accept("along")) constraint.along = line.direction();
    if (line.accept("at")) constraint.help_parameter = line.number();
    if (line.complete()) sketch.add_constraint(std::move(constraint), ends);
}

// Before its constraint or after it.
void read_help(statement& line, model& sketch) {
    const std::string constraint = line.word("a constraint");
    item* geometry = line.geometry();
    const xy point = line.position();
    if (geometry && geometry->g_type != RKN_CIRCLE && geometry->g_type != RKN_ELLIPSE)
        line.complain("a help point lies on a circle or an ellipse");
    if (line.complete()) sketch.add_help_point(constraint, *geometry, point);
}

void read_variable(statement& line, model& sketch) {
    const std::string name = line.new_name();
    item* dimension = line.accept("of") ? line.known(role::constraint, "a dimension") : nullptr;
    const double start = dimension ? 0 : line.number();
    if (line.complete()) dimension ? sketch.add_variable(name, *dimension) : sketch.add_variable(name, start);
}

void read_equation(statement& line, model& sketch) {
    const std::string name = line.new_name();
    const double constant = line.number();
    std::vector<term> terms;
    while (!line.at_end()) terms.push_back({line.number(), line.known(role::variable, "a variable")});
    if (line.complete()) sketch.add_equation(name, constant, terms);
}

void read_change(statement& line, model&) {
    item* dimension = line.known(role::constraint, "a dimension");
    const double value = dimension ? read_value(line, dimension->d_type) : 0;
    if (line.complete()) dimension->value = value;
}

void read_erase(statement& line, model& sketch) {
    item* erased = line.known_item();
    if (line.complete()) sketch.erase(*erased);
}

const std::map<std::string, void (*)(statement&, model&)> other_words{
    {"spline", read_spline},     {"set", read_set<RKN_SET>}, {"scalable_set", read_set<RKN_SCALABLE_SET>},
    {"pattern", read_pattern},   {"fix", read_fix},          {"variable", read_variable},
    {"equation", read_equation}, {"change", read_change},    {"erase", read_erase},
    {"help", read_help},
};

// ---- Actions ----

RKN_solving_mode read_mode(statement& line) {
    const std::string word = line.at_end() ? "standard" : line.word("a mode");
    if (const auto found = mode_words.find(word); found != mode_words.end()) return found->second;
    line.complain("'" + word + "' is not a solving mode");
    return RKN_STANDARD_SOLVE;
}

using outcome = std::optional<RKN_evaluation_type>;

outcome run_evaluate(statement& line, model& sketch) {
    const RKN_solving_mode mode = read_mode(line);
    return line.complete() ? sketch.solver().evaluate(0, nullptr, mode) : outcome();
}

outcome run_re_evaluate(statement& line, model& sketch) {
    const RKN_solving_mode mode = read_mode(line);
    return line.complete() ? sketch.solver().re_evaluate(0, nullptr, 1, mode) : outcome();
}

outcome run_drag(statement& line, model& sketch) {
    const item* dragged = line.geometry();
    const xy total = line.position();
    const int steps = line.whole_number();
    const RKN_solving_mode mode = read_mode(line);
    if (steps < 1) line.complain("a drag takes at least one step");
    if (!line.complete()) return {};

    g_node* node = dragged->as<g_node>();
    if (node) sketch.solver().reset(node); // or this would go on with the drag before
    RKN_dragging_transformation kind = RKN_DT_TRANSLATION;
    outcome last;
    for (int i = 1; i <= steps && node; ++i) {
        double so_far[3][3] = {{1, 0, total.x * i / steps}, {0, 1, total.y * i / steps}, {0, 0, 1}};
        double(*matrix)[3] = so_far;
        last = sketch.solver().dynamic_evaluate(1, &node, &matrix, nullptr, &kind, nullptr, RKN_DRAG_POSSIBLE,
                                                mode);
    }
    return last;
}

outcome run_undo(statement& line, model& sketch) {
    if (line.complete()) sketch.solver().undo_evaluation(RKN_UNDO_TO_PREVIOUS);
    return {};
}

const std::map<std::string, outcome (*)(statement&, model&)> action_words{
    {"evaluate", run_evaluate}, {"re_evaluate", run_re_evaluate}, {"drag", run_drag}, {"undo", run_undo}};

const std::map<std::string, std::optional<std::string> (*)(statement&, model&)> automatic_words{
    {"autodimension", run_autodimension},
    {"autoconstrain", run_autoconstrain},
    {"deduce", run_deduce},
    {"check", run_check}};

action_result run_action(const std::string& verb, statement& line, model& sketch) {
    const auto start = std::chrono::steady_clock::now();
    const outcome result = action_words.at(verb)(line, sketch);
    return {verb, result, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

action_result run_automatic_action(const std::string& verb, statement& line, model& sketch) {
    take_proposals();
    const auto start = std::chrono::steady_clock::now();
    std::optional<std::string> answer = automatic_words.at(verb)(line, sketch);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {.action = verb, .seconds = seconds, .answer = std::move(answer), .proposed = take_proposals()};
}

} // namespace

line_outcome run_line(model& sketch, std::string_view text) {
    statement line(text, sketch);
    if (line.at_end()) return {};
    const std::string verb = line.word("a statement");
    std::optional<action_result> action;
    if (shape_words.contains(verb))
        read_shape(line, sketch, shape_words.at(verb));
    else if (constraint_words.contains(verb))
        read_constraint(line, sketch, constraint_words.at(verb));
    else if (other_words.contains(verb))
        other_words.at(verb)(line, sketch);
    else if (action_words.contains(verb))
        action = run_action(verb, line, sketch);
    else if (automatic_words.contains(verb))
        action = run_automatic_action(verb, line, sketch);
    else
        line.complain("unknown statement '" + verb + "'");
    return line.fault().empty() ? line_outcome{.action = action} : line_outcome{line.fault()};
}

} // namespace sketch
