#pragma once

// Places the two members of a symmetry together. The constraints on the second member are reflected onto the
// first, which is placed from all of them; the second is then its image.

#include "curves/pairs/symmetric_steps.h"
#include "curves/placement/placement_types.h"
#include "resolution/internal/internal_node.h"

namespace rkn {

class structure_node;

class mirror_node final : public internal_node, private configuration_image {
public:
    static constexpr node_class class_tag = node_class::mirror;

    // The half-edges are at the two members.
    mirror_node(const edge_stack& placing, structure_node& symmetry, node_list& resolved);

    // False when the pair cannot be placed; the node must then be erased.
    bool install(node_list& revisit);

    const std::vector<half_edge*>& placing_edges() const { return edges_; }
    bool is_dimensioned() const { return dimensioned_; }
    structure_node& symmetry() const { return symmetry_; }

    int place(bool* exact) override;
    bool apply_solution(const solve_request& request) override;
    mode_result apply_own_dimension() override;
    mode_result recompose(bool move) override;
    void demote_resolved() override;
    void spread_status(node_status code) override;
    void walk_parameters(bool move_back, g_node* second, bool strict, traversal_mark* mark) override;
    void refresh_marked_component(traversal_mark& mark) override;
    void detach_constraints() override;
    void attach_constraints() override;

private:
    void image_of_far_geometry(const half_edge& edge, internal_geometry& copy) override;
    void image_of_far_geometry_and_value(const half_edge& edge, internal_geometry& copy,
                                         double& value) override;
    void image_of_near_geometry(const half_edge& edge, internal_geometry& copy) override;
    void image_of_radius(g_node& partner) override;

    bool joins_members(const half_edge& edge) const;
    half_edge* outside_radius_edge() const;
    small_vector<half_edge*, 3> usable_edges() const;
    // The first member whose radius its set gives; the other must take that radius.
    const g_node* radius_holder() const;
    bool has_free_radius() const;
    mode_result take_radius_from(const g_node& holder);
    // The member's one radius dimension; null when it has none or more than one.
    static d_node_base* own_radius_dimension(const g_node& member);
    unsigned alignment() const;
    void reflect_onto(g_node& image, g_node& moved);
    // The two members and the dimension between them, taken at the given value; then at the dimension's own
    // value, or nothing while it has none.
    dimensioned_mirror dimensioned_pair_at(double value) const;
    std::optional<dimensioned_mirror> dimensioned_pair() const;
    int place_dimensioned_pair();
    readiness replace_dimensioned_pair();
    readiness replace_first_member();

    std::vector<half_edge*> edges_;
    structure_node& symmetry_;
    d_node* equal_radius_ = nullptr; // between the two members
    bool dimensioned_ = false;       // the first edge joins the two members
    bool spare_angle_ = false;       // of three edges on a line, the last only repeats the symmetry
};

} // namespace rkn
