// Whole figures that some rules about equal distances look for before they prune or add anything. Each search
// takes the first complete match, in the order in which the rules look at candidates, and changes nothing.
#pragma once

#include "cascade/match/links.h"
#include "foundation/traversal_mark.h"

namespace rkn {

// Two lines that touch one circle at Q and R, with points A and T on them at equal spans from Q and R.
struct tangent_segment_pair {
    link closing;                 // the span from T to R
    g_node* far_point = nullptr;  // T
    g_node* first_line = nullptr; // through A and Q
    g_node* second_line = nullptr;

    explicit operator bool() const { return static_cast<bool>(closing); }
};
// T lies on `through`. With directions, each line must be parallel to one of them.
tangent_segment_pair find_tangent_segment_pair(g_node& through, g_node& a, node_ref first_direction = {},
                                               node_ref second_direction = {});

// A circle touches L1 at P1; a span along L1 from P1 to P2, a perpendicular L2 through P2 and a parallel L3
// of L1 through a point P3 of L2 carry an equal span from P3 to P4, where a circle C2 concentric with the
// first passes.
struct offset_tangent_configuration {
    g_node* tangent = nullptr;    // L1
    g_node* parallel = nullptr;   // L3
    g_node* far_circle = nullptr; // C2

    explicit operator bool() const { return tangent != nullptr; }
};
// L1 perpendicular to `across` and C2 in the cluster of `far_circle`, where these are given.
offset_tangent_configuration find_offset_tangent_configuration(g_node& circle, node_ref across = {},
                                                               node_ref far_circle = {});

// Points A, B and C, with the spans AB and BC of one length and lines through each pair. B carries the mark,
// C does not.
struct equal_distance_triangle {
    g_node* third = nullptr;       // C
    g_node* apex = nullptr;        // B
    g_node* first_side = nullptr;  // AB
    g_node* base = nullptr;        // AC
    g_node* second_side = nullptr; // BC

    explicit operator bool() const { return third != nullptr; }
};
// Each side lies in the cluster of the line wanted for it, where one is given.
equal_distance_triangle find_equal_distance_triangle(g_node& a, const traversal_mark& marked,
                                                     node_ref first_side = {}, node_ref base = {},
                                                     node_ref second_side = {});

} // namespace rkn
