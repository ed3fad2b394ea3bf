// A direction part relates three direction classes, whichever of their lines it names. Saying that once is
// enough.
#include "cascade/symmetry/pruning/passes.h"
#include "graph/node_predicates.h"

#include <cstdlib>
#include <unordered_map>

namespace rkn {
namespace {

// A symmetry that relates directions, seen from one of its members.
struct mirrored_direction {
    link member;
    int own, image, axis;

    structure_node& parts() const { return *member.constraint->structure(); }
    bool stands() const { return member.attached() && parts().relates_directions(); }
    // The image of a direction that is parallel or perpendicular to the member.
    int image_of(int direction) const { return direction == own ? image : -image; }
};

bool related(int a, int b) { return a != 0 && std::abs(a) == std::abs(b); }

class direction_index {
public:
    explicit direction_index(constraint_ring& implied) {
        for (d_node* edge : constraints_of(implied, d_type::symmetry_member)) {
            const link member = first_link(*edge);
            const mirrored_direction entry{member, member.from->direction_id(),
                                           image_across(member)->direction_id(),
                                           axis_of(edge)->direction_id()};
            if (entry.own != 0 && entry.stands()) by_class_[std::abs(entry.own)].push_back(entry);
        }
    }

    // Those that still stand, have a member parallel or perpendicular to the direction, and pass the test.
    template <class Test>
    std::vector<mirrored_direction> at(int direction, Test&& test) {
        std::vector<mirrored_direction>& all = by_class_[std::abs(direction)];
        std::erase_if(all, [](const mirrored_direction& entry) { return !entry.stands(); });
        std::vector<mirrored_direction> found = all;
        std::erase_if(found, [&](const mirrored_direction& entry) { return !test(entry); });
        return found;
    }

    std::vector<mirrored_direction> equivalent_to(const g_node& member, const g_node& image,
                                                  const g_node& axis) {
        return at(member.direction_id(), [&](const mirrored_direction& entry) {
            return related(entry.image, image.direction_id()) && related(entry.axis, axis.direction_id());
        });
    }

    // Between lines of exactly these directions.
    std::vector<mirrored_direction> between(int own, int image, int axis) {
        return at(own, [&](const mirrored_direction& entry) {
            return entry.member.from->is_line() && entry.own == own && entry.image == image &&
                   entry.axis == axis;
        });
    }

private:
    std::unordered_map<int, std::vector<mirrored_direction>> by_class_;
};

void release_all(const std::vector<mirrored_direction>& entries, const structure_node* kept = nullptr) {
    for (const mirrored_direction& entry : entries)
        if (&entry.parts() != kept && entry.stands()) entry.parts().release_direction();
}

const structure_node* best_of(const std::vector<mirrored_direction>& entries) {
    const structure_node* best = nullptr;
    double highest = -1;
    for (const mirrored_direction& entry : entries)
        if (const double priority = symmetry_priority(entry.member); priority > highest)
            highest = priority, best = &entry.parts();
    return best;
}

template <class Rule>
void for_each_direction_part(constraint_ring& implied, Rule&& rule,
                             symmetries wanted = symmetries::attached) {
    for_each_symmetry(implied, wanted, [&](const symmetry& pair) {
        if (pair.parts.relates_directions() && pair.first.direction_id() != 0) rule(pair);
    });
}

// The axis is the image of the first member in the second, so the three lie at sixty degrees to each other.
bool mirrors_onto_axis(const symmetry& pair) {
    const d_node* member = find_symmetry_link(pair.first, pair.axis, pair.second);
    return member && member->relates_directions();
}

// One further reflection takes the members and the axis to those of another symmetry.
void release_mirrored_copies(const symmetry& pair, direction_index& index) {
    const int a = pair.first.direction_id(), b = pair.second.direction_id(), axis = pair.axis.direction_id();
    std::vector<mirrored_direction> copies;
    for (const mirrored_direction& of_first : index.at(a, [](const mirrored_direction&) { return true; })) {
        const auto same_axis = [&](const mirrored_direction& entry) { return entry.axis == of_first.axis; };
        for (const mirrored_direction& of_axis : index.at(axis, same_axis))
            for (const mirrored_direction& of_second : index.at(b, same_axis))
                for (const mirrored_direction& copy :
                     index.between(of_first.image_of(a), of_second.image_of(b), of_axis.image_of(axis)))
                    copies.push_back(copy);
    }
    release_all(copies, &pair.parts);
}

} // namespace

// Between parallel members the constraints on the axis say it all; between perpendicular ones, one symmetry
// does.
void parallel_members_pass(constraint_ring& implied) {
    direction_index index(implied);
    for_each_direction_part(implied, [&](const symmetry& pair) {
        const std::vector<mirrored_direction> same = index.equivalent_to(pair.first, pair.second, pair.axis);
        release_all(same, parallel(pair.first, pair.second)        ? nullptr
                          : perpendicular(pair.first, pair.second) ? &pair.parts
                                                                   : best_of(same));
    });
}

void mutual_symmetries_passes(constraint_ring& implied) {
    direction_index index(implied);
    for_each_direction_part(implied, [&](const symmetry& pair) {
        if (mirrors_onto_axis(pair) == mirrors_onto_axis(pair.swapped())) return;
        const symmetry known = mirrors_onto_axis(pair) ? pair : pair.swapped();
        release_all(index.equivalent_to(known.second, known.axis, known.first));
    });
    for_each_direction_part(implied, [&](const symmetry& pair) {
        if (pair.first.is_line() && has_symmetry_link(pair.first, pair.second, pair.axis))
            release_mirrored_copies(pair, index);
    });
    for_each_direction_part(implied, [&](const symmetry& pair) {
        const int a = pair.first.direction_id(), b = pair.second.direction_id(),
                  axis = pair.axis.direction_id();
        const std::vector<mirrored_direction> third = index.between(b, axis, a);
        if (!third.empty() && !index.between(a, axis, b).empty()) release_all({third.front()});
    });
}

// Perpendicular members lie at half a right angle to their axis, and so it does to them. A pair that others
// imply says so too; one that fixed geometry holds, or that others stand for, may itself go.
void perpendicular_members_pass(constraint_ring& implied) {
    direction_index index(implied);
    for_each_direction_part(
        implied,
        [&](const symmetry& pair) {
            if (!shape_has_direction(pair.first, true) || !perpendicular(pair.first, pair.second)) return;
            release_all(index.at(pair.axis.direction_id(),
                                 [&](const mirrored_direction& entry) {
                                     return entry.image == -entry.own &&
                                            related(entry.axis, pair.first.direction_id()) &&
                                            entry.parts().relates_positions();
                                 }),
                        &pair.parts);
        },
        symmetries::active);
}

} // namespace rkn
