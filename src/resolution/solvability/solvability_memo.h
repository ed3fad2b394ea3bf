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
#include "graph/graph_revision.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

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
    bool decided_alone; // no step that may take another node as the representative was asked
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

namespace rkn {

// The answer for a free node that no representative decided: the same with a representative as without one,
// with the node's ring for its edges. The resolution of a node asks about each neighbour with a
// representative as it queues it; the classification after it takes each of them in turn, and asks about it
// again without one. Where the graph's revision stands, that answer is handed on:
//  - the question with a representative notes it in `asked`, and the queue takes it at once;
//  - the plain requeue of neighbours, which every resolution that calls it calls last, leaves the answers to
//    its questions in `offered`, and itself in `left_by`;
//  - the resolution loop keeps them only while the node that it resolved is `left_by`, and only for the
//    classification that follows, where each is taken once by the question that keeps the edges.
// Between the questions and that classification come only other questions of the queue, which set their own
// nodes' reasons and move nodes between lists, and the classifications of other nodes, which the answers
// kept above read nothing of either; a pause forgets them, as it does those.
struct answer_alone {
    const g_node* node = nullptr;
    std::uint64_t revision = 0;
    solve_code code = solve_code::none;
    cluster_relation reason = cluster_relation::none;

    bool stands_for(const g_node& asked) const { return node == &asked && revision == graph_revision; }
};

// For a test: how many questions a shared answer served, and how many of those a fresh analysis answered
// otherwise (in code, reason or edges).
struct shared_answer_check {
    int served = 0;
    int differing = 0;
};

// The answers that one requeue of neighbours found, one for each node, the newest kept.
class offered_answers {
public:
    void clear() { count_ = 0; }
    // A node queued more often than there is room for is asked again.
    void offer(const answer_alone& answer) {
        for (answer_alone& kept : std::span(answers_).first(count_))
            if (kept.node == answer.node) {
                kept = answer;
                return;
            }
        if (count_ < answers_.size()) answers_[count_++] = answer;
    }
    // The answer for the node, taken once; null where none stands.
    const answer_alone* take(const g_node& node) {
        for (answer_alone& kept : std::span(answers_).first(count_))
            if (kept.stands_for(node)) {
                kept.node = nullptr;
                return &kept;
            }
        return nullptr;
    }

private:
    // Most resolutions queue a few neighbours; a hub's are asked again past these.
    std::array<answer_alone, 16> answers_{};
    std::size_t count_ = 0;
};

struct answer_relay {
    answer_alone asked;
    offered_answers offered;
    const g_node* left_by = nullptr;
    bool on = true;                       // off, every question is answered afresh
    shared_answer_check* check = nullptr; // set, each shared answer is compared with a fresh one
};

inline answer_relay answers_alone;

} // namespace rkn
