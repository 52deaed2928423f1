#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <memory>

class VQX3CallSession;
class VQX3VerdakMeetingInfo;

// The portal meeting a call joined: the meeting's details, whether the call joined it
// without own audio and video, the meeting's branding, and whether the conference is a
// Verdak one. Owned by its call session and never outliving it.
class VQX3CallMeeting {
public:
    explicit VQX3CallMeeting(VQX3CallSession& session) : m_session(session) {}
    VQX3CallMeeting(const VQX3CallMeeting&) = delete;
    VQX3CallMeeting& operator=(const VQX3CallMeeting&) = delete;

    // The meeting's branding from the portal: file name to picture.
    QHash<QString, QImage> brandingData() const { return m_brandingData; }
    void setBrandingData(const QHash<QString, QImage>& data) { m_brandingData = data; }
    // The portal meeting this call joined, and whether it joined without own audio and
    // video (presentation-only, with a callback number).
    std::shared_ptr<VQX3VerdakMeetingInfo> verdakMeetingInfo() const { return m_verdakMeetingInfo; }
    void setVerdakMeetingInfo(const std::shared_ptr<VQX3VerdakMeetingInfo>& info) { m_verdakMeetingInfo = info; }
    bool presentationOnlyMode() const { return m_presentationOnlyMode; }
    void setPresentationOnlyMode(bool mode) { m_presentationOnlyMode = mode; }
    bool isVerdakConference() const;

private:
    VQX3CallSession& m_session;
    QHash<QString, QImage> m_brandingData;
    std::shared_ptr<VQX3VerdakMeetingInfo> m_verdakMeetingInfo;
    bool m_presentationOnlyMode = false;
};
