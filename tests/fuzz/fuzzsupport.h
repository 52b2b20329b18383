// What the protocol fuzz targets share: a check that names the promise it
// found broken, and a start-up that silences the diagnostics the C layers
// print on standard output for every refused item, which a fuzz run would
// otherwise spend its time printing.
#pragma once

#include <cstdio>
#include <cstdlib>

#define check(ok) \
    do { \
        if (!(ok)) { \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #ok); \
            abort(); \
        } \
    } while (0)

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return freopen("/dev/null", "w", stdout) ? 0 : 1;
}
