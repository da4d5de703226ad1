// Exceptions of the Windows Firewall in the current profile: authorized applications and
// globally open ports. Results are the firewall codes below.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/Win.h"

enum FirewallCode : int {
    kFirewallOk = 0,                  // done, or already in the wanted state
    kFirewallNoProfile = 1,
    kFirewallNoManager = 2,
    kFirewallNoPolicy = 3,
    kFirewallNoCurrentProfile = 4,
    kFirewallNullArgument = 7,
    kFirewallNoApplications = 8,
    kFirewallApplicationEnabledUnread = 9,
    kFirewallApplicationNotCreated = 10,
    kFirewallImageRefused = 11,
    kFirewallNameRefused = 12,
    kFirewallAddFailed = 13,
    kFirewallRemoveFailed = 14,
    kFirewallNoPorts = 15,
    kFirewallPortEnabledUnread = 16,
    kFirewallPortNotCreated = 18,
    kFirewallPortRefused = 19,
    kFirewallProtocolRefused = 20,
    kFirewallException = 27,
    kFirewallNotPresent = 28,      // removal with kFirewallStrictRemove
    kFirewallAlreadyPresent = 29,  // addition with kFirewallStrictAdd
};

enum : uint32_t {
    kFirewallStrictRemove = 0x1,  // an entry that is not there is an error
    kFirewallStrictAdd = 0x2,     // an entry that is there and enabled is an error
};

// The collections of one profile, one operation per firewall call; each answers 0 or the code
// of the step that failed. Looking up an entry that is not listed is no failure.
class FirewallStore {
public:
    virtual ~FirewallStore() = default;
    virtual int FindApplication(const wchar_t* image, bool& present, bool& enabled) = 0;
    virtual int AddApplication(const wchar_t* image, const wchar_t* name) = 0;
    virtual int RemoveApplication(const wchar_t* image) = 0;
    virtual int FindPort(long port, long protocol, bool& present, bool& enabled) = 0;
    virtual int AddPort(long port, long protocol, const wchar_t* name) = 0;
    virtual int RemovePort(long port, long protocol) = 0;
};

class FirewallProfile {
public:
    FirewallProfile() = default;
    ~FirewallProfile() { Release(); }
    FirewallProfile(const FirewallProfile&) = delete;
    FirewallProfile& operator=(const FirewallProfile&) = delete;

    // Takes the current profile of the firewall through COM (which the caller has initialised);
    // 0 at once when a profile is held.
    int Init();
    void Release();
    // Holds another store in place of the system's firewall.
    void Adopt(std::unique_ptr<FirewallStore> store);
    FirewallStore* Store() const { return store_.get(); }

private:
    std::unique_ptr<FirewallStore> store_;
};

int FirewallApplicationEnabled(FirewallProfile& profile, const wchar_t* image, bool& enabled);
int FirewallAddApplication(FirewallProfile& profile, const wchar_t* image, const wchar_t* name, uint32_t flags);
int FirewallRemoveApplication(FirewallProfile& profile, const wchar_t* image, uint32_t flags);
// The protocol is an IP protocol number: 6 TCP, 17 UDP.
int FirewallPortEnabled(FirewallProfile& profile, long port, long protocol, bool& enabled);
int FirewallAddPort(FirewallProfile& profile, long port, long protocol, const wchar_t* name, uint32_t flags);
int FirewallRemovePort(FirewallProfile& profile, long port, long protocol, uint32_t flags);
