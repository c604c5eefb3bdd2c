// ThreadSanitizer in the video tests: FFmpeg's decoder threads and libmpv's own threads are
// not instrumented and hand frames over with their own atomics, which the sanitizer cannot see;
// reports whose stacks lie in those libraries are theirs, not ours.

extern "C" const char* __tsan_default_suppressions();

extern "C" const char* __tsan_default_suppressions()
{
    return "race:libavcodec.so\n"
           "race:libavutil.so\n"
           "race:libavformat.so\n"
           "race:libswresample.so\n"
           "race:libswscale.so\n"
           "race:libmpv.so\n";
}
