// A chain of symmetries that leads from a geometry back to itself, its axes tied to each other, states one of
// its symmetries twice: the rest imply it.
#include "cascade/symmetry/figures/figures.h"
#include "cascade/symmetry/symmetry_steps.h"
#include "graph/walks/relation_regions.h"
#include "partition/partition.h"
#include "resolution/internal/structure_node.h"

#include <optional>

namespace rkn {
namespace {

structure_node& parts_of(const link& member) { return *member.constraint->structure(); }

// The member edges by which a walk leaves a node: for a point or circle those of all that shares its
// location.
link_list leaving_members(g_node& node) {
    if (!node.is_point() && !node.is_circle())
        return own_links(node).where([](link edge) { return edge.is(d_type::symmetry_member); });
    edge_stack boundary;
    collect_region_boundary(node, relation_class::location, d_type::symmetry_member, boundary);
    return newest_first(boundary);
}

bool ties_axes(const link& edge) {
    return edge.constraint->bundle || edge.is(d_type::symmetry_member) || edge.is(d_type::symmetry_axis) ||
           edge.constraint->merges(relation_class::location);
}

// One frame of a walk, on the node that it left through `taken`.
struct cycle_frame {
    g_node* node;
    structure_node* from;
    link_list edges;
    std::size_t next = 0;
    structure_node* taken = nullptr;
};

// The lists of the walks of one pass, which each walk empties first: kept so that they grow only once.
struct cycle_walk_lists {
    std::vector<cycle_frame> frames;
    std::vector<g_node*> marked, path, axes;
};

class cycle_walk {
    using frame = cycle_frame;

public:
    explicit cycle_walk(cycle_walk_lists& scratch)
        : scratch_(scratch), marked_list_(scratch.marked), path_(scratch.path), axes_(scratch.axes) {
        scratch.frames.clear();
        scratch.marked.clear();
        scratch.path.clear();
        scratch.axes.clear();
    }

    // The symmetries of a cycle through the start, from where it closes, or nothing.
    std::optional<std::vector<structure_node*>> find(g_node& start) {
        std::vector<frame>& frames = scratch_.frames;
        std::optional<bool> returned;
        if (!enter(start, nullptr, frames, returned)) return std::nullopt;
        while (!frames.empty()) {
            frame& top = frames.back();
            if (returned) {
                const bool closed = *returned;
                returned.reset();
                if (closed) {
                    if (cycle_node_) {
                        cycle_.push_back(top.taken);
                        if (top.edges.first_where([&](link edge) { return edge.from == cycle_node_; }))
                            cycle_node_ = nullptr;
                    }
                    frames.pop_back();
                    returned = true;
                    continue;
                }
                axes_.pop_back();
            }
            if (top.next == top.edges.size()) {
                path_.pop_back();
                frames.pop_back();
                returned = false;
                continue;
            }
            const link member = top.edges[top.next++];
            structure_node& parts = parts_of(member);
            if (&parts == top.from || marked_.contains(parts)) continue;
            mark(parts);
            axes_.push_back(&parts.reference());
            top.taken = &parts;
            enter(*image_across(member), &parts, frames, returned);
        }
        if (!returned || !*returned) return std::nullopt;
        return cycle_;
    }

    const std::vector<g_node*>& marked() const { return marked_list_; }

private:
    void mark(g_node& node) {
        if (marked_.add(node)) marked_list_.push_back(&node);
    }

    // Either pushes a frame, or answers at once through `returned`.
    bool enter(g_node& node, structure_node* from, std::vector<frame>& frames,
               std::optional<bool>& returned) {
        link_list edges = leaving_members(node);
        if (edges.first_where([&](link edge) { return marked_.contains(edge.from); })) {
            const bool closes = from && axes_connected(node);
            if (closes) cycle_node_ = &node;
            returned = closes;
            return false;
        }
        for (link edge : edges) mark(*edge.from);
        path_.push_back(&node);
        frames.push_back({&node, from, std::move(edges), 0, nullptr});
        return true;
    }

    // Every axis on the cycle is tied to the last one through symmetries, bundles and shared locations.
    bool axes_connected(g_node& closing) {
        if (path_.size() < 3) return false;
        visited_nodes tied;
        for (std::size_t i = path_.size(); i-- > 0;) {
            tied.add(*path_[i]);
            if (identical(path_[i], &closing)) break;
        }
        g_node& last_axis = *axes_.back();
        if (tied.add(last_axis)) {
            std::vector<g_node*> open;
            for (link edge : own_links(last_axis))
                if (ties_axes(edge)) open.push_back(edge.to);
            while (!open.empty()) {
                g_node* node = open.back();
                open.pop_back();
                if (!tied.add(node)) continue;
                for (link edge : own_links(node))
                    if (ties_axes(edge) && !tied.contains(edge.to)) open.push_back(edge.to);
            }
        }
        for (std::size_t i = path_.size(); i-- > 0;) {
            if (!tied.contains(axes_[i])) return false;
            if (identical(path_[i], &closing)) break;
        }
        return true;
    }

    cycle_walk_lists& scratch_;
    visited_nodes marked_;
    std::vector<g_node*>&marked_list_, &path_, &axes_;
    std::vector<structure_node*> cycle_;
    g_node* cycle_node_ = nullptr;
};

bool is_internal(const structure_node& parts, partition& part) {
    return !parts.decomposed_constraint().is_in(part.constraint_list);
}

// Prunes one internal symmetry of each cycle through the node, and marks what the last walk reached.
void prune_cycles_through(g_node& start, partition& part, visited_nodes& done, cycle_walk_lists& scratch) {
    for (;;) {
        cycle_walk walk(scratch);
        const auto cycle = walk.find(start);
        bool pruned = false;
        for (auto each = cycle ? cycle->rbegin() : std::vector<structure_node*>::reverse_iterator();
             cycle && each != cycle->rend() && !pruned; ++each)
            if (is_internal(**each, part)) pruned = prune((*each)->first_edge());
        if (!pruned) {
            for (g_node* node : walk.marked()) done.add(*node);
            return;
        }
    }
}

// Among parallel lines, a symmetry that leads back to a line reached already closes a cycle.
void parallel_symmetry_cycle_rule(g_node& start, visited_nodes& reached) {
    struct frame {
        g_node* line;
        structure_node* from;
        link_list edges;
        std::size_t next = 0;
        std::vector<link> kept;
    };
    std::vector<frame> frames;
    const auto enter = [&](g_node& line, structure_node* from) {
        reached.add_bundle(line);
        frames.push_back({&line, from, mirror_links(line), 0, {}});
    };
    if (reached.contains(start)) return;
    enter(start, nullptr);
    while (!frames.empty()) {
        frame& top = frames.back();
        if (top.next == top.edges.size()) {
            for (link member : top.kept) prune(member);
            frames.pop_back();
            continue;
        }
        const link member = top.edges[top.next++];
        g_node* image = image_across(member);
        if (&parts_of(member) == top.from || !parallel(image, top.line)) continue;
        if (reached.contains(image)) {
            top.kept.push_back(member);
        } else {
            structure_node* from = &parts_of(member);
            enter(*image, from);
        }
    }
}

} // namespace

void symmetry_cycles_pass(partition& part) {
    if (part.counts.symmetries == 0) return;
    const auto basic = kinds::point | kinds::line | kinds::circle | kinds::ellipse;
    {
        visited_nodes done;
        cycle_walk_lists scratch;
        for (g_node* node : nodes_of(part.unknown_list, basic))
            if (!done.contains(node)) prune_cycles_through(*node, part, done, scratch);
    }
    visited_nodes reached;
    for (g_node* line : nodes_of(part.unknown_list, kinds::line))
        parallel_symmetry_cycle_rule(*line, reached);
}

} // namespace rkn
