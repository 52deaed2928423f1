#pragma once

#include <QString>

#include <memory>

class KXVoiceMessagingService;
class KXVoiceMessagingStatus;

class KXVoiceMessagingServiceDelegate {
public:
    using Service = std::shared_ptr<KXVoiceMessagingService>;

    virtual ~KXVoiceMessagingServiceDelegate() = default;
    virtual void voiceMessagingServiceDidChangeVoiceMessagingStatus(const Service&,
                                                                    const std::shared_ptr<KXVoiceMessagingStatus>&) {}
    virtual void voiceMessagingServiceDidBecomeAvailable(const Service&) {}
    virtual void voiceMessagingServiceDidBecomeUnavailable(const Service&) {}
    virtual void voiceMessagingServiceDidChangeVoicemailNumber(const Service&, const QString&) {}
};
