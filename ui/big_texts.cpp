#include "ui/big_texts.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tagwell {

void keepBigTextsApart()
{
#if defined(__GLIBC__)
    // glibc raises its mapping threshold to the size of each mapped block
    // freed (up to 32 MiB), after which texts of a few megabytes come from
    // the heap, whose holes between pages of history it seldom gives back:
    // a session's memory would creep up long after the history is full. A
    // fixed threshold keeps every text of a megabyte or more in a mapping.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

} // namespace tagwell
