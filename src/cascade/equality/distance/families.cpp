// A family is a set of lines and circles that spans hold together: parallels and concentric circles. Two like
// constraints between the same two families are rungs of a ladder, and one of them follows from the other.
#include "cascade/equality/distance/span_rules.h"
#include "cascade/match/image_pruning.h"
#include "graph/constraints/d_predicates.h"
#include "kinds/offsets/offset_tree.h"

#include "foundation/resolutions.h"
#include "geometry/internal_geometry.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace rkn {
namespace {

// Numbers the families as connected components of a graph whose nodes are clusters and whose edges
// are spans. The index is filled first, because a walk from any start needs the spans of every
// class. Numbers follow the order in which the walks begin, and the ladder rule relies on that
// order to look from one family only towards later ones.
class families {
public:
    explicit families(const std::vector<g_node*>& classes) {
        std::vector<g_node*> starts;
        for (g_node* length : classes)
            for (link member : members(length)) {
                if (!member.from->is_point()) starts.push_back(member.from);
                if (!holds_together(member)) continue;
                // Stored at both clusters, and turned round for the second, so that a walk
                // arriving at either end steps outward to the other.
                spans_at_[member.from->cluster_id()].push_back(member);
                spans_at_[member->cluster_id()].push_back(member.reversed());
            }
        for (g_node* start : starts)
            if (!number_of(*start) && spans_at_.contains(start->cluster_id())) collect(*start);
    }

    // The spans of each family, each seen from its first end, last found first.
    const std::vector<link_list>& all() const { return all_; }

    // Looks up the cluster, not the node, so all nodes of one cluster share a number. Points and
    // nodes with a cluster id below 1 take no part in the walks on their own account and normally
    // yield nullopt.
    std::optional<std::size_t> number_of(const g_node& node) const {
        const auto found = numbers_.find(node.cluster_id());
        return found == numbers_.end() ? std::nullopt : std::optional(found->second);
    }

private:
    // Two circles need a common centre, while a span with a line at either end passes without a
    // further test. Ends with a cluster id below 1 are refused because the index is keyed by that
    // id.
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
        // The family is appended only after the walk, so all_.size() stays fixed meanwhile and is
        // already the index the family will get.
        numbers_[start.cluster_id()] = all_.size();
        depth_first(
            origin, [&](link at) { return spans_at_[at->cluster_id()]; },
            [&](link step) {
                // Spans are marked by constraint, not by end, so a ring of spans ends the walk,
                // and the span that closes the ring still enters the family once.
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

// Both links must start in the same family, as those from rungs_from do, because from is matched
// with from and far end with far end. Constraints that share a node in any position are refused:
// they meet at a curve and are not two separate rungs.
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
    // A retired rung is kept over a live one, so the pruned rung is never retired. Between live
    // rungs the one with fewer offset ends stays: if a joins two offset nodes (2) and b joins none
    // (0), b is kept and a pruned. On a tie a, the earlier rung, is kept.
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
                // An end outside every family counts as 0, which is never greater than an unsigned
                // number, so such links drop out. Asking for a greater number also drops links
                // inside the family and lets a constraint between families 1 and 3 turn up only
                // when family 1 is handled.
                return may_be_rung(*rung.constraint) && found.number_of(rung).value_or(0) > number;
            }));
        }
    rungs.reverse();
    return rungs;
}

void pair_rungs(const families& found, const link_list& rungs, std::vector<rung_pair>& pairs) {
    std::unordered_map<std::size_t, link_list> ladders;
    // The dereference relies on the filter in rungs_from, which lets through only far ends that
    // have a number.
    for (link rung : rungs) ladders[*found.number_of(rung)].push_back(rung);
    node_set handled;
    for (link rung : rungs) {
        if (!handled.set(*rung.constraint)) continue;
        for (link other : ladders[*found.number_of(rung)].after(rung))
            if (const auto pair = rungs_compatible(rung, other) ? choose_rung(rung, other) : std::nullopt) {
                pairs.push_back(*pair);
                // A pruned rung opens no pairs of its own later. If A is kept over B, the outer
                // loop skips B, and later rungs are compared with A instead.
                handled.set(*pair->pruned);
            }
    }
}

// ---- Equal radii of offset circle families

// The spans that hold lines and concentric circles together, found by the clusters of their ends.
class family_spans {
public:
    explicit family_spans(const std::vector<g_node*>& classes) {
        for (g_node* length : classes)
            for (link member : members(length)) {
                if (member.from->is_point() || member->is_point()) continue;
                if (member.from->is_circle() && member->is_circle() && !concentric(member.from, member))
                    continue;
                for (g_node* end : {member.from, member.to})
                    if (end->cluster_id() >= 1) {
                        std::vector<link>& at = at_cluster_[end->cluster_id()];
                        // When both ends lie in one cluster the member arrives here twice in a
                        // row. Comparing with the last entry is enough to keep it single.
                        if (at.empty() || at.back() != member) at.push_back(member);
                    }
            }
    }

    // The spans of the start's family, each at its turn in a depth-first walk over the classes in order.
    std::vector<link> family_of(g_node& start) const {
        std::vector<link> found;
        std::unordered_set<const d_node*> taken;
        struct level {
            g_node* node;
            const std::vector<link>* candidates;
            std::size_t next = 0;
        };
        std::vector<level> levels;
        const auto enter = [&](g_node& node) {
            const auto at = at_cluster_.find(node.cluster_id());
            if (node.cluster_id() >= 1 && at != at_cluster_.end()) levels.push_back({&node, &at->second});
        };
        enter(start);
        while (!levels.empty()) {
            level& top = levels.back();
            if (top.next == top.candidates->size()) {
                levels.pop_back();
                continue;
            }
            const link member = (*top.candidates)[top.next++];
            if (!taken.insert(member.constraint).second) continue;
            found.push_back(member);
            // Entering may grow the stack and move its levels, so top must not be used after this
            // call. The candidate lists live in the map, which is not changed here, and stay
            // valid.
            enter(identical(member.from, top.node) ? *member.to : *member.from);
        }
        return found;
    }

private:
    std::unordered_map<int, std::vector<link>> at_cluster_;
};

// Groups the circles at the ends of spans into components of tangencies and of incidences with points, and
// sees which of the components' equal radii follow from the others.
class offset_families {
public:
    explicit offset_families(const std::vector<g_node*>& classes) : classes_(classes), spans_(classes) {
        for (g_node* length : classes)
            for (link member : members(length))
                for (g_node* end : {member.from, member.to})
                    if (!end->is_point()) ends_.add_bundle(end);
    }

    // The equal radii to prune, in the order found.
    std::vector<d_node*> implied_equal_radii() {
        if (!label_components() || components_ < 1 || radii_.empty()) return {};
        // Radii are gathered one component after another, so their labels never decrease along the
        // list. Equal labels at both ends therefore mean a single component, with no other to
        // follow from.
        if (label_of(*radii_.back()) == label_of(*radii_.front())) return {};
        std::vector<d_node*> implied;
        std::size_t cursor = radii_.size();
        for (int level = components_; level >= 1 && cursor > 0; --level) {
            bool any = false;
            // The cursor runs once over the list from its end. With labels 1, 1, 2, 3, level 3
            // takes the last radius, level 2 the one before it and level 1 the first two. Radii
            // settled along with a higher level are passed over.
            for (; cursor > 0 && label_of(*radii_[cursor - 1]) >= level; --cursor) {
                d_node& radius = *radii_[cursor - 1];
                if (settled_.contains(&radius) || label_of(radius) != level) continue;
                // The compound assignment calls mark_linked for both ends. A short-circuiting ||
                // would leave the second end's family unmarked once the first had found something.
                any |= mark_linked(radius.first());
                any |= mark_linked(radius.second());
            }
            if (any) settle_linked(implied);
        }
        return implied;
    }

private:
    int label_of(const g_node& node) const {
        const auto found = labels_.find(&node);
        return found == labels_.end() ? 0 : found->second;
    }
    int label_of(const d_node& radius) const { return label_of(radius.first()); }

    // Circles and points joined to the start by tangencies and by incidences with points, as far as ends of
    // spans reach. Collects the equal radii inside. False when it reaches another component's label.
    bool label_component(g_node& start, int label) {
        struct level {
            link_list around;
            const d_node* arrival;
            std::size_t next = 0;
        };
        std::vector<level> levels;
        const auto enter = [&](g_node& node, const d_node* arrival) {
            if (!node.is_point() && !ends_.contains(node)) return true;
            const int own = label_of(node);
            if (own == label) return true;
            // Label 0 means not yet visited. Any other foreign label makes the whole rule give up,
            // since the components could no longer be told apart.
            if (own != 0) return false;
            labels_[&node] = label;
            levels.push_back({own_links(node), arrival});
            return true;
        };
        if (!enter(start, nullptr)) return false;
        while (!levels.empty()) {
            level& top = levels.back();
            if (top.next == top.around.size()) {
                levels.pop_back();
                continue;
            }
            // Copied, because entering the next node may reallocate the stack and move the list
            // this link came from.
            const link step = top.around[top.next++];
            d_node& constraint = *step.constraint;
            if (&constraint == top.arrival) continue;
            // An equal radius is collected from whichever end sees the other already labelled. If
            // A is visited before B, the link is passed over at A and taken at B. It is not itself
            // a way into the next node: only tangencies and incidences with a point extend the
            // component.
            if (constraint.is(d_type::equal_radius) && label_of(*step.to) == label &&
                collected_.insert(&constraint).second)
                radii_.push_back(&constraint);
            const bool crosses = constraint.is(d_type::tangent) ||
                                 (constraint.is(d_type::coincident) &&
                                  (constraint.first().is_point() || constraint.second().is_point()));
            if (crosses && !enter(*step.to, &constraint)) return false;
        }
        return true;
    }

    bool label_components() {
        int next_label = 1;
        for (g_node* length : classes_)
            for (link member : members(length))
                for (g_node* end : {member.from, member.to}) {
                    if (!end->is_circle() || label_of(*end) != 0) continue;
                    if (!label_component(*end, next_label++)) return false;
                    components_ = next_label - 1;
                }
        return true;
    }

    // The equal radii of the end's component at the ends of spans of the node's family.
    bool mark_linked(g_node& node) {
        // Nodes whose radii were already marked are skipped until settle releases them, so
        // families that meet at the same ends are not marked twice.
        if (linked_nodes_.contains(&node)) return false;
        bool any = false;
        const std::vector<link> family = spans_.family_of(node);
        for (auto member = family.rbegin(); member != family.rend(); ++member)
            for (g_node* end : {member->from, member->to}) {
                if (linked_nodes_.contains(end)) continue;
                any |= mark_radii_at(*end);
                linked_nodes_.insert(end);
            }
        return any;
    }

    bool mark_radii_at(g_node& end) {
        bool any = false;
        const int label = label_of(end);
        for (auto radius = radii_.rbegin(); radius != radii_.rend(); ++radius)
            if (label_of(**radius) == label &&
                (identical(end, (*radius)->first()) || identical(end, (*radius)->second()))) {
                linked_radii_.insert(*radius);
                any = true;
            }
        return any;
    }

    std::vector<d_node*> linked_of_label(int label) const {
        std::vector<d_node*> found;
        for (auto radius = radii_.rbegin(); radius != radii_.rend(); ++radius)
            if (label_of(**radius) == label && linked_radii_.contains(*radius)) found.push_back(*radius);
        return found;
    }

    // Clears the linked state so that the next level counts only what it links itself, and
    // releases both circles so that their families can be walked again.
    void settle(d_node& radius) {
        linked_radii_.erase(&radius);
        linked_nodes_.erase(&radius.first());
        linked_nodes_.erase(&radius.second());
        settled_.insert(&radius);
    }

    // The component with the most linked equal radii keeps them; the others' follow from them when their
    // circles lie all inside, or all outside, the base's concentric ones.
    void settle_linked(std::vector<d_node*>& implied) {
        int best = 0;
        std::size_t most = 0;
        for (int label = components_; label >= 1; --label)
            if (const std::size_t count = linked_of_label(label).size(); count > most) {
                most = count;
                best = label;
            }
        if (best == 0) return;
        // Taken before settling, which removes these radii from the linked set that the list is
        // read from.
        const std::vector<d_node*> base = linked_of_label(best);
        for (d_node* radius : base) settle(*radius);
        for (int label = components_; label >= 1; --label) {
            if (label == best) continue;
            const std::vector<d_node*> others = linked_of_label(label);
            if (others.empty()) continue;
            const bool offset = consistently_offset(base, others);
            for (auto radius = others.rbegin(); radius != others.rend(); ++radius) {
                if (offset) implied.push_back(*radius);
                // Settled whether or not it was implied, so a component that fails the offset test
                // is not started from again at its own level.
                settle(**radius);
            }
        }
    }

    static std::vector<g_node*> ends_of(const std::vector<d_node*>& radii) {
        std::vector<g_node*> ends;
        for (d_node* radius : radii) {
            ends.push_back(&radius->first());
            ends.push_back(&radius->second());
        }
        return ends;
    }

    // Each circle of the shorter side has a concentric one on the other, all larger or all smaller.
    static bool consistently_offset(const std::vector<d_node*>& first, const std::vector<d_node*>& second) {
        std::vector<g_node*> near = ends_of(first), far = ends_of(second);
        // The shorter list is the one checked in full, so circles on the longer side may remain
        // without a partner. A circle that ends two equal radii counts twice in these lengths.
        if (far.size() < near.size()) std::swap(near, far);
        std::optional<bool> outward;
        for (auto a = near.rbegin(); a != near.rend(); ++a) {
            const auto b =
                std::find_if(far.rbegin(), far.rend(), [&](g_node* other) { return concentric(*a, other); });
            if (b == far.rend()) return false;
            // Equal radii within the tolerance count as growing. A pair of radii 5 and 8 gives
            // true, and a following pair of 6 and 4 gives false, so the two components are not
            // consistently offset.
            const bool grows = radius_of_circle(**b) - radius_of_circle(**a) > -res_linear();
            if (outward && *outward != grows) return false;
            outward = grows;
        }
        return true;
    }

    static double radius_of_circle(g_node& circle) { return circle.geometry().circle_radius(); }

    const std::vector<g_node*>& classes_;
    family_spans spans_;
    visited_nodes ends_;
    std::unordered_map<const g_node*, int> labels_;
    int components_ = 0;
    std::vector<d_node*> radii_;
    std::unordered_set<const d_node*> collected_;
    std::unordered_set<const g_node*> linked_nodes_;
    std::unordered_set<const d_node*> linked_radii_;
    std::unordered_set<const d_node*> settled_;
};

} // namespace

// Returns the sum of what rule.prune reports, while dropped receives every implied radius whatever
// that result is. The full list is worked out before the first prune, so the labelling never walks
// a graph that is changing under it.
int prune_offset_family_equal_radii(const std::vector<g_node*>& classes, node_set& dropped,
                                    rule_context& rule) {
    if (classes.empty()) return 0;
    const std::vector<d_node*> implied = offset_families(classes).implied_equal_radii();
    int pruned = 0;
    for (auto radius = implied.rbegin(); radius != implied.rend(); ++radius) {
        pruned += rule.prune(*radius);
        dropped.set(**radius);
    }
    return pruned;
}

// Works in two passes: all pairs are chosen while the links are still untouched, and only then
// pruned, last found first. Pruning in between would let one family's result alter the rungs that
// later families see.
void prune_family_ladder_constraints(const std::vector<g_node*>& classes, node_set& dropped,
                                     rule_context& rule) {
    const families found(classes);
    std::vector<rung_pair> pairs;
    for (std::size_t number = 0; number < found.all().size(); ++number)
        pair_rungs(found, rungs_from(found, number), pairs);
    for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair) {
        rule.prune(pair->pruned);
        // The images of the pruned rung are handled with the kept one passed along, so the pair
        // must carry both constraints this far.
        prune_images(*pair->pruned, {pair->kept});
        dropped.set(*pair->pruned);
    }
}

} // namespace rkn
