// Memory in blocks of two mebibytes, aligned to their size, that the system is asked to back with huge pages.
//
// The processor keeps only some thousand page translations at hand; a model of tens of thousands of nodes
// spreads its objects over far more ordinary pages than that, and every walk over it pays for the missing
// translations. One huge page covers what takes five hundred ordinary ones. On Linux the blocks are mapped
// apart and marked for transparent huge pages, which the system gives where it is set to honour that mark;
// elsewhere they are ordinary aligned memory. Blocks are kept for the life of the process.
#pragma once

#include <cstddef>

namespace rkn {

inline constexpr std::size_t huge_block_size = std::size_t{2} << 20;

// A new block of `huge_block_size` bytes, aligned to that size, not yet touched. Ends the process when
// memory is exhausted, as the ordinary allocator does in this library.
char* take_huge_block();

} // namespace rkn
