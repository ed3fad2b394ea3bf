/*
 * Searches for evidence that three lines meet in one point, and can take that evidence out. A
 * question is tried first on a shared point, then on a direct symmetry, and last on the images of
 * its first line, which raise further questions about other triples. Both public calls start the
 * same search and share its memo. When removing, evidence counts only if it could be taken out.
 */
#include "cascade/symmetry/pruning/concurrency.h"

#include "cascade/symmetry/symmetry_view.h"

namespace rkn {
namespace {

// The incidence of x, or the symmetry between y and z, that puts a point on all three.
d_node* common_point_evidence(g_node& x, g_node& y, g_node& z) {
    for (link point : incidences(x)) {
        const bool on_y = static_cast<bool>(lies_on(point, y)), on_z = static_cast<bool>(lies_on(point, z));
        if (!on_y && !on_z) continue;
        // If y and z are images about x, a point on x and on one of them is its own image, so it
        // lies on the other as well.
        if ((on_y && on_z) || symmetric_about(y, z, x)) return point.constraint;
        // Here the mirror is perpendicular to x and the point lies unchanged under it, so being on
        // y puts it on z. The symmetry is returned because it supplies the missing incidence.
        for (link member : mirror_links(y))
            if (identical(image_across(member), z) && perpendicular(axis_of(member), x) &&
                self_symmetric_about(point, axis_of(member)))
                return member.constraint;
    }
    return nullptr;
}

// The symmetries that take y to z about x, and those that repeat about z the image of x about y.
link_list direct_symmetries(g_node& x, g_node& y, g_node& z, bool with_double_mirrors) {
    const auto between = [](node_ref a, node_ref b, node_ref axis) {
        return mirror_links(a).where([&](link member) {
            return identical(image_across(member), b) && identical(axis_of(member), axis);
        });
    };
    link_list found = between(y, z, x);
    // Let w be the image of x about y. Then x and w cross on y, and if z also takes x to w they
    // cross on z too. The first link is excluded so that it cannot serve as its own repeat.
    for (link first : with_double_mirrors ? mirror_links(x) : link_list())
        if (identical(axis_of(first), y)) found.append(between(x, image_across(first), z).except(first));
    return found;
}

} // namespace

// Short-circuiting matters: a symmetry that relates no positions is never asked to release them.
// Success ends the caller's search, so one symmetry at most is changed.
bool concurrency_search::question::accept(constraint_ref symmetry_edge) {
    return concurrent = !removing || (symmetry_edge->relates_positions() &&
                                      symmetry_edge->structure()->release_position());
}

bool concurrency_search::known(g_node& x, g_node& y, g_node& z, double_mirrors use) {
    question asked{{&x, &y, &z}, false, use};
    ask(asked).run();
    return asked.concurrent;
}

bool concurrency_search::remove_evidence(g_node& x, g_node& y, g_node& z) {
    question asked{{&x, &y, &z}, true};
    ask(asked).run();
    return asked.concurrent;
}

bool concurrency_search::in_progress(const triple& lines) const {
    const auto found = memo_.find(lines);
    return found != memo_.end() && found->second == finding::in_progress;
}

deep_call concurrency_search::ask(question& asked) {
    // The triple is entered before any further question is asked, which stops a line of reasoning
    // from coming back to rest on itself. The key keeps the order of the lines.
    const auto entered = memo_.try_emplace(asked.lines, finding::in_progress);
    // This reference stays good while nested questions add entries, because a std::map does not
    // move its elements.
    finding& result = entered.first->second;
    g_node &x = *asked.lines[0], &y = *asked.lines[1], &z = *asked.lines[2];
    asked.concurrent = result == finding::concurrent;
    if (!entered.second) co_return;
    if (!parallel(x, y) && !parallel(x, z) && !parallel(y, z)) {
        if (d_node* evidence = common_point_evidence(x, y, z))
            asked.concurrent = !asked.removing || prune(evidence);
        if (!asked.concurrent)
            direct_symmetries(x, y, z, asked.use == double_mirrors::count).first_where([&](link member) {
                return asked.accept(member);
            });
        if (!asked.concurrent) co_await ask_of_images(asked);
    }
    result = asked.concurrent ? finding::concurrent : finding::unknown;
}

// The first line passes through the crossing of an image of it with the axis.
deep_call concurrency_search::ask_of_images(question& asked) {
    g_node *y = asked.lines[1], *z = asked.lines[2];
    const link_list members = mirror_links(asked.lines[0]);
    for (link member : members) {
        question of_axis{{axis_of(member), y, z}};
        // If x has the image y, the two cross on the axis. When axis, y and z are concurrent, that
        // crossing is on z as well. The nested question does not remove anything.
        if (!identical_to_any(image_across(member), y, z) || in_progress(of_axis.lines)) continue;
        co_await ask(of_axis);
        if (of_axis.concurrent && asked.accept(member)) co_return;
    }
    for (link member : members) {
        g_node *image = image_across(member), *axis = axis_of(member);
        // For an image w that is neither y nor z, x passes through the crossing of w and the axis.
        // Both y and z must pass there too, and the second is asked only after the first succeeds.
        question of_y{{y, image, axis}}, of_z{{z, image, axis}};
        if (identical_to_any(image, y, z) || identical_to_any(axis, y, z) || in_progress(of_y.lines) ||
            in_progress(of_z.lines))
            continue;
        co_await ask(of_y);
        if (of_y.concurrent) co_await ask(of_z);
        if (of_z.concurrent && asked.accept(member)) co_return;
    }
}

} // namespace rkn
