#include "core/ProductIdentity.h"

ProductIdentity& TheProductIdentity() {
    // The support and form addresses are not known to this build: left empty, the crash
    // dialog disables sending instead of posting reports to a made-up address.
    static ProductIdentity identity = {
        "Quorvanel", "Standard Edition", "", "X-Quorvanel-Internal: 2", "", "", L"", "", 0,
    };
    return identity;
}
