/* A JACK client that feeds the plug-ins under measurement.

     peer-signal noise CLIENT
       Two outputs of independent white noise until SIGTERM or SIGINT. Noise
       rather than silence: ZE-RVB skips the transforms of silent tail blocks,
       and a convolver fed nothing would be measured idling.

     peer-signal capture CLIENT LENGTH_S FILE
       Two outputs and two inputs. Once all four are connected and the server
       freewheels, it puts a unit impulse on both outputs, records both
       inputs for LENGTH_S seconds and writes them to FILE as interleaved
       little-endian float32 (complete once it has its name). It leaves the
       server only after freewheeling has stopped: JACK 1.9.21 keeps
       freewheeling forever when a client closes during it. Freewheeling,
       no cycle has a deadline: on a busy machine a late real-time cycle
       would drop a block of the response and the comparison would fail for
       nothing.

   Debian packages no JACK noise source, hence this file; no JACK call in
   the process callback allocates or blocks. */

#include <jack/jack.h>

#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static jack_client_t* client;
static jack_port_t* outs[2];
static jack_port_t* ins[2];

static volatile sig_atomic_t stop;

static uint32_t noiseState[2] = { 0x9e3779b9u, 0x7f4a7c15u };

/* Capture: recording into a buffer made before activation, so the
   callback only copies. */
static int capturing;
static volatile int freewheeling;
static long framesToRecord;
static long recorded;
static float* recording;
static volatile int impulseSent;
static volatile int finished;

static float nextNoise (uint32_t* s)
{
    /* xorshift32: cheap, and nothing in it can block. */
    uint32_t x = *s;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    *s = x;
    /* Uniform in [-0.5, 0.5): about -15 dBFS RMS, far from clipping. */
    return (float) ((double) x / 4294967296.0 - 0.5);
}

static int processNoise (jack_nframes_t n, void* arg)
{
    (void) arg;
    for (int ch = 0; ch < 2; ++ch)
    {
        float* out = (float*) jack_port_get_buffer (outs[ch], n);
        for (jack_nframes_t i = 0; i < n; ++i)
            out[i] = nextNoise (&noiseState[ch]);
    }
    return 0;
}

static int processCapture (jack_nframes_t n, void* arg)
{
    (void) arg;
    float* out[2];
    const float* in[2];
    for (int ch = 0; ch < 2; ++ch)
    {
        out[ch] = (float*) jack_port_get_buffer (outs[ch], n);
        in[ch] = (const float*) jack_port_get_buffer (ins[ch], n);
        memset (out[ch], 0, n * sizeof (float));
    }

    if (finished)
        return 0;

    if (! impulseSent)
    {
        if (jack_port_connected (ins[0]) == 0 || jack_port_connected (ins[1]) == 0
            || jack_port_connected (outs[0]) == 0 || jack_port_connected (outs[1]) == 0 || ! freewheeling)
            return 0;
        out[0][0] = 1.0f;
        out[1][0] = 1.0f;
        impulseSent = 1;
    }

    for (jack_nframes_t i = 0; i < n && recorded < framesToRecord; ++i, ++recorded)
    {
        recording[2 * recorded] = in[0][i];
        recording[2 * recorded + 1] = in[1][i];
    }
    if (recorded >= framesToRecord)
        finished = 1;
    return 0;
}

static void onFreewheel (int starting, void* arg)
{
    (void) arg;
    freewheeling = starting;
}

static void onSignal (int sig)
{
    (void) sig;
    stop = 1;
}

static void onShutdown (void* arg)
{
    (void) arg;
    stop = 1;
}

static int writeRecording (const char* path)
{
    char partial[4096];
    if (snprintf (partial, sizeof partial, "%s.partial", path) >= (int) sizeof partial)
        return 1;
    const size_t count = (size_t) framesToRecord * 2;
    FILE* f = fopen (partial, "wb");
    if (f == NULL || fwrite (recording, sizeof (float), count, f) != count || fclose (f) != 0
        || rename (partial, path) != 0)
    {
        fprintf (stderr, "peer-signal: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

static int usage (void)
{
    fprintf (stderr, "usage: peer-signal noise CLIENT\n"
                     "       peer-signal capture CLIENT LENGTH_S FILE\n");
    return 2;
}

int main (int argc, char** argv)
{
    if (argc == 3 && strcmp (argv[1], "noise") == 0)
        capturing = 0;
    else if (argc == 5 && strcmp (argv[1], "capture") == 0)
        capturing = 1;
    else
        return usage();

    jack_status_t status;
    client = jack_client_open (argv[2], JackNoStartServer | JackUseExactName, &status);
    if (client == NULL)
    {
        fprintf (stderr, "peer-signal: cannot open JACK client %s (status 0x%x)\n", argv[2], (unsigned) status);
        return 1;
    }

    const double rate = (double) jack_get_sample_rate (client);
    outs[0] = jack_port_register (client, "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    outs[1] = jack_port_register (client, "out_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (outs[0] == NULL || outs[1] == NULL)
    {
        fprintf (stderr, "peer-signal: cannot register the outputs\n");
        return 1;
    }

    if (capturing)
    {
        framesToRecord = (long) (atof (argv[3]) * rate);
        if (framesToRecord <= 0)
            return usage();
        recording = (float*) calloc ((size_t) framesToRecord * 2, sizeof (float));
        ins[0] = jack_port_register (client, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        ins[1] = jack_port_register (client, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        if (recording == NULL || ins[0] == NULL || ins[1] == NULL)
        {
            fprintf (stderr, "peer-signal: cannot prepare the capture\n");
            return 1;
        }
        jack_set_process_callback (client, processCapture, NULL);
        jack_set_freewheel_callback (client, onFreewheel, NULL);
    }
    else
    {
        jack_set_process_callback (client, processNoise, NULL);
    }

    jack_on_shutdown (client, onShutdown, NULL);
    signal (SIGTERM, onSignal);
    signal (SIGINT, onSignal);

    if (jack_activate (client) != 0)
    {
        fprintf (stderr, "peer-signal: cannot activate\n");
        return 1;
    }

    while (! stop && ! (capturing && finished))
        usleep (20000);

    int result = 0;
    if (capturing)
    {
        if (finished)
            result = writeRecording (argv[4]);
        else
        {
            fprintf (stderr, "peer-signal: stopped before the capture was complete\n");
            result = 1;
        }
        while (! stop && freewheeling)
            usleep (20000);
    }

    jack_deactivate (client);
    jack_client_close (client);
    return result;
}
