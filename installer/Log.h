// The running installation log.
#pragma once

// Closes the running log and deletes its temporary file; nothing when no log is open.
void CloseLog();
