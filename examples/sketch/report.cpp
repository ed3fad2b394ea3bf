/*
 * Prints the state of the sketch after an action, one line for the action and one for each living
 * item. Names of statuses come from overloads of name_of, chosen by the type that the solver
 * answers, and the numbers come from the item or, for a variable, from the solver. Nothing is kept
 * between reports, so each shows the model as it stands at the call.
 */
#include "report.h"

namespace sketch {
namespace {

const char* name_of(g_node_status status) {
    constexpr const char* names[] = {"G_UNKNOWN",
                                     "G_FIXED",
                                     "G_FROZEN",
                                     "G_OVER_DEFINED",
                                     "G_NON_ALGEBRAIC",
                                     "G_NOT_CONSISTENT",
                                     "G_NOT_CONSISTENT_DIMENSIONS",
                                     "G_NOT_CONSISTENT_OTHER",
                                     "G_NOT_CONSISTENT_UNKNOWN",
                                     "G_NOT_CHANGED",
                                     "G_WELL_DEFINED",
                                     "G_UNDER_DEFINED"};
    // The status is used as the index with no range check, so the list has to follow the enum from
    // 0 and cover all its values.
    return names[status];
}

const char* name_of(d_node_status status) {
    constexpr const char* names[] = {"D_UNKNOWN",
                                     "D_BETWEEN_FIXED",
                                     "D_BETWEEN_SET_MEMBERS",
                                     "D_OVER_DEFINED",
                                     "D_NON_ALGEBRAIC",
                                     "D_NOT_CONSISTENT",
                                     "D_NOT_CONSISTENT_DIMENSIONS",
                                     "D_NOT_CONSISTENT_OTHER",
                                     "D_NOT_CONSISTENT_UNKNOWN",
                                     "D_NOT_SOLVED",
                                     "D_NOT_CHANGED",
                                     "D_SOLVED"};
    return names[status];
}

const char* name_of(RKN_evaluation_type type) {
    constexpr const char* names[] = {"RKN_FULL_EVAL", "RKN_PARTIALLY_INCREMENTAL_EVAL",
                                     "RKN_FULLY_INCREMENTAL_EVAL", "RKN_EVAL_ABORTED", "RKN_NOT_EVAL"};
    return names[type];
}

std::vector<double> numbers_of(model& sketch, const item& of) {
    // A variable that was refused has no node and falls through to the next test, which gives it
    // no numbers. Groups, constraints and equations end there too.
    if (v_node* variable = of.as<v_node>()) return {sketch.solver().value(variable)};
    if (of.role != role::shape) return {};
    switch (of.g_type) {
    case RKN_LINE: return {of.point.x, of.point.y, of.direction.x, of.direction.y};
    case RKN_CIRCLE: return {of.point.x, of.point.y, of.radius};
    case RKN_ELLIPSE:
        return {of.point.x, of.point.y, of.direction.x, of.direction.y, of.radius, of.minor_radius};
    default: return {of.point.x, of.point.y};
    }
}

} // namespace

const char* status_name(model& sketch, const item& of) {
    // Called with whichever pointer the handle holds. The empty state has no node to ask about, so
    // the branch is chosen at compile time; both branches answer a const char*, as std::visit
    // needs one return type.
    const auto ask = [&](auto node) {
        if constexpr (std::is_pointer_v<decltype(node)>)
            return name_of(sketch.solver().status(node));
        else
            return "REFUSED";
    };
    return std::visit(ask, of.node);
}

void print_report(std::FILE* out, model& sketch, const action_result& action) {
    // An evaluation result comes before a text answer, and a dash stands for neither, so the line
    // has the same number of columns.
    const char* result = action.result   ? name_of(*action.result)
                         : action.answer ? action.answer->c_str()
                                         : "-";
    std::fprintf(out, "== %s %s %.6f\n", action.action.c_str(), result, action.seconds);
    for (const std::string& statement : action.proposed) std::fprintf(out, "%s\n", statement.c_str());
    // Goes through the items in the order they were added, so accepted proposals come after the
    // items that were there before them.
    for (const item& one : sketch.items()) {
        if (one.erased) continue;
        std::fprintf(out, "%s %s", one.name.c_str(), status_name(sketch, one));
        // 17 digits let a reader get back the exact double.
        for (double number : numbers_of(sketch, one)) std::fprintf(out, " %.17g", number);
        std::fputc('\n', out);
    }
}

} // namespace sketch
