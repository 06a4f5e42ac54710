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

}  // namespace kestro
