// A numeric sub-problem of named geometry and constraints, as they were drawn.
#pragma once

#include "core/engine_core.h"
#include "numeric/assembly/member_setup.h"
#include "numeric/entries.h"
#include "partition/partition.h"
#include "support/engine_of.h"
#include "support/host.h"

namespace rkn::test {

// Whatever an evaluation made of them. The sub-problem holds only what it is given: the path that solves a
// partition's sub-problems does not gather it again.
class drawn_subproblem : public subproblem {
public:
    drawn_subproblem(host& h, const std::vector<std::string>& geometry,
                     const std::vector<std::string>& constraints,
                     gather_scope scope = gather_scope::component)
        : subproblem(nullptr, scope), part_(*h.g(geometry.front())->owner_partition()), call_(core_of(part_)),
          entered_(part_), mode_(position_mode::solved) {
        for (const std::string& name : geometry) {
            g_node& node = *h.g(name);
            node.terms.attach_all();
            if (node.is_fixed_or_frozen())
                add_fixed_member(node);
            else
                add_member(node);
        }
        for (const std::string& name : constraints) {
            add_entry(*h.d(name));
            h.d(name)->attach_halves();
        }
        owner = members.front().node;
        subproblem_prepare(*this);
    }
    ~drawn_subproblem() override {
        delete_equations(*this);
        subproblem_reset_members(*this);
    }
    bool is_anchored() const override { return true; }
    void gather() override {}

private:
    partition& part_;
    call_scope call_;
    partition_scope entered_;
    position_mode_scope mode_;
};

} // namespace rkn::test
