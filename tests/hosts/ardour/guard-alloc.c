/* LD_PRELOAD library that puts every heap block of one size (ZERVB_GUARD_SIZE
   bytes, default 4096) flush against an inaccessible page, so that the first
   write past its end faults at the writing instruction, in whatever code
   does it, instrumented or not. run-export.sh --guard uses it under gdb.

   ZERVB_GUARD_QUARANTINE=1 also keeps freed blocks inaccessible (see
   releaseBlock). Only that size is guarded, so the rest of the process keeps glibc's heap
   and its speed. Blocks of other sizes, and every pointer this library did
   not hand out, go to glibc untouched. */

#define _GNU_SOURCE
#include <errno.h>
#include <pthread.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

extern void* __libc_malloc (size_t);
extern void* __libc_calloc (size_t, size_t);
extern void* __libc_realloc (void*, size_t);
extern void* __libc_memalign (size_t, size_t);
extern void __libc_free (void*);

enum { tableSize = 1 << 20 };
static uintptr_t table[tableSize];
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static size_t guardSize;
static size_t pageSize;

static size_t guardedSize (void)
{
    if (guardSize == 0)
    {
        const char* text = getenv ("ZERVB_GUARD_SIZE");
        guardSize = text != NULL ? strtoul (text, NULL, 10) : 4096;
        pageSize = (size_t) sysconf (_SC_PAGESIZE);
    }
    return guardSize;
}

static size_t slotOf (uintptr_t p) { return (size_t) ((p >> 12) * 2654435761u) & (tableSize - 1); }

static void remember (uintptr_t p)
{
    pthread_mutex_lock (&lock);
    size_t i = slotOf (p);
    while (table[i] != 0 && table[i] != 1)
        i = (i + 1) & (tableSize - 1);
    table[i] = p;
    pthread_mutex_unlock (&lock);
}

/* 1 marks a slot that was used, so that later probes walk past it. */
static int forget (uintptr_t p)
{
    int found = 0;
    pthread_mutex_lock (&lock);
    for (size_t i = slotOf (p); table[i] != 0; i = (i + 1) & (tableSize - 1))
        if (table[i] == p)
        {
            table[i] = 1;
            found = 1;
            break;
        }
    pthread_mutex_unlock (&lock);
    return found;
}

static int known (uintptr_t p)
{
    int found = 0;
    pthread_mutex_lock (&lock);
    for (size_t i = slotOf (p); table[i] != 0; i = (i + 1) & (tableSize - 1))
        if (table[i] == p)
        {
            found = 1;
            break;
        }
    pthread_mutex_unlock (&lock);
    return found;
}

/* The block ends exactly where the guard page begins. */
static void* guardedBlock (size_t size)
{
    const size_t dataPages = (size + pageSize - 1) / pageSize;
    const size_t total = (dataPages + 1) * pageSize;
    char* base = mmap (NULL, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return NULL;
    mprotect (base + dataPages * pageSize, pageSize, PROT_NONE);
    char* block = base + dataPages * pageSize - size;
    remember ((uintptr_t) block);
    return block;
}

/* With ZERVB_GUARD_QUARANTINE set, a freed block stays mapped but
   inaccessible and its address is never used again, so that a read or
   write after free faults too. */
static void releaseBlock (void* block, size_t size)
{
    const size_t dataPages = (size + pageSize - 1) / pageSize;
    char* base = (char*) block + size - dataPages * pageSize;
    if (getenv ("ZERVB_GUARD_QUARANTINE") != NULL)
    {
        madvise (base, dataPages * pageSize, MADV_DONTNEED);
        mprotect (base, dataPages * pageSize, PROT_NONE);
    }
    else
        munmap (base, (dataPages + 1) * pageSize);
}

void* malloc (size_t size)
{
    return size == guardedSize() && size > 0 ? guardedBlock (size) : __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    if (size != 0 && count * size == guardedSize() && count * size / size == count)
        return guardedBlock (count * size);   /* mmap gives zeroed pages */
    return __libc_calloc (count, size);
}

void free (void* p)
{
    if (p == NULL)
        return;
    if (forget ((uintptr_t) p))
        releaseBlock (p, guardedSize());
    else
        __libc_free (p);
}

void* realloc (void* p, size_t size)
{
    if (p != NULL && known ((uintptr_t) p))
    {
        void* moved = malloc (size);
        if (moved != NULL)
        {
            memcpy (moved, p, size < guardedSize() ? size : guardedSize());
            free (p);
        }
        return moved;
    }
    if (size == guardedSize())
    {
        void* moved = guardedBlock (size);
        if (moved != NULL && p != NULL)
        {
            memcpy (moved, p, size);   /* may read past a shorter block's end: a read only */
            __libc_free (p);
        }
        return moved;
    }
    return __libc_realloc (p, size);
}

/* A guarded block sits at (page end - size): aligned as far as size allows. */
static int alignedEnough (size_t alignment, size_t size)
{
    return size == guardedSize() && (size % alignment) == 0;
}

int posix_memalign (void** out, size_t alignment, size_t size)
{
    if (alignedEnough (alignment, size))
    {
        *out = guardedBlock (size);
        return *out != NULL ? 0 : ENOMEM;
    }
    void* p = __libc_memalign (alignment, size);
    if (p == NULL)
        return ENOMEM;
    *out = p;
    return 0;
}

void* aligned_alloc (size_t alignment, size_t size)
{
    return alignedEnough (alignment, size) ? guardedBlock (size) : __libc_memalign (alignment, size);
}

void* memalign (size_t alignment, size_t size)
{
    return alignedEnough (alignment, size) ? guardedBlock (size) : __libc_memalign (alignment, size);
}
