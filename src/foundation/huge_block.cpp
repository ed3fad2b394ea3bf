#include "foundation/huge_block.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace rkn {
namespace {

#if defined(__linux__)
// Maps twice the size and gives back the ends, so that what is kept starts on a multiple of the size. Null
// when the system refuses the mapping.
char* mapped_block() {
    const std::size_t span = 2 * huge_block_size;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    char* const start = static_cast<char*>(mapped);
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(start);
    const std::size_t lead = (huge_block_size - address % huge_block_size) % huge_block_size;
    char* const block = start + lead;
    if (lead > 0) munmap(start, lead);
    munmap(block + huge_block_size, span - lead - huge_block_size);
    // Only advice: without huge pages the block still works, in ordinary pages.
    madvise(block, huge_block_size, MADV_HUGEPAGE);
    return block;
}
#else
char* mapped_block() { return nullptr; }
#endif

} // namespace

char* take_huge_block() {
    if (char* block = mapped_block()) return block;
    return static_cast<char*>(::operator new (huge_block_size, std::align_val_t{huge_block_size}));
}

} // namespace rkn
