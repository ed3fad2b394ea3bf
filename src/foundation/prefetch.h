// Asking the processor for memory before a walk gets to it.
//
// A walk over a long list whose members lie scattered in memory waits for each member in turn. Where the walk
// knows what it will read some steps ahead, it asks for those cache lines now, and the waits overlap.
#pragma once

#include <cstddef>

namespace rkn {

inline constexpr std::size_t cache_line = 64;

// A walk over fewer members than this fetches nothing ahead and keeps no record to fetch from: so short a
// list stays in cache between walks, or is walked once, and the fetches would cost more than they spare.
inline constexpr int fetch_ahead_from = 64;

// Forced inline: a compiler may take a function that does nothing but fetch for one without effect, and drop
// the calls to it.
[[gnu::always_inline]] inline void fetch_lines(const void* object, std::size_t bytes = cache_line) {
    const char* start = static_cast<const char*>(object);
    for (std::size_t line = 0; line < bytes; line += cache_line) __builtin_prefetch(start + line);
}

} // namespace rkn
