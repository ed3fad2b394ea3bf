/*
 * Writes each equation as a record with a readable text, in one of three forms: linear, inequality
 * or non-linear. Unknowns of the engine's own are left out of text and terms, and angular values
 * are turned into degrees. Names for geometry come from one table built at the start of the
 * section, so an unknown has the same name in all the non-linear equations.
 */
#include "transmit/transmit_writer.h"

#include "foundation/traversal_mark.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/v_node.h"

#include <map>
#include <unordered_map>

namespace rkn {
namespace {

constexpr double degrees_per_radian = 180 / pi;

// Null for an unknown of the engine's own.
g_node* host_node_of(const equation_term& term) {
    g_node& node = term.node().original_node();
    return node.geometry().is_unflagged() ? nullptr : &node;
}

// The names of unknowns in the text of an equation: "v2", "p3.x", "f4.t1".
class unknown_names {
public:
    // Each kind is counted separately, starting above the number of variables. With 3 variables
    // the first point is p4, the second p5 and the first line l4. The numbers follow the order of
    // `contents.geometry`.
    explicit unknown_names(const transmit_writer& out) : out_(out) {
        std::map<geometry_kind, int> counts;
        for (const g_node* node : out.contents.geometry)
            indices_[node] = static_cast<int>(out.contents.variables.size()) + ++counts[node->kind()];
    }

    std::string of_geometry(const g_node& node) const {
        // The letter is picked by the number of the kind, so the string has to follow the order of
        // `geometry_kind` up to `parametric`. Kinds after that share the letter g.
        return (has_letter(node) ? "plcef"[static_cast<int>(node.kind())] : 'g') + index_of(node);
    }

    std::string of_term(const g_node& node, const equation_term& term) const {
        constexpr std::string_view components[] = {"xy", "pa", "xyr", "xyamn", "xya"};
        if (node.is_variable()) return out_.name_of_variable(node);
        const std::string_view letters = has_letter(node) ? components[static_cast<int>(node.kind())] : "";
        const auto component = static_cast<std::size_t>(term.component().value_or(0));
        // For a circle numbered 4, component 2 gives `c4.r`. A component without a letter, or a
        // kind without letters, yields the name of the geometry alone.
        return component < letters.size() ? of_geometry(node) + '.' + letters[component] : of_geometry(node);
    }

    std::string of_parameter(const p_node& parameter) const {
        const g_node& curve = parameter.curve().original_node();
        int place = 1;
        // The place is counted from 1 in the curve's own list of parameters, so the name changes
        // if that list is reordered.
        for (const p_node& other : parameter.curve().p_nodes()) {
            if (&other == &parameter) break;
            ++place;
        }
        return (curve.is_ellipse() ? 'e' : 'f') + index_of(curve) + ".t" + std::to_string(place);
    }

private:
    static bool has_letter(const g_node& node) { return node.kind() <= geometry_kind::parametric; }
    std::string index_of(const g_node& node) const {
        const auto found = indices_.find(&node);
        // Geometry that is not in the contents gets index 0, which no listed geometry has.
        return std::to_string(found == indices_.end() ? 0 : found->second);
    }

    const transmit_writer& out_;
    std::unordered_map<const g_node*, int> indices_;
};

void begin_equation(transmit_writer& out, const char* class_name, const e_node& equation) {
    // The record stays open: the caller adds the text, and `write_equation_section` ends it.
    out.begin_record(class_name);
    out.display_lines();
    out.write_status(equation);
    out.put("FPOSITION", out.next_column_position());
    out.put("USER_LABEL", address{equation.application_pointer()});
    out.put("RKN_LABEL", address{&equation});
}

std::string with_sign(const std::string& text) { return text.starts_with('-') ? text : '+' + text; }

std::string term_text(double coefficient, const std::string& name) {
    // Coefficients within tolerance of 1 or -1 are not spelled out, giving `v2` or `-v2`, while
    // 2.5 gives `2.5*v2`.
    if (std::abs(coefficient - 1) < res_angular()) return name;
    return std::abs(coefficient + 1) < res_angular() ? '-' + name : dump_text(coefficient) + '*' + name;
}

void write_linear(transmit_writer& out, const e_node& equation) {
    begin_equation(out, "EQUATION", equation);
    std::string text;
    out.begin_list("TERMS");
    for (const equation_term* term : equation.terms) {
        const v_node* variable = node_cast<v_node>(host_node_of(*term));
        if (!variable) continue;
        const double coefficient = term->coefficient();
        const std::string product = term_text(coefficient, out.name_of_variable(*variable));
        text += term == equation.terms.top() ? product : with_sign(product);
        out.item(coefficient);
        // A variable that belongs to a dimension and has no condition is referred to through that
        // dimension, any other by its own number.
        out.item(variable->dimension() && !variable->condition ? out.number_of(variable->dimension())
                                                               : out.number_of(variable));
    }
    out.end_list();

    const bool constant_held = equation.source().constant.has_value();
    const double constant = equation.constant() * (equation.has_angular_unknown() ? degrees_per_radian : 1);
    // A held constant of about zero is dropped from the text, though `FCONST` still has it. One
    // that is not held is always shown, even as zero. Terms 2 and -1 with a constant of 5 read
    // `2*v1-v3+5=0`.
    if (!constant_held || std::abs(constant) > res_angular()) text += with_sign(dump_text(constant));
    out.put("FCONST", constant);
    out.put("FSTRING", text + "=0");
    // Two independent flags in one number: 1 for a held constant, 2 for an equation known to the
    // application, 3 for both.
    out.put("FGIVEN", (constant_held ? 1 : 0) + (equation.application_pointer() ? 2 : 0));
}

void write_inequality(transmit_writer& out, const inequality_node& inequality) {
    begin_equation(out, "INEQUALITY", inequality);
    // Only the top term is looked at. Its kind also decides whether the limits are given in
    // degrees; either limit may be absent, which leaves a text such as `v2<=10`.
    const g_node* variable = inequality.terms.empty() ? nullptr : host_node_of(*inequality.terms.top());
    const double scale = variable && variable->has_orientation() ? degrees_per_radian : 1;
    std::string text;
    if (inequality.has_minimum) text += dump_text(inequality.minimum() * scale) + "<=";
    if (variable) text += out.name_of_variable(*variable);
    if (inequality.has_maximum) text += "<=" + dump_text(inequality.maximum() * scale);
    out.put("FSTRING", text);
}

void write_name_record(transmit_writer& out, const std::string& name, const char* key,
                       const graph_element& node) {
    out.begin_record("TEXT");
    out.display_lines();
    out.put("VALUE", name);
    out.put(key, out.number_of(&node));
    out.end_record();
}

void write_non_linear(transmit_writer& out, const e_node& equation, const unknown_names& names) {
    std::string arguments;
    const auto add_argument = [&](const std::string& name) {
        arguments += arguments.empty() ? name : ',' + name;
    };
    // Each node gets one name record however many of its components occur: `f(p4.x,p4.y)=0` needs
    // a single one for p4.
    node_set named;
    for (const equation_term* term : equation.terms) {
        g_node* node = host_node_of(*term);
        if (!node) continue;
        add_argument(names.of_term(*node, *term));
        if (!node->is_parameter_like() && named.set(*node))
            write_name_record(out, names.of_geometry(*node), "FMY_BGEOMETRY TAG", *node);
    }
    for (p_node* parameter : equation.parameters) {
        // Only parameters made by the host on curves of the host are listed; the others stay
        // internal.
        if (!parameter->made_by_host || parameter->curve().original_node().geometry().is_unflagged())
            continue;
        add_argument(names.of_parameter(*parameter));
        if (named.set(*parameter))
            write_name_record(out, names.of_parameter(*parameter), "FMY_PRIMITIVE TAG", *parameter);
    }
    // Opened only now, because the name records above had to be begun and ended first, and the
    // argument list is complete only after both loops.
    begin_equation(out, "NL_EQUATION", equation);
    out.put("FSTRING", "f(" + arguments + ")=0");
}

} // namespace

void write_equation_section(transmit_writer& out) {
    const unknown_names names(out);
    for (const e_node* equation : out.contents.equations) {
        if (equation->is_linear())
            write_linear(out, *equation);
        else if (equation->is_inequality())
            write_inequality(out, static_cast<const inequality_node&>(*equation));
        else
            write_non_linear(out, *equation, names);
        out.end_node_record(*equation);
    }
}

} // namespace rkn
