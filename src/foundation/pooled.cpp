#include "foundation/pooled.h"

#include "foundation/huge_block.h"
#include "foundation/prefetch.h"

#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define RKN_PLAIN_ALLOCATION 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RKN_PLAIN_ALLOCATION 1
#endif
#endif

namespace rkn {
namespace {

constexpr std::size_t line_size = cache_line;
constexpr std::size_t block_size = std::size_t{256} << 10;
// The first blocks come from the ordinary heap: a small model would pay for clearing a huge page more than
// it gains from it.
constexpr std::size_t small_blocks = 8;
// Larger objects are rare and go to the ordinary allocator. The largest pooled ones are a model's partitions,
// which every split of a model deletes and makes afresh.
constexpr std::size_t largest_slot = 8192;

struct free_slot {
    free_slot* next;
};

// The slots of one size.
struct slot_class {
    free_slot* free = nullptr; // freed slots, the last freed first
    char* next = nullptr;      // the unused rest of the newest block
    char* end = nullptr;
};

// Blocks after the first few are cut in turn from huge blocks that all classes share.
class huge_source {
public:
    char* take() {
        if (next_ == end_) {
            next_ = take_huge_block();
            end_ = next_ + huge_block_size;
        }
        return std::exchange(next_, next_ + block_size);
    }

private:
    static_assert(huge_block_size % block_size == 0);
    char* next_ = nullptr;
    char* end_ = nullptr;
};

class pool {
public:
    void* take(std::size_t size) {
        slot_class& slots = class_of(size);
        if (free_slot* reused = slots.free) {
            slots.free = reused->next;
            return reused;
        }
        const std::size_t slot = slot_size(size);
        if (static_cast<std::size_t>(slots.end - slots.next) < slot) {
            slots.next = ++blocks_ > small_blocks ? huge_.take() : small_block();
            slots.end = slots.next + block_size / slot * slot;
        }
        return std::exchange(slots.next, slots.next + slot);
    }

    void give_back(void* slot, std::size_t size) {
        slot_class& slots = class_of(size);
        slots.free = new (slot) free_slot{slots.free};
    }

private:
    static char* small_block() {
        return static_cast<char*>(::operator new (block_size, std::align_val_t{line_size}));
    }
    static std::size_t slot_size(std::size_t size) { return (size + line_size - 1) / line_size * line_size; }
    slot_class& class_of(std::size_t size) { return classes_[slot_size(size) / line_size]; }

    slot_class classes_[largest_slot / line_size + 1];
    huge_source huge_;
    std::size_t blocks_ = 0;
};

pool& the_pool() {
    // Never destroyed: objects may be freed while the process exits.
    static pool* const instance = new pool;
    return *instance;
}

#ifdef RKN_PLAIN_ALLOCATION
bool plain(std::size_t) { return true; }
#else
bool plain(std::size_t size) { return size > largest_slot; }
#endif

} // namespace

void* pooled::operator new(std::size_t size) {
    return plain(size) ? ::operator new(size) : the_pool().take(size);
}

void pooled::operator delete(void* slot, std::size_t size) noexcept {
    if (!slot) return;
    if (plain(size))
        ::operator delete(slot);
    else
        the_pool().give_back(slot, size);
}

} // namespace rkn
