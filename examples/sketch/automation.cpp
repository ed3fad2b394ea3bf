/*
 * Runs the automatic actions of a script and turns what the library proposes into items of the
 * model and lines of text. A run function reads its arguments from the statement and calls the
 * solver, which answers through the callbacks that add_automation_callbacks puts in the table. The
 * automatic callbacks go through accept, which adds a constraint to the model, while the deduced
 * ones only note a line. Both kinds write to the one `told` record; take_proposals empties its
 * lines, so lines not taken after one action turn up with those of the next.
 */
#include "automation.h"

#include <cstdio>
#include <map>
#include <numbers>
#include <utility>

namespace sketch {
namespace {

// One record for the whole program, not one per model, because the callbacks have no other place
// in common to leave their answers.
proposals told;

item& item_at(void* pointer) { return *static_cast<item*>(pointer); }

const std::map<RKN_d_type, const char*> type_words{
    {RKN_DISTANCE, "distance"},
    {RKN_ANGLE, "angle"},
    {RKN_RADIUS, "radius"},
    {RKN_MAJOR_RADIUS, "major_radius"},
    {RKN_MINOR_RADIUS, "minor_radius"},
    {RKN_COINCIDENT, "coincident"},
    {RKN_TANGENT, "tangent"},
    {RKN_PARALLEL, "parallel"},
    {RKN_PERPENDICULAR, "perpendicular"},
    {RKN_CONCENTRIC, "concentric"},
    {RKN_EQUAL_RADIUS, "equal_radius"},
    {RKN_SYMMETRIC, "symmetric"},
    {RKN_MIDPOINT, "midpoint"},
    {RKN_EQUAL_DISTANCE, "equal_distance"},
    {RKN_IDENTICAL, "identical"},
    {RKN_NORMAL, "normal"},
};

// A type without a word still gives readable text: a type whose number is 99 and is not in the map
// becomes "type99".
std::string word_of(RKN_d_type type) {
    const auto found = type_words.find(type);
    return found == type_words.end() ? "type" + std::to_string(type) : found->second;
}

// 17 significant digits bring back exactly the same double when the text is read again. The
// longest result, with sign, point and a three-digit exponent, has 24 characters, so 32 are
// enough.
std::string number_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string statement_of(RKN_d_type type, const std::string& name, const std::vector<item*>& ends) {
    std::string text = word_of(type) + " " + name;
    for (const item* end : ends) text += " " + end->name;
    return text;
}

// Adds what the library proposed, from inside its callback, and notes it as a statement.
void accept(item constraint, const std::vector<item*>& ends, const double* help1 = nullptr,
            const double* help2 = nullptr) {
    // The owner is taken from the first end, so `ends` must hold at least one item.
    model& sketch = *ends.front()->owner;
    constraint.name = "auto" + std::to_string(++told.accepted);
    // The text is made here because the constraint, with its name, is moved away below.
    std::string text = statement_of(constraint.d_type, constraint.name, ends);
    // The model holds angles in radians but the script writes degrees: a value of pi / 2 is noted
    // as 90.
    if (constraint.d_type == RKN_ANGLE)
        text += " " + number_text(constraint.value * 180 / std::numbers::pi);
    else if (constraint.d_type == RKN_DISTANCE || constraint.d_type == RKN_RADIUS ||
             constraint.d_type == RKN_MAJOR_RADIUS || constraint.d_type == RKN_MINOR_RADIUS)
        text += " " + number_text(constraint.value);
    if (constraint.along)
        text += " along " + number_text(constraint.along->x) + " " + number_text(constraint.along->y);
    // The item is kept first and connected last, because the library reads the help points while
    // it makes the constraint. They have to be in the item by then.
    item& added = sketch.keep_unconnected(std::move(constraint));
    const double* help[] = {help1, help2};
    // Where on a circle the library meant a proposal to act: the host keeps it with the dimension it adds,
    // as it keeps the help points of the script.
    for (std::size_t i = 0; i < 2 && i < ends.size(); ++i)
        if (help[i]) added.help_points.emplace_back(ends[i], xy{help[i][0], help[i][1]});
    sketch.connect_kept(added, ends);
    // The library takes only what it proposed; a dimension that it refuses is not kept.
    if (std::holds_alternative<std::monostate>(added.node)) {
        // The record stays in the model, marked so that the report skips it, and the number is
        // given back: if auto3 is refused, the next proposal is auto3 again and the name then
        // leads to the newer item.
        added.erased = true;
        --told.accepted;
        return;
    }
    told.statements.push_back("+ " + text);
}

// Keeps the order and drops null pointers, so the number of ends says how many geometries there
// really are. The model chooses the solver call by that number.
std::vector<item*> items_of(std::initializer_list<void*> pointers) {
    std::vector<item*> ends;
    for (void* pointer : pointers)
        if (pointer) ends.push_back(&item_at(pointer));
    return ends;
}

void automatic_dimension(RKN_d_type type, double value, void*, void*, void* g1, void* g2, const double* help1,
                         const double* help2, double, double) {
    accept({.d_type = type, .value = value}, items_of({g1, g2}), help1, help2);
}

void automatic_dir_dimension(RKN_directed_type, double value, void*, void*, void* g1, void* g2,
                             const double direction[2], void*, void*, const double* help1,
                             const double* help2, double, double) {
    // The direction is copied into the item, where read_directed finds it when the library asks
    // for the direction of this distance.
    accept({.d_type = RKN_DISTANCE, .value = value, .along = xy{direction[0], direction[1]}},
           items_of({g1, g2}), help1, help2);
}

void automatic_constraint(RKN_d_type type, void*, void*, void* g1, void* g2, const double* help1,
                          const double* help2, double, double) {
    accept({.d_type = type}, items_of({g1, g2}), help1, help2);
}

void automatic_constraint3(RKN_d_type type, void*, void*, void*, void* g1, void* g2, void* g3) {
    accept({.d_type = type}, items_of({g1, g2, g3}));
}

// A class of n joins its first member to each of the others.
void automatic_class(RKN_d_type type, int count, void**, void** geometries) {
    if (type == RKN_EQUAL_DISTANCE) {
        // The geometries come in pairs, and the first pair is set equal to each later one. With a
        // count of 6 the loop runs for i = 2 and 4 and joins (0, 1) to (2, 3) and to (4, 5). An
        // odd one left at the end is passed over.
        for (int i = 2; i + 1 < count; i += 2)
            accept({.d_type = type},
                   items_of({geometries[0], geometries[1], geometries[i], geometries[i + 1]}));
        return;
    }
    for (int i = 1; i < count; ++i) accept({.d_type = type}, items_of({geometries[0], geometries[i]}));
}

// Notes the statement only: no item is added to the model, so a deduced name cannot be looked up
// there.
void note_deduced(RKN_d_type type, const std::vector<item*>& ends) {
    told.statements.push_back("+ " + statement_of(type, "deduced" + std::to_string(++told.deduced), ends));
}

void deduced_class(RKN_d_type type, int count, void**, void** geometries) {
    for (int i = 1; i < count; ++i) note_deduced(type, items_of({geometries[0], geometries[i]}));
}

void deduced_constraint(RKN_d_type type, void*, void*, void*, void* g1, void* g2, void* g3, const double*,
                        const double*, double, double) {
    note_deduced(type, items_of({g1, g2, g3}));
}

void deduced_constraint4(RKN_d_type type, void*, void*, void*, void*, void* g1, void* g2, void* g3,
                         void* g4) {
    note_deduced(type, items_of({g1, g2, g3, g4}));
}

const char* name_of(RKN_autodim_status status) {
    constexpr const char* names[] = {"RKN_AUTODIM_NOT_EVALUATED", "RKN_AUTODIM_ABORTED",
                                     "RKN_AUTODIM_COMPLETED"};
    // The value is the index into the list, so the names must stay in the order of the enum. A
    // value outside the list gets the fallback name.
    return status >= 0 && status <= 2 ? names[status] : "RKN_AUTODIM_UNKNOWN";
}

const char* name_of(RKN_check_result result) {
    constexpr const char* names[] = {"RKN_CHECK_POSSIBLE", "RKN_CHECK_UNKNOWN", "RKN_CHECK_NOT_POSSIBLE",
                                     "RKN_CHECK_NOT_EVALUATED"};
    return result >= 0 && result <= 3 ? names[result] : "RKN_CHECK_UNKNOWN";
}

// The kinds that a deduction without one looks for, in this order.
constexpr RKN_d_type deduced_kinds[] = {RKN_IDENTICAL,     RKN_COINCIDENT, RKN_CONCENTRIC,  RKN_PARALLEL,
                                        RKN_PERPENDICULAR, RKN_TANGENT,    RKN_EQUAL_RADIUS};

// Searches the map by its words, the reverse of word_of. An unknown word leaves a complaint on the
// line as well as the empty answer.
std::optional<RKN_d_type> read_kind(statement& line) {
    const std::string word = line.word("a kind of constraint");
    for (const auto& [type, text] : type_words)
        if (word == text) return type;
    line.complain("'" + word + "' is not a kind of constraint");
    return std::nullopt;
}

// Null both for an end that was not given and for an item that the library refused.
g_node* node_of(item* geometry) { return geometry ? geometry->as<g_node>() : nullptr; }

} // namespace

void add_automation_callbacks(RKN_frustum_functions& table) {
    table.automatic_dimension = automatic_dimension;
    table.automatic_dir_dimension = automatic_dir_dimension;
    table.automatic_constraint = automatic_constraint;
    table.automatic_constraint3 = automatic_constraint3;
    table.automatic_class = automatic_class;
    table.deduced_class = deduced_class;
    table.deduced_constraint = deduced_constraint;
    table.deduced_constraint4 = deduced_constraint4;
}

// Only the lines are taken. The counters run on, so names such as auto1 do not come back in a
// later action.
std::vector<std::string> take_proposals() { return std::exchange(told.statements, {}); }

std::optional<std::string> run_autodimension(statement& line, model& sketch) {
    if (!line.complete()) return std::nullopt;
    return name_of(sketch.solver().autodimension());
}

std::optional<std::string> run_autoconstrain(statement& line, model& sketch) {
    // The two are read from left to right, as the declaration orders them: linear first, then
    // angular.
    const double linear = line.number(), angular = line.number();
    if (!line.complete()) return std::nullopt;
    constexpr int all_classes = 1023;
    sketch.solver().autoconstrain(linear, angular, all_classes, nullptr, 0, nullptr, 0, nullptr, 0, nullptr,
                                  0, nullptr, 0, nullptr, 0);
    return "-";
}

std::optional<std::string> run_deduce(statement& line, model& sketch) {
    const double linear = line.number(), angular = line.number();
    const std::optional<RKN_d_type> kind = line.at_end() ? std::nullopt : read_kind(line);
    if (!line.complete()) return std::nullopt;
    // With a kind on the line this is the answer of one call; without one it is the sum over the
    // seven kinds.
    int found = 0;
    if (kind)
        found = sketch.solver().deduce_constraints(linear, angular, *kind);
    else
        for (RKN_d_type each : deduced_kinds)
            found += sketch.solver().deduce_constraints(linear, angular, each);
    return std::to_string(found);
}

std::optional<std::string> run_check(statement& line, model& sketch) {
    const std::optional<RKN_d_type> kind = read_kind(line);
    item* ends[4] = {line.geometry(), nullptr, nullptr, nullptr};
    if (!line.at_end()) ends[1] = line.geometry();
    // Looked for after at most two geometries and before any third is read, since the word would
    // otherwise be taken for the name of a geometry. An empty kind compares unequal to
    // RKN_DISTANCE, so it does not enter this branch.
    if (kind == RKN_DISTANCE && line.accept("along")) {
        const xy along = line.direction();
        double direction[2] = {along.x, along.y};
        if (!line.complete()) return std::nullopt;
        return name_of(sketch.solver().check(node_of(ends[0]), node_of(ends[1]), direction));
    }
    for (int i = 2; i < 4 && !line.at_end(); ++i) ends[i] = line.geometry();
    // The kind is tested here because it is dereferenced just below. Ends that were not given stay
    // null in the call.
    if (!line.complete() || !kind) return std::nullopt;
    return name_of(
        sketch.solver().check(*kind, node_of(ends[0]), node_of(ends[1]), node_of(ends[2]), node_of(ends[3])));
}

} // namespace sketch
