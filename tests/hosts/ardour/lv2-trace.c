/* An LV2 shim for looking at what a host hands a plug-in: it loads the real
   plug-in binary from its own bundle and forwards every call, checking and
   logging on the way. run-export.sh --trace builds it into a copy of the
   bundle whose manifest names this library instead of the plug-in's.

   Checked on every run(): the block length against the maxBlockLength the
   host promised, each audio buffer pointer (null, in place, or partly
   overlapping another), each buffer's extent (when the AddressSanitizer
   runtime is loaded, a host buffer shorter than the block is reported), run
   before activate or after deactivate, the atom output's capacity and fill,
   and whether state save or restore run at the same time as run() on
   another thread. Logged: the features and options at instantiation, block
   lengths, threads, and a summary at cleanup.

   Output goes to the file named by ZERVB_LV2_TRACE (appended), else stderr;
   lines begin with "lv2-trace". Problems begin with "lv2-trace PROBLEM". */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <math.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

/* Present when the AddressSanitizer runtime is in the process. */
void* __asan_region_is_poisoned (void* begin, size_t size) __attribute__ ((weak));

/* ZE-RVB's ports as its dsp.ttl numbers them. */
enum { maxPorts = 16, numAudioIn = 2, numAudioOut = 2 };
/* Port indices of the two audio inputs; shimRun reads self->ports at these numbers (and at
   audioOut and atomOut) to find the buffers it checks, so they must match the plug-in's port
   numbering. */
static const int audioIn[numAudioIn] = { 0, 1 };
static const int audioOut[numAudioOut] = { 2, 3 };
/* Index of the atom output; its atom header's size is read before run as the capacity and after
   run as the fill. */
static const int atomOut = 5;

/* Serialises whole lines from say, so lines from the run thread and the host's other threads never
   interleave; it also guards the lazy opening of logFile. */
static pthread_mutex_t logLock = PTHREAD_MUTEX_INITIALIZER;
static FILE* logFile;

/* Writes one log line prefixed with the kernel thread id and flushes it at once, so lines already
   written reach the file or stderr even if the process dies right after. */
static void say (const char* format, ...)
{
    pthread_mutex_lock (&logLock);
    /* Opened on the first call only; when ZERVB_LV2_TRACE is unset or cannot be opened, stderr is
       used, and since logFile is then non-null the open is never retried. */
    if (logFile == NULL)
    {
        const char* path = getenv ("ZERVB_LV2_TRACE");
        logFile = path != NULL ? fopen (path, "a") : NULL;
        if (logFile == NULL)
            logFile = stderr;
    }
    /* gettid gives the kernel's id for this thread, the same number shimRun records in runThreads,
       so log lines and the run-thread count can be matched up. */
    fprintf (logFile, "lv2-trace [%d] ", (int) syscall (SYS_gettid));
    va_list args;
    va_start (args, format);
    vfprintf (logFile, format, args);
    va_end (args);
    fputc ('\n', logFile);
    fflush (logFile);
    pthread_mutex_unlock (&logLock);
}

/* One per host instance: the host only ever sees a pointer to this as its LV2_Handle, and each
   shim callback casts it back, checks or logs, and forwards the real plug-in's handle. */
typedef struct
{
    /* Kept per instance so each callback can reach the real plug-in's functions without touching
       the globals. */
    const LV2_Descriptor* real;
    /* The real plug-in's own handle, passed to every forwarded call. */
    LV2_Handle handle;
    /* Taken from the real plug-in at instantiate; shimSave, shimRestore and the options wrappers
       call through these. */
    const LV2_State_Interface* realState;
    const LV2_Options_Interface* realOptions;
    /* Used only to turn option keys into readable URIs in the log; stays null without the unmap
       feature. */
    LV2_URID_Unmap* unmap;
    /* Mapped at instantiate; they stay 0 without the map feature, so no option then matches and
       maxBlock stays -1. */
    LV2_URID maxBlockUrid, atomIntUrid;
    /* -1 means no limit is known and turns off the block-length check in shimRun. */
    long maxBlock;
    double rate;
    /* The last buffer connected to each port below maxPorts, read by shimRun before each run. */
    void* ports[maxPorts];
    long connects;
    int active;
    int sharedOutputsSeen;
    /* Set by shimRun around the real run and read by checkConcurrent on another thread; volatile
       together with the barriers keeps those reads from being cached. */
    volatile int inRun;
    /* Up to 8 distinct thread ids that have called run; a ninth thread is never stored, so it is
       logged as new on every run. */
    int runThreads[8];
    int numRunThreads;
    /* Counters for the cleanup summary; minBlock is -1 until the first run. */
    long runs, inPlace, minBlock, maxSeen, problems;
    /* Up to 16 distinct block lengths, each logged the first time it appears; lengths past that
       are not logged. */
    long lengthsSeen[16];
    int numLengthsSeen;
} Instance;

/* Loaded once by lv2_descriptor and kept for the life of the process. */
static void* realLibrary;
static const LV2_Descriptor* realDescriptor;
/* Static copy of the real descriptor with the shim's functions in place of the real ones; it is
   what the host receives. */
static LV2_Descriptor shimDescriptor;

/* Falls back to "?" when there is no unmap feature or the host cannot unmap the URID, so say never
   gets a null for %s. */
static const char* uriOf (Instance* self, LV2_URID urid)
{
    const char* uri = self->unmap != NULL ? self->unmap->unmap (self->unmap->handle, urid) : NULL;
    return uri != NULL ? uri : "?";
}

/* Formats into a 512-byte buffer (longer text is cut by vsnprintf) and counts every problem, but
   logs only the first 50 per instance, so a fault on every run cannot flood the log while the
   cleanup summary still shows the full count. */
static void problem (Instance* self, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start (args, format);
    vsnprintf (text, sizeof text, format, args);
    va_end (args);
    if (self->problems++ < 50)
        say ("PROBLEM %s", text);
}

/* Logs integer options (others as -1) and keeps the promised block limit. */
static void readOptions (Instance* self, const LV2_Options_Option* options, const char* what)
{
    /* The option array ends at the entry whose key is 0; a null array, when the host gave no
       options feature, is skipped. */
    for (int i = 0; options != NULL && options[i].key != 0; ++i)
    {
        /* Only 32-bit atom Ints are read: maxBlockLength sent as Int 1024 gives maxBlock 1024,
           while the same key with any other type gives -1 and so turns the block check off. */
        long value = options[i].type == self->atomIntUrid && options[i].size == sizeof (int32_t)
                         ? (long) *(const int32_t*) options[i].value
                         : -1;
        say ("%s %s = %ld", what, uriOf (self, options[i].key), value);
        /* Also reached from shimOptionsSet, so a later options set replaces the limit given at
           instantiate. */
        if (options[i].key == self->maxBlockUrid)
            self->maxBlock = value;
    }
}

static LV2_Handle shimInstantiate (const LV2_Descriptor* descriptor, double rate, const char* bundle,
                                   const LV2_Feature* const* features)
{
    (void) descriptor;
    /* calloc zeroes all counters, flags and port pointers, so an instance starts inactive,
       unconnected and with no problems counted. */
    Instance* self = calloc (1, sizeof (Instance));
    self->real = realDescriptor;
    self->rate = rate;
    self->maxBlock = -1;
    self->minBlock = -1;

    const LV2_Options_Option* options = NULL;
    LV2_URID_Map* map = NULL;

    /* Every feature is logged before the real plug-in is instantiated, so the list shows even when
       the plug-in refuses. */
    for (int i = 0; features != NULL && features[i] != NULL; ++i)
    {
        say ("instantiate feature %s", features[i]->URI);
        if (strcmp (features[i]->URI, LV2_URID__map) == 0)
            map = features[i]->data;
        else if (strcmp (features[i]->URI, LV2_URID__unmap) == 0)
            self->unmap = features[i]->data;
        else if (strcmp (features[i]->URI, LV2_OPTIONS__options) == 0)
            options = features[i]->data;
    }

    /* The URIDs are mapped before readOptions runs, because readOptions compares option keys and
       types against them. */
    if (map != NULL)
    {
        self->maxBlockUrid = map->map (map->handle, LV2_BUF_SIZE__maxBlockLength);
        self->atomIntUrid = map->map (map->handle, LV2_ATOM__Int);
    }

    readOptions (self, options, "instantiate option");

    say ("instantiate rate %.1f bundle %s", rate, bundle);
    /* The real plug-in gets its own descriptor and the host's features unchanged, so it
       instantiates exactly as it would without the shim. */
    self->handle = realDescriptor->instantiate (realDescriptor, rate, bundle, features);

    /* On refusal the Instance is freed and the host gets null, as it would from the plug-in
       itself. */
    if (self->handle == NULL)
    {
        say ("instantiate: the plug-in refused");
        free (self);
        return NULL;
    }

    /* Asked once here so the state and options wrappers can forward without querying again. */
    if (realDescriptor->extension_data != NULL)
    {
        self->realState = realDescriptor->extension_data (LV2_STATE__interface);
        self->realOptions = realDescriptor->extension_data (LV2_OPTIONS__interface);
    }

    say ("instance %p (plug-in's %p)", (void*) self, self->handle);
    /* The host gets the shim's Instance, not the plug-in's handle, so every later call passes
       through the shim. */
    return self;
}

static void shimConnect (LV2_Handle h, uint32_t port, void* data)
{
    Instance* self = h;
    /* Ports at or beyond maxPorts are still forwarded to the plug-in, only not recorded or
       checked. */
    if (port < maxPorts)
        self->ports[port] = data;
    else
        problem (self, "connect_port %u beyond the ports this shim knows", port);
    ++self->connects;
    self->real->connect_port (self->handle, port, data);
}

/* Activating twice is logged but not counted as a problem; the active flag set here is what
   shimRun checks. */
static void shimActivate (LV2_Handle h)
{
    Instance* self = h;
    say ("activate (%s)", self->active ? "already active" : "was inactive");
    self->active = 1;
    if (self->real->activate != NULL)
        self->real->activate (self->handle);
}

static void shimDeactivate (LV2_Handle h)
{
    Instance* self = h;
    say ("deactivate (%s)", self->active ? "was active" : "already inactive");
    self->active = 0;
    if (self->real->deactivate != NULL)
        self->real->deactivate (self->handle);
}

/* True when two ranges of n floats share memory but start at different addresses; identical
   pointers (in place) are excluded. Example with n = 4: a at 0x1000 and b at 0x1008 overlap, since
   0x1000 < 0x1018 and 0x1008 < 0x1010. With n = 0 it is always false. */
static int overlaps (const float* a, const float* b, uint32_t n)
{
    return a != b && a < b + n && b < a + n;
}

static void shimRun (LV2_Handle h, uint32_t n)
{
    Instance* self = h;
    /* Compared with runThreads so each new calling thread is logged once. */
    const int thread = (int) syscall (SYS_gettid);
    int known = 0;

    for (int i = 0; i < self->numRunThreads; ++i)
        known |= self->runThreads[i] == thread;

    if (! known)
    {
        if (self->numRunThreads < 8)
            self->runThreads[self->numRunThreads++] = thread;
        say ("run on a new thread (%d so far), block %u", self->numRunThreads, n);
    }

    int lengthKnown = 0;
    for (int i = 0; i < self->numLengthsSeen; ++i)
        lengthKnown |= self->lengthsSeen[i] == (long) n;
    if (! lengthKnown && self->numLengthsSeen < 16)
    {
        self->lengthsSeen[self->numLengthsSeen++] = n;
        say ("run: first block of %u samples", n);
    }

    if (! self->active)
        problem (self, "run (%u) while not activated", n);
    /* Skipped while maxBlock is -1, that is when no 32-bit Int maxBlockLength was ever given. */
    if (self->maxBlock >= 0 && (long) n > self->maxBlock)
        problem (self, "run (%u) above maxBlockLength %ld", n, self->maxBlock);

    const float* ins[numAudioIn];
    float* outs[numAudioOut];
    for (int i = 0; i < numAudioIn; ++i)
        ins[i] = self->ports[audioIn[i]];
    for (int i = 0; i < numAudioOut; ++i)
        outs[i] = self->ports[audioOut[i]];

    for (int i = 0; i < numAudioIn; ++i)
    {
        if (ins[i] == NULL)
            problem (self, "run (%u): audio input port %d not connected", n, audioIn[i]);
        else if (__asan_region_is_poisoned != NULL && n > 0
                 && __asan_region_is_poisoned ((void*) ins[i], n * sizeof (float)) != NULL)
            problem (self, "run (%u): audio input port %d buffer %p is shorter than the block", n, audioIn[i], (void*) ins[i]);
    }

    for (int i = 0; i < numAudioOut; ++i)
    {
        if (outs[i] == NULL)
            problem (self, "run (%u): audio output port %d not connected", n, audioOut[i]);
        else if (__asan_region_is_poisoned != NULL && n > 0
                 && __asan_region_is_poisoned (outs[i], n * sizeof (float)) != NULL)
            problem (self, "run (%u): audio output port %d buffer %p is shorter than the block", n, audioOut[i], (void*) outs[i]);
    }

    /* Set when any input buffer is the very same buffer as any output; self->inPlace then counts
       runs, not pairs. */
    int inPlace = 0;
    for (int i = 0; i < numAudioIn; ++i)
        for (int o = 0; o < numAudioOut; ++o)
            if (ins[i] != NULL && outs[o] != NULL)
            {
                inPlace |= ins[i] == outs[o];
                if (overlaps (ins[i], outs[o], n))
                    problem (self, "run (%u): input %d and output %d overlap without being the same", n, i, o);
            }
    /* LV2 lets a host connect several ports to one buffer (Ardour's
       latency run connects all audio ports to one); only a partial
       overlap would be odd. */
    int sharedOutputs = 0;
    for (int o = 0; o < numAudioOut; ++o)
        for (int p = o + 1; p < numAudioOut; ++p)
            if (outs[o] != NULL && outs[p] != NULL)
            {
                sharedOutputs |= outs[o] == outs[p];
                if (overlaps (outs[o], outs[p], n))
                    problem (self, "run (%u): outputs %d and %d overlap without being the same", n, o, p);
            }
    /* Shared outputs are legal, so they are logged once per instance, not as a problem. */
    if (sharedOutputs && ! self->sharedOutputsSeen)
    {
        self->sharedOutputsSeen = 1;
        say ("run (%u): some outputs share one buffer (inputs %p %p, outputs %p %p)", n,
             (const void*) ins[0], (const void*) ins[1], (void*) outs[0], (void*) outs[1]);
    }
    self->inPlace += inPlace;

    /* By LV2 atom convention the host puts the buffer's free space in the size field before run
       and the plug-in replaces it with what it wrote, so the size is read now, before the real run
       changes it. */
    LV2_Atom* sequence = self->ports[atomOut];
    const uint32_t capacity = sequence != NULL ? sequence->size : 0;

    /* The barriers keep the flag set before the real run starts and cleared only after it ends, as
       seen from a thread in checkConcurrent. */
    self->inRun = 1;
    __sync_synchronize();
    self->real->run (self->handle, n);
    __sync_synchronize();
    self->inRun = 0;

    if (sequence != NULL && sequence->size > capacity)
        problem (self, "run (%u): atom output filled to %u beyond its capacity %u", n, sequence->size, capacity);

    /* Only the first non-finite sample of each output is reported per run, so a NaN-filled block
       counts as one problem per output. */
    for (int o = 0; o < numAudioOut; ++o)
        for (uint32_t i = 0; outs[o] != NULL && i < n; ++i)
            if (! isfinite (outs[o][i]))
            {
                problem (self, "run (%u): output %d sample %u not finite", n, o, i);
                break;
            }

    ++self->runs;
    /* minBlock starts at -1, so the first run always sets it. */
    if (self->minBlock < 0 || (long) n < self->minBlock)
        self->minBlock = n;
    if ((long) n > self->maxSeen)
        self->maxSeen = n;
}

/* It sees an overlap only when save or restore starts while another thread is inside the real run,
   so it can miss overlaps that happen at other moments. */
static void checkConcurrent (Instance* self, const char* what)
{
    __sync_synchronize();
    say ("%s%s", what, self->inRun ? " WHILE run() is busy on another thread" : "");
    if (self->inRun)
        problem (self, "%s at the same time as run()", what);
}

static LV2_State_Status shimSave (LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle,
                                  uint32_t flags, const LV2_Feature* const* features)
{
    Instance* self = h;
    checkConcurrent (self, "state save");
    /* Reached only when the plug-in had the state interface, since shimExtensionData hands out
       shimState only then. */
    return self->realState->save (self->handle, store, handle, flags, features);
}

static LV2_State_Status shimRestore (LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                                     uint32_t flags, const LV2_Feature* const* features)
{
    Instance* self = h;
    checkConcurrent (self, "state restore");
    return self->realState->restore (self->handle, retrieve, handle, flags, features);
}

static uint32_t shimOptionsGet (LV2_Handle h, LV2_Options_Option* options)
{
    Instance* self = h;
    say ("options get");
    return self->realOptions->get (self->handle, options);
}

static uint32_t shimOptionsSet (LV2_Handle h, const LV2_Options_Option* options)
{
    Instance* self = h;
    /* Logged and read like instantiate options, so a new maxBlockLength applies to the following
       runs. */
    readOptions (self, options, "options set");
    return self->realOptions->set (self->handle, options);
}

/* These tables' functions receive the shim's Instance from the host and forward the real handle. */
static const LV2_State_Interface shimState = { shimSave, shimRestore };
static const LV2_Options_Interface shimOptions = { shimOptionsGet, shimOptionsSet };

static const void* shimExtensionData (const char* uri)
{
    const void* real = realDescriptor->extension_data != NULL ? realDescriptor->extension_data (uri) : NULL;
    say ("extension_data %s: plug-in %s", uri, real != NULL ? "has it" : "has none");

    /* When the plug-in lacks an interface the shim reports none as well, so the host never gets a
       wrapper with nothing behind it. */
    if (real == NULL)
        return NULL;
    if (strcmp (uri, LV2_STATE__interface) == 0)
        return &shimState;
    if (strcmp (uri, LV2_OPTIONS__interface) == 0)
        return &shimOptions;

    /* Its functions would get the shim's handle: better none than a crash. */
    say ("extension_data %s withheld by the shim", uri);
    return NULL;
}

static void shimCleanup (LV2_Handle h)
{
    Instance* self = h;
    /* minBlock shows -1 when the instance never ran. */
    say ("cleanup: %ld runs, blocks %ld to %ld samples (maxBlockLength %ld), %ld in place, "
         "%d run threads, %ld connect_port calls, %ld problems",
         self->runs, self->minBlock, self->maxSeen, self->maxBlock, self->inPlace,
         self->numRunThreads, self->connects, self->problems);
    /* The real plug-in is cleaned up before the Instance holding its handle is freed. */
    self->real->cleanup (self->handle);
    free (self);
}

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    /* The first call finds the shim's own file with dladdr, replaces its file name with
       ZERVB_LV2_TRACE_BINARY or the default name, and loads that file from the same folder. */
    if (realLibrary == NULL)
    {
        Dl_info info;
        if (dladdr ((void*) &lv2_descriptor, &info) == 0 || info.dli_fname == NULL)
            return NULL;

        const char* name = getenv ("ZERVB_LV2_TRACE_BINARY");
        char path[4096];
        snprintf (path, sizeof path, "%s", info.dli_fname);
        char* slash = strrchr (path, '/');
        /* Writes the name after the last slash in the space left in path; for example a shim at
           /x/b.lv2/trace.so loads /x/b.lv2/ followed by the name. Without a slash the whole path
           is replaced by the name. */
        snprintf (slash != NULL ? slash + 1 : path, sizeof path - (size_t) (slash != NULL ? slash + 1 - path : 0),
                  "%s", name != NULL ? name : "ZE-RVB.so");

        /* RTLD_NOW resolves every symbol at load, so an unresolvable one fails here and is logged
           with dlerror. */
        realLibrary = dlopen (path, RTLD_NOW | RTLD_LOCAL);
        if (realLibrary == NULL)
        {
            say ("cannot load %s: %s", path, dlerror());
            return NULL;
        }
        say ("loaded %s", path);
    }

    const LV2_Descriptor* (*realEntry) (uint32_t) = (const LV2_Descriptor* (*) (uint32_t)) dlsym (realLibrary, "lv2_descriptor");
    /* Only index 0 is passed through; every other index ends the host's enumeration. */
    if (realEntry == NULL || index != 0)
        return NULL;

    realDescriptor = realEntry (0);
    if (realDescriptor == NULL)
        return NULL;

    /* The real URI is kept so the host matches this descriptor to the plug-in its manifest names. */
    shimDescriptor = (LV2_Descriptor) { realDescriptor->URI, shimInstantiate, shimConnect, shimActivate,
                                         shimRun, shimDeactivate, shimCleanup, shimExtensionData };
    return &shimDescriptor;
}
