/*
 * Reads and changes the exception lists of the Windows Firewall through its COM interfaces.
 * FirewallProfile::Init gets the current profile by way of LocalPolicy and wraps it in a
 * ComFirewallStore, which carries out single lookups and changes. The free functions work on
 * whatever store the profile holds, and look an entry up first, so that an addition or removal
 * with nothing left to do ends without a change to the list. Init or Adopt has to come before
 * them, or they find no store. COM must stay initialised until a store made by Init is released.
 */
#include "platform/Firewall.h"

#include <initguid.h>  // the firewall's class and interface ids are defined here
#include <netfw.h>
#include <oleauto.h>

#include "platform/detail/ComRef.h"

namespace {

// A BSTR copy of a text for the length of a call.
class Bstr {
public:
    explicit Bstr(const wchar_t* text) : value_(text ? ::SysAllocString(text) : nullptr) {}
    ~Bstr() {
        if (value_) ::SysFreeString(value_);
    }
    // A copy would free the same BSTR a second time.
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR Get() const { return value_; }

private:
    BSTR value_;
};

// The manager and its local policy stay for the rest of the process once made; a failed
// creation is tried again on the next Init. They are not released at exit: COM has unloaded
// the server by then.
INetFwPolicy* LocalPolicy(int& code) {
    // The two are made in separate steps: when only the policy fails, the next call reuses the
    // manager and asks for the policy again. The code is written only on failure.
    static INetFwMgr* manager = nullptr;
    static INetFwPolicy* policy = nullptr;
    if (!manager && FAILED(::CoCreateInstance(CLSID_NetFwMgr, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwMgr,
                                              reinterpret_cast<void**>(&manager)))) {
        manager = nullptr;
        code = kFirewallNoManager;
        return nullptr;
    }
    if (!policy && (FAILED(manager->get_LocalPolicy(&policy)) || !policy)) {
        policy = nullptr;
        code = kFirewallNoPolicy;
        return nullptr;
    }
    return policy;
}

class ComFirewallStore : public FirewallStore {
public:
    // Takes over the caller's reference: there is no AddRef here and one Release in the
    // destructor. The profile must not be null.
    explicit ComFirewallStore(INetFwProfile* profile) : profile_(profile) {}
    ~ComFirewallStore() override { profile_->Release(); }

    // Present and enabled are written only once the entry has been found and its state read, so
    // the caller sets both to false beforehand.
    int FindApplication(const wchar_t* image, bool& present, bool& enabled) override {
        ComRef<INetFwAuthorizedApplications> list;
        if (FAILED(profile_->get_AuthorizedApplications(list.Out())) || !list.Get()) return kFirewallNoApplications;
        Bstr path(image);
        ComRef<INetFwAuthorizedApplication> entry;
        // Any failure of Item counts as "not listed": the answer is kFirewallOk with present left
        // as it was.
        if (FAILED(list->Item(path.Get(), entry.Out())) || !entry.Get()) return kFirewallOk;
        VARIANT_BOOL on = VARIANT_FALSE;  // some firewalls answer without writing it
        if (FAILED(entry->get_Enabled(&on))) return kFirewallApplicationEnabledUnread;
        present = true;
        enabled = on != VARIANT_FALSE;
        return kFirewallOk;
    }

    // The entry is filled in completely before Add puts it into the list, so a failure in an
    // earlier step leaves the list unchanged, and the code tells which step it was.
    int AddApplication(const wchar_t* image, const wchar_t* name) override {
        ComRef<INetFwAuthorizedApplications> list;
        if (FAILED(profile_->get_AuthorizedApplications(list.Out())) || !list.Get()) return kFirewallNoApplications;
        ComRef<INetFwAuthorizedApplication> entry;
        if (FAILED(::CoCreateInstance(CLSID_NetFwAuthorizedApplication, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_INetFwAuthorizedApplication, entry.OutVoid())) ||
            !entry.Get())
            return kFirewallApplicationNotCreated;
        Bstr path(image), label(name);
        if (FAILED(entry->put_ProcessImageFileName(path.Get()))) return kFirewallImageRefused;
        if (FAILED(entry->put_Name(label.Get()))) return kFirewallNameRefused;
        if (FAILED(list->Add(entry.Get()))) return kFirewallAddFailed;
        return kFirewallOk;
    }

    int RemoveApplication(const wchar_t* image) override {
        ComRef<INetFwAuthorizedApplications> list;
        if (FAILED(profile_->get_AuthorizedApplications(list.Out())) || !list.Get()) return kFirewallNoApplications;
        Bstr path(image);
        return FAILED(list->Remove(path.Get())) ? kFirewallRemoveFailed : kFirewallOk;
    }

    // Port and protocol together name an entry: port 53 with 17 (UDP) is a different one from port
    // 53 with 6 (TCP).
    int FindPort(long port, long protocol, bool& present, bool& enabled) override {
        ComRef<INetFwOpenPorts> list;
        if (FAILED(profile_->get_GloballyOpenPorts(list.Out())) || !list.Get()) return kFirewallNoPorts;
        ComRef<INetFwOpenPort> entry;
        if (FAILED(list->Item(port, NET_FW_IP_PROTOCOL(protocol), entry.Out())) || !entry.Get()) return kFirewallOk;
        VARIANT_BOOL on = VARIANT_FALSE;
        if (FAILED(entry->get_Enabled(&on))) return kFirewallPortEnabledUnread;
        present = true;
        enabled = on != VARIANT_FALSE;
        return kFirewallOk;
    }

    // As in AddApplication, the values are set on an object that belongs to no list yet, and Add
    // comes last.
    int AddPort(long port, long protocol, const wchar_t* name) override {
        ComRef<INetFwOpenPorts> list;
        if (FAILED(profile_->get_GloballyOpenPorts(list.Out())) || !list.Get()) return kFirewallNoPorts;
        ComRef<INetFwOpenPort> entry;
        if (FAILED(::CoCreateInstance(CLSID_NetFwOpenPort, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwOpenPort,
                                      entry.OutVoid())) ||
            !entry.Get())
            return kFirewallPortNotCreated;
        Bstr label(name);
        if (FAILED(entry->put_Port(port))) return kFirewallPortRefused;
        if (FAILED(entry->put_Protocol(NET_FW_IP_PROTOCOL(protocol)))) return kFirewallProtocolRefused;
        if (FAILED(entry->put_Name(label.Get()))) return kFirewallNameRefused;
        if (FAILED(list->Add(entry.Get()))) return kFirewallAddFailed;
        return kFirewallOk;
    }

    // Any failed removal gives kFirewallRemoveFailed; FirewallRemovePort settles beforehand
    // whether the port is listed at all.
    int RemovePort(long port, long protocol) override {
        ComRef<INetFwOpenPorts> list;
        if (FAILED(profile_->get_GloballyOpenPorts(list.Out())) || !list.Get()) return kFirewallNoPorts;
        return FAILED(list->Remove(port, NET_FW_IP_PROTOCOL(protocol))) ? kFirewallRemoveFailed : kFirewallOk;
    }

private:
    INetFwProfile* profile_;
};

}  // namespace

int FirewallProfile::Init() {
    // The profile held is the one that was current when it was taken. To follow a later change of
    // the current profile, call Release and then Init.
    if (store_) return kFirewallOk;
    int code = kFirewallOk;
    INetFwPolicy* policy = LocalPolicy(code);
    if (!policy) return code;
    INetFwProfile* profile = nullptr;
    if (FAILED(policy->get_CurrentProfile(&profile)) || !profile) return kFirewallNoCurrentProfile;
    store_.reset(new ComFirewallStore(profile));
    return kFirewallOk;
}

// Drops the store only. The manager and policy kept by LocalPolicy survive, so a later Init has
// just the profile to fetch.
void FirewallProfile::Release() { store_.reset(); }

// The store held before is destroyed. With a new store in place Init answers 0 and leaves it
// there; after a null one Init turns to the system again.
void FirewallProfile::Adopt(std::unique_ptr<FirewallStore> store) { store_ = std::move(store); }

// Enabled is false on every failure and also for an image that is not listed, which still answers
// kFirewallOk. The image is checked before the profile here: a null image without a profile gives
// 7, where adding or removing gives 1.
int FirewallApplicationEnabled(FirewallProfile& profile, const wchar_t* image, bool& enabled) {
    enabled = false;
    if (!image) return kFirewallNullArgument;
    FirewallStore* store = profile.Store();
    if (!store) return kFirewallNoProfile;
    bool present = false, on = false;
    int code = store->FindApplication(image, present, on);
    if (code == kFirewallOk) enabled = present && on;
    return code;
}

// For an image that is listed and enabled, flags 0x2 answer 29 and flags 0 answer 0; neither
// reaches AddApplication.
int FirewallAddApplication(FirewallProfile& profile, const wchar_t* image, const wchar_t* name, uint32_t flags) {
    FirewallStore* store = profile.Store();
    if (!store) return kFirewallNoProfile;
    if (!image || !name) return kFirewallNullArgument;
    bool present = false, enabled = false;
    int code = store->FindApplication(image, present, enabled);
    if (code != kFirewallOk) return code;
    // Listed but disabled is added again, which enables it.
    if (present && enabled) return (flags & kFirewallStrictAdd) ? kFirewallAlreadyPresent : kFirewallOk;
    return store->AddApplication(image, name);
}

int FirewallRemoveApplication(FirewallProfile& profile, const wchar_t* image, uint32_t flags) {
    FirewallStore* store = profile.Store();
    if (!store) return kFirewallNoProfile;
    if (!image) return kFirewallNullArgument;
    bool present = false, enabled = false;
    int code = store->FindApplication(image, present, enabled);
    // A failed lookup leaves present at false, so its code has to go back before present is read
    // as "not listed".
    if (code != kFirewallOk) return code;
    // A listed entry goes whether enabled or not: a disabled one left behind is still an exception.
    if (!present) return (flags & kFirewallStrictRemove) ? kFirewallNotPresent : kFirewallOk;
    return store->RemoveApplication(image);
}

// A disabled port and one that is not listed look the same to the caller: false with kFirewallOk.
int FirewallPortEnabled(FirewallProfile& profile, long port, long protocol, bool& enabled) {
    enabled = false;
    FirewallStore* store = profile.Store();
    if (!store) return kFirewallNoProfile;
    bool present = false, on = false;
    int code = store->FindPort(port, protocol, present, on);
    if (code == kFirewallOk) enabled = present && on;
    return code;
}

int FirewallAddPort(FirewallProfile& profile, long port, long protocol, const wchar_t* name, uint32_t flags) {
    FirewallStore* store = profile.Store();
    if (!store) return kFirewallNoProfile;
    bool present = false, enabled = false;
    int code = store->FindPort(port, protocol, present, enabled);
    if (code != kFirewallOk) return code;
    // A port that is listed but disabled passes this test and goes on to AddPort, just as with
    // applications.
    if (present && enabled) return (flags & kFirewallStrictAdd) ? kFirewallAlreadyPresent : kFirewallOk;
    return store->AddPort(port, protocol, name);
}

int FirewallRemovePort(FirewallProfile& profile, long port, long protocol, uint32_t flags) {
    FirewallStore* store = profile.Store();
    if (!store) return kFirewallNoProfile;
    bool present = false, enabled = false;
    int code = store->FindPort(port, protocol, present, enabled);
    if (code != kFirewallOk) return code;
    // Enabled plays no part, so a disabled port is removed too. For a port that is not listed,
    // flags 0x1 answer 28 and flags 0 answer 0.
    if (!present) return (flags & kFirewallStrictRemove) ? kFirewallNotPresent : kFirewallOk;
    return store->RemovePort(port, protocol);
}
