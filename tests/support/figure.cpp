/*
 * Builds a small sketch from a string of shorthand statements, prepares its partition for the
 * rules, and reports what a single rule changes there. The constructor splits the text, feeds each
 * statement through read() to the host, then enters the context and partition scopes and runs the
 * preparation passes. changes_by() writes the partition down as sorted lines of text before and
 * after the rule and returns the lines that are new. check_rule_cases() matches those lines
 * against patterns, runs the rule again where it added something, and expects no change on the
 * near miss.
 */
#include "support/figure.h"

#include "cascade/match/match.h"
#include "core/engine_core.h"
#include "graph/class_numbering.h"
#include "partition/analysis/analysis.h"
#include "partition/list_sort.h"
#include "partition/node_passes.h"
#include "resolution/internal/structure_node.h"
#include "support/engine_of.h"
#include "support/splines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>

namespace rkn::test {
namespace {

// Skipping white space before each piece means that runs of spaces give no empty words when the
// separator is a space, and that blanks after the last separator give no piece. Trailing spaces
// are cut; a piece of nothing but spaces becomes empty, since npos + 1 wraps to 0.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::istringstream in(text);
    for (std::string piece; std::getline(in >> std::ws, piece, separator);)
        pieces.push_back(piece.substr(0, piece.find_last_not_of(' ') + 1));
    return pieces;
}

// An empty list gives an empty string, which is what the checks for "no change" compare with.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "; ";
    return text;
}

// The numbers depend on the serial alone, so a figure is drawn alike on each run. Squaring the
// serial keeps neighbours from being evenly spaced in phase. A circle's last number cycles through
// 3 to 7: serial 7 gives 3 + 2 = 5.
std::string general_position(const std::string& kind, int serial) {
    const auto number = [&](double spread, double phase) {
        return std::to_string(spread * std::sin(serial * serial * 1.7 + phase)) + " ";
    };
    const std::string place = number(20, 0) + number(20, 1.3), direction = number(1, 0.4) + number(1, 2.1);
    if (kind == "point") return place;
    if (kind == "line") return place + direction;
    return kind == "circle" ? place + std::to_string(3 + serial % 5) : place + direction + "6 3";
}

// The word under which a constraint is reported, or null for one that the reports leave out.
const char* type_word(const d_node& constraint) {
    switch (constraint.type()) {
    case d_type::coincident: return constraint.bundle ? "same" : "on";
    case d_type::tangent: return "touch";
    case d_type::distance: return constraint.value_link() ? "span" : "distance";
    case d_type::angle: return "angle";
    case d_type::parallel: return "parallel";
    case d_type::perpendicular: return "perpendicular";
    case d_type::concentric: return "concentric";
    case d_type::equal_radius: return "equal_radius";
    case d_type::equal_major_radius: return "equal_major";
    case d_type::equal_minor_radius: return "equal_minor";
    case d_type::midpoint: return "midpoint";
    case d_type::curve_parameter: return "parameter";
    case d_type::control_point: return "control";
    case d_type::derivative_direction: return "direction";
    case d_type::second_derivative: return "bend";
    case d_type::symmetry_axis: return "symmetric";
    case d_type::pattern_member:
        // Only the reference edge answers for its structure, so a pattern is reported once and not
        // once for each member.
        return &constraint == &constraint.structure()->reference_edge() ? "patterned" : nullptr;
    default: return nullptr;
    }
}

// Each verb ends in a space because the description is appended directly. Null means that the
// status is not worth a line.
const char* verb_for(node_status status) {
    return status == node_status::pruned           ? "prune "
           : status == node_status::redundant      ? "drop "
           : status == node_status::not_resolvable ? "stuck "
                                                   : nullptr;
}

std::vector<g_node*> nodes_named(host& h, const std::vector<std::string>& names) {
    std::vector<g_node*> nodes;
    for (const std::string& name : names) nodes.push_back(h.g(name));
    return nodes;
}

// Every spline of a figure is one that the solver takes as it is given.
void add_spline_as_drawn(host& h, const std::string& name, RKN_bs_data& data) {
    RKN_bs_status status = RKN_STATUS_BS_BAD_DATA;
    h.add_spline(name, data, &status);
    EXPECT_EQ(status, RKN_BS_STATUS_OK) << name;
}

// A Bezier curve on its control points, of the given rigidity, with no bend at `flat_at` when it is given,
// or passing there through `through`.
void add_bezier(host& h, const std::string& name, const std::vector<std::string>& points,
                RKN_bs_rigidity rigidity, std::optional<double> flat_at = std::nullopt,
                g_node* through = nullptr) {
    // The solver gets bare pointers to these vectors and locals, so they have to outlive the call
    // at the end of the function.
    std::vector<g_node*> nodes = nodes_named(h, points);
    const int count = static_cast<int>(nodes.size());
    // As many zeros as points, then as many ones: three points give 0 0 0 1 1 1 and degree 2. That
    // is the count a clamped curve without inner knots needs, points + degree + 1.
    std::vector<double> knots(static_cast<std::size_t>(2 * count), 0.0);
    std::fill(knots.begin() + count, knots.end(), 1.0);
    // A zero vector as the second derivative is what "no bend" means here. With `through` the
    // condition is a coincidence instead.
    double parameter = flat_at.value_or(0), vector[2] = {0, 0};
    RKN_bs_itype type = through ? RKN_BS_ITYPE_G_COI : RKN_BS_ITYPE_DERIV2;
    RKN_bs_data data{};
    data.mask = RKN_BS_RIGIDITY | RKN_BS_PERIODICITY | RKN_BS_RATIONALITY | RKN_BS_DEPENDENCE |
                RKN_BS_DEGREE | RKN_BS_KNOT_VECTOR | RKN_BS_CP_N | RKN_BS_CP_G_NODES;
    // Without `flat_at` these fields stay out of the mask and the condition count is 0, so
    // `through` has an effect only together with `flat_at`.
    if (flat_at)
        data.mask |= RKN_BS_INTERP_N | RKN_BS_INTERP_PARAMETERS | RKN_BS_INTERP_TYPES | RKN_BS_INTERP_VECTORS;
    data.rigidity = rigidity;
    data.periodicity = RKN_BS_PERIODICITY_NON_PER;
    data.rationality = RKN_BS_RATIONALITY_NON_RAT;
    data.dependence = RKN_BS_DEPENDENCE_CP;
    data.degree = count - 1;
    data.knot_vector = knots.data();
    data.cp_n = count;
    data.cp_g_nodes = nodes.data();
    data.interp_n = flat_at ? 1 : 0;
    data.interp_parameters = &parameter;
    data.interp_types = &type;
    data.interp_vectors = vector;
    // The single condition lets the address of the parameter serve as an array of one node.
    if (through) data.mask |= RKN_BS_INTERP_G_NODES, data.interp_g_nodes = &through;
    add_spline_as_drawn(h, name, data);
}

// A spline that its conditions define: through the points, evenly spread over [0, 1], and with each slope,
// a first derivative given as a parameter and a vector.
void add_conditioned_spline(host& h, const std::vector<std::string>& words) {
    struct condition {
        double t;
        RKN_bs_itype type;
        g_node* point;
        vec2 vector;
    };
    // Words 0 and 1 are the verb and the spline's name; the points run from word 2 up to the first
    // "slope", or to the end when there is none.
    const auto slope = std::find(words.begin(), words.end(), "slope");
    const std::vector<std::string> points(words.begin() + 2, slope);
    std::vector<condition> conditions;
    // Three points get the parameters 0, 0.5 and 1. At least two are needed, because the spacing
    // divides by their number less one.
    for (std::size_t i = 0; i < points.size(); ++i)
        conditions.push_back({static_cast<double>(i) / static_cast<double>(points.size() - 1),
                              RKN_BS_ITYPE_G_COI,
                              h.g(points[i]),
                              {}});
    // Each slope takes four words, so "slope 0.5 1 0" is the derivative (1, 0) at 0.5. An
    // incomplete group at the end is ignored.
    for (auto word = slope; word != words.end() && words.end() - word >= 4; word += 4)
        conditions.push_back(
            {std::stod(word[1]), RKN_BS_ITYPE_DERIV1, nullptr, {std::stod(word[2]), std::stod(word[3])}});
    // The conditions go to the solver in order of parameter. Stability keeps a point ahead of a
    // slope at the same parameter, since the points were pushed first.
    std::stable_sort(conditions.begin(), conditions.end(),
                     [](const condition& a, const condition& b) { return a.t < b.t; });

    std::vector<g_node*> nodes;
    std::vector<double> parameters, vectors;
    std::vector<RKN_bs_itype> types;
    // Unpacks the conditions into parallel arrays with one entry each, except for the vectors,
    // which take two numbers. A slope has a null node and a point a zero vector, so that the
    // indices stay aligned.
    for (const condition& each : conditions) {
        nodes.push_back(each.point);
        parameters.push_back(each.t);
        vectors.insert(vectors.end(), {each.vector.x, each.vector.y});
        types.push_back(each.type);
    }
    std::vector<RKN_bs_iduration> durations(conditions.size(), RKN_BS_IDURATION_ALWAYS);
    RKN_bs_data data{};
    data.mask = RKN_BS_RIGIDITY | RKN_BS_PERIODICITY | RKN_BS_DEPENDENCE | RKN_BS_DEGREE | RKN_BS_INTERP_N |
                RKN_BS_INTERP_G_NODES | RKN_BS_INTERP_PARAMETERS | RKN_BS_INTERP_TYPES |
                RKN_BS_INTERP_VECTORS | RKN_BS_INTERP_DURATIONS;
    data.rigidity = RKN_BS_RIGIDITY_FLEXIBLE;
    data.periodicity = RKN_BS_PERIODICITY_NON_PER;
    data.dependence = RKN_BS_DEPENDENCE_INTERP;
    // The degree is at most cubic and always below the number of conditions: two give a line,
    // three a quadratic, four or more a cubic.
    data.degree = std::min(3, static_cast<int>(conditions.size()) - 1);
    data.interp_n = static_cast<int>(conditions.size());
    data.interp_g_nodes = nodes.data();
    data.interp_parameters = parameters.data();
    data.interp_types = types.data();
    data.interp_vectors = vectors.data();
    data.interp_durations = durations.data();
    add_spline_as_drawn(h, words[1], data);
}

} // namespace

figure::figure(const std::string& statements, drawn variant) : figure(statements, variant, {}) {}

figure::figure(const std::string& statements, drawn variant, const std::function<void(host&)>& also) {
    for (std::string statement : split(statements, ';')) {
        // For "*parallel l m ~ parallel l n" the complete figure reads "parallel l m" and the near
        // miss "parallel l n". With no '~' the near miss gets an empty statement, which is skipped
        // below.
        if (statement.starts_with('*')) {
            const std::vector<std::string> forms = split(statement.substr(1), '~');
            statement = variant == drawn::complete ? forms[0] : forms.size() > 1 ? forms[1] : "";
        }
        if (!statement.empty()) read(statement);
    }
    if (also) also(host_);
    // The first item decides which partition is watched, so the figure must begin with geometry.
    part_ = host_.items().front().as<g_node>()->owner_partition();
    // The passes below run inside both scopes, and these stay open for the life of the figure so
    // that rules and reports run inside them too.
    in_context_ = std::make_unique<context_scope>(core_of(*part_).context);
    in_partition_ = std::make_unique<partition_scope>(*part_);
    set_position_mode(position_mode::solved);
    for (d_node& constraint : part_->constraint_list) constraint.refresh();
    partition_sort_lists(*part_);
    partition_reset_nodes(*part_);
    prepare_partition(*part_);
    renumber();
    // Snapshots are walked because the calls may append to the internal list. The internal
    // snapshot is taken after the first list is done, so constraints implied by that list are
    // asked for their own implications in turn.
    for (constraint_ring* list : {&part_->constraint_list, &part_->internal_constraint_list})
        for (d_node* constraint : list->snapshot())
            if (constraint->is_attached())
                constraint->add_implied_constraints(part_->internal_constraint_list, false);
    // Numbers again, because the implied constraints came after the first numbering.
    renumber();
}

// The partition scope was entered last and so is left first; both end while the host is still
// alive.
figure::~figure() {
    in_partition_.reset();
    in_context_.reset();
}

// Turns one statement into host calls. Statements and shorthand geometry draw on the same serial,
// so inserting a statement moves the general-position geometry that follows it.
void figure::read(const std::string& statement) {
    // Verbs whose statements go to the script unchanged. This is tested after the other branches,
    // because ".*set" would match "offset" as well.
    static const std::regex as_in_scripts("point|line|circle|ellipse|spline|.*set|pattern|fix");
    const std::vector<std::string> words = split(statement, ' ');
    const std::string &verb = words[0], name = "k" + std::to_string(++serial_);
    // The clamp lets a statement of one word, such as "same_parameter", give an empty list.
    const std::vector<std::string> others(words.begin() + std::min<std::ptrdiff_t>(2, std::ssize(words)),
                                          words.end());
    if (verb == "points" || verb == "lines" || verb == "circles" || verb == "ellipses") {
        const std::string kind = verb.substr(0, verb.size() - 1);
        for (auto word = words.begin() + 1; word != words.end(); ++word)
            host_.run(kind + " " + *word + " " + general_position(kind, ++serial_));
    } else if (verb == "on" || verb == "touch") {
        // Each pair goes back through read() as a statement of its own, so "on p l c" becomes
        // "coincident p l" and "coincident p c", each with its own name.
        for (const std::string& other : others)
            read((verb == "on" ? "coincident " : "tangent ") + words[1] + " " + other);
    } else if (verb.starts_with("pin") || verb.starts_with("slide")) {
        extras details;
        // The first number belongs to the second curve named: in "pin_direction s e 0.5 1" the 0.5
        // lies on e and the 1 on s. The parameters are given before the constraint is made, so
        // that the help parameter callbacks can find them.
        details.help_parameters[&host_[words[2]]] = std::stod(words[3]);
        if (words.size() > 4) details.help_parameters[&host_[words[1]]] = std::stod(words[4]);
        const RKN_d_type type = verb.ends_with("tangent")      ? RKN_TANGENT
                                : verb.ends_with("direction")  ? RKN_EQUAL_DIRECTION
                                : verb.ends_with("derivative") ? RKN_EQUAL_FIRST_DERIVATIVE
                                                               : RKN_COINCIDENT;
        item& contact = host_.constrain(name, type, {words[1], words[2]}, 0, details);
        // With one number only the second name has a parameter node; with two numbers both have
        // one, pushed in the order of the names. A pin fixes each node and a slide leaves it free.
        for (std::size_t end = words.size() > 4 ? 1 : 2; end <= 2; ++end) {
            parameters_.push_back(
                host_.solver().parameter_node(nullptr, host_.g(words[end]), contact.as<d_node>()));
            if (verb.starts_with("pin")) host_.solver().fix(parameters_.back());
        }
    } else if (verb == "flat_spline") {
        add_bezier(host_, words[1], {words.begin() + 3, words.end()}, RKN_BS_RIGIDITY_FLEXIBLE,
                   std::stod(words[2]));
    } else if (verb == "interp_spline" || verb == "interp_spline_once") {
        // Words 2 to 4 are the points to pass through, and whatever follows them is the control
        // points, possibly none.
        const auto controls = std::min(words.begin() + 5, words.end());
        EXPECT_EQ(add_quadratic_through(host_, words[1], {words.begin() + 2, controls}, 0.5,
                                        verb == "interp_spline" ? RKN_BS_IDURATION_ALWAYS
                                                                : RKN_BS_IDURATION_CREATION_ONLY,
                                        {controls, words.end()}),
                  RKN_BS_STATUS_OK)
            << words[1];
    } else if (verb == "spline_through") {
        add_bezier(host_, words[1], {words.begin() + 4, words.end()}, RKN_BS_RIGIDITY_FLEXIBLE,
                   std::stod(words[3]), host_.g(words[2]));
    } else if (verb == "conditioned_spline") {
        add_conditioned_spline(host_, words);
    } else if (verb == "rigid_spline" || verb == "scalable_spline") {
        add_bezier(host_, words[1], {words.begin() + 2, words.end()},
                   verb == "rigid_spline" ? RKN_BS_RIGIDITY_RIGID : RKN_BS_RIGIDITY_SCALABLE);
    } else if (verb == "freeze") {
        for (auto word = words.begin() + 1; word != words.end(); ++word)
            host_.solver().freeze(host_.g(*word));
    } else if (verb == "same_parameter") {
        // Takes the last two parameter nodes made, so two must exist. After a slide with two
        // numbers they are the two ends of that one contact.
        host_.solver().add_d(&host_.add_item({.name = name, .d_type = RKN_EQUAL_PARAMETER}),
                             parameters_.end()[-2], parameters_.back());
    } else if (verb == "offset") {
        host_.add_offset(words[1], words[2], RKN_OFFSET_RIGHT, std::stod(words[3]));
    } else if (std::regex_match(verb, as_in_scripts)) {
        host_.run(statement);
    } else {
        // Puts the generated name after the verb: "parallel l m" read as the fifth serial runs as
        // "parallel k5 l m".
        host_.run(verb + " " + name + statement.substr(verb.size()));
    }
}

// Refreshes the two counts kept on the partition from the numbering of its unknown list. Call it
// after constraints have been added and before a rule is run again.
void figure::renumber() {
    part_->identity_cluster_count = number_list_clusters(part_->unknown_list);
    part_->class_count = number_list_classes(part_->unknown_list, false).next_id;
}

// Geometry that no host item stands for is help geometry, so two such nodes cannot be told apart
// in a report.
std::string figure::name_of(const g_node& node) const {
    for (const item& known : host_.items())
        if (known.as<g_node>() == &node) return known.name;
    return "new";
}

std::string figure::describe(d_node& constraint) const {
    const bool mirror = constraint.structure() != nullptr;
    // Sorting the names makes "parallel m l" and "parallel l m" the same line. The braces matter:
    // that overload of minmax returns copies, while the one with two arguments would return
    // references to temporaries.
    const auto [a, b] =
        std::minmax({name_of(mirror ? *constraint.structure_member_1() : constraint.first()),
                     name_of(mirror ? *constraint.structure_member_2() : constraint.second())});
    // The caller must have checked that type_word() is not null, as a string cannot be made from a
    // null pointer.
    return std::string(type_word(constraint)) + " " + a + " " + b;
}

std::vector<std::string> figure::changes_by(const std::function<void(partition&)>& rule) {
    const auto state = [&] {
        std::vector<std::string> facts;
        for (constraint_ring* list : {&part_->constraint_list, &part_->internal_constraint_list})
            for (d_node& constraint : *list) {
                if (!type_word(constraint)) continue;
                // The bare existence of a constraint is a fact too. It cancels out if the
                // constraint was there before the rule, and otherwise reads as an addition.
                facts.push_back("add " + describe(constraint));
                // A decomposed midpoint lives on as its structure, and is dropped only when that goes.
                const bool decomposed = constraint.is(d_type::midpoint) && constraint.decomposition();
                if (const char* verb = decomposed ? nullptr : verb_for(constraint.status()))
                    facts.push_back(verb + describe(constraint));
                // An attached structure normally relates both positions and directions, or
                // neither. If positions alone remain, the directions were released, which reads
                // "undirect"; the reverse reads "unplace".
                if (constraint.structure() && constraint.is_attached() &&
                    constraint.relates_positions() != constraint.relates_directions())
                    facts.push_back((constraint.relates_positions() ? "undirect " : "unplace ") +
                                    describe(constraint));
            }
        for (g_node& node : part_->unknown_list.deep())
            if (node.is(node_status::not_resolvable) && !node.is_parameter_like())
                facts.push_back("stuck " + name_of(node));
        std::sort(facts.begin(), facts.end());
        return facts;
    };
    const std::vector<std::string> before = state();
    const std::size_t classes = length_classes(part_->unknown_list).size();
    rule(*part_);
    const std::vector<std::string> after = state();
    std::vector<std::string> changes;
    // Both lists are sorted, as set_difference requires, and repeats count: two equal lines after
    // and one before leave one change. A fact that vanishes is not reported.
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(changes));
    // A merge leaves no trace in the facts, so it is read from the drop in the number of length
    // classes: from three to one gives two lines.
    for (std::size_t left = length_classes(part_->unknown_list).size(); left < classes; ++left)
        changes.push_back("merge");
    return changes;
}

void check_rule_cases(const std::vector<rule_case>& cases) {
    for (const rule_case& one : cases) {
        SCOPED_TRACE(one.name);
        {
            // The block ends this figure, and with it its open scopes, before the near miss is
            // built. `also` therefore runs once for each of the two figures.
            figure complete(one.statements, drawn::complete, one.also);
            std::vector<std::string> changes = complete.changes_by(one.rule);
            const std::string made = joined(changes);
            bool all_found = true;
            // Each pattern must match a whole line and uses up the first one it fits, so a
            // repeated change needs a repeated pattern and a narrow pattern should come before a
            // broad one.
            for (const std::string& pattern : split(one.expected, ';')) {
                const auto found =
                    std::find_if(changes.begin(), changes.end(), [&](const std::string& change) {
                        return std::regex_match(change, std::regex(pattern));
                    });
                all_found &= found != changes.end();
                if (found != changes.end()) changes.erase(found);
            }
            EXPECT_TRUE(all_found && changes.empty()) << "expected: " << one.expected << "\nmade: " << made;
            complete.renumber();
            // A rule that added something must add nothing more now that its additions are
            // numbered.
            if (made.find("add ") != std::string::npos) {
                EXPECT_EQ(joined(complete.changes_by(one.rule)), "") << "when run again";
            }
        }
        EXPECT_EQ(joined(figure(one.statements, drawn::near_miss, one.also).changes_by(one.rule)), "")
            << "on the near miss";
    }
}

} // namespace rkn::test
