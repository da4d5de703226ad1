#include <cstdlib>

#include "installer/Entry.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) { InstallerMain(instance); }

// A window program has no console for the runtime's verbose terminate message; this handler
// keeps its demangler (some 46 KB) out of the executable.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
