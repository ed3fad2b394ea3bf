#pragma once

// A piece of points and lines whose incidences and parallels leave it only a few ways to change shape. This
// node takes over the two or three dimensions that fix that shape, and finds the stretch of the piece that
// meets them.

#include "resolution/internal/internal_node.h"

#include <array>

namespace rkn {

// How the dimensions of such a piece are arranged.
struct frame_arrangement {
    static constexpr int per_angle = 16, one_angle = 48, two_angles = 64;

    int key = 0;              // from the number of angles and the shapes that the distances join
    bool along_line = false;  // the two points of a distance lie on the line of the other distance
    bool spare_angle = false; // the first constraint stays in the graph, and only its value is used
};

class derived_node final : public internal_node {
public:
    static constexpr node_class class_tag = node_class::derived;
    // The angle that gives the frame, then the two distances, or a second angle.
    using constraint_triple = std::array<d_node*, 3>;

    derived_node(constraint_triple constraints, frame_arrangement arrangement, node_list& resolved);

    // The constraints that it has taken over; some may be null.
    const constraint_triple& own_constraints() const { return own_; }

    bool apply_solution(const solve_request& request) override;
    void set_not_changed(bool move_back) override;
    void spread_status(node_status code) override;
    void walk_parameters(bool move_back, g_node* second, bool strict, traversal_mark* mark) override;
    void refresh_marked_component(traversal_mark& mark) override;
    void notify_constraints() override;
    void detach_constraints() override;
    void attach_constraints() override;

private:
    small_vector<d_node*, 3> present() const;
    g_node& start() const;
    bool stretch(bool mark_changed);

    constraint_triple all_;
    constraint_triple own_;
    frame_arrangement arrangement_;
};

} // namespace rkn
