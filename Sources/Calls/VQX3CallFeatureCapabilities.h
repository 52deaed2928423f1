#pragma once

class VQX3CallSession;

// Which of the user's call features (extending the call to another device, exclusion,
// automatic callback, park) a call allows, as the call-feature manager above this
// layer answers them through the installed call features (VQX3CallSessionHosts);
// without answers every feature reads as not allowed and off. Owned by its call session and never outliving it.
class VQX3CallFeatureCapabilities {
public:
    explicit VQX3CallFeatureCapabilities(VQX3CallSession& session) : m_session(session) {}
    VQX3CallFeatureCapabilities(const VQX3CallFeatureCapabilities&) = delete;
    VQX3CallFeatureCapabilities& operator=(const VQX3CallFeatureCapabilities&) = delete;

    bool extendCapabilityAllowed() const;
    bool exclusionCapabilityAllowed() const;
    bool automaticCallbackCapabilityAllowed() const;
    // Not for a conference other than a YQ one; otherwise the status of the last
    // provisioned park feature (2: available).
    bool callParkCapabilityAllowed() const;
    bool isExclusionEnabled() const;
    bool isExtendActiveCallRequestPending() const;

private:
    VQX3CallSession& m_session;
};
