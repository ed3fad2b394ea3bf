// Lines mirrored about parallel lines move along one direction, so each has a place on a scale of levels:
// the image of x about y lies at 2 y - x. An image found where the scale puts it is implied; one found on the
// wrong side makes the mirrors periodic, and the period says which parts repeat.
#include "cascade/symmetry/figures/figures.h"
#include "cascade/symmetry/symmetry_steps.h"
#include "partition/partition.h"
#include "resolution/internal/structure_node.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <unordered_map>

namespace rkn {
namespace {

// Levels are odd, and grow at most by doubling; a sequence ends before they could overflow.
constexpr std::int64_t highest_level = std::int64_t{1} << 40;

int sign_of(std::int64_t value) { return (value > 0) - (value < 0); }

class mirror_sequence {
public:
    explicit mirror_sequence(const symmetry& pair) {
        used_.add(pair.parts);
        add(pair.first, -1);
        add(pair.second, 3);
        add(pair.axis, 1);
    }

    struct image_step {
        g_node *x, *y, *z;
        structure_node* parts;
    };

    // Calls `each` for every image of a sequence node about another whose symmetry is not used yet, in the
    // order of the scan, and grows the sequence by the first image without a level, scanning again. `each`
    // answers whether it takes the symmetry.
    template <class Each>
    void extend(Each&& each) {
        for (bool grown = true; grown;) {
            grown = false;
            for (std::size_t i = nodes_.size(); i-- > 0 && !grown;) {
                g_node& x = *nodes_[i];
                for (const auto& [y, member] : images_about_sequence(x)) {
                    auto* parts = member.constraint->structure();
                    if (used_.contains(parts)) continue;
                    const image_step step{&x, y, image_across(member), parts};
                    if (!each(step)) continue;
                    used_.add(*parts);
                    if (level(*step.z)) continue;
                    const std::int64_t next = 2 * *level(*y) - *level(x);
                    if (std::abs(next) > highest_level) return;
                    add(*step.z, next);
                    grown = true;
                    break;
                }
            }
        }
    }

    std::optional<std::int64_t> level(const g_node& node) const {
        const auto found = levels_.find(&node);
        return found == levels_.end() ? std::nullopt : std::optional(found->second);
    }
    const std::vector<g_node*>& nodes() const { return nodes_; }
    bool used(structure_node& parts) const { return used_.contains(&parts); }

private:
    void add(g_node& node, std::int64_t at) {
        nodes_.push_back(&node);
        for (g_node* bundled : bundle_of(node)) levels_.emplace(bundled, at);
    }

    // The first symmetry of x about each sequence node, in the order of the scan: the latest nodes first.
    std::vector<std::pair<g_node*, link>> images_about_sequence(g_node& x) const {
        std::vector<std::pair<std::size_t, std::pair<g_node*, link>>> found;
        for (link member : mirror_links(x)) {
            g_node* axis = axis_of(member);
            for (std::size_t j = nodes_.size(); j-- > 0;)
                if (nodes_[j] != &x && identical(nodes_[j], axis)) {
                    if (std::none_of(found.begin(), found.end(),
                                     [&](const auto& entry) { return entry.first == j; }))
                        found.push_back({j, {nodes_[j], member}});
                    break;
                }
        }
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<std::pair<g_node*, link>> ordered;
        for (const auto& entry : found) ordered.push_back(entry.second);
        return ordered;
    }

    std::vector<g_node*> nodes_;
    std::unordered_map<const g_node*, std::int64_t> levels_;
    visited_nodes used_;
};

bool wrong_side(std::int64_t lx, std::int64_t ly, std::int64_t lz) {
    return sign_of(lz - ly) * sign_of(ly - lx) < 0;
}

void direction_sequence(const symmetry& pair) {
    mirror_sequence sequence(pair);
    std::optional<std::int64_t> period;
    sequence.extend([&](const mirror_sequence::image_step& step) {
        if (!step.parts->relates_directions()) return false;
        const std::int64_t lx = *sequence.level(*step.x), ly = *sequence.level(*step.y);
        if (const auto lz = sequence.level(*step.z); lz && wrong_side(lx, ly, *lz) && !period)
            period = std::abs(ly - *lz) + std::abs(ly - lx);
        return true;
    });
    const std::vector<g_node*>& nodes = sequence.nodes();
    for (std::size_t i = nodes.size(); i-- > 0;)
        for (std::size_t j = nodes.size(); j-- > i + 1;) {
            if (!perpendicular(nodes[i], nodes[j])) continue;
            const std::int64_t apart = 2 * std::abs(*sequence.level(*nodes[i]) - *sequence.level(*nodes[j]));
            if (!period) {
                period = apart;
            } else if (apart == *period) {
                const link member = mirror_links(nodes[i]).first_where(
                    [&](link each) { return sequence.used(*each.constraint->structure()); });
                if (member) member.constraint->structure()->release_direction();
            }
        }
}

void position_sequence(const symmetry& pair) {
    mirror_sequence sequence(pair);
    std::optional<std::int64_t> period;
    bool released = !pair.parts.relates_positions();
    sequence.extend([&](const mirror_sequence::image_step& step) {
        if (!step.parts->relates_positions()) released = true;
        const std::int64_t lx = *sequence.level(*step.x), ly = *sequence.level(*step.y);
        const auto lz = sequence.level(*step.z);
        if (lz && *lz == 2 * ly - lx) {
            step.parts->retire(node_status::pruned);
        } else if (lz && wrong_side(lx, ly, *lz)) {
            const std::int64_t apart = std::abs(ly - *lz) + std::abs(ly - lx);
            if (!period) {
                period = apart;
                if (!released) step.parts->release_position();
            } else if (*period == apart) {
                step.parts->retire(node_status::pruned);
            }
        }
        return true;
    });
}

} // namespace

void mirror_direction_sequences_pass(partition& part) {
    if (part.counts.symmetries == 0) return;
    for_each_symmetry(part.internal_constraint_list, symmetries::all, [](const symmetry& pair) {
        if (pair.parts.relates_directions() && pair.first.is_line()) direction_sequence(pair);
    });
}

void mirror_position_sequences_pass(partition& part) {
    if (part.counts.symmetries == 0) return;
    for_each_symmetry(part.internal_constraint_list, symmetries::attached, [](const symmetry& pair) {
        if (pair.first.is_line()) position_sequence(pair);
    });
}

} // namespace rkn
