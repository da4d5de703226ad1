#include "installer/Log.h"

// The running log is opened by the installation pipeline; before that there is nothing to close.
void CloseLog() {}
