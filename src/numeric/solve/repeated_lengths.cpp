/*
 * Finds plain lengths that repeat another one between the same two ends with the same value, and
 * returns all but the one with the lowest first row in each group. Ends are compared by the
 * representative of their twin class, so lengths to different twins of a point can match.
 */
#include "numeric/solve/repeated_lengths.h"

#include "graph/constraints/d_node.h"
#include "numeric/assembly/unknown_sharing.h"
#include "numeric/entries.h"
#include "numeric/equations/equation.h"

#include <bit>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace rkn {
namespace {

// The first record of each class of twins.
class twin_classes {
public:
    twin_classes(const subproblem& sub, twins_taken twins) {
        // Merged twins are already linked through merged_into, so the entries need not be read and
        // the parent map stays empty.
        if (twins == twins_taken::merged) return;
        for (const constraint_entry& entry : sub.entries)
            if (const auto joined = twins_joined_by(entry)) {
                const member_record *a = of(joined->first), *b = of(joined->second);
                // The later record always hangs under the earlier, so chains descend and cannot
                // close into a loop. This needs distinct records to differ in role or index; equal
                // ones would make a record its own parent.
                if (a != b) parent_[std::max(a, b, by_index)] = std::min(a, b, by_index);
            }
    }

    const member_record* of(const member_record* record) {
        if (record->merged_into) record = record->merged_into;
        for (auto up = parent_.find(record); up != parent_.end(); up = parent_.find(record)) {
            // Shortens the chain while climbing: with 7 under 5 under 2, record 7 is hung directly
            // under 2.
            const auto above = parent_.find(up->second);
            if (above != parent_.end()) up->second = above->second;
            record = up->second;
        }
        return record;
    }

private:
    static bool by_index(const member_record* a, const member_record* b) {
        return std::tuple(a->role, a->index) < std::tuple(b->role, b->index);
    }

    std::unordered_map<const member_record*, const member_record*> parent_;
};

// A point or a line of the sub-problem that stands for itself: not carried by a set.
const member_record* end_record(const g_node& node) {
    const member_record* record = node.member;
    if (!(node.is_point() || node.is_line()) || !record || record->role == member_role::carried)
        return nullptr;
    return record;
}

// A plain length between two points or lines, which reads nothing but the two and its value.
bool is_plain_length(const constraint_equation& e) {
    const d_node* constraint = e.constraint();
    // The check of data() also guards its use in the return below.
    if (!constraint || !e.has_rows() || e.row_count != 1 || !e.is_host_dimension() ||
        !constraint->is(d_type::distance) || constraint->related_ends || constraint->value_link() ||
        constraint->variable() || !constraint->data())
        return false;
    return !constraint->data()->directed_distance() && end_record(constraint->first()) &&
           end_record(constraint->second());
}

} // namespace

std::vector<constraint_equation*> repeated_lengths(const subproblem& sub, twins_taken twins) {
    twin_classes classes(sub, twins);
    using key = std::tuple<const member_record*, const member_record*, std::uint64_t>;
    std::map<key, constraint_equation*> first;
    std::vector<constraint_equation*> later;
    for (const auto& e : sub.equations) {
        if (!is_plain_length(*e)) continue;
        const d_node& constraint = *e->constraint();
        const member_record* a = classes.of(end_record(constraint.first()));
        const member_record* b = classes.of(end_record(constraint.second()));
        // Values match only when their bits are equal, so 10 and 10.0000001 are different lengths.
        const auto value = std::bit_cast<std::uint64_t>(constraint.data()->current_value());
        // Ordering the two ends makes a length from A to B match one from B to A.
        const auto [found, is_new] = first.try_emplace({std::min(a, b), std::max(a, b), value}, e.get());
        if (is_new) continue;
        // With first rows 4, 2 and 9, the 2 displaces the 4 and is kept, and the result holds 4
        // and then 9.
        if (e->first_row < found->second->first_row)
            later.push_back(std::exchange(found->second, e.get()));
        else
            later.push_back(e.get());
    }
    return later;
}

} // namespace rkn
