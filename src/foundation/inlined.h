// Forces a lambda inline wherever it is called, written after its parameters:
//
//     walk(ring, [&](half_edge& edge) RKN_INLINED { ... });
//
// A visitor that a walk calls from more than one place, as a ring read from both ends calls it from each end,
// is otherwise left out of line, and each half-edge pays for a call that passes the captures through memory.
// Only for the small visitors of walks that run on every evaluation.
#pragma once

#define RKN_INLINED __attribute__((always_inline))
