#include "cascade/implied/constraint_fetch.h"
#include "cascade/implied/rules.h"
#include "cascade/implied/zero_diamond/diamond.h"
#include "cascade/match/match.h"
#include "foundation/prefetch.h"
#include "foundation/short_stable_sort.h"
#include "foundation/small_vector.h"
#include "geometry/relations/identity_tests.h"
#include "graph/implied_constraints.h"
#include "partition/partition.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <span>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace rkn {
namespace {

// A point or circle on a line, or a circle that touches it, and the vertices of the two in the graph below.
struct line_contact {
    g_node* line;
    link contact;
    std::size_t from = 0, to = 0;
};

// A small partition's contacts stay on the stack.
using contact_list = small_vector<line_contact, 32>;

// The contacts of lines, in the order of the lines and then of their rings: those by incidence, and those by
// tangency where the diamonds of tangents are looked for. One walk of a line's ring finds both, each in the
// order in which a walk for it alone would.
struct line_contacts {
    contact_list incident, tangent;

    void add(g_node& line, bool with_tangents) {
        const kinds wanted = kinds::point | kinds::circle;
        const link_list found = with_tangents ? links(line, d_type::coincident, d_type::tangent)
                                              : links(line, d_type::coincident, wanted);
        for (link contact : found)
            if (is_a(contact, wanted) && contact->cluster_id() >= 1)
                (contact.is(d_type::coincident) ? incident : tangent).push_back({&line, contact});
    }
};

// Whether the contacts may close a diamond at all. The two lines of a diamond, or the clusters that stand for
// them, each meet two contacts; where fewer than two lines do, the graph below has no cycle of four.
bool may_close_a_diamond(const contact_list& joins) {
    // The contacts of each line come together: two lines that meet two each answer at once.
    int lines_with_two_in_a_row = 0;
    for (int i = 1; i < joins.size(); ++i)
        if (joins[i].line == joins[i - 1].line && (i < 2 || joins[i - 2].line != joins[i].line) &&
            ++lines_with_two_in_a_row == 2)
            return true;
    // Otherwise lines of one cluster may share its contacts.
    struct line_count {
        int cluster;
        int contacts;
    };
    small_vector<line_count, 16> lines;
    int lines_with_two = 0;
    for (const line_contact& join : joins) {
        const int cluster = join.line->cluster_id();
        const auto same = [&](const line_count& line) { return line.cluster == cluster; };
        if (const auto found = std::find_if(lines.begin(), lines.end(), same); found == lines.end())
            lines.push_back({cluster, 1});
        else if (++found->contacts == 2 && ++lines_with_two == 2)
            return true;
    }
    return false;
}

// The clusters of lines and of the points (or circles) on them, as a graph in which to look for cycles of
// four. Taking the vertices by falling degree, and leaving out those already taken, keeps the search near
// linear however many points a line has or lines a point.
class incidence_graph {
public:
    explicit incidence_graph(contact_list joins) {
        // Where no diamond can close, the graph has no vertex, and nothing is built for it.
        if (!may_close_a_diamond(joins)) return;
        by_cluster_.assign(static_cast<std::size_t>(current_partition().identity_cluster_count) + 1,
                           no_vertex);
        for (line_contact& join : joins) join.from = vertex(*join.line), join.to = vertex(join.contact);
        // The edges of each vertex lie together, in the order in which they were found.
        first_edge_.assign(vertex_count() + 1, 0);
        for (const line_contact& join : joins) ++first_edge_[join.from + 1], ++first_edge_[join.to + 1];
        std::partial_sum(first_edge_.begin(), first_edge_.end(), first_edge_.begin());
        std::vector<std::size_t> next(first_edge_.begin(), first_edge_.end() - 1);
        edges_.resize(2 * static_cast<std::size_t>(joins.size()));
        for (const line_contact& join : joins) {
            edges_[next[join.from]++] = {join.to, join.contact};
            edges_[next[join.to]++] = {join.from, join.contact};
        }
    }

    std::vector<diamond> diamonds() const {
        std::vector<std::size_t> order(vertex_count());
        std::iota(order.begin(), order.end(), 0);
        short_stable_sort(order.begin(), order.end(),
                          [&](auto a, auto b) { return edges_of(a).size() > edges_of(b).size(); });
        std::vector<bool> taken(vertex_count());
        std::vector<diamond> found;
        std::vector<way> ways;
        for (std::size_t start : order) {
            taken[start] = true;
            ways.clear();
            for (const edge& out : edges_of(start))
                if (!taken[out.to])
                    for (const edge& on : edges_of(out.to))
                        if (!taken[on.to]) ways.push_back({on.to, out.to, out.contact, on.contact});
            short_stable_sort(ways.begin(), ways.end(),
                              [](const way& a, const way& b) { return a.to < b.to; });
            for (auto a = ways.begin(); a != ways.end(); ++a)
                for (auto b = a + 1; b != ways.end() && b->to == a->to; ++b)
                    if (a->through != b->through) add_diamond({a->out, a->on, b->out, b->on}, found);
        }
        short_stable_sort(found.begin(), found.end(),
                          [](const diamond& a, const diamond& b) { return key(a) < key(b); });
        return found;
    }

private:
    struct edge {
        std::size_t to;
        link contact;
    };

    struct way {
        std::size_t to, through;
        link out, on;
    };

    std::size_t vertex_count() const { return vertex_count_; }

    std::span<const edge> edges_of(std::size_t vertex) const {
        return {edges_.data() + first_edge_[vertex], first_edge_[vertex + 1] - first_edge_[vertex]};
    }

    std::size_t vertex(const g_node& node) {
        const int id = node.cluster_id();
        std::size_t& found = id >= 0 && static_cast<std::size_t>(id) < by_cluster_.size()
                                 ? by_cluster_[static_cast<std::size_t>(id)]
                                 : by_other_cluster_.try_emplace(id, no_vertex).first->second;
        if (found == no_vertex) found = vertex_count_++;
        return found;
    }

    static std::tuple<int, int, int, int> key(const diamond& d) {
        return {d.p().cluster_id(), d.q().cluster_id(), d.l().cluster_id(), d.m().cluster_id()};
    }

    static void add_diamond(std::array<link, 4> sides, std::vector<diamond>& found) {
        const auto rank = [](link side) { return std::pair(side.from->cluster_id(), side->cluster_id()); };
        std::sort(sides.begin(), sides.end(), [&](link a, link b) { return rank(a) < rank(b); });
        if (sides[0]->kind() == sides[1]->kind()) found.push_back({sides[0], sides[1], sides[2], sides[3]});
    }

    // Each cluster's vertex, numbered in the order first met: by its id for those that the partition has
    // numbered, and by a map for any other id.
    static constexpr std::size_t no_vertex = ~std::size_t{0};
    std::vector<std::size_t> by_cluster_;
    std::unordered_map<int, std::size_t> by_other_cluster_;
    std::size_t vertex_count_ = 0;
    // The edges of vertex v are those from `first_edge_[v]` up to `first_edge_[v + 1]`.
    std::vector<std::size_t> first_edge_;
    std::vector<edge> edges_;
};

// Ties the fixed lines together by angles for the length of the step, so that the searches for a given angle
// can cross from one to another. It also brings the fixed geometry to the front of the list, where it stays.
class angle_frame {
public:
    explicit angle_frame(node_list& nodes) : angles_(&current_partition()) {
        node_snapshot fixed;
        const node_snapshot members = nodes_of(nodes);
        constexpr int fetch_distance = static_cast<int>(fixity_fetch_distance);
        for (int place = 0; place < members.size(); ++place) {
            if (place + fetch_distance < members.size()) fetch_fixity(*members[place + fetch_distance]);
            g_node& node = *members[place];
            if (is_anchor(node) && !node.is_set()) fixed.push_back(&node);
        }
        bring_to_front(nodes, fixed);
        g_node* hub = nullptr;
        for (int i = fixed.size(); i-- > 0;) {
            g_node& node = *fixed[i];
            if (!node.is_line()) continue;
            if (hub && !directions_parallel(hub->geometry(), node.geometry()) &&
                !directions_perpendicular(hub->geometry(), node.geometry()))
                make_internal_d_node(*hub, node, d_type::angle, angles_);
            if (!hub && node.incident.attached_count() > 0) hub = &node;
        }
    }
    ~angle_frame() { angles_.unlink_members(); }

private:
    // Telling the fixed nodes reads two lines of each node and little else, so the lines of a node are asked
    // for this many nodes before its turn: enough for one trip to memory. Forced inline, as `fetch_lines` is.
    static constexpr std::size_t fixity_fetch_distance = 24;
    [[gnu::always_inline]] static void fetch_fixity(const g_node& node) {
        fetch_lines(&node);
        fetch_lines(&node.fixity);
    }

    // A list that leads with them already, as the orderings leave it, is left alone: one whose members have
    // not moved keeps its kind index.
    static void bring_to_front(node_list& nodes, const node_snapshot& leading) {
        auto wanted = leading.begin();
        for (g_node& node : nodes) {
            if (wanted == leading.end() || &node != *wanted) break;
            ++wanted;
        }
        if (wanted == leading.end()) return;
        for (int i = leading.size(); i-- > 0;) nodes.push_front(*leading[i]);
    }

    constraint_ring angles_;
};

} // namespace

// How many places of a line's ring are fetched ahead of the walks over it.
constexpr int line_ring_places = 8;

// Diamonds whose points are known to be distinct come first, since they leave no choice.
std::vector<diamond> find_diamonds(node_list& nodes) {
    // A diamond of tangents has four sides, each a tangency.
    constexpr int tangents_in_a_diamond = 4;
    const bool tangent_diamonds = current_counts().tangents >= tangents_in_a_diamond;
    // Likewise a diamond of incidences has four, each a coincidence of its own.
    constexpr int incidences_in_a_diamond = 4;
    if (!tangent_diamonds && current_counts().coincidences < incidences_in_a_diamond) return {};
    line_contacts contacts;
    std::size_t lines = 0;
    visited_nodes listed;
    const node_snapshot all_lines = nodes_and_members_of(nodes, kinds::line);
    for (int step = 0; step < all_lines.size(); ++step) {
        constraint_fetch::nodes_ahead_with_ring<line_ring_places>(all_lines, static_cast<std::size_t>(step));
        g_node& line = *all_lines[step];
        if (!listed.contains(line)) ++lines, contacts.add(line, tangent_diamonds);
        listed.add_bundle(line);
    }
    // A diamond has two lines of its own, and the graphs join lines to points and circles only.
    if (lines < 2) return {};
    std::vector<diamond> found = incidence_graph(std::move(contacts.incident)).diamonds();
    if (tangent_diamonds)
        for (const diamond& tangent : incidence_graph(std::move(contacts.tangent)).diamonds())
            found.push_back(tangent);
    std::reverse(found.begin(), found.end());
    short_stable_partition(found.begin(), found.end(), [](const diamond& d) {
        return prove_points_distinct({d.l(), d.m(), d.p(), d.q()}).has_value();
    });
    return found;
}

bool zero_diamond_step(node_list& nodes, constraint_ring& implied) {
    if (nodes.empty()) return false;
    rule_context rule(implied);
    const angle_frame frame(nodes);
    for (const diamond& found : find_diamonds(nodes)) resolve_diamond(found, rule);
    visited_nodes done;
    node_fetch::for_each_fetched_ahead(nodes_of(nodes, kinds::circle), [&](g_node& circle) {
        if (done.contains(circle)) return;
        circles_through_common_points(circle, done, rule);
        done.add_bundle(circle);
    });
    return rule.changed();
}

} // namespace rkn
