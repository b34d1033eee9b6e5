// The C library's side of giving free memory back (glibc): malloc_trim gathers the free blocks
// of every thread's heap and returns their pages to the system.
#include <malloc.h>

#include <cstddef>

#include "spreadsheet/free_memory.h"

namespace tallyrook {

namespace {

// Trimming walks every block of every heap, which costs more than reading a small workbook; it
// is worth that only once this much lies free in the heaps (a large read frees far more).
constexpr std::size_t kWorthGivingBack = 16u << 20;

}  // namespace

void give_back_free_memory() {
    if (mallinfo2().fordblks >= kWorthGivingBack) malloc_trim(0);
}

}  // namespace tallyrook
