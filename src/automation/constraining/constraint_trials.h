// What becomes of the candidates of a pass: all are tried together in one solve, those that come out well
// defined are kept, and the others are tried again one at a time. Accepted constraints reach the host one by
// one or, for the types that form classes, as classes at the end of the pass.
#pragma once

#include "automation/constraining/constraint_candidates.h"

namespace rkn {

// The solves of automatic constraining leave the host's geometry where it is: what they propose holds only
// within the tolerances, until the host evaluates. Unless the host asks for the older way, the partition
// keeps two jigged solutions beside the solved one, and the checks compare each with it.
bool autocon_solve(partition& p);

// How far the geometry of a candidate is from its relation now: the relation's value where it has one, else
// the value that its trial constraint measures. Two splines proposed coincident are sampled along their
// length, which orders them among the others without giving a value.
void autocon_candidate_deviation(autocon_candidate& c);

// A trial stands as a new constraint when the host would see it solved and it is not merely implied by the
// others: a symmetric, normal or equal-distance one stands for the parts that the analysis made of it, so it
// needs its structure node, must lead the normals that say the same, or must share its distance with the
// other pair; any other, unless the host asks for every constraint, must not be redundant.
bool autocon_trial_accepted(d_node& trial);

// False when a solve failed or the host aborted. `unsolved_at_start` is what no accepted constraint may
// raise.
bool autocon_apply(autocon_pass& pass, int unsolved_at_start);

// The classes that the kept trials form, reported to the host; the trials go.
void autocon_report_classes(autocon_pass& pass);

// The constraints that the host has not solved: each type counted where it is unresolved or over defined.
int unsolved_constraint_count(partition& p);

// The host accepts a proposed constraint among three geometries by adding one that says the same; null when
// no such proposal stands.
d_node* adopt_proposed_constraint(partition& p, void* item, d_type type, g_node& first, g_node& second,
                                  g_node& third);

} // namespace rkn
