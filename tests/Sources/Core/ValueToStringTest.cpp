#include "Sources/Core/VQX3SDKErrorCodes.h"
#include "Sources/Core/VQX3ValueToString.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <vector>

using V = VQX3ValueToString;

namespace {

struct NameCase {
    const char* operation;
    QString (*name)(int);
    int value;
    const char* expected;
};

QString certificateSource(int value) { return V::stringWithCertificateErrorSource(VQX3CertificateErrorSource(value)); }
QString certificateType(int value) { return V::stringWithVQX3CertificateErrorType(VQX3CertificateErrorType(value)); }

} // namespace

// First and last rows, gaps, and values just outside each table.
TEST(ValueToStringTest, NamesEnumerationValuesAndUnknownOutsideTheTables) {
    const std::vector<NameCase> cases = {
        {"call state", V::stringWithKXCallState, 0, "Idle"},
        {"call state", V::stringWithKXCallState, 16, "FarEndRenegotiating"},
        {"call state", V::stringWithKXCallState, 17, "Unknown"},
        {"call state", V::stringWithKXCallState, -1, "Unknown"},
        {"call denial reason", V::stringWithKXCallDenialReason, 2, "Busy"},
        {"call denial reason", V::stringWithKXCallDenialReason, 3, "Unknown"},
        {"join status", V::stringWithKXJoinStatus, 2, "WaitingForMediaResources"},
        {"media direction", V::stringWithKXMediaDirection, 1, "SendOnly"},
        {"media direction", V::stringWithKXMediaDirection, 5, "Unknown"},
        {"participant media", V::stringWithKXParticipantMediaStatus, 4, "ParticipantMediaBlockedByServer"},
        {"video mode", V::stringWithKXVideoMode, 1, "SendReceive"},
        {"video mode", V::stringWithKXVideoMode, 5, "Disable"},
        {"disabled reason", V::stringWithKXDisabledReason, 5, "LayoutSelection"},
        {"overload video", V::stringWithKXOverloadVideoStatus, 2, "DeactivationRequested"},
        {"data set change", V::stringWithKXDataSetChangeType, 1, "Deleted"},
        {"capability denial", V::stringWithKXCapabilityDenialReason, 1, "InsufficientPermissio"},
        {"capability denial", V::stringWithKXCapabilityDenialReason, 11, "OtherOperationInProgress"},
        {"capability denial", V::stringWithKXCapabilityDenialReason, 12, "Unknown"},
        {"capability denial", V::stringWithKXCapabilityDenialReason, 13, "WifiUnavailable"},
        {"capability denial", V::stringWithKXCapabilityDenialReason, 16, "RejectedByServer"},
        {"DTMF", V::stringWithKXDTMFTone, 0, "0"},
        {"DTMF", V::stringWithKXDTMFTone, 9, "9"},
        {"DTMF", V::stringWithKXDTMFTone, 10, "*"},
        {"DTMF", V::stringWithKXDTMFTone, 11, "#"},
        {"DTMF", V::stringWithKXDTMFTone, 15, "D"},
        {"DTMF", V::stringWithKXDTMFTone, 16, "Unknown"},
        {"transfer status", V::stringWithKXTransferStatus, 6, "StatusCompleted"},
        {"contact source", V::stringWithKXContactSourceType, 2, "All"},
        {"presence", V::stringWithKXPresenceState, 0, "Unspecified"},
        {"presence", V::stringWithKXPresenceState, 1, "Unknown"},
        {"presence", V::stringWithKXPresenceState, 2, "Available"},
        {"presence", V::stringWithKXPresenceState, 8, "Offline"},
        {"presence", V::stringWithKXPresenceState, 9, "Unknown"},
        {"location", V::stringWithKXPresenceLocationMode, 4, "Traveling"},
        {"provider source", V::stringWithKXProviderSourceType, 5, "PELQ"},
        {"e-mail type", V::stringWithKXContactEmailAddressType, 3, "Custom"},
        {"phone type", V::stringWithKXContactPhoneNumberType, 6, "Assistant"},
        {"access control", V::stringWithKXAccessControlBehavior, 1, "Prompt"},
        {"resolve scope", V::stringWithKXContactResolveContactsScope, 1, "Handle"},
        {"search scope", V::stringWithKXContactSearchScope, 2, "All"},
        {"search location", V::stringWithKXContactSearchLocation, 0, "LocalCache"},
        {"video layout", V::stringWithKXVideoLayout, 0, "None"},
        {"video layout", V::stringWithKXVideoLayout, 12, "FourVideoWindowsOptionOne:"},
        {"video layout", V::stringWithKXVideoLayout, 17, "FiveVideoWindowsOptionTw"},
        {"video layout", V::stringWithKXVideoLayout, 30, "TwelveVideoWindowsOptionOne"},
        {"video layout", V::stringWithKXVideoLayout, 36, "TwentyEightVideoWindowsOptionOne"},
        {"video layout", V::stringWithKXVideoLayout, 37, "Unknown"},
        {"certificate source", certificateSource, 0, "SIP"},
        {"certificate source", certificateSource, 9, "Cloud"},
        {"certificate source", certificateSource, 10, "Unknown"},
        {"certificate type", certificateType, 3, "Problem"},
        {"certificate type", certificateType, 4, "Unknown"},
        {"feature menu item", V::stringWithVQX3CallFeatureMenuItemType, 4, "VQX3EnhancedCallForwardngItem"},
        {"feature menu item", V::stringWithVQX3CallFeatureMenuItemType, 5, "VQX3QV900Item"},
        {"feature menu item", V::stringWithVQX3CallFeatureMenuItemType, 6, ""},
        {"feature menu item", V::stringWithVQX3CallFeatureMenuItemType, -1, ""},
        {"video type", V::stringWithVQX3VideoType, 2, "VideoEnabled"},
        {"call origination", V::stringWithCallOrigination, 1, "NexboardCallOrigination"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(row.name(row.value), row.expected) << row.operation << " " << row.value;
    }
}

TEST(ValueToStringTest, ListsNamesInBrackets) {
    EXPECT_EQ(V::stringWithKXContactSources({0, 1}), "[Local, Enterprise]");
    EXPECT_EQ(V::stringWithKXContactSources({0}), "[Local]");
    EXPECT_EQ(V::stringWithKXContactSources({}), "[]");
    EXPECT_EQ(V::stringWithKXContactSources({7}), "[Unknown]");
    EXPECT_EQ(V::stringWithSupportedPhoneNumberTypes({0, 2, 7, 8}), "[Work, Mobile, Other, Unknown]");
}

TEST(ValueToStringTest, NamesTheSDKErrorCodes) {
    EXPECT_EQ(VQX3SDKErrorCodes::name(-1), "Unknown");
    EXPECT_EQ(VQX3SDKErrorCodes::name(0), "None");
    EXPECT_EQ(VQX3SDKErrorCodes::name(736), "ClientIdentityCertificateExpired");
    EXPECT_EQ(VQX3SDKErrorCodes::name(905), "DirectorySearchProviderSecureConnection_failed");
    EXPECT_EQ(VQX3SDKErrorCodes::name(1611), "InvalidCharactersInGroupName");
    for (const qint64 unnamed : {-2, 12, 43, 108, 311, 723, 1120, 1612}) {
        EXPECT_TRUE(VQX3SDKErrorCodes::name(unnamed).isNull()) << unnamed;
    }
    int named = 0;
    for (qint64 code = -10; code <= 5000; ++code) {
        named += VQX3SDKErrorCodes::name(code).isNull() ? 0 : 1;
    }
    EXPECT_EQ(named, 292);
}

TEST(ValueToStringTest, MeetingInfoNeverShowsThePortalToken) {
    EXPECT_EQ(V::stringWithVerdakMeetingInfo(QUrl("https://portal.example.com/room"), "4711", 2, "secret-token",
                                             "4711@example.com"),
              "VQX3VerdakMeetingInfo: {\nportalURL: https://portal.example.com/room\nID: 4711\n"
              "videoType: VideoEnabled\nportalToken: *****\nremoteAddress: 4711@example.com\n}");
    EXPECT_EQ(V::stringWithVerdakMeetingInfo(QUrl(), QString(), 0, QString(), QString()),
              "VQX3VerdakMeetingInfo: {\nportalURL: \nID: \nvideoType: NoVideo\nportalToken: \nremoteAddress: \n}");
}
