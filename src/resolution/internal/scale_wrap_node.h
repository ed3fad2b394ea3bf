#pragma once

// A piece with just one length in it, a distance or a radius, can be solved at any size and then scaled. This
// node takes over that length and does the scaling.

#include "resolution/internal/internal_node.h"

namespace rkn {

class scale_wrap_node final : public internal_node {
public:
    static constexpr node_class class_tag = node_class::scale_wrap;

    // `length` is a distance or a radius node; `piece` is any node of the piece.
    scale_wrap_node(d_node_base& length, g_node& piece, node_list& resolved);

    bool apply_solution(const solve_request& request) override;
    void set_not_changed(bool move_back) override;
    void spread_status(node_status code) override;
    void walk_parameters(bool move_back, g_node* second, bool strict, traversal_mark* mark) override;
    void refresh_marked_component(traversal_mark& mark) override;
    void notify_constraints() override;
    void detach_constraints() override;
    void attach_constraints() override;

private:
    struct scaling {
        double factor;
        vec2 centre;
    };

    d_node* distance() const;
    g_node& first_end() const;
    node_status status_of_ends(bool report);
    std::optional<scaling> find_scaling() const;

    d_node_base& length_;
    g_node& piece_;
};

} // namespace rkn
