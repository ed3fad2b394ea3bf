// One numeric sub-problem over everything in an evaluated partition, whatever constructions have solved it.
#pragma once

#include "core/engine_core.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "kinds/sets/set_node.h"
#include "numeric/assembly/assembly.h"
#include "numeric/assembly/member_setup.h"
#include "numeric/entries.h"
#include "numeric/solve/system.h"
#include "partition/node_passes.h"
#include "partition/partition.h"
#include "support/engine_of.h"
#include "support/host.h"

namespace rkn::test {

class whole_sketch : public subproblem {
public:
    explicit whole_sketch(const graph_element& any_node)
        : subproblem(nullptr, gather_scope::component), part_(*any_node.owner_partition()),
          call_(core_of(part_)), entered_(part_), mode_(position_mode::solved) {
        for (g_node& node : part_.resolved_list) add(node);
        for (constraint_ring* list : {&part_.constraint_list, &part_.internal_constraint_list})
            for (d_node& constraint : *list)
                if (is_in_graph(constraint) && add(constraint)) constraint.attach_halves();
        for (r_node& radius : part_.radius_list)
            if (add(radius)) radius.first_half_edge->attach();
        for (e_node& equation : part_.equation_list) add(equation);
        owner = members.front().node;
        partition_prepare_profile_nodes(part_);
        subproblem_prepare(*this);
    }

    ~whole_sketch() override {
        delete_equations(*this);
        subproblem_reset_members(*this);
        partition_reset_profile_nodes(part_);
    }

    bool is_anchored() const override { return true; }
    bool assemble(assembly_purpose purpose = assembly_purpose::solve) {
        return subproblem_build_system(*this, {.purpose = purpose}).built;
    }

    std::vector<double> residual() {
        std::vector<double> rows;
        residual_norm2(*this, rows);
        return rows;
    }

private:
    // A constraint that was decomposed is not. A curve length is solved along its curve's parameters, and
    // is taken back in so that its own equation is made.
    static bool is_in_graph(const d_node& constraint) {
        return constraint.first_half_edge && (!constraint.is_fully_detached() || constraint.value_link() ||
                                              constraint.is(d_type::curve_length));
    }

    void add(g_node& node) {
        if (node.is(geometry_kind::internal)) return;
        node.terms.attach_all();
        if (node.is_fixed_or_frozen())
            add_fixed_member(node);
        else
            add_member(node);
    }

    bool add(d_node_base& constraint) {
        const bool wanted = status_is_resolved_or_defined(constraint.status()) && !constraint.walk_through();
        if (wanted) add_entry(constraint);
        return wanted;
    }

    partition& part_;
    call_scope call_;
    partition_scope entered_;
    position_mode_scope mode_;
};

// The evaluation leaves in set `s` stand-ins for its members. A solve that meets the set before they are made
// finds the members themselves, and the set held by its fixed one.
inline void hold_by_the_fixed_member(host& h) {
    auto& set = *node_cast<set_g_node>(*h.g("s"));
    for (g_node* copy : set.members.snapshot()) {
        if (!copy->is_a(node_class::cluster_proxy) && !copy->proxied_node()) continue;
        copy->original_node().move_to(set.members);
        copy->move_to(set.owner_partition()->unknown_list);
    }
    set.recount_fixed_members();
}

} // namespace rkn::test
