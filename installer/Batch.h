// The settings' batch texts, run through the command interpreter as a batch file that starts
// with SET lines for the install variables; a titled batch has its output copied into the log.
#pragma once

#include "core/String.h"

// True when the text is blank, or the batch was started and has ended.
bool RunBatch(const String& text, bool hidden, const char* title);
// The SET lines and the slot's text, as the batch file holds it before the code-page step.
String BuildBatchText(const String& text, bool stripPauses);
// Starts an existing batch file hidden through the command interpreter; returns at once.
bool RunHiddenCommand(const wchar_t* file);
