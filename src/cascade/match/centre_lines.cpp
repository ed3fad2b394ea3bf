/*
 * Gathers the location classes found on a line once, then answers for each circle by looking up
 * its class in that set.
 */
#include "cascade/match/centre_lines.h"

#include "cascade/match/incidence.h"
#include "graph/g_node.h"
#include "graph/graph_revision.h"

namespace rkn {

bool centre_lines::through_centre(g_node& line, g_node& circle) {
    // Zero never matches, and the loop below keeps it out of the sets too.
    if (circle.location_id() == 0) return false;
    if (revision_ != graph_revision) centres_.clear(), revision_ = graph_revision;
    auto known = centres_.find(&line);
    if (known == centres_.end()) {
        std::unordered_set<int> classes;
        for (link node : incidences(line))
            if (node->location_id() != 0) classes.insert(node->location_id());
        known = centres_.emplace(&line, std::move(classes)).first;
    }
    return known->second.contains(circle.location_id());
}

} // namespace rkn
