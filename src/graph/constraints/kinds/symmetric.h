// Constraints that make one geometry the image of another, in an axis or under a pattern. Activation replaces
// each by a structure node with three edges, and by the equalities of size that it implies.
#pragma once

#include "graph/constraints/d_node.h"

namespace rkn {

class image_d_node : public d_node {
public:
    void unlink() override;
    void restore_ends() override;
    void replace_end(g_node& old_node, g_node& new_node) override;
    d_status worse_status(d_status status) override;
    fixity ends_fixed_relation() override;
    structure_node* decomposition() const override { return structure_; }

    d_node* first_implied = nullptr;  // equal radius, or equal major radius
    d_node* second_implied = nullptr; // equal minor radius

protected:
    image_d_node(d_type type, g_node& first, g_node& second, g_node& reference, constraint_ring& owner,
                 value_source source);

    // False when it was done before.
    bool decompose();
    void imply_equal_sizes();

    g_node* reference_;
    structure_node* structure_ = nullptr;
};

class symmetric_d_node final : public image_d_node {
public:
    symmetric_d_node(g_node& first, g_node& second, g_node& axis, constraint_ring& owner,
                     value_source source = {});

    void activate() override;
    g_node* symmetry_axis() const override { return reference_; }

    bool same_dimension_as(dimension_data& other, const g_node& first, const g_node& second,
                           const g_node* axis = nullptr) override;
};

class patterned_d_node final : public image_d_node {
public:
    patterned_d_node(g_node& first, g_node& second, g_node& pattern, constraint_ring& owner,
                     value_source source = {});

    void activate() override;
    g_node* pattern_node() const override { return reference_; }
    int pattern_multiplier(const g_node& from, const g_node& to) override;
};

} // namespace rkn
