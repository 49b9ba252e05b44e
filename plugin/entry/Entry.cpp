// The module's exported entry function, under both names hosts look for.
#include "plugin/Vornalux.h"

#if defined(_WIN32)
#define VORNALUX_EXPORT
#else
#define VORNALUX_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

VORNALUX_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster) {
    return createVornalux(audioMaster);
}

#if defined(_WIN32)
// Exported as "main" through the module-definition file.
AEffect* vornaluxMain(audioMasterCallback audioMaster) { return createVornalux(audioMaster); }
#else
// VST 2.3 hosts look for "main"; a C++ function cannot carry that name, so it gets it as its
// assembler symbol.
VORNALUX_EXPORT AEffect* vornaluxMain(audioMasterCallback audioMaster) __asm__("main");
AEffect* vornaluxMain(audioMasterCallback audioMaster) { return createVornalux(audioMaster); }
#endif
}
