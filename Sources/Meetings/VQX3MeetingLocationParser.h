#pragma once

#include "VQX3MeetingLocation.h"
#include "VQX3MeetingsSettings.h"

#include <QRegularExpressionMatch>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

// Reads one meeting text (the location field or the body of a calendar event) into a
// meeting location, at once when made. Each step takes out of the text what it has
// recognised, so later, looser steps do not see it again: labelled values, a code
// after a colon, dates, links, then telephone numbers. The label lists, the pattern
// made of them and the keypad letters are built once per process.
class VQX3MeetingLocationParser {
public:
    inline static const QString ClassName = QStringLiteral("VQX3MeetingLocationParser");
    // 0 the location field of an event, 1 its body.
    enum FieldType : qint64 { LocationField = 0, BodyField = 1 };
    using Range = std::pair<qsizetype, qsizetype>; // start, length

    // A null text is not parsed. The settings say which links are the user's cloud
    // meetings and which conference hosts are dialled by SIP.
    VQX3MeetingLocationParser(const QString& location, qint64 fieldType, VQX3MeetingsSettings settings);

    const std::shared_ptr<VQX3MeetingLocation>& parsedLocation() const { return m_parsedLocation; }
    QString location() const { return m_location; }
    qint64 fieldType() const { return m_fieldType; }
    void setFieldType(qint64 fieldType) { m_fieldType = fieldType; }

    void parseLocation();
    QString parseLabeledValues(const QString& text);
    std::optional<Range> parseLabeledValue(const QString& text, const QRegularExpressionMatch& match);
    QString parseCustomPasscode(const QString& text);
    QString removeDates(const QString& text) const;
    void parseURL(const QUrl& url);
    bool shouldStopParsingURL() const;
    void handlePhoneNumber(const QString& number, const QString& text, Range range);
    void parsePhoneNumber(const QString& number);
    static QString parsePasscode(const QString& text);
    static bool isValidPhoneNumber(const QString& text);
    static bool isVerdakOrPortal(const QUrl& url);
    bool isCloudMeetingURL(const QUrl& url) const;
    bool isQofUrl(const QUrl& url) const;
    static bool searchTokens(const QStringList& tokens, const QString& label);
    static bool isAccessCodeLabel(const QString& label);
    static bool isVirtualRoomLabel(const QString& label);
    static bool isVirtualRoomPinLabel(const QString& label);
    // The "|"-separated words under the key, each once, in the order given.
    static QStringList localizedTokens(const QString& key, const QString& defaults);
    static bool range(Range range, const QString& text);

    static std::shared_ptr<VQX3VerdakLocation> verdakVirtualRoomInfoWithID(const QString& identifier);
    static QString trimPhoneNumber(const QString& text);
    static QString normalizePhoneNumber(const QString& text);
    static bool notContainsHttpProtocol(const QUrl& url);
    static QString normalizePortalUrl(const QString& text);

private:
    std::shared_ptr<VQX3MeetingLocation> m_parsedLocation = std::make_shared<VQX3MeetingLocation>();
    QString m_location;
    qint64 m_fieldType = LocationField;
    VQX3MeetingsSettings m_settings;
};
