#pragma once

#include "Sources/Core/VQX3ConnectionState.h"
#include "Sources/Core/VQX3ErrorPosting.h"

#include "Platform/Foundation/Error.h"

#include <QString>

#include <optional>

// The signed-in user's SIP registration as one state. Every change made through the
// transition operations is posted as "VQX3ConnectionStateChangeNotification" (object:
// the state's number) and keeps the error center's phone-service entry in step.
class VQX3ConnectionStateManager {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConnectionStateManager");
    // The error center's "phone service limited" entry.
    static constexpr qint64 SIPConnectionErrorType = 0;

    // The entry goes to the errors given (the manager's session's error centre).
    explicit VQX3ConnectionStateManager(VQX3ErrorPosting& errors) : m_errors(errors) {}

    VQX3ConnectionState state() const { return m_state; }
    // Stores only: neither posts nor touches the error center.
    void setState(VQX3ConnectionState state) { m_state = state; }

    void connecting();
    void connected();
    void disconnecting();
    void disconnected();
    // Posts only on a change, but files the error with the error center every time so
    // that a later error is never lost.
    void disconnectedWithError(const std::optional<Error>& error);

    void sendStateChangeNotificationWithError(const std::optional<Error>& error);
    void updateErrorCenterNotificationWithError(const std::optional<Error>& error);

private:
    void moveTo(VQX3ConnectionState target);

    VQX3ErrorPosting& m_errors;
    VQX3ConnectionState m_state = VQX3ConnectionState::None;
};
