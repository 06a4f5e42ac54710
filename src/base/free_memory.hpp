// Handing freed memory back to the system between the phases of a large job.
#pragma once

#include <malloc.h>

namespace kestro {

// Memory freed on helper threads stays in their allocator arenas, counted
// as the process's own, until it is handed back: a job that builds large
// records on several threads and then a large text keeps its peak to the
// larger of the two by calling this in between.
inline void hand_back_free_memory() {
  ::malloc_trim(0);
}

// The allocator raises its thresholds after each large block it hands
// back: blocks up to that size then come from the heaps, and each thread's
// heap keeps up to twice that much free at its top, in memory, where
// handing free memory back does not reach. A program that answers large
// texts now and then fixes them once at start: blocks from 256 KiB on are
// mapped apart and go back to the system when freed, and the heaps' tops
// are given back as they free.
inline void keep_allocator_thresholds() {
  ::mallopt(M_MMAP_THRESHOLD, 256 << 10);
}

}  // namespace kestro
