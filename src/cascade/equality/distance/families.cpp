// A family is a set of lines and circles that spans hold together: parallels and concentric circles. Two like
// constraints between the same two families are rungs of a ladder, and one of them follows from the other.
#include "cascade/equality/distance/span_rules.h"
#include "cascade/match/image_pruning.h"
#include "graph/constraints/d_predicates.h"
#include "kinds/offsets/offset_tree.h"

#include <optional>
#include <unordered_map>

namespace rkn {
namespace {

class families {
public:
    explicit families(const std::vector<g_node*>& classes) {
        std::vector<g_node*> starts;
        for (g_node* length : classes)
            for (link member : members(length)) {
                if (!member.from->is_point()) starts.push_back(member.from);
                if (!holds_together(member)) continue;
                spans_at_[member.from->cluster_id()].push_back(member);
                spans_at_[member->cluster_id()].push_back(member.reversed());
            }
        for (g_node* start : starts)
            if (!number_of(*start) && spans_at_.contains(start->cluster_id())) collect(*start);
    }

    // The spans of each family, each seen from its first end, last found first.
    const std::vector<link_list>& all() const { return all_; }

    std::optional<std::size_t> number_of(const g_node& node) const {
        const auto found = numbers_.find(node.cluster_id());
        return found == numbers_.end() ? std::nullopt : std::optional(found->second);
    }

private:
    static bool holds_together(const link& member) {
        if (member.from->is_point() || member->is_point()) return false;
        if (member.from->cluster_id() < 1 || member->cluster_id() < 1) return false;
        return !member.from->is_circle() || !member->is_circle() || concentric(member.from, member);
    }

    void collect(g_node& start) {
        link_list family;
        node_set taken;
        link origin;
        origin.to = &start;
        numbers_[start.cluster_id()] = all_.size();
        depth_first(
            origin, [&](link at) { return spans_at_[at->cluster_id()]; },
            [&](link step) {
                if (!taken.set(*step.constraint)) return walk::skip;
                family.push_back(first_link(*step.constraint));
                numbers_[step->cluster_id()] = all_.size();
                return walk::descend;
            });
        family.reverse();
        all_.push_back(std::move(family));
    }

    std::unordered_map<int, link_list> spans_at_;
    std::unordered_map<int, std::size_t> numbers_;
    std::vector<link_list> all_;
};

bool may_be_rung(const d_node& constraint) {
    return !is_direction_only_constraint(constraint) && !constraint.is_dimension() &&
           !constraint.is(d_type::perpendicular) && !constraint.is(d_type::equal_radius) &&
           !constraint.is(d_type::curve_parameter);
}

bool correspond(g_node& a, g_node& b) {
    if (a.kind() != b.kind() && !same_offset_family(a, b)) return false;
    return !a.is_circle() || concentric(a, b);
}

bool rungs_compatible(const link& a, const link& b) {
    return a.constraint->type() == b.constraint->type() && !identical_to_any(a.from, b.from, b) &&
           !identical_to_any(a, b.from, b) && correspond(*a.from, *b.from) && correspond(a, b);
}

struct rung_pair {
    d_node* pruned;
    d_node* kept;
};

// The rung between the curves themselves is kept rather than one between their offsets.
std::optional<rung_pair> choose_rung(const link& a, const link& b) {
    if (a.constraint->retired && b.constraint->retired) return std::nullopt;
    const auto offsets = [](link rung) { return rung.from->is_offset_node() + rung->is_offset_node(); };
    const bool keep_b = b.constraint->retired || (!a.constraint->retired && offsets(b) < offsets(a));
    return keep_b ? rung_pair{a.constraint, b.constraint} : rung_pair{b.constraint, a.constraint};
}

// The constraints from one family to those found after it.
link_list rungs_from(const families& found, std::size_t number) {
    link_list rungs;
    visited_nodes done;
    for (link member : found.all()[number])
        for (g_node* end : {member.from, member.to}) {
            if (done.contains(end)) continue;
            done.add_bundle(end);
            rungs.append(all_links(end).where([&](link rung) {
                return may_be_rung(*rung.constraint) && found.number_of(rung).value_or(0) > number;
            }));
        }
    rungs.reverse();
    return rungs;
}

void pair_rungs(const families& found, const link_list& rungs, std::vector<rung_pair>& pairs) {
    std::unordered_map<std::size_t, link_list> ladders;
    for (link rung : rungs) ladders[*found.number_of(rung)].push_back(rung);
    node_set handled;
    for (link rung : rungs) {
        if (!handled.set(*rung.constraint)) continue;
        for (link other : ladders[*found.number_of(rung)].after(rung))
            if (const auto pair = rungs_compatible(rung, other) ? choose_rung(rung, other) : std::nullopt) {
                pairs.push_back(*pair);
                handled.set(*pair->pruned);
            }
    }
}

} // namespace

void prune_family_ladder_constraints(const std::vector<g_node*>& classes, node_set& dropped,
                                     rule_context& rule) {
    const families found(classes);
    std::vector<rung_pair> pairs;
    for (std::size_t number = 0; number < found.all().size(); ++number)
        pair_rungs(found, rungs_from(found, number), pairs);
    for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair) {
        rule.prune(pair->pruned);
        prune_images(*pair->pruned, {pair->kept});
        dropped.set(*pair->pruned);
    }
}

} // namespace rkn
