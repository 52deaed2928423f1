#include "Platform/Foundation/Clock.h"
#include "Sources/Calendar/VQX3EWSAutodiscoverError.h"
#include "Sources/Calendar/VQX3EWSCalendar.h"
#include "Sources/Calendar/VQX3EWSCalendarItemReader.h"
#include "Sources/Calendar/VQX3EWSCalendarMeeting.h"
#include "Sources/Calendar/VQX3EWSChallenge.h"
#include "Sources/Calendar/VQX3EWSConnectionInfo.h"
#include "Sources/Calendar/VQX3EWSDateFormatter.h"
#include "Sources/Calendar/VQX3EWSError.h"
#include "Sources/Calendar/VQX3EWSFolderRequests.h"
#include "Sources/Calendar/VQX3EWSGetServerVersionRequest.h"
#include "Sources/Calendar/VQX3EWSMeetingAttendee.h"
#include "Sources/Calendar/VQX3EWSMeetingRequests.h"
#include "Sources/Calendar/VQX3EWSOutlookAddOnChangeRequests.h"
#include "Sources/Calendar/VQX3EWSOutlookAddOnRequests.h"
#include "Sources/Calendar/VQX3EWSReconnectionTimer.h"
#include "Sources/Calendar/VQX3EWSResponseError.h"
#include "Sources/Calendar/VQX3EWSServerInfo.h"
#include "Sources/Calendar/VQX3EWSStreamingRequests.h"
#include "Sources/Calendar/VQX3EWSURLSession.h"
#include "Sources/Calendar/VQX3EWSXMLNode.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(EWSMessagesTest, ErrorCodesAndTheirTexts) {
    EXPECT_EQ(VQX3EWSError::stringWithErrorCode(13), QStringLiteral("Server certificate problem:"));
    EXPECT_EQ(VQX3EWSError::stringWithErrorCode(18), QStringLiteral("No calendars has been found"));
    EXPECT_EQ(VQX3EWSError::stringWithErrorCode(19), QStringLiteral("Authentication failed"));
    EXPECT_EQ(VQX3EWSError::stringWithErrorCode(20), QStringLiteral("Missing credentials"));
    EXPECT_TRUE(VQX3EWSError::stringWithErrorCode(21).isNull());

    const struct {
        const char* code;
        const char* message;
        int number; // -1: no error
        const char* description;
    } responses[] = {
        {"NoError", "whatever", -1, ""},
        {"ErrorItemNotFound", "The item was deleted", 239, "The item was deleted"},
        {"ErrorServerBusy", "", 345, "ErrorServerBusy"},
        {"errorserverbusy", "", 444, "Unknown error occurred"},
        {"", "", 444, "Unknown error occurred"},
        {"ErrorArchiveMailboxServiceDiscoveryFailed", "", 14, "ErrorArchiveMailboxServiceDiscoveryFailed"},
        {"ErrorDiscoverySearchesDisabled", "", 443, "ErrorDiscoverySearchesDisabled"},
    };
    EXPECT_EQ(VQX3EWSResponseError::errors().size(), 444);
    for (const auto& row : responses) {
        const auto error =
            VQX3EWSResponseError::errorWithCode(QString::fromUtf8(row.code), QString::fromUtf8(row.message));
        if (row.number < 0) {
            EXPECT_FALSE(error) << row.code;
            continue;
        }
        ASSERT_TRUE(error) << row.code;
        EXPECT_EQ(error->code(), row.number) << row.code;
        EXPECT_EQ(error->localizedDescription(), QString::fromUtf8(row.description)) << row.code;
    }
    EXPECT_FALSE(VQX3EWSAutodiscoverError::errorWithCode(QStringLiteral("NoError"), QStringLiteral("x")));
    EXPECT_EQ(VQX3EWSAutodiscoverError::errorWithCode(QStringLiteral("InvalidUser"), {})->localizedDescription(),
              QStringLiteral("InvalidUser"));
    EXPECT_EQ(VQX3EWSAutodiscoverError::errorWithCode(QStringLiteral("Unknown"), {})->localizedDescription(),
              QStringLiteral("Unknown"));
    EXPECT_EQ(VQX3EWSAutodiscoverError::errorWithCode(QStringLiteral("invaliduser"), {})->code(), 10);

    // Foreign errors become client errors with the cause underneath.
    const struct {
        QString domain;
        int code;
        int client;
    } mapped[] = {
        {VQX3EWSTransportError::Domain, VQX3EWSTransportError::ServerCertificateUntrusted, 13},
        {VQX3EWSTransportError::Domain, VQX3EWSTransportError::NetworkConnectionLost, 4},
        {VQX3EWSTransportError::Domain, VQX3EWSTransportError::ClientCertificateRequired, 7},
        {VQX3EWSTransportError::Domain, VQX3EWSTransportError::TimedOut, 15},
        {KXErrorDomain, 702, 10},
        {KXErrorDomain, 718, 12},
        {KXErrorDomain, 700, 13},
        {VQX3EWSResponseError::Domain, 239, 15},
    };
    for (const auto& row : mapped) {
        const auto error = VQX3EWSURLSession::ewsErrorWithError(Error(row.domain, row.code, QStringLiteral("cause")));
        EXPECT_EQ(error->code(), row.client) << row.domain.toStdString() << " " << row.code;
        EXPECT_EQ(VQX3EWSError::underlyingError(*error)->code(), row.code);
    }
}

TEST(EWSMessagesTest, ServerTextsVersionsAndDates) {
    const struct {
        const char* text;
        const char* url; // empty: none
    } servers[] = {
        {"mail.calendar.test", "https://mail.calendar.test/EWS/Exchange.asmx"},
        {"  \thttp://mail.calendar.test:8080/owa?x=1 ", "http://mail.calendar.test:8080/EWS/Exchange.asmx?x=1"},
        {"https://", ""},
        {"", ""},
    };
    for (const auto& row : servers) {
        EXPECT_EQ(VQX3EWSServerInfo::servicesURLWithtString(QString::fromUtf8(row.text)).toString(),
                  QString::fromUtf8(row.url))
            << row.text;
    }
    EXPECT_EQ(VQX3EWSServerInfo::serverVersionWithString(QStringLiteral("V2_23"), 0), 3u);
    EXPECT_EQ(VQX3EWSServerInfo::serverVersionWithString(QStringLiteral("exchange2010"), 1), 6u);
    EXPECT_EQ(VQX3EWSServerInfo::serverVersionWithString(QStringLiteral("Exchange2010_SP2"), 1), 4u);
    EXPECT_FALSE(VQX3EWSServerInfo::isSupportedVersion(2));
    EXPECT_TRUE(VQX3EWSServerInfo::isSupportedVersion(7));

    EXPECT_EQ(VQX3EWSDateFormatter::dateFromString(u"2026-12-15T09:30:00Z"),
              QDateTime(QDate(2026, 12, 15), QTime(9, 30), Qt::UTC));
    for (const char16_t* bad :
         {u"2026-12-15T09:30:00.5Z", u"2026-12-15T09:30:00+01:00", u"2026-13-15T09:30:00Z", u""}) {
        EXPECT_FALSE(VQX3EWSDateFormatter::dateFromString(bad).isValid());
    }
}

TEST(EWSMessagesTest, MeetingDetailsKeepTheGoodItemsAndDropTheBrokenOnes) {
    const QByteArray answer = R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>
<m:GetItemResponse xmlns:m="http://schemas.microsoft.com/exchange/services/2006/messages"
 xmlns:t="http://schemas.microsoft.com/exchange/services/2006/types"><m:ResponseMessages>
<m:GetItemResponseMessage><m:ResponseCode>NoError</m:ResponseCode><m:Items>
 <t:CalendarItem><t:ItemId Id="a" ChangeKey="1"/><t:ParentFolderId Id="cal"/><t:Start>2026-12-15T09:00:00Z</t:Start>
  <t:End>2026-12-15T10:00:00Z</t:End><t:IsAllDayEvent>TRUE</t:IsAllDayEvent><t:CalendarItemType>RecurringMaster</t:CalendarItemType>
  <t:Organizer><t:Mailbox><t:Name>Bob</t:Name><t:EmailAddress>bob@x.test</t:EmailAddress></t:Mailbox></t:Organizer>
  <t:RequiredAttendees><t:Attendee><t:Mailbox><t:Name>Al</t:Name><t:EmailAddress>al@x.test</t:EmailAddress></t:Mailbox>
  <t:ResponseType>Organizer</t:ResponseType></t:Attendee><t:Attendee><t:Mailbox><t:Name>No mail</t:Name></t:Mailbox></t:Attendee>
  </t:RequiredAttendees></t:CalendarItem>
 <t:CalendarItem><t:ItemId Id="b"/><t:ParentFolderId Id="cal"/><t:Start>2026-12-15T09:00:00.5Z</t:Start>
  <t:End>2026-12-15T10:00:00Z</t:End><t:Organizer><t:Mailbox><t:Name>Bob</t:Name><t:EmailAddress>bob@x.test</t:EmailAddress></t:Mailbox></t:Organizer></t:CalendarItem>
 <t:CalendarItem><t:ItemId Id="c"/><t:ParentFolderId Id="cal"/><t:Start>2026-12-15T09:00:00Z</t:Start><t:End>2026-12-15T10:00:00Z</t:End></t:CalendarItem>
</m:Items></m:GetItemResponseMessage>
<m:GetItemResponseMessage><m:ResponseCode>ErrorItemNotFound</m:ResponseCode></m:GetItemResponseMessage>
</m:ResponseMessages></m:GetItemResponse></s:Body></s:Envelope>)";
    auto serverInfo = VQX3EWSServerInfo::make(QUrl(QStringLiteral("https://mail.x.test/EWS/Exchange.asmx")));
    auto request = std::make_shared<VQX3EWSGetMeetingDetailsRequest>(
        *serverInfo, QList<VQX3EWSId>{*VQX3EWSId::make(QStringLiteral("a"), {})});
    auto response = std::static_pointer_cast<VQX3EWSGetMeetingDetailsResponse>(request->createResponse());
    EXPECT_FALSE(response->parseData(answer));
    ASSERT_EQ(response->meetings().size(), 1) << "fractional seconds and a missing organizer drop an item";
    const auto& meeting = response->meetings().first();
    EXPECT_FALSE(meeting->isAllDayEvent()) << "only the exact text true";
    EXPECT_EQ(meeting->meetingType(), VQX3EWSMeetingType::RecurringMaster);
    ASSERT_EQ(meeting->attendees().size(), 1);
    EXPECT_EQ(meeting->attendees().first()->participantStatus(), 2u);
    EXPECT_EQ(response->missingItemCount(), 1);

    // Another failure code fails the whole answer; bytes that are no document are no answer.
    auto failing = std::static_pointer_cast<VQX3EWSGetMeetingDetailsResponse>(request->createResponse());
    QByteArray busy = answer;
    busy.replace("ErrorItemNotFound", "ErrorServerBusy");
    EXPECT_EQ(failing->parseData(busy)->code(), 345);
    EXPECT_TRUE(VQX3EWSError::hasCode(failing->parseData("<a><b></a>"), VQX3EWSErrorCode::InvalidResponse));
    EXPECT_FALSE(VQX3EWSXMLNode::parse("<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>")) << "no entities";
}

TEST(EWSMessagesTest, RepliesAreReadByNamespaceWhateverTheirPrefixes) {
    // One install reply in the spellings servers use; only the namespaces decide.
    const QByteArray soap = "http://schemas.xmlsoap.org/soap/envelope/";
    const QByteArray messages = "http://schemas.microsoft.com/exchange/services/2006/messages";
    const struct {
        const char* what;
        QByteArray reply;
        bool read;
    } cases[] = {
        {"prefixed",
         "<s:Envelope xmlns:s='" + soap + "'><s:Body><m:InstallAppResponse xmlns:m='" + messages +
             "'><m:ResponseCode>ErrorAccessDenied</m:ResponseCode></m:InstallAppResponse></s:Body></s:Envelope>",
         true},
        {"default namespace",
         "<Envelope xmlns='" + soap + "'><Body><InstallAppResponse xmlns='" + messages +
             "'><ResponseCode>ErrorAccessDenied</ResponseCode></InstallAppResponse></Body></Envelope>",
         true},
        {"other prefixes",
         "<soapenv:Envelope xmlns:soapenv='" + soap + "' xmlns:ews='" + messages +
             "'><soapenv:Body><ews:InstallAppResponse><ews:ResponseCode>ErrorAccessDenied"
             "</ews:ResponseCode></ews:InstallAppResponse></soapenv:Body></soapenv:Envelope>",
         true},
        {"the usual prefixes for other namespaces",
         "<s:Envelope xmlns:s='urn:other'><s:Body><m:InstallAppResponse "
         "xmlns:m='urn:other'><m:ResponseCode>ErrorAccessDenied"
         "</m:ResponseCode></m:InstallAppResponse></s:Body></s:Envelope>",
         false},
    };
    auto serverInfo = VQX3EWSServerInfo::make(QUrl(QStringLiteral("https://mail.x.test/EWS/Exchange.asmx")));
    auto request = std::make_shared<VQX3EWSOutlookAddOnInstallRequest>(*serverInfo, QByteArray("<OfficeApp/>"));
    for (const auto& example : cases) {
        const std::optional<Error> error = request->createResponse()->parseData(example.reply);
        ASSERT_TRUE(error) << example.what;
        EXPECT_EQ(VQX3EWSError::hasCode(error, VQX3EWSErrorCode::InvalidResponse), !example.read) << example.what;
        EXPECT_EQ(error->localizedDescription() == QLatin1String("ErrorAccessDenied"), example.read) << example.what;
    }

    // Element by element: the reader's own steps and the item reader's fields.
    const auto item = VQX3EWSXMLNode::parse(
        "<T:CalendarItem xmlns:T='http://schemas.microsoft.com/exchange/services/2006/types'><T:ItemId Id='a'/>"
        "<T:ParentFolderId Id='cal'/><T:Subject>Plan</T:Subject><T:Start>2026-12-15T09:00:00Z</T:Start>"
        "<T:End>2026-12-15T10:00:00Z</T:End><x:Subject xmlns:x='urn:x'>Wrong</x:Subject><T:Organizer><T:Mailbox>"
        "<T:Name>Bob</T:Name><T:EmailAddress>bob@x.test</T:EmailAddress></T:Mailbox></T:Organizer></T:CalendarItem>");
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->matches(u"t:CalendarItem"));
    EXPECT_TRUE(item->matches(u"CalendarItem"));
    EXPECT_FALSE(item->matches(u"m:CalendarItem"));
    EXPECT_FALSE(item->matches(u"T:CalendarItem")) << "a prefix outside the fixed ones names nothing";
    EXPECT_EQ(item->string(QStringLiteral("t:ItemId._Id")), QStringLiteral("a"));
    const auto meeting = VQX3EWSCalendarItemReader::meetingFromCalendarItem(*item);
    ASSERT_TRUE(meeting);
    EXPECT_EQ(meeting->subject(), QStringLiteral("Plan")) << "a same-named element of another namespace is no field";
}

TEST(EWSMessagesTest, LoggedServerAddressesCarryNoQueryValueNorFragment) {
    TestSupport::LogCapture log;
    const QUrl url =
        VQX3EWSServerInfo::servicesURLWithtString(QStringLiteral(" mail.x.test/owa?token=tok3nValue#fr4gment "));
    EXPECT_EQ(url.host(), QStringLiteral("mail.x.test"));
    EXPECT_TRUE(log.contains(QStringLiteral("mail.x.test")));
    EXPECT_FALSE(log.contains(QStringLiteral("tok3nValue")));
    EXPECT_FALSE(log.contains(QStringLiteral("fr4gment")));
}

TEST(EWSMessagesTest, RequestsEscapeEveryValueTheyCarry) {
    auto serverInfo = VQX3EWSServerInfo::make(QUrl(QStringLiteral("https://mail.x.test/EWS/Exchange.asmx")));
    const QString hostile = QStringLiteral("a\"/><t:ItemId Id=\"evil\"/><x y=\"&amp;");
    VQX3EWSGetMeetingDetailsRequest request(*serverInfo, {*VQX3EWSId::make(hostile, QStringLiteral("<&>"))});
    const auto document = VQX3EWSXMLNode::parse(request.body());
    ASSERT_TRUE(document);
    const auto ids = document->list(QStringLiteral("soap:Body.GetItem.ItemIds.t:ItemId"));
    ASSERT_EQ(ids.size(), 1);
    EXPECT_EQ(ids.first()->attribute(QStringLiteral("Id")), hostile);
    EXPECT_EQ(ids.first()->attribute(QStringLiteral("ChangeKey")), QStringLiteral("<&>"));
}

TEST(EWSMessagesTest, RecordsCredentialsAndTheBackOff) {
    EXPECT_EQ(VQX3EWSUserCredential(QStringLiteral("alice"), QStringLiteral("pw")).description(),
              QStringLiteral("{ Username='alice' Password='*****' }"));
    EXPECT_EQ(VQX3EWSUserCredential(QStringLiteral("alice"), QString()).description(),
              QStringLiteral("{ Username='alice' Password='' }"));
    VQX3EWSChallenge challenge;
    EXPECT_EQ(challenge.host(), QString(""));
    EXPECT_EQ(challenge.realm(), QString(""));
    VQX3EWSChallenge next(QStringLiteral("mail.x.test"));
    EXPECT_EQ(next.requestIdentifier(), challenge.requestIdentifier() + 1);
    EXPECT_EQ(next.realm(), QStringLiteral("mail.x.test"));
    next.incrementFailureCount();
    EXPECT_EQ(static_cast<const KXChallenge&>(next).failureCount(), 1) << "the client library sees the count";

    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    {
        auto info = VQX3EWSConnectionInfo::make(
            QStringLiteral("a@x.test"), VQX3EWSServerInfo::make(QUrl(QStringLiteral("https://x.test/EWS"))), QUrl(), 0);
        EXPECT_TRUE(info->description().contains(QStringLiteral("MANUAL")));
        info->invalidateAndNotify(false);
        EXPECT_TRUE(info->description().contains(QStringLiteral("EXPIRED")));
        auto replaceable = VQX3EWSConnectionInfo::make(
            QStringLiteral("a@x.test"), VQX3EWSServerInfo::make(QUrl(QStringLiteral("https://x.test/EWS")), 6), QUrl(),
            0);
        EXPECT_FALSE(info->isReplaceableWith(replaceable)) << "another version";

        int runs = 0;
        auto timer = VQX3EWSReconnectionTimer::make([&] { ++runs; });
        QList<quint32> delays;
        for (int i = 0; i < 7; ++i) {
            delays.append(timer->schedule());
        }
        EXPECT_EQ(delays, (QList<quint32>{1, 4, 16, 64, 256, 1024, 4096}));
        for (int i = 0; i < 14; ++i) {
            const quint32 delay = timer->schedule();
            EXPECT_GE(delay, 5400u);
            EXPECT_LE(delay, 7199u);
        }
        EXPECT_EQ(timer->schedule(), 0u);
        timer->reset();
        EXPECT_EQ(timer->schedule(), 1u);
        clock->advance(1.5);
        EXPECT_EQ(runs, 1);
    }
    Clock::setCurrent(nullptr);
}

TEST(EWSMessagesTest, MailAddInManifestsAndSettingsItems) {
    auto manifest = [](const char* id, const char* name, const char* version) {
        QByteArray document = "<OfficeApp>";
        if (*id) {
            document += QByteArray("<Id>") + id + "</Id>";
        }
        document += QByteArray("<DisplayName DefaultValue=\"") + name + "\"/>";
        if (*version) {
            document += QByteArray("<Version>") + version + "</Version>";
        }
        return QString::fromLatin1((document + "</OfficeApp>").toBase64());
    };
    const QString broken = manifest("c", "C", "1.0").insert(8, u'\n');
    const QByteArray answer =
        QStringLiteral(
            "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
            "<GetAppManifestsResponse xmlns:m=\"http://schemas.microsoft.com/exchange/services/2006/messages\" "
            "xmlns:t=\"http://schemas.microsoft.com/exchange/services/2006/types\"><m:Apps>"
            "<t:App><t:Manifest>%1</t:Manifest></t:App><t:App><t:Manifest>%2</t:Manifest></t:App>"
            "<t:App><t:Manifest>%3</t:Manifest></t:App><t:App><t:Manifest>%4</t:Manifest></t:App>"
            "</m:Apps></GetAppManifestsResponse></s:Body></s:Envelope>")
            .arg(manifest("a", "A", "1.0"), manifest("b", "B", ""), manifest("d", "D", "2.0"), broken)
            .toUtf8();
    auto serverInfo = VQX3EWSServerInfo::make(QUrl(QStringLiteral("https://mail.x.test/EWS/Exchange.asmx")), 4);
    auto request = std::make_shared<VQX3EWSGetManifestsRequest>(*serverInfo);
    EXPECT_TRUE(request->body().contains("Version=\"Exchange2013_SP1\"")) << "whatever the server info says";
    auto response = std::static_pointer_cast<VQX3EWSGetManifestsResponse>(request->createResponse());
    EXPECT_FALSE(response->parseData(answer));
    ASSERT_EQ(response->manifests().size(), 2) << "no version, and a manifest broken into lines, give no record";
    EXPECT_EQ(response->manifests()[0]->appIdentifier(), QStringLiteral("a"));
    EXPECT_EQ(response->manifests()[1]->displayName(), QStringLiteral("D"));

    EXPECT_EQ(
        VQX3EWSOutlookFindItemRequest::settingsItemClass(QStringLiteral("{00000000-0000-0000-0000-000000000000}")),
        QStringLiteral("IPM.Configuration.ClientExtension.") + QString(32, u'0'));
    EXPECT_EQ(VQX3EWSOutlookFindItemRequest::settingsItemClass(QStringLiteral("6C4D4A3B-AAAA-4BBB-8CCC-0123456789AB")),
              QStringLiteral("IPM.Configuration.ClientExtension.6c4d4a3baaaa4bbb8ccc0123456789ab"));
}

namespace {

QByteArray EWSMessagesTestEnvelope(const QByteArray& body) {
    return "<s:Envelope xmlns:s='http://schemas.xmlsoap.org/soap/envelope/' "
           "xmlns:m='http://schemas.microsoft.com/exchange/services/2006/messages' "
           "xmlns:t='http://schemas.microsoft.com/exchange/services/2006/types'><s:Body>" +
           body + "</s:Body></s:Envelope>";
}

} // namespace

TEST(EWSMessagesTest, EachRequestWritesTheEnvelopeOfItsTemplate) {
    auto server = VQX3EWSServerInfo::make(QUrl(QStringLiteral("https://mail.x.test/EWS/Exchange.asmx")));
    const VQX3EWSId item = *VQX3EWSId::make(QStringLiteral("i"), QStringLiteral("k"));
    const QList<std::shared_ptr<VQX3EWSCalendar>> calendars{
        std::make_shared<VQX3EWSCalendar>(*VQX3EWSId::make(QStringLiteral("c1"), QStringLiteral("k1")),
                                          QStringLiteral("One")),
        std::make_shared<VQX3EWSCalendar>(*VQX3EWSId::make(QStringLiteral("c2"), QStringLiteral("k2")),
                                          QStringLiteral("Two"))};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const struct {
        std::shared_ptr<VQX3EWSRequest> request;
        const char* declaration; // "" for none
        const char* operation;   // the opening of the operation element
        QList<const char*> prefixes;
    } cases[] = {
        {std::make_shared<VQX3EWSGetServerVersionRequest>(*server, 0), "utf-8", "<GetFolder xmlns=", {"soap", "t"}},
        {std::make_shared<VQX3EWSGetMainCalendarRequest>(*server), "utf-8", "<GetFolder xmlns=", {"soap", "t"}},
        {std::make_shared<VQX3EWSFindCalendarsRequest>(*server), "utf-8", "<FindFolder xmlns=", {"soap", "t"}},
        {std::make_shared<VQX3EWSFindMeetingsRequest>(*server, calendars, now, now.addDays(1), 100),
         "",
         "<FindItem xmlns=",
         {"soap", "t"}},
        {std::make_shared<VQX3EWSGetMeetingDetailsRequest>(*server, QList<VQX3EWSId>{item}),
         "",
         "<GetItem xmlns=",
         {"soap", "t"}},
        {std::make_shared<VQX3EWSStreamingSubscriptionRequest>(*server, calendars),
         "",
         "<m:Subscribe>",
         {"xsi", "m", "t", "soap"}},
        {std::make_shared<VQX3EWSGetStreamingEventsRequest>(*server, QStringLiteral("sub"), 30,
                                                            std::weak_ptr<VQX3EWSGetStreamingEventsResponseDelegate>()),
         "",
         "<m:GetStreamingEvents>",
         {"xsi", "m", "t", "soap"}},
        {std::make_shared<VQX3EWSUnsubscribeRequest>(*server, QStringLiteral("sub")),
         "utf-8",
         "<Unsubscribe xmlns=",
         {"soap", "t"}},
        {std::make_shared<VQX3EWSGetManifestsRequest>(*server), "utf-8", "<m:GetAppManifests>", {"soap", "t", "m"}},
        {std::make_shared<VQX3EWSOutlookAddOnInstallRequest>(*server, QByteArray("<OfficeApp/>")),
         "UTF-8",
         "<m:InstallApp>",
         {"soap", "t", "m"}},
        {std::make_shared<VQX3EWSOutlookAddOnUninstallRequest>(*server, QStringLiteral("app")),
         "UTF-8",
         "<m:UninstallApp>",
         {"soap", "t", "m"}},
        {std::make_shared<VQX3EWSOutlookCreateItemRequest>(*server),
         "utf-8",
         "<m:CreateItem ",
         {"xsi", "m", "t", "soap"}},
        {std::make_shared<VQX3EWSOutlookDeleteItemRequest>(*server, item),
         "utf-8",
         "<m:DeleteItem ",
         {"xsi", "m", "t", "soap"}},
    };
    for (const auto& example : cases) {
        const QByteArray body = example.request->body();
        const QByteArray name = example.request->className().toLatin1();
        if (*example.declaration) {
            EXPECT_TRUE(body.startsWith(QByteArray("<?xml version=\"1.0\" encoding=\"") + example.declaration + "\"?>"))
                << name.constData();
        } else {
            EXPECT_TRUE(body.startsWith("<soap:Envelope")) << name.constData();
        }
        EXPECT_TRUE(body.contains(example.operation)) << name.constData();
        const qsizetype envelopeEnd = body.indexOf('>', body.indexOf("<soap:Envelope"));
        const QByteArray envelope = body.left(envelopeEnd);
        EXPECT_EQ(envelope.count("xmlns:"), example.prefixes.size()) << name.constData();
        for (const char* prefix : example.prefixes) {
            EXPECT_TRUE(envelope.contains(QByteArray("xmlns:") + prefix + "=")) << name.constData() << " " << prefix;
        }
        EXPECT_TRUE(VQX3EWSXMLNode::parse(body)) << name.constData();
    }
    // The meeting search names each folder on a line of its own, in the calendars' order.
    const QByteArray search =
        std::make_shared<VQX3EWSFindMeetingsRequest>(*server, calendars, now, now.addDays(1), 100)->body();
    EXPECT_LT(search.indexOf("Id=\"c1\""), search.indexOf("Id=\"c2\""));
    EXPECT_EQ(search.count("/>\n"), 2);
    EXPECT_FALSE(std::make_shared<VQX3EWSOutlookCreateItemRequest>(*server)->body().contains("t:Subject"));
}

TEST(EWSMessagesTest, ResponsesReadTheirMessagesAsTheirRulesSay) {
    auto server = VQX3EWSServerInfo::make(QUrl(QStringLiteral("https://mail.x.test/EWS/Exchange.asmx")));
    const VQX3EWSId item = *VQX3EWSId::make(QStringLiteral("i"), QStringLiteral("k"));
    auto folders = [](const char* folder) {
        return "<m:FindFolderResponseMessage><m:ResponseCode>NoError</m:ResponseCode><m:RootFolder><t:Folders>" +
               QByteArray(folder) + "</t:Folders></m:RootFolder></m:FindFolderResponseMessage>";
    };
    auto items = [](const char* ids) {
        QByteArray found;
        for (const char* id = ids; *id; ++id) {
            found += QByteArray("<t:CalendarItem><t:ItemId Id='") + *id + "' ChangeKey='k'/></t:CalendarItem>";
        }
        return "<m:FindItemResponseMessage><m:ResponseCode>NoError</m:ResponseCode><m:RootFolder><t:Items>" + found +
               "</t:Items></m:RootFolder></m:FindItemResponseMessage>";
    };

    // The calendar-folder search skips a folder without a name and takes one message only.
    auto calendars = std::static_pointer_cast<VQX3EWSFindCalendarsResponse>(
        std::make_shared<VQX3EWSFindCalendarsRequest>(*server)->createResponse());
    const QByteArray twoFolders = folders("<t:CalendarFolder><t:FolderId Id='a' ChangeKey='1'/></t:CalendarFolder>"
                                          "<t:CalendarFolder><t:FolderId Id='b' ChangeKey='1'/>"
                                          "<t:DisplayName>Team</t:DisplayName></t:CalendarFolder>");
    EXPECT_FALSE(calendars->parseData(EWSMessagesTestEnvelope(
        "<m:FindFolderResponse><m:ResponseMessages>" + twoFolders + "</m:ResponseMessages></m:FindFolderResponse>")));
    ASSERT_EQ(calendars->calendars().size(), 1);
    EXPECT_EQ(calendars->calendars().first()->title(), QStringLiteral("Team"));
    auto twice = std::make_shared<VQX3EWSFindCalendarsRequest>(*server)->createResponse();
    EXPECT_TRUE(VQX3EWSError::hasCode(
        twice->parseData(EWSMessagesTestEnvelope("<m:FindFolderResponse><m:ResponseMessages>" + twoFolders +
                                                 twoFolders + "</m:ResponseMessages></m:FindFolderResponse>")),
        VQX3EWSErrorCode::InvalidResponse));

    // A search answered in two messages lists the later message's meetings first.
    auto search = std::static_pointer_cast<VQX3EWSFindMeetingsResponse>(
        std::make_shared<VQX3EWSFindMeetingsRequest>(*server, QList<std::shared_ptr<VQX3EWSCalendar>>{},
                                                     QDateTime::currentDateTimeUtc(),
                                                     QDateTime::currentDateTimeUtc().addDays(1), 100)
            ->createResponse());
    EXPECT_FALSE(search->parseData(EWSMessagesTestEnvelope("<m:FindItemResponse><m:ResponseMessages>" + items("abc") +
                                                           items("") + items("de") +
                                                           "</m:ResponseMessages></m:FindItemResponse>")));
    QStringList order;
    for (const VQX3EWSId& identifier : search->meetingIDs()) {
        order.append(identifier.Id());
    }
    EXPECT_EQ(order, QStringList({"d", "e", "a", "b", "c"}));

    // An unsubscribe takes one message; the change answers read their code alone, with the
    // code as the description; a created item without identifier is no error.
    auto unsubscribe = std::make_shared<VQX3EWSUnsubscribeRequest>(*server, QStringLiteral("s"))->createResponse();
    const QByteArray done = "<m:UnsubscribeResponseMessage><m:ResponseCode>NoError</m:ResponseCode>"
                            "</m:UnsubscribeResponseMessage>";
    EXPECT_TRUE(VQX3EWSError::hasCode(
        unsubscribe->parseData(EWSMessagesTestEnvelope("<m:UnsubscribeResponse><m:ResponseMessages>" + done + done +
                                                       "</m:ResponseMessages></m:UnsubscribeResponse>")),
        VQX3EWSErrorCode::InvalidResponse));
    const struct {
        std::shared_ptr<VQX3EWSRequest> request;
        QByteArray body;
        int code; // -1: no error
        const char* description;
    } changes[] = {
        {std::make_shared<VQX3EWSOutlookAddOnUninstallRequest>(*server, QStringLiteral("app")),
         "<m:UninstallAppResponse/>", 444, "Unknown error occurred"},
        {std::make_shared<VQX3EWSOutlookAddOnUninstallRequest>(*server, QStringLiteral("app")),
         "<m:UninstallAppResponse><m:ResponseCode>NoError</m:ResponseCode></m:UninstallAppResponse>", -1, ""},
        {std::make_shared<VQX3EWSOutlookUpdateItemExtendedPropertiesRequest>(*server, item, QStringLiteral("AA==")),
         "<m:UpdateItemResponse><m:ResponseMessages><m:UpdateItemResponseMessage><m:ResponseCode>ErrorItemNotFound"
         "</m:ResponseCode><m:MessageText>The item is gone.</m:MessageText></m:UpdateItemResponseMessage>"
         "</m:ResponseMessages></m:UpdateItemResponse>",
         239, "ErrorItemNotFound"},
        {std::make_shared<VQX3EWSOutlookCreateItemRequest>(*server),
         "<m:CreateItemResponse><m:ResponseMessages><m:CreateItemResponseMessage><m:ResponseCode>NoError"
         "</m:ResponseCode><m:Items><t:Message/></m:Items></m:CreateItemResponseMessage></m:ResponseMessages>"
         "</m:CreateItemResponse>",
         -1, ""},
    };
    for (const auto& change : changes) {
        const auto response = change.request->createResponse();
        const std::optional<Error> error = response->parseData(EWSMessagesTestEnvelope(change.body));
        const QByteArray name = response->className().toLatin1();
        if (change.code < 0) {
            EXPECT_FALSE(error) << name.constData();
            continue;
        }
        ASSERT_TRUE(error) << name.constData();
        EXPECT_EQ(error->code(), change.code) << name.constData();
        EXPECT_EQ(error->localizedDescription(), QLatin1String(change.description)) << name.constData();
    }
    EXPECT_EQ(std::make_shared<VQX3EWSOutlookAddOnInstallRequest>(*server, QByteArray("<OfficeApp/>"))
                  ->createResponse()
                  ->className(),
              QStringLiteral("VQX3OutlookAddOnInstallResponse"));
}
