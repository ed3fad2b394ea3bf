// Masks narrow automatic dimensioning to chosen kinds of dimension between chosen kinds of geometry, and
// perhaps to chosen geometry. Masks gather until the next run, which makes its candidates from them alone and
// then drops them.
#pragma once

#include "foundation/vec2.h"
#include "graph/dimensions/value_holder.h"
#include "graph/node_list.h"

#include <rkn/enums.h>
#include <rkn/handles.h>

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace rkn {

class candidate_list;

// What the host asked for, as `add_autodimension_mask` takes it.
struct autodimension_mask {
    RKN_autodim_g_type first_type;
    RKN_autodim_g_type second_type;
    RKN_autodim_d_type type;
    RKN_autodim_mask_option option;
    std::span<g_node* const> first;
    std::span<g_node* const> second;
    const double* direction;
    g_node* line;
};

// One mask; each kind of mask yields its own pairs, or geometry for a radius.
class autodim_mask {
public:
    virtual ~autodim_mask() = default;
    virtual void generate_singles(candidate_list&, std::span<g_node* const> walk, int kind,
                                  d_type type) const;
    virtual void generate_pairs(candidate_list& list, std::span<g_node* const> walk, int i, int j,
                                int side) const = 0;
    // An erased geometry leaves the mask.
    virtual void forget(const g_node& node);

    directed_distance_record directed{};

protected:
    void emit_pair(candidate_list& list, g_node& x, g_node& y, int side) const;
};

class autodim_mask_tables {
public:
    void add(const autodimension_mask& mask, constraint_ring& constraints);
    // The candidates of every mask, over the geometry of the run; false on abort.
    bool generate(candidate_list& list, const std::vector<g_node*>& geometry) const;
    void forget(const g_node& node);

    bool has_pair_table() const { return pairs_.has_value(); }
    // The masks of one ring: index 0 radius, 1 major radius, 2 minor radius; or kinds a <= b and side.
    int single_count(int ring) const;
    int pair_count(int a, int b, int side) const;
    const autodim_mask* pair_mask(int a, int b, int side, int n) const;

private:
    using ring = std::vector<std::unique_ptr<autodim_mask>>;
    static constexpr int kinds = 6;

    void add_pair(int a, int b, int side, RKN_autodim_d_type type, const autodimension_mask& mask,
                  constraint_ring& constraints);

    std::optional<std::array<ring, 3>> singles_;
    std::optional<std::array<std::array<std::array<ring, 2>, kinds>, kinds>> pairs_;
};

} // namespace rkn
