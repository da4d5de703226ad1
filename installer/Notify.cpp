#include "installer/Notify.h"

// The notification thread and its network client are not part of this build yet: no thread is
// ever started and no firewall authorisation is ever added, so there is nothing to stop or
// remove, and a queued notification is dropped (notifications never report failures).
void QueueNotification(const char*, int) {}
void StopNotificationThread() {}
void NotifyCleanup() {}
