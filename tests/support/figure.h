// Small figures on which to watch a single rule, which a whole evaluation could hide behind the numeric
// solve.
//
// A figure is a sketch script with ';' between statements and no names on constraints, and these shorthands:
//     points p q, lines l m, circles c d, ellipses e      geometry in general position
//     on p l c, touch c l m                               the first with each of the others
//     pin p e 0.5, pin_tangent l e 0.5                    on or tangent to the curve at a fixed parameter
//     pin_direction s e 0.5 1, pin_derivative s e 0.5 1  an equal direction or derivative, at the two
//                                                         parameters
//     slide p e 0.5, slide_tangent l e 0.5                the same at a free parameter
//     same_parameter                                      of the last two of those
//     offset o e 1                                        to the right of e
//     flat_spline s 0.5 p q r                             a Bezier curve on its control points, with no bend
//                                                         at the parameter
//     spline_through s x 0.5 p q r                        the same, through the point x at the parameter
//     rigid_spline s p q r, scalable_spline s p q r       a Bezier curve of that rigidity
//     interp_spline s p q r [a b c]                       a quadratic through the points at 0, 0.5 and 1,
//                                                         on the control points a b c when given
//     interp_spline_once s p q r                          the same, through r only as it is made
//     conditioned_spline s p q r slope 0.5 1 0            defined by its conditions: through the points,
//                                                         evenly spread over [0, 1], and each first
//                                                         derivative
//     freeze p q                                          held in place as the host freezes geometry
// The statement marked '*' is the crux: the near miss leaves it out, or has what follows '~' in its place.
#pragma once

#include "host/context.h"
#include "partition/partition.h"
#include "support/host.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rkn::test {

enum class drawn { complete, near_miss };

// A figure as the cascade finds it at the start of a round.
class figure {
public:
    explicit figure(const std::string& statements, drawn variant = drawn::complete);
    // With what a script cannot say drawn on the host after the statements.
    figure(const std::string& statements, drawn variant, const std::function<void(host&)>& also);
    ~figure();

    host& sketch() { return host_; }
    partition& part() { return *part_; }
    g_node& operator[](const std::string& name) { return *host_.g(name); }

    // What a rule does, in sorted lines such as "add parallel l m", "prune on l p", "drop touch c l" (made
    // redundant; for a midpoint, its structure removed), "stuck p" (not resolvable), "undirect symmetric l m"
    // and "unplace symmetric l m" (one part released) and "merge" (of two length classes). Help geometry is
    // called "new".
    std::vector<std::string> changes_by(const std::function<void(partition&)>& rule);
    void renumber();

private:
    void read(const std::string& statement);
    std::string name_of(const g_node& node) const;
    std::string describe(d_node& constraint) const;

    host host_;
    int serial_ = 0;
    std::vector<p_node*> parameters_;
    partition* part_ = nullptr;
    std::unique_ptr<context_scope> in_context_;
    std::unique_ptr<partition_scope> in_partition_;
};

struct rule_case {
    const char* name;
    std::function<void(partition&)> rule;
    std::string statements;
    // Regular expressions, one for each change, with ';' between them.
    const char* expected;
    std::function<void(host&)> also{};
};

// The rule makes the expected changes and then rests; on the near miss it changes nothing.
void check_rule_cases(const std::vector<rule_case>& cases);

} // namespace rkn::test
