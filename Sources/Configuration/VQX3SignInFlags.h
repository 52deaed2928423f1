#pragma once

// The flags of a sign-in that the configuration operations and the sign-out set and
// the client delegate reads when the client library reports back: whether the
// configuration running now is a reconfiguration, whether the user may cancel it,
// whether a cancel signs in again with the old configuration, and whether a
// sign-out signs in again by itself.
class VQX3SignInFlags {
public:
    virtual ~VQX3SignInFlags() = default;

    bool isReconfiguring() const { return m_reconfiguring; }
    void setReconfiguring(bool value) { m_reconfiguring = value; }
    bool isConfigurationCancellable() const { return m_configurationCancellable; }
    void setConfigurationCancellable(bool value) { m_configurationCancellable = value; }
    bool loginAfterCancelledConfiguration() const { return m_loginAfterCancelledConfiguration; }
    void setLoginAfterCancelledConfiguration(bool value) { m_loginAfterCancelledConfiguration = value; }
    bool autoRelogin() const { return m_autoRelogin; }
    void setAutoRelogin(bool value) { m_autoRelogin = value; }

protected:
    bool m_reconfiguring = false;
    bool m_configurationCancellable = false;
    bool m_loginAfterCancelledConfiguration = false;
    bool m_autoRelogin = false;
};
