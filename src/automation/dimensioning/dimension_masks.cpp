/*
 * Turns the host's mask requests into small generator objects filed in tables, and later runs them
 * to push dimension candidates. add files a request under a radius ring, or under a cell of two
 * kinds, the smaller first, and a side: 0 for distances, 1 for angles. generate flattens the
 * geometry of the run, visits the tables in a fixed order and lets the masks hand their pairs to
 * emit_pair. Masks hold plain pointers to listed geometry, so forget must run for an erased node
 * before the next generate.
 */
#include "automation/dimensioning/dimension_masks.h"

#include "automation/dimensioning/dimension_candidates.h"
#include "graph/constraints/d_node.h"
#include "graph/g_node.h"
#include "graph/incident_queries.h"
#include "graph/node_list.h"
#include "host/context.h"

#include <algorithm>

namespace rkn {
namespace {

// The number is compared with the table indices 0 to 5 and with the kinds of a request, so the
// numbering of geometry_kind and RKN_autodim_g_type must agree.
int kind_of(const g_node& g) { return static_cast<int>(g.kind()); }

bool is_directed(RKN_autodim_d_type type) {
    return type == RKN_ADD_DIRECTED_PARALLEL || type == RKN_ADD_DIRECTED_PERPENDICULAR;
}

// Keeps the order and any duplicates but drops null entries, so the masks dereference their lists
// without a check. The result may be empty.
std::vector<g_node*> chosen(std::span<g_node* const> given, auto wanted) {
    std::vector<g_node*> kept;
    for (g_node* g : given)
        if (g && wanted(*g)) kept.push_back(g);
    return kept;
}

void forget_in(std::vector<g_node*>& nodes, const g_node& node) { std::erase(nodes, &node); }

// RKN_ADM_ALL: every pair of the two kinds, or every geometry of the kind.
class mask_all final : public autodim_mask {
public:
    void generate_singles(candidate_list& list, std::span<g_node* const> walk, int kind,
                          d_type type) const override {
        // Radii do not pass through emit_pair, so the test for an under-defined geometry is made
        // here.
        for (g_node* g : walk)
            if (kind_of(*g) == kind && g->is(node_status::under_defined)) list.radius_candidate(type, *g);
    }
    void generate_pairs(candidate_list& list, std::span<g_node* const> walk, int i, int j,
                        int side) const override {
        for (std::size_t x = 0; x < walk.size(); ++x) {
            if (kind_of(*walk[x]) != i) continue;
            // For equal kinds y starts after x, so nodes A, B, C of one kind give AB, AC and BC,
            // each once. For different kinds y runs over the whole walk, since the partner may
            // stand before x.
            for (std::size_t y = i == j ? x + 1 : 0; y < walk.size(); ++y)
                if (kind_of(*walk[y]) == j) emit_pair(list, *walk[x], *walk[y], side);
        }
    }
};

// RKN_ADM_SYMMETRIC_PAIRS: the two ends of each symmetric constraint. A pair is met from both of its ends.
class mask_symmetric_pairs final : public autodim_mask {
public:
    // The second kind goes unread because add_pair files this mask only where both kinds are
    // equal.
    void generate_pairs(candidate_list& list, std::span<g_node* const> walk, int i, int,
                        int side) const override {
        for (g_node* x : walk) {
            if (kind_of(*x) != i) continue;
            edge_stack edges;
            collect_active_edges_of_type(*x, d_type::symmetric, edges);
            for (half_edge* edge : edges) {
                d_node& symmetric = edge->constraint<d_node>();
                emit_pair(list, symmetric.first(), symmetric.second(), side);
            }
        }
    }
};

// RKN_ADM_FROM_G: each geometry of the run with each listed one.
class mask_from_g final : public autodim_mask {
public:
    explicit mask_from_g(std::vector<g_node*> listed) : listed_(std::move(listed)) {}
    void generate_pairs(candidate_list& list, std::span<g_node* const> walk, int i, int j,
                        int side) const override {
        // A cell is filed with the smaller kind first, but the listed geometry may be of either
        // kind, so both orders count: in cell (0, 2) a walked node of kind 2 fits a listed one of
        // kind 0.
        const auto fits = [&](const g_node& x, const g_node& y) {
            return (kind_of(x) == i && kind_of(y) == j) || (kind_of(x) == j && kind_of(y) == i);
        };
        // Two listed nodes that are both in the walk are emitted twice, as (x, y) and (y, x); a
        // listed node that meets itself is dropped by emit_pair.
        for (g_node* x : walk) {
            if (kind_of(*x) != i && kind_of(*x) != j) continue;
            for (g_node* y : listed_)
                if (fits(*x, *y)) emit_pair(list, *x, *y, side);
        }
    }
    void forget(const g_node& node) override { forget_in(listed_, node); }

private:
    std::vector<g_node*> listed_;
};

// RKN_ADM_INTER_G: pairs among the listed geometry, or each listed geometry for a radius.
class mask_inter_g final : public autodim_mask {
public:
    explicit mask_inter_g(std::vector<g_node*> listed) : listed_(std::move(listed)) {}
    void generate_singles(candidate_list& list, std::span<g_node* const>, int, d_type type) const override {
        // The kind was filtered in add before the mask was made, and the walk plays no part: a
        // listed geometry yields its radius even when it is not in the walk.
        for (g_node* g : listed_)
            if (g->is(node_status::under_defined)) list.radius_candidate(type, *g);
    }
    void generate_pairs(candidate_list& list, std::span<g_node* const>, int i, int j,
                        int side) const override {
        for (std::size_t x = 0; x < listed_.size(); ++x) {
            if (kind_of(*listed_[x]) != i) continue;
            for (std::size_t y = i == j ? x + 1 : 0; y < listed_.size(); ++y)
                if (kind_of(*listed_[y]) == j) emit_pair(list, *listed_[x], *listed_[y], side);
        }
    }
    void forget(const g_node& node) override { forget_in(listed_, node); }

private:
    std::vector<g_node*> listed_;
};

// RKN_ADM_FROM_SYMMETRY_AXES: the axis of each symmetric constraint with each of its ends, of every axis when
// none was listed.
class mask_from_symmetry_axes final : public autodim_mask {
public:
    // any_axis_ looks at axes_ after the argument has been moved into it, which works because
    // axes_ is declared, and so initialised, first.
    mask_from_symmetry_axes(std::vector<g_node*> axes, constraint_ring& constraints)
        : axes_(std::move(axes)), any_axis_(axes_.empty()), constraints_(constraints) {}
    void generate_pairs(candidate_list& list, std::span<g_node* const>, int i, int j,
                        int side) const override {
        for (d_node& symmetric : constraints_) {
            if (!symmetric.is(d_type::symmetric)) continue;
            g_node* axis = symmetric.symmetry_axis();
            if (!axis || (!any_axis_ && std::find(axes_.begin(), axes_.end(), axis) == axes_.end())) continue;
            for (g_node* end : {&symmetric.first(), &symmetric.second()}) {
                const int a = kind_of(*axis), e = kind_of(*end);
                if ((a == i && e == j) || (a == j && e == i)) emit_pair(list, *axis, *end, side);
            }
        }
    }
    void forget(const g_node& node) override { forget_in(axes_, node); }

private:
    std::vector<g_node*> axes_;
    bool any_axis_; // so that a mask whose listed axes are all erased asks for none
    // Read when the candidates are made, so symmetric constraints added after the mask count too.
    // The ring must outlive the mask.
    constraint_ring& constraints_;
};

// RKN_ADM_BETWEEN_PAIRS: the pairs given.
class mask_between_pairs final : public autodim_mask {
public:
    explicit mask_between_pairs(std::vector<std::pair<g_node*, g_node*>> pairs) : pairs_(std::move(pairs)) {}
    void generate_pairs(candidate_list& list, std::span<g_node* const>, int, int, int side) const override {
        // add_pair has already sorted the pairs by kind into their cells, so the kinds are not
        // tested again.
        for (auto [x, y] : pairs_) emit_pair(list, *x, *y, side);
    }
    void forget(const g_node& node) override {
        std::erase_if(pairs_, [&](const auto& pair) { return pair.first == &node || pair.second == &node; });
    }

private:
    std::vector<std::pair<g_node*, g_node*>> pairs_;
};

// The geometry of the run with every set replaced by its members, depth first.
std::vector<g_node*> walk_of(const std::vector<g_node*>& geometry) {
    std::vector<g_node*> walk;
    // The lambda takes itself as an argument in order to recurse. Node C followed by a set of A
    // and an inner set of B gives C, A, B; a set without a member list adds nothing.
    const auto visit = [&](auto& self, g_node& g) -> void {
        if (const node_list* members = g.member_list()) {
            for (g_node* member : members->snapshot()) self(self, *member);
            return;
        }
        if (!g.is_set()) walk.push_back(&g);
    };
    for (g_node* g : geometry) visit(visit, *g);
    return walk;
}

// Kinds 0 to 5 for RKN_ADG_ALL, else the kind given; none for a type outside the table.
std::vector<int> kind_range(RKN_autodim_g_type type) {
    if (type == RKN_ADG_ALL) return {0, 1, 2, 3, 4, 5};
    if (type < 0 || type > 5) return {};
    return {static_cast<int>(type)};
}

} // namespace

void autodim_mask::generate_singles(candidate_list&, std::span<g_node* const>, int, d_type) const {}

void autodim_mask::forget(const g_node& node) {
    if (directed.line == &node) directed = {};
}

void autodim_mask::emit_pair(candidate_list& list, g_node& x, g_node& y, int side) const {
    if (&x == &y || (!x.is(node_status::under_defined) && !y.is(node_status::under_defined))) return;
    if (side == 1) return list.pair(d_type::angle, x, y);
    switch (directed.type) {
    case directed_type::not_directed: return list.pair(d_type::distance, x, y);
    case directed_type::fixed_direction: return list.fixed_direction_candidates(directed.direction, x, y);
    default:
        if (directed.line) list.line_direction_candidates(directed.type, *directed.line, x, y);
    }
}

// RKN_ADD_ALL goes through the radius part and on to the pairs, while the other radius types stop
// after the first part. Requests add up, since nothing here clears the tables.
void autodim_mask_tables::add(const autodimension_mask& mask, constraint_ring& constraints) {
    const RKN_autodim_d_type type = mask.type;
    const bool single_type = type == RKN_ADD_RADIUS || type == RKN_ADD_MAJOR_RADIUS ||
                             type == RKN_ADD_MINOR_RADIUS || type == RKN_ADD_RADII || type == RKN_ADD_ALL;
    if (single_type) {
        if (!singles_) singles_.emplace();
        const bool circles = mask.first_type == RKN_ADG_CIRCLE || mask.first_type == RKN_ADG_ALL;
        const bool ellipses = mask.first_type == RKN_ADG_ELLIPSE || mask.first_type == RKN_ADG_ALL;
        // The entries follow the ring order radius, major, minor: RKN_ADD_RADII for ellipses gives
        // false, true, true. The second kind has no say in radii.
        const bool wanted[3] = {
            circles && (type == RKN_ADD_RADIUS || type == RKN_ADD_RADII || type == RKN_ADD_ALL),
            ellipses && (type == RKN_ADD_MAJOR_RADIUS || type == RKN_ADD_RADII || type == RKN_ADD_ALL),
            ellipses && (type == RKN_ADD_MINOR_RADIUS || type == RKN_ADD_RADII || type == RKN_ADD_ALL),
        };
        for (int r = 0; r < 3; ++r) {
            if (!wanted[r]) continue;
            const geometry_kind kind = r == 0 ? geometry_kind::circle : geometry_kind::ellipse;
            // A radius has one geometry, so FROM_G and INTER_G mean the same here. An empty list
            // files nothing, nor do the options that speak of pairs.
            if (mask.option == RKN_ADM_ALL)
                (*singles_)[r].push_back(std::make_unique<mask_all>());
            else if ((mask.option == RKN_ADM_FROM_G || mask.option == RKN_ADM_INTER_G) && !mask.first.empty())
                (*singles_)[r].push_back(std::make_unique<mask_inter_g>(
                    chosen(mask.first, [&](const g_node& g) { return g.is(kind); })));
        }
        if (type != RKN_ADD_ALL) return;
    }
    const bool pair_type =
        type == RKN_ADD_DISTANCE || type == RKN_ADD_ANGLE || is_directed(type) || type >= RKN_ADD_ALL;
    if (!pair_type) return;
    // The table exists from here on even if add_pair refuses each cell, so has_pair_table can be
    // true while the pair counts are all 0.
    if (!pairs_) pairs_.emplace();
    for (int i : kind_range(mask.first_type))
        for (int j : kind_range(mask.second_type)) {
            int a = i, b = j;
            if (j < i) {
                // With RKN_ADG_ALL on both sides the loops meet the cell (j, i) in its own turn,
                // and filing it here too would double it. Otherwise the kinds are swapped: 3 with
                // 1 goes to cell (1, 3), in the half of the table that generate reads.
                if (mask.first_type == RKN_ADG_ALL && mask.second_type == RKN_ADG_ALL) continue;
                std::swap(a, b);
            }
            // RKN_ADD_ALL files an undirected distance on side 0 and an angle on side 1; the
            // second call names RKN_ADD_ANGLE so that the angle rule of add_pair applies.
            if (type == RKN_ADD_DISTANCE || is_directed(type) || type == RKN_ADD_ALL)
                add_pair(a, b, 0, type, mask, constraints);
            if (type == RKN_ADD_ANGLE || type == RKN_ADD_ALL)
                add_pair(a, b, 1, RKN_ADD_ANGLE, mask, constraints);
        }
}

void autodim_mask_tables::add_pair(int a, int b, int side, RKN_autodim_d_type type,
                                   const autodimension_mask& mask, constraint_ring& constraints) {
    // Kinds 0 and 2 are refused for angles, so cell (1, 2) gets no angle mask while (1, 3) can.
    const auto is_curve_with_direction = [](int k) { return k == 1 || (k >= 3 && k <= 5); };
    if (type == RKN_ADD_ANGLE && (!is_curve_with_direction(a) || !is_curve_with_direction(b))) return;
    // The two null tests are equal when both or neither of direction and line are given, and a
    // directed distance needs exactly one. Kind 1 takes no directed distance.
    if (is_directed(type) && ((mask.direction != nullptr) == (mask.line != nullptr) || a == 1 || b == 1))
        return;
    if (type != RKN_ADD_ANGLE && !is_directed(type) && type != RKN_ADD_DISTANCE && type != RKN_ADD_ALL)
        return;

    const bool needs_list = mask.option == RKN_ADM_FROM_G || mask.option == RKN_ADM_INTER_G ||
                            mask.option == RKN_ADM_BETWEEN_PAIRS;
    if (mask.option == RKN_ADM_SYMMETRIC_PAIRS && a != b) return;
    if (needs_list && mask.first.empty()) return;
    if (mask.option == RKN_ADM_FROM_SYMMETRY_AXES && ((a != 1 && b != 1) || is_directed(type))) return;

    const auto of_pair_kinds = [&](const g_node& g) { return kind_of(g) == a || kind_of(g) == b; };
    std::unique_ptr<autodim_mask> made;
    switch (mask.option) {
    case RKN_ADM_ALL: made = std::make_unique<mask_all>(); break;
    case RKN_ADM_SYMMETRIC_PAIRS: made = std::make_unique<mask_symmetric_pairs>(); break;
    case RKN_ADM_FROM_G: made = std::make_unique<mask_from_g>(chosen(mask.first, of_pair_kinds)); break;
    case RKN_ADM_INTER_G: made = std::make_unique<mask_inter_g>(chosen(mask.first, of_pair_kinds)); break;
    case RKN_ADM_FROM_SYMMETRY_AXES:
        made = std::make_unique<mask_from_symmetry_axes>(
            chosen(mask.first, [](const g_node& g) { return g.is_line(); }), constraints);
        break;
    case RKN_ADM_BETWEEN_PAIRS: {
        std::vector<std::pair<g_node*, g_node*>> pairs;
        // Entries pair up by position, up to the shorter list: three first and two second nodes
        // give two pairs. A null skips its own position only, where filtering each list with
        // chosen would shift the rest.
        for (std::size_t k = 0; k < mask.first.size() && k < mask.second.size(); ++k) {
            g_node *x = mask.first[k], *y = mask.second[k];
            if (!x || !y) continue;
            if ((kind_of(*x) == a && kind_of(*y) == b) || (kind_of(*x) == b && kind_of(*y) == a))
                pairs.emplace_back(x, y);
        }
        made = std::make_unique<mask_between_pairs>(std::move(pairs));
        break;
    }
    default: return;
    }
    if (type == RKN_ADD_DIRECTED_PARALLEL || type == RKN_ADD_DIRECTED_PERPENDICULAR) {
        const bool parallel = type == RKN_ADD_DIRECTED_PARALLEL;
        // The line is kept as a pointer, while the numbers of the direction are read now. For
        // perpendicular they stay as given; for parallel they are turned a quarter clockwise, so
        // (1, 0) becomes (0, -1).
        if (mask.line)
            made->directed = {.type = parallel ? directed_type::parallel_to_line
                                               : directed_type::perpendicular_to_line,
                              .line = mask.line};
        else
            made->directed = {.type = directed_type::fixed_direction,
                              .direction = parallel ? vec2{mask.direction[1], -mask.direction[0]}
                                                    : vec2{mask.direction[0], mask.direction[1]}};
    }
    (*pairs_)[a][b][side].push_back(std::move(made));
}

// Creation order is the last tie-break between candidates, so the order of these loops can show in
// the result. A false return leaves the candidates pushed so far in the list.
bool autodim_mask_tables::generate(candidate_list& list, const std::vector<g_node*>& geometry) const {
    const std::vector<g_node*> walk = walk_of(geometry);
    if (singles_) {
        // Indexed by ring, in the same order as the wanted array in add; kind 3 appears twice
        // because an ellipse has two radii.
        constexpr std::pair<int, d_type> rings[] = {
            {2, d_type::radius}, {3, d_type::major_radius}, {3, d_type::minor_radius}};
        for (int r = 0; r < 3; ++r) {
            for (const auto& mask : (*singles_)[r])
                mask->generate_singles(list, walk, rings[r].first, rings[r].second);
            if (abort_requested()) return false;
        }
    }
    if (pairs_)
        for (int i = 0; i < kinds; ++i)
            for (int j = i; j < kinds; ++j)
                for (int side = 0; side < 2; ++side) {
                    for (const auto& mask : (*pairs_)[i][j][side])
                        mask->generate_pairs(list, walk, i, j, side);
                    if (abort_requested()) return false;
                }
    // Also catches an abort when neither table exists and no check has run.
    return !abort_requested();
}

void autodim_mask_tables::forget(const g_node& node) {
    if (singles_)
        for (ring& masks : *singles_)
            for (auto& mask : masks) mask->forget(node);
    if (pairs_)
        for (auto& row : *pairs_)
            for (auto& cell : row)
                for (ring& masks : cell)
                    for (auto& mask : masks) mask->forget(node);
}

int autodim_mask_tables::single_count(int r) const {
    return singles_ ? static_cast<int>((*singles_)[r].size()) : 0;
}

int autodim_mask_tables::pair_count(int a, int b, int side) const {
    return pairs_ ? static_cast<int>((*pairs_)[a][b][side].size()) : 0;
}

// Needs a pair table and n below pair_count for the same cell, as neither is checked here. The
// tables keep ownership of the mask.
const autodim_mask* autodim_mask_tables::pair_mask(int a, int b, int side, int n) const {
    return (*pairs_)[a][b][side][static_cast<std::size_t>(n)].get();
}

} // namespace rkn
