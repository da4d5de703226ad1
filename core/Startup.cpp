// The library's start-up object. It runs before every static object of default priority (the
// application's globals included), so those may already use locks, the main thread's id and the
// out-of-memory path. Its steps run in this order on the thread that starts the process.
#include "core/CharClass.h"
#include "core/Memory.h"
#include "core/Module.h"
#include "core/Process.h"

namespace {
struct CoreStartup {
    CoreStartup() {
        CaptureMainThread();
        InstallOutOfMemoryHandling();
        BindCharClassHooks(ModuleHandleOf("user32.dll"));  // looked up, never loaded
    }
};

__attribute__((init_priority(1000))) CoreStartup g_coreStartup;
}

// Referenced by the link options of kx_core so that every program linked with it gets this file
// (nothing else refers to a start-up object).
extern "C" const int kx_core_startup = 1;
