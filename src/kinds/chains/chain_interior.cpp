#include "kinds/chains/chain_interior.h"

#include "geometry/internal_geometry.h"
#include "graph/constraints/d_node.h"
#include "graph/queries/collections.h"
#include "kinds/chains/chain_node.h"

#include <algorithm>
#include <cmath>

namespace rkn {
namespace {

// The common point of two circles that is nearer to `present`; `present` itself when they have none.
vec2 nearest_common_point(vec2 c1, double r1, vec2 c2, double r2, vec2 present) {
    const double gap = distance(c1, c2), tolerance = res_linear();
    if (std::abs(r1 - r2) - tolerance > gap || gap > r1 + r2 + tolerance) return present;
    const vec2 u = unit(c2 - c1);
    if (std::abs(r1 - r2) + tolerance > gap) return c1 + (r1 > r2 ? r1 : -r1) * u;
    if (gap > r1 + r2 - tolerance) return c1 + r1 * u;

    const double along = (r1 * r1 - r2 * r2 + gap * gap) / (2 * gap);
    const vec2 foot = c1 + along * u, rise = std::sqrt(std::max(r1 * r1 - along * along, 0.0)) * perp(u);
    return distance(foot - rise, present) < distance(foot + rise, present) ? foot - rise : foot + rise;
}

class chain_interior {
public:
    chain_interior(std::span<g_node* const> points, std::span<d_node* const> links) : points_(points) {
        for (d_node* link : links) lengths_.push_back(std::abs(link->current_value()));
    }

    bool mend() {
        const std::size_t last = lengths_.size();
        for (std::size_t i = 1; i < last; ++i) move_bundle(i, at(i));

        // spans[j] is that of the links from the pivot to point pivot + j.
        const std::size_t pivot = choose_pivot();
        std::vector<chain_span> spans(1);
        for (std::size_t i = pivot; i + 1 < last; ++i) {
            spans.push_back(spans.back());
            spans.back().add(lengths_[i]);
        }
        const vec2 anchor = at(pivot);
        for (std::size_t j = last - 1; j > pivot; --j) {
            const double next = distance(at(j + 1), anchor);
            const double most = std::min(spans[j - pivot].reach, next + lengths_[j]);
            const double least = std::max(spans[j - pivot].least(), std::abs(next - lengths_[j]));
            const double radius = std::max(std::min(distance(at(j), anchor), most), least);
            for (g_node* node :
                 move_bundle(j, nearest_common_point(anchor, radius, at(j + 1), lengths_[j], at(j))))
                node->demote_resolved();
        }
        for (std::size_t i = 0; i < last; ++i)
            if (!link_holds(i)) return false;
        for (std::size_t i = 1; i <= pivot; ++i) points_[i]->demote_resolved();
        return true;
    }

private:
    vec2 at(std::size_t i) const { return points_[i]->geometry().generic_point(); }
    bool link_holds(std::size_t i) const {
        return std::abs(distance(at(i), at(i + 1)) - lengths_[i]) <= res_linear();
    }

    node_stack move_bundle(std::size_t i, vec2 target) const {
        node_stack bundle;
        collect_bundle_component(*points_[i], bundle);
        for (g_node* node : bundle)
            node->geometry().translate_mode_transform(target - node->geometry().generic_point());
        return bundle;
    }

    // The last point that can stay: every link before it holds, and the rest can span the way to the last
    // end.
    std::size_t choose_pivot() const {
        const std::size_t last = lengths_.size();
        std::size_t pivot = 0;
        while (pivot + 2 < last && link_holds(pivot)) ++pivot;
        chain_span rest;
        for (std::size_t i = pivot; i < last; ++i) rest.add(lengths_[i]);
        for (; pivot > 0; rest.add(lengths_[--pivot])) {
            const double way = distance(at(pivot), at(last));
            if (rest.least() <= way && way < rest.reach) break;
        }
        return pivot;
    }

    std::span<g_node* const> points_;
    std::vector<double> lengths_;
};

} // namespace

bool mend_chain_interior(std::span<g_node* const> points, std::span<d_node* const> links) {
    return chain_interior(points, links).mend();
}

} // namespace rkn
