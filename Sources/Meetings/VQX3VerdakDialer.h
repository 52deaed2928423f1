#pragma once

#include "VQX3VerdakDialRequest.h"

#include "Platform/Foundation/Error.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The one dialer through which every screen joins a meeting of the video-meeting
// portal. It hands the request to the way of joining installed for it; by default a
// SIP call through the call engine to the room's dial string (or, without one, its id).
// A request that only the portal's own user agent can join (presentation-only) fails
// while no portal join is installed. The completion runs once, later, on the main thread.
class VQX3VerdakDialer {
public:
    inline static const QString ClassName = QStringLiteral("VQX3VerdakDialer");
    using Completion = std::function<void(const std::optional<Error>& error)>;
    using Joiner = std::function<void(const VQX3VerdakDialRequest& request, Completion completion)>;

    static std::shared_ptr<VQX3VerdakDialer> defaultDialer();

    void joinWithRequest(const VQX3VerdakDialRequest& request, Completion completion);

    // Replaces the way requests are joined (an empty function restores the SIP call).
    void setJoiner(Joiner joiner) { m_joiner = std::move(joiner); }
    // The SIP call of the default way.
    static void joinViaSIP(const VQX3VerdakDialRequest& request, Completion completion);
    // The video-type name of the log lines.
    static QString stringWithVideoType(int videoType);

private:
    Joiner m_joiner;
};
