// Notifications to the web addresses of the settings, sent by the notification thread.
#pragma once

// Fire-and-forget: returns at once.
void QueueNotification(const char* address, int kind);
// Posts the quit command to the notification thread and waits until it has ended. Called on
// the notification thread itself (a fatal error raised there) it does not wait for itself.
void StopNotificationThread();
// Removes the firewall authorisation that the first notification added.
void NotifyCleanup();

struct CrashRecord;
// The installer's crash callback: the report goes into the failure text and "Install.log", the
// crash dialog offers to send it. 1 when the user sent it, else 0.
int InstallerCrashed(CrashRecord* record);
