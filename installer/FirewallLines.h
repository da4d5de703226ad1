// The settings' firewall lines: "port or program;name;protocol bits;keep", one per line. A port
// is decimal digits (bits 1 TCP, 2 UDP); a program is an 8-bit path text with install
// variables, relative to %InstallDir%; a name is UTF-8 (empty: %ProductName%); a keep field
// holding "1" leaves the exception in place at uninstallation.
#pragma once

#include "core/List.h"
#include "core/String.h"
#include "platform/Firewall.h"

// Every line through a profile that is ready; the lines to undo go to the "[Firewall]" text.
// A line without four fields is a damaged installer.
void AddFirewallLines(FirewallProfile& profile, const String& text);
// The uninstaller's step for the recorded lines; lines without four fields are passed over.
void RemoveFirewallLines(FirewallProfile& profile, const List<String>& lines);
// The same through the system's firewall; nothing when there are no lines or no firewall.
void RemoveFirewallExceptions(const List<String>& lines);
