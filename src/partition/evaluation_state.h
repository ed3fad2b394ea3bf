#pragma once

// The words in which a partition remembers how it was last evaluated and what has changed since.

#include <cstdint>

namespace rkn {

// The values are those of the public RKN_solving_mode.
enum class solving_mode : std::uint32_t { minimum_move, standard, relaxation, weighted_standard };

// The flow that evaluated the partition last.
enum class evaluation_kind : std::uint32_t {
    none,
    full,
    old_re_evaluation,
    transform_drag,
    move,
    dynamic_drag,
    re_evaluation,
    autodimension,
    autoconstrain,
    deduction,
};

constexpr bool is_drag(evaluation_kind kind) {
    return kind == evaluation_kind::transform_drag || kind == evaluation_kind::dynamic_drag;
}

constexpr bool is_automatic(evaluation_kind kind) {
    return kind == evaluation_kind::autodimension || kind == evaluation_kind::autoconstrain;
}

// What the stored statuses and transforms of the nodes stand for.
enum class solve_stage : std::uint32_t {
    none,        // nothing is solved
    published,   // the last evaluation
    at_initial,  // the host shows the initial positions: after an undo, or while re-evaluating from them
    at_previous, // the last step was undone
    checked,     // analysed for a check or an automatic operation
    extended,    // as `checked`, and constraints have been added since
};

// True while the plan of an evaluation stands and can be solved again.
constexpr bool holds_solution(solve_stage stage) {
    return stage == solve_stage::published || stage == solve_stage::at_initial ||
           stage == solve_stage::at_previous;
}

// The changes that the host has announced since the last evaluation, by how long they last.
enum class pending_change : std::uint32_t { none, until_evaluate, until_re_evaluate, both, unknown };

// How far the nodes that follow from changed values have been found.
enum class changed_values : std::uint32_t {
    idle,
    resolved,
    changed_again,
    resolved_with_failures,
    all_affected, // a solve changed something that may reach every resolved node
};

// The statuses against which changes are reported to the host.
enum class publication_mode : std::uint32_t { against_saved, against_previous };

// The API call on whose behalf dimension values are read from the host again.
enum class evaluation_flow : std::uint32_t {
    evaluate = 0,
    old_re_evaluate = 1,
    old_drag = 2,
    drag = 4,
    re_evaluate = 5,
    undo = 6,
};

// The values are those of the public RKN_m_and_e_outcome.
enum class move_outcome : std::uint32_t { solved, solved_exactly, failed, aborted };

} // namespace rkn
