#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

class QFont;
class QObject;
class QUrl;

// Text operations that the program adds to strings. A null QString stands for "no
// text"; lengths and indexes count UTF-16 code units.
namespace VQX3NSString {

inline const QString ClassName = QStringLiteral("NSString+VQX3NSString");

// --- Equality and emptiness
bool string1IsEqualToString2(const QString& first, const QString& second);
bool isEmpty(const QString& text);
// Nothing left after trimming spaces and tabs (line breaks are not trimmed).
bool isBlankOrEmpty(const QString& text);
// Both texts lower-cased, then compared; a null argument gives false.
bool isCaseInsensitiveEqualToString(const QString& text, const QString& other);
bool isEqualToPhoneNumberString(const QString& text, const QString& other);
bool startsWith(const QString& text, const QString& prefix);

// --- Validation
// True when the trimmed text is not empty and the first match of the pattern
// covers all of it.
bool validateStringMatchRegex(const QString& text, const QString& pattern);
bool isValidAddress(const QString& text);
bool isValidIMAddress(const QString& text);
// Contains at least one digit and no line feed.
bool isValidAddressWithLetters(const QString& text);
bool isValidIPv4Address(const QString& text);

// --- Address parts
// The position and length of the first "sip:" (else "sips:"); nothing when absent.
std::optional<std::pair<qsizetype, qsizetype>> retrieveSIPRange(const QString& text);
QString extractNumberFromAddress(const QString& text);
QString domainFromEmailAddress(const QString& text);
QString stringByRemovingScheme(const QUrl& url);
// "https://" added to a text that looks like a host without a scheme.
QString stringWithHTTPScheme(const QString& text);

// --- Cleaning and normalising
// Null when the text is null.
QString stringByRemovingWhitespacesBetweenDigits(const QString& text);
QString normalizePhoneNumberString(const QString& text);
QString removeNonDigitCharacters(const QString& text);
QString stringByDeletingCharactersFromSet(const QString& text, const QString& characters);
QString stringByRemovingCharacters(const QString& text, const QStringList& pieces);
QString stringWithExtension(const QString& text);
QString stringWithNonBreakingSpace(const QString& text);
QString stringByTrimmingTrailingCommas(const QString& text);

// --- Patterns and links
QString fragmentMatchingPattern(const QString& text, const QString& pattern,
                                QRegularExpression::PatternOptions options = {});
// Null for an invalid pattern, with the pattern's error text in *error.
QString stringByReplacingPattern(const QString& text, const QString& pattern, const QString& templ,
                                 QString* error = nullptr);
QList<QRegularExpressionMatch> linksLocation(const QString& text);
void enumerateLinksUsingBlock(const QString& text,
                              const std::function<void(const QRegularExpressionMatch&, const QString&)>& block);

// --- Log masking
// Methods: 0 unchanged, 1 words masked with stars, 2 MD5, 3 SHA-1, 4 SHA-256 (upper-case
// hex); any other method gives the empty text.
QString encodeConfidentialDataWithMethod(const QString& text, int method);
// A keyed digest (HMAC-SHA-256 under a key made for this run, 32 upper-case hex digits):
// the same person reads the same within a log, and cannot be looked up from it.
QString encodeConfidentialDataWithDefaultMethod(const QString& text);
QString stringWithStars(int count);
QString MD5String(const QString& text);
QString SHA1String(const QString& text);
QString SHA256String(const QString& text);

// --- Files and display
QString substractingFileName(const QString& fileName);
QString guessMIMETypeFromFileName(const QString& fileName);
QString fileSizeStringForSize(quint64 size);
QString generateUniqueFileName(const QString& name, const QString& fileExtension);
QString stringForTime(double seconds);
// The text, shortened to fit the width with the font and followed by "...".
QString ellipsizeIfNeeded(const QString& text, const QFont& font, double width);
QString exchangeFormattedStringFrom(const QString& text);
// The text property of the object, or the localised placeholder (logged).
QString validateSelectorOfObject(const char* propertyName, const QObject* object);
// The same for an object that is not a QObject: the text its getter gives, or the
// placeholder (logged as above) when there is no object or the getter gives no text.
// The class name goes into the log line in place of the object.
template <typename Object, typename Getter>
QString validateSelectorOfObject(const char* selector, const char* className, const Object* object, Getter&& getter);
QString validatedSelectorText(const char* selector, const char* className, bool hasObject, const QString& value);

// --- Wide characters (UTF-32, little-endian in memory on this platform)
QString stringWithWideCharString(const char32_t* buffer, qsizetype maxLength);
std::u32string wideCharString(const QString& text);

// --- Regular expressions: every match, stopping after 3 seconds (as read from the
// program's Clock between matches); nothing for a null text.
std::optional<QList<QRegularExpressionMatch>> safeEnumerateMatchesInString(const QRegularExpression& expression,
                                                                           const QString& text);

// --- Display of outside text
// Control and format characters (ESC, NUL, bidirectional overrides) shown as escapes,
// "\x1b" below U+0100 and "\u202e" above, so that outside text shows what it holds;
// line breaks and tabs stay when keepLineBreaks is set.
QString stringByEscapingControlCharacters(const QString& text, bool keepLineBreaks = false);

template <typename Object, typename Getter>
QString validateSelectorOfObject(const char* selector, const char* className, const Object* object, Getter&& getter) {
    return validatedSelectorText(selector, className, object != nullptr, object ? QString(getter(*object)) : QString());
}

} // namespace VQX3NSString
