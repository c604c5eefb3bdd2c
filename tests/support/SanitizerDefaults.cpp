// AddressSanitizer defaults for every test executable.
//
// The tests load plug-in modules (VST3 and CLAP) that use thread-local storage. GCC 12's
// LeakSanitizer guesses the size of such dynamically allocated TLS blocks from a header that
// glibc no longer writes; when a block happens to land 16 bytes into a page it reads garbage
// and the leak check at exit crashes ("Tracer caught signal 11"), depending only on heap
// layout. Not tracking those blocks avoids the crash; leak checking stays on.

extern "C" const char* __asan_default_options();

extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
