// The system's font library keeps caches for the life of the process, some of which the leak
// checker sees as lost once the process ends; they are the library's, not ours.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the leak checker looks for this name
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
