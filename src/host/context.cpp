/*
 * Chains the open `context_scope` objects from `innermost` outwards and points `current_context`
 * and `current_resolutions` at the context of the innermost one. Each change of the chain ends in
 * `make_current`, so both pointers move together. Scopes must close in the reverse order of their
 * opening.
 */
#include "host/context.h"

#include "foundation/traversal_mark.h"
#include "host/frustum_calls.h"

#include <utility>

namespace rkn {
namespace {
context_scope* innermost = nullptr;
} // namespace

context_scope::context_scope(engine_context& entered)
    : outer_(std::exchange(innermost, this)), entered_(&entered), abort_latch_(abort_latch, false),
      walk_flag_(walk_flag, false) {
    make_current();
}

context_scope::~context_scope() {
    innermost = outer_;
    make_current();
}

void context_scope::forget(const engine_context& context) {
    for (context_scope* scope = innermost; scope; scope = scope->outer_)
        if (scope->entered_ == &context) scope->entered_ = &idle_context;
    make_current();
}

bool context_scope::is_outermost() { return innermost && !innermost->outer_; }

void context_scope::make_current() {
    current_context = innermost ? innermost->entered_ : &idle_context;
    current_resolutions = &current_context->resolutions;
}

// Assigns as well as answers: the result stays in the latch, which `abort_requested` reads before
// it asks again.
bool abort_requested_afresh() { return abort_latch = current_options().abort && frustum_abort(); }

} // namespace rkn
