// What every numeric solve does with an assembled system: evaluate it, linearise it, move it and test it.
#pragma once

#include "foundation/vec2.h"
#include "numeric/equations/equation.h"
#include "numeric/solve/linearisation.h"

#include <optional>
#include <span>
#include <vector>

namespace rkn {

class g_node;
class scalable_set_g_node;
struct member_record;

// Sets the fine tolerances: the rounding error at the sub-problem's size, but never above the resolutions.
void set_fine_tolerances(subproblem& sub);
tolerances fine_tolerances(const subproblem& sub);

// Evaluates every numbered row and answers the sum of their squares.
double residual_norm2(subproblem& sub, std::vector<double>& residual);

linearisation subproblem_fill_jacobian(subproblem& sub);
rank_result rank_of_rows(subproblem& sub, rank_options options = {});

enum class accuracy { fine, resolution };
bool subdiagram_converged(subproblem& sub, std::span<const double> residual, accuracy wanted);

void scale_step(std::span<double> step, double factor);
void apply_step_to_members(subproblem& sub, std::span<const double> step);

// Moves every unknown by a small amount that looks random but is always the same.
void jig_unknowns(subproblem& sub, double factor);

// A scalable set that a step would have shrunk to nothing was held at its least scale. A solve that went
// there has made the set a point, which meets whatever holds all of it to one place: that is no answer.
void forget_least_scale_holds(subproblem& sub);
bool some_set_held_at_least_scale(const subproblem& sub);
// Nor is a solve that shrank a scalable set from a shape to one narrower than the resolution: a point to the
// engine, whose shape no later growth can read back. It reaches there by steps that each keep above the least
// scale, where a length of the set is asked to be nothing. A radius or a distance within the set that a
// dimension asks to be nothing shrinks the set as far, however wide the rest of it: the length is lost
// where the set is not yet narrower than the resolution, and with it the size that the dimension gives.
bool some_set_shrunk_to_a_point(const subproblem& sub);

// The scalable set whose scale the solve moves, when the member is one; else null.
const scalable_set_g_node* set_scaled_by(const member_record& member);
// The factor by which the motion of the present position mode scales the set.
double scale_of(const scalable_set_g_node& set);
// Points, circles and ellipses, whose centres a scale moves towards or away from each other.
bool has_centre(const g_node& member);
// The centre of the set's first member that has one.
std::optional<vec2> first_centre(const scalable_set_g_node& set);

// Keeps the solution; `loosely` when it holds within the resolutions only.
void subdiagram_finish(subproblem& sub, bool loosely);
// Sends the members back to where the current position mode starts.
void abandon_positions(subproblem& sub);

// Re-evaluates the members that depend on other geometry, each after those that it depends on. With `deep`,
// the help positions on them are read again.
// After a solve, `solved` keeps the help positions that it found.
bool update_dependent_members(subproblem& sub, bool deep, const subproblem* solved = nullptr);
bool subproblem_member_update(g_node& curve, bool deep, traversal_mark& done,
                              const subproblem* solved = nullptr);

} // namespace rkn
