#include "core/add_nodes.h"

#include "automation/constraining/constraint_trials.h"
#include "automation/drag/changes.h"
#include "cascade/implied/parameter_chains.h"
#include "core/edit_nodes.h"
#include "curves/measure/kind_rules.h"
#include "graph/constraints/kinds/equal_distance.h"
#include "graph/constraints/kinds/profile_constraint.h"
#include "graph/constraints/kinds/symmetric.h"
#include "graph/constraints/measure.h"
#include "graph/constraints/midpoint/midpoint.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/node_links.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/v_node.h"
#include "host/routed_calls.h"
#include "kinds/offsets/offset_tree.h"
#include "partition/edit.h"
#include "partition/split.h"

namespace rkn {
namespace {

template <class Create>
auto create_in(engine_core& core, partition& part, Create&& create) {
    core.drop_evaluation_requests();
    return within(part, create);
}

partition& join(engine_core& core, const graph_element& a, const graph_element& b) {
    return merge_partitions(core, *a.owner_partition(), *b.owner_partition()).target;
}

d_node* make_three_geometry_constraint(partition& part, d_type type, g_node& first, g_node& second,
                                       g_node& third, value_source source) {
    switch (type) {
    case d_type::symmetric:
        return new symmetric_d_node(first, second, third, part.constraint_list, std::move(source));
    case d_type::midpoint:
        return new midpoint_d_node(first, second, third, part.constraint_list, std::move(source));
    case d_type::patterned:
        return new patterned_d_node(first, second, third, part.constraint_list, std::move(source));
    default: return nullptr;
    }
}

d_node* partition_add_d3(partition& part, item_ref item, g_node& first, g_node& second, g_node& third) {
    if (&first == &second || &first == &third || &second == &third || !item.host) return nullptr;
    const auto type = static_cast<d_type>(routed_dimension_type(item));
    if (!symmetric_pair_allowed(type, first.geometry(), second.geometry(), third.geometry())) return nullptr;

    d_node* made = nullptr;
    if (is_automatic(part.kind)) {
        made = adopt_proposed_constraint(part, item.host, type, first, second, third);
    } else {
        part.forget_evaluation_for_edit();
        made = make_three_geometry_constraint(part, type, first, second, third,
                                              {nullptr, item.host, item.extension_owned});
    }
    if (made)
        for (g_node* geometry : {&first, &second, &third}) geometry->dependants.constraints.add(*made);
    return made;
}

// Runs `toggle`, which answers whether it added the term. Taking one out may let the partition fall apart.
template <class Toggle>
bool toggle_term(engine_core& core, e_node& equation, graph_element& node, Toggle&& toggle) {
    if (core.is_being_erased(equation) || core.is_being_erased(node)) return false;
    return create_in(core, join(core, equation, node), [&](partition& part) {
        const bool added = toggle(part);
        if (added)
            partition_note_node_change(part, equation, change_longevity::until_re_evaluate);
        else
            note_touched_partition(core, part);
        return added;
    });
}

template <class... Nodes>
bool ours(const engine_core& core, const Nodes*... nodes) {
    return (core.owns(nodes) && ...);
}

} // namespace

partition& join_geometry(engine_core& core, std::span<g_node*> nodes) {
    const auto given = [&](std::size_t i) { return i < nodes.size() ? nodes[i] : nullptr; };
    const partition_copies_map copies(given(0), given(1), given(2), given(3));
    for (g_node*& node : nodes) node = copies.lookup(node);
    const auto owner = [&](std::size_t i) { return (given(i) ? given(i) : nodes[0])->owner_partition(); };
    // A merge can erase a copy that it makes redundant, so only originals are kept across it.
    small_vector<g_node*> originals;
    for (g_node* node : nodes) originals.push_back(node ? &node->proxy_original() : nullptr);
    const merged_partition result = merge_partitions(core, *owner(0), *owner(1), owner(2), owner(3));
    if (!result.merged) return result.target;
    core.drop_evaluation_requests();
    for (std::size_t i = 0; i < nodes.size(); ++i)
        nodes[i] = representative_in(result.target, originals[static_cast<int>(i)]);
    return result.target;
}

g_node* add_g(engine_core& core, void* item, bool for_extension) {
    return create_in(core, *core.first_partition,
                     [&](partition& part) { return partition_add_g(part, item, for_extension); });
}

g_node* add_offset_g(engine_core& core, void* item, g_node* base) {
    if (!ours(core, base)) return nullptr;
    return create_in(core, *base->owner_partition(),
                     [&](partition& part) { return add_offset_g(part, item, base); });
}

g_node* add_pattern(engine_core& core, void* item, g_node* reference) {
    if (!ours(core, reference)) return nullptr;
    return create_in(core, *reference->owner_partition(),
                     [&](partition& part) { return partition_add_pattern(part, item, *reference); });
}

d_node* add_d(engine_core& core, void* item, g_node* first, g_node* second, bool for_extension) {
    if (!ours(core, first, second)) return nullptr;
    g_node* ends[] = {first, second};
    d_node* made = create_in(core, join_geometry(core, ends), [&](partition& part) {
        return partition_add_d(part, item, *ends[0], *ends[1], for_extension);
    });
    if (!made || !made->is(d_type::distance)) return made;

    const directed_distance_record direction =
        within_owner_of(*made, [&](partition&) { return distance_direction(*made); });
    if (direction.follows_line() && direction.line)
        join(core, *made, *representative_in(*made->owner_partition(), direction.line));
    return made;
}

d_node* add_d3(engine_core& core, void* item, g_node* first, g_node* second, g_node* third,
               bool for_extension) {
    if (!ours(core, first, second, third)) return nullptr;
    g_node* ends[] = {first, second, third};
    return create_in(core, join_geometry(core, ends), [&](partition& part) {
        return partition_add_d3(part, item_ref::of(item, for_extension), *ends[0], *ends[1], *ends[2]);
    });
}

d_node* add_d4(engine_core& core, void* item, g_node* first, g_node* second, g_node* third, g_node* fourth,
               bool for_extension) {
    if (!ours(core, first, second, third, fourth)) return nullptr;
    g_node* ends[] = {first, second, third, fourth};
    return create_in(core, join_geometry(core, ends), [&](partition& part) {
        return create_equal_distance(part, item, *ends[0], *ends[1], *ends[2], *ends[3], for_extension);
    });
}

d_node* add_dp(engine_core& core, void* item, p_node* first, p_node* second) {
    if (!ours(core, first, second)) return nullptr;
    return create_in(core, join(core, *first, *second),
                     [&](partition& part) { return add_equal_parameter(part, item, first, second); });
}

r_node* add_r(engine_core& core, void* item, g_node* geometry) {
    if (!ours(core, geometry)) return nullptr;
    return create_in(core, *geometry->owner_partition(),
                     [&](partition& part) { return partition_add_r(part, item, *geometry); });
}

p_node* parameter_node(void* item, g_node* curve, d_node* constraint) {
    if (!curve || !constraint) return nullptr;
    return within_owner_of(*curve, [&](partition&) { return add_p(item, *curve, *constraint); });
}

v_node* add_v(engine_core& core, void* item) {
    return create_in(core, new_partition(core), [&](partition& part) {
        part.forget_evaluation_for_edit();
        return new v_node(part.unknown_list, std::make_unique<vnode_record>(item, true));
    });
}

v_node* add_tied_v(engine_core& core, void* item, d_node_base* dimension) {
    if (!ours(core, dimension)) return nullptr;
    return create_in(core, *dimension->owner_partition(), [&](partition& part) {
        if (v_node* tied = dimension->variable()) return tied;
        part.forget_evaluation_for_edit();
        if (d_node* constraint = dimension->as_d_node(); constraint && constraint->is_profile_constraint())
            return &static_cast<profile_constraint*>(constraint)
                        ->get_or_make_variable(item, part.unknown_list);
        return new v_node(part.unknown_list, std::make_unique<vnode_record>(item, true), *dimension);
    });
}

e_node* add_e(engine_core& core, const equation_source& source) {
    return create_in(core, new_partition(core), [&](partition& part) -> e_node* {
        const bool inequality =
            !source.constant &&
            routed_equation_type(item_ref::of(source.host_item, source.extension_owned)) == RKN_INEQUALITY;
        return inequality ? new inequality_node(part.equation_list, source.host_item)
                          : new e_node(part.equation_list, source);
    });
}

bool add_v_to_e_value(engine_core& core, double coefficient, e_node* equation, v_node* variable) {
    return ours(core, equation, variable) && toggle_term(core, *equation, *variable, [&](partition& part) {
               part.forget_evaluation_for_edit();
               return equation->is_linear() && !equation->remove_terms_of(*variable) &&
                      equation->add_term(*variable, coefficient);
           });
}

bool add_g_to_e(engine_core& core, void* term, e_node* equation, g_node* node) {
    if (!ours(core, equation, node)) return false;
    const bool added = toggle_term(core, *equation, *node, [&](partition& part) {
        part.forget_evaluation_for_edit();
        return !equation->remove_terms_of(*node) && equation->add_terms(*node, term);
    });
    if (!added) note_partitions_of(core, *node);
    return added;
}

bool add_p_to_e(engine_core& core, void* term, e_node* equation, p_node* parameter) {
    forget_all_evaluations(core);
    return ours(core, equation, parameter) && toggle_term(core, *equation, *parameter, [&](partition&) {
               if (equation->remove_parameter(*parameter)) return false;
               equation->add_parameter(*parameter, term);
               return true;
           });
}

} // namespace rkn
