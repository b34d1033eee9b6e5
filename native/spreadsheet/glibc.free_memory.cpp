// The C library's side of giving free memory back (glibc): malloc_trim gathers the free blocks
// of every thread's heap and returns their pages to the system.
#include <malloc.h>

#include "spreadsheet/free_memory.h"

namespace tallyrook {

void give_back_free_memory() { malloc_trim(0); }

}  // namespace tallyrook
