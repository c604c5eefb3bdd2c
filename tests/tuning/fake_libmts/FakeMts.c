/* A stand-in for the MTS-ESP client library that the tuning tests load by path. It exports
   the library's functions plus fake_mts_* controls that play the master. Built three ways:
   complete, without MTS_GetScaleName (FAKE_MTS_NO_SCALE_NAME) and without MTS_HasMaster
   (FAKE_MTS_NO_HAS_MASTER). */

#include <math.h>
#include <stdbool.h>
#include <string.h>

#define EXPORT __attribute__ ((visibility ("default")))

static bool masterRuns = false;
static int clients = 0;
static int registrations = 0;
static char scaleName[256] = "";
static double table[128];

static void resetTable (void)
{
    for (int n = 0; n < 128; ++n)
        table[n] = 440.0 * pow (2.0, (n - 69) / 12.0);
}

EXPORT void fake_mts_reset (void)
{
    masterRuns = false;
    clients = 0;
    registrations = 0;
    scaleName[0] = 0;
    resetTable();
}

EXPORT void fake_mts_set_master (bool runs) { masterRuns = runs; }
EXPORT void fake_mts_set_scale_name (const char* name)
{
    strncpy (scaleName, name, sizeof (scaleName) - 1);
    scaleName[sizeof (scaleName) - 1] = 0;
}
EXPORT void fake_mts_set_frequency (int note, double hz) { table[note] = hz; }
EXPORT int fake_mts_client_count (void) { return clients; }
EXPORT int fake_mts_registration_count (void) { return registrations; }

EXPORT void MTS_RegisterClient (void)
{
    ++clients;
    ++registrations;
}

EXPORT void MTS_DeregisterClient (void) { --clients; }

#ifndef FAKE_MTS_NO_HAS_MASTER
EXPORT bool MTS_HasMaster (void) { return masterRuns; }
#endif

#ifndef FAKE_MTS_NO_SCALE_NAME
EXPORT const char* MTS_GetScaleName (void) { return scaleName; }
#endif

EXPORT const double* MTS_GetTuningTable (void)
{
    if (table[0] == 0.0)
        resetTable();
    return table;
}

EXPORT bool MTS_UseMultiChannelTuning (char channel)
{
    (void) channel;
    return false;
}

EXPORT const double* MTS_GetMultiChannelTuningTable (char channel)
{
    (void) channel;
    return MTS_GetTuningTable();
}
