#pragma once

// The answers of `g_node::solvability` to questions without a representative, kept while the resolution loop
// classifies its unknown nodes. Classifying a node sets its code, reason, priority and relaxation flag and
// moves it to another list; the answer for a node reads none of these, and sets only its own reason, so a
// node that is asked about again (as the far end of the next node to be classified) is answered at once.
//
// Owner: the `solvability_memo_scope` that the loop opens around a round of classification. Stale when
// `graph_revision` moves, inside a `solvability_memo_pause` (a numeric weighing or a relaxation changes the
// graph for a while), and once the scope closes.

#include "graph/g_node.h"

#include <cstdint>
#include <optional>

namespace rkn {

class solvability_memo_scope {
public:
    solvability_memo_scope();
    ~solvability_memo_scope();
    solvability_memo_scope(const solvability_memo_scope&) = delete;
    solvability_memo_scope& operator=(const solvability_memo_scope&) = delete;
};

// Forgets every answer, and keeps none until it ends.
class solvability_memo_pause {
public:
    solvability_memo_pause();
    ~solvability_memo_pause();
    solvability_memo_pause(const solvability_memo_pause&) = delete;
    solvability_memo_pause& operator=(const solvability_memo_pause&) = delete;
};

struct remembered_solvability {
    solve_code code;
    cluster_relation reason;
};

// Names the stretch of a round in which nothing but the graph's revision makes an answer stale: it changes
// whenever the answers above go stale but for the graph's revision (a scope opening or closing, a pause
// beginning or ending), and is 0 while no answer is kept. Memos of what a classification asks keep it beside
// the revision.
std::uint64_t classification_round();

// Nothing while no scope is open or the node was not asked about since the answers went stale.
std::optional<remembered_solvability> recall_solvability(const g_node& node, bool may_split_centre);
void remember_solvability(const g_node& node, bool may_split_centre, remembered_solvability answer);

} // namespace rkn
