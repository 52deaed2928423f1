#include "Sources/Core/VQX3SDKErrorCodes.h"
#include "Sources/Core/VQX3ValueToString.h"

#include <QHash>
#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <tuple>
#include <vector>

using V = VQX3ValueToString;

namespace {

QString certificateSource(int value) { return V::stringWithCertificateErrorSource(VQX3CertificateErrorSource(value)); }
QString certificateType(int value) { return V::stringWithVQX3CertificateErrorType(VQX3CertificateErrorType(value)); }
QString videoType(int value) { return V::stringWithVQX3VideoType(VQX3VideoType(value)); }

// An enumeration as the operation names it: values 0 to size - 1, the gaps the SDK
// leaves in them, and what any other value gives.
struct Enumeration {
    const char* operation;
    QString (*name)(int);
    int size;
    std::vector<int> gaps;
    const char* fallback = "Unknown";
};

const std::vector<Enumeration>& enumerations() {
    static const std::vector<Enumeration> all = {
        {"call state", V::stringWithKXCallState, 17, {}},
        {"call denial reason", V::stringWithKXCallDenialReason, 3, {}},
        {"join status", V::stringWithKXJoinStatus, 4, {}},
        {"media direction", V::stringWithKXMediaDirection, 5, {}},
        {"participant media", V::stringWithKXParticipantMediaStatus, 5, {}},
        {"video mode", V::stringWithKXVideoMode, 6, {}},
        {"disabled reason", V::stringWithKXDisabledReason, 6, {}},
        {"overload video", V::stringWithKXOverloadVideoStatus, 3, {}},
        {"data set change", V::stringWithKXDataSetChangeType, 3, {}},
        {"capability denial", V::stringWithKXCapabilityDenialReason, 17, {12}},
        {"DTMF", V::stringWithKXDTMFTone, 16, {}},
        {"transfer status", V::stringWithKXTransferStatus, 7, {}},
        {"contact source", V::stringWithKXContactSourceType, 3, {}},
        {"presence", V::stringWithKXPresenceState, 9, {1}},
        {"location", V::stringWithKXPresenceLocationMode, 5, {}},
        {"provider source", V::stringWithKXProviderSourceType, 7, {}},
        {"e-mail type", V::stringWithKXContactEmailAddressType, 5, {}},
        {"phone type", V::stringWithKXContactPhoneNumberType, 8, {}},
        {"access control", V::stringWithKXAccessControlBehavior, 2, {}},
        {"resolve scope", V::stringWithKXContactResolveContactsScope, 2, {}},
        {"search scope", V::stringWithKXContactSearchScope, 3, {}},
        {"search location", V::stringWithKXContactSearchLocation, 3, {}},
        {"video layout", V::stringWithKXVideoLayout, 37, {}},
        {"certificate source", certificateSource, 10, {}},
        {"certificate type", certificateType, 4, {}},
        {"feature menu item", V::stringWithVQX3CallFeatureMenuItemType, 6, {}, ""},
        {"video type", videoType, 3, {}},
        {"call origination", V::stringWithCallOrigination, 3, {}},
    };
    return all;
}

} // namespace

// Every value of every enumeration has a name of its own; gaps and values outside
// the enumeration give the fallback.
TEST(ValueToStringTest, EveryValueHasANameOfItsOwnAndOthersTheFallback) {
    for (const Enumeration& e : enumerations()) {
        SCOPED_TRACE(e.operation);
        QSet<QString> names;
        for (int value = 0; value < e.size; ++value) {
            const QString name = e.name(value);
            if (std::find(e.gaps.begin(), e.gaps.end(), value) != e.gaps.end()) {
                EXPECT_EQ(name, e.fallback) << value;
                continue;
            }
            EXPECT_FALSE(name.isEmpty()) << value;
            EXPECT_NE(name, "Unknown") << value;
            EXPECT_FALSE(names.contains(name)) << value << " repeats " << name.toStdString();
            names.insert(name);
        }
        for (const int outside :
             {-1, e.size, e.size + 1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
            EXPECT_EQ(e.name(outside), e.fallback) << outside;
        }
    }
}

// Names whose spelling or order is the SDK's and not what the pattern would give.
TEST(ValueToStringTest, NamesAsLogReadersKnowThem) {
    const std::vector<std::tuple<QString (*)(int), int, const char*>> cases = {
        {V::stringWithKXCallState, 0, "Idle"},
        {V::stringWithKXCallState, 16, "FarEndRenegotiating"},
        {V::stringWithKXMediaDirection, 1, "SendOnly"},
        {V::stringWithKXVideoMode, 1, "SendReceive"}, // video modes are ordered differently
        {V::stringWithKXVideoMode, 5, "Disable"},
        {V::stringWithKXCapabilityDenialReason, 1, "InsufficientPermissio"},
        {V::stringWithKXCapabilityDenialReason, 13, "WifiUnavailable"},
        {V::stringWithKXDTMFTone, 0, "0"},
        {V::stringWithKXDTMFTone, 10, "*"},
        {V::stringWithKXDTMFTone, 11, "#"},
        {V::stringWithKXDTMFTone, 15, "D"},
        {V::stringWithKXPresenceState, 2, "Available"},
        {V::stringWithKXVideoLayout, 12, "FourVideoWindowsOptionOne:"},
        {V::stringWithKXVideoLayout, 17, "FiveVideoWindowsOptionTw"},
        {V::stringWithKXVideoLayout, 36, "TwentyEightVideoWindowsOptionOne"},
        {V::stringWithVQX3CallFeatureMenuItemType, 4, "VQX3EnhancedCallForwardngItem"},
        {certificateSource, 9, "Cloud"},
    };
    for (const auto& [name, value, expected] : cases) {
        EXPECT_EQ(name(value), expected) << value;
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
    // Each of the table's codes is found (the look-up relies on its order), and no two
    // codes share a name.
    QHash<QString, qint64> codeOfName;
    for (qint64 code = -10; code <= 5000; ++code) {
        const QString name = VQX3SDKErrorCodes::name(code);
        if (name.isNull()) {
            continue;
        }
        EXPECT_FALSE(name.isEmpty()) << code;
        EXPECT_FALSE(codeOfName.contains(name)) << code << " and " << codeOfName.value(name);
        codeOfName.insert(name, code);
    }
    EXPECT_EQ(codeOfName.size(), 292);
}

TEST(ValueToStringTest, MeetingInfoNeverShowsThePortalToken) {
    EXPECT_EQ(V::stringWithVerdakMeetingInfo(QUrl("https://portal.example.com/room"), "4711",
                                             VQX3VideoType::VideoEnabled, "secret-token", "4711@example.com"),
              "VQX3VerdakMeetingInfo: {\nportalURL: https://portal.example.com/room\nID: 4711\n"
              "videoType: VideoEnabled\nportalToken: *****\nremoteAddress: 4711@example.com\n}");
    EXPECT_EQ(V::stringWithVerdakMeetingInfo(QUrl(), QString(), VQX3VideoType::NoVideo, QString(), QString()),
              "VQX3VerdakMeetingInfo: {\nportalURL: \nID: \nvideoType: NoVideo\nportalToken: \nremoteAddress: \n}");
}
