#include "resolution/solvability/solvability_memo.h"

#include "foundation/hash_mixing.h"
#include "graph/graph_revision.h"

#include <array>
#include <cstdint>

namespace rkn {
namespace {

// A round classifies a few hundred nodes at most before the graph changes; a node whose slot another has
// taken is only computed again.
constexpr int slot_bits = 8;

struct slot {
    const g_node* node = nullptr;
    std::uint64_t revision = 0;
    std::uint64_t generation = 0;
    bool may_split_centre = false;
    remembered_solvability answer{};
};

struct memo {
    int scopes = 0;
    int pauses = 0;
    std::uint64_t generation = 1; // moves whenever every answer goes stale
    std::array<slot, std::size_t{1} << slot_bits> slots;

    bool open() const { return scopes > 0 && pauses == 0; }
    void forget() { ++generation; }
    slot& slot_of(const g_node& node) {
        // The product's top bits spread nodes allocated side by side over the slots.
        const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&node));
        return slots[(address * golden_ratio_bits) >> (64 - slot_bits)];
    }
};

memo answers;

} // namespace

solvability_memo_scope::solvability_memo_scope() {
    if (answers.scopes++ == 0) answers.forget();
}

solvability_memo_scope::~solvability_memo_scope() {
    if (--answers.scopes == 0) answers.forget();
}

solvability_memo_pause::solvability_memo_pause() {
    ++answers.pauses;
    answers.forget();
    answers_alone.offered.clear();
}

solvability_memo_pause::~solvability_memo_pause() {
    --answers.pauses;
    answers.forget();
}

std::uint64_t classification_round() { return answers.open() ? answers.generation : 0; }

std::optional<remembered_solvability> recall_solvability(const g_node& node, bool may_split_centre) {
    if (!answers.open()) return std::nullopt;
    const slot& kept = answers.slot_of(node);
    if (kept.node != &node || kept.generation != answers.generation || kept.revision != graph_revision ||
        kept.may_split_centre != may_split_centre)
        return std::nullopt;
    return kept.answer;
}

void remember_solvability(const g_node& node, bool may_split_centre, remembered_solvability answer) {
    if (!answers.open()) return;
    answers.slot_of(node) = {&node, graph_revision, answers.generation, may_split_centre, answer};
}

} // namespace rkn
