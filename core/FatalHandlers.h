// The process-wide list of fatal handlers: functions that the fatal path runs with the message
// before the application's 8-bit callback. Built empty at start-up, destroyed at exit.
#pragma once
#include "core/Fatal.h"
#include "core/List.h"

using FatalHandler = void (*)(const char* message);

// The fatal path takes each handler off the list before it calls it (null entries are skipped,
// a handler's exception is swallowed), at most 100 of them.
List<FatalHandler>& FatalHandlers();
