// The internal status of a node, and the words in which a node says how firmly it is held.
#pragma once

#include <cstdint>

namespace rkn {

// The order matters: of two statuses the lower one is the worse, and wins.
enum class node_status : std::uint32_t {
    non_algebraic,
    unresolved,
    not_resolvable,
    over_defined,
    between_fixed,       // constraints only
    between_set_members, // constraints only
    not_consistent_dimensions,
    not_consistent_other,
    not_consistent_unknown,
    not_changed,
    resolved, // has its place in the plan, but is not solved yet
    well_defined,
    under_defined,
    pruned,    // constraints only: follows from others
    redundant, // constraints only: others stand for it
    unknown,
};

constexpr bool status_is_solved(node_status s) {
    return s >= node_status::resolved && s <= node_status::redundant;
}
constexpr bool status_is_resolved_or_defined(node_status s) {
    return s >= node_status::resolved && s <= node_status::under_defined;
}
constexpr bool status_is_defined(node_status s) {
    return s == node_status::well_defined || s == node_status::under_defined;
}
// Unresolved, not resolvable or over defined.
constexpr bool status_is_unresolved(node_status s) {
    return s >= node_status::unresolved && s <= node_status::over_defined;
}
constexpr bool status_is_not_consistent(node_status s) {
    return s >= node_status::not_consistent_dimensions && s <= node_status::not_consistent_unknown;
}
// Not consistent, or left unchanged because something else was.
constexpr bool status_is_failed(node_status s) {
    return s >= node_status::not_consistent_dimensions && s <= node_status::not_changed;
}
// What the next solve takes for a failure of the last: a failed or over defined status.
constexpr bool status_reads_as_failure(node_status s) {
    return s == node_status::over_defined || status_is_failed(s);
}

// A status kept in a byte, where a layout has no room for more.
class packed_status {
public:
    constexpr packed_status(node_status status = node_status::unknown)
        : byte_(static_cast<std::uint8_t>(status)) {}
    constexpr operator node_status() const { return static_cast<node_status>(byte_); }

private:
    static_assert(static_cast<std::uint32_t>(node_status::unknown) <= UINT8_MAX, "every status fits a byte");
    std::uint8_t byte_;
};

// As a dump prints it; null for a value that is no status.
const char* node_status_name(node_status status, bool abbreviated = false);

// A value with the two older copies against which changes are reported to the host.
template <class T>
struct status_history {
    T current;
    T previous;
    T saved;

    constexpr explicit status_history(T start) : current(start), previous(start), saved(start) {}
    void save() { previous = saved = current; }
};

// "Held" means fixed or frozen.
enum class fixed_state : std::uint32_t { fixed, frozen, free };

// For how long the host has announced a change of a node.
enum class change_longevity : std::uint32_t { until_re_evaluate, until_evaluate, unchanged };

} // namespace rkn
