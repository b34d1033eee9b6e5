#pragma once

namespace tallyrook {

// Gives the memory that freed objects left in the C library's heaps back to the system. A
// workbook read frees a million small blocks at once, on whichever worker thread ran it; the
// library would keep them in that thread's heap for good, and reads on other threads would keep
// as much again in theirs.
void give_back_free_memory();

// Gives back free memory when it is made and when it ends: a read runs between the two, so what
// earlier answers and this read leave behind does not add up across reads and threads.
class FreeMemoryGivenBack {
  public:
    FreeMemoryGivenBack() { give_back_free_memory(); }
    ~FreeMemoryGivenBack() { give_back_free_memory(); }
    FreeMemoryGivenBack(const FreeMemoryGivenBack&) = delete;
    FreeMemoryGivenBack& operator=(const FreeMemoryGivenBack&) = delete;
};

}  // namespace tallyrook
