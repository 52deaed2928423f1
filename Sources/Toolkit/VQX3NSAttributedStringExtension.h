#pragma once

#include "Sources/Support/VQX3AttributedString.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <optional>

class QFont;
class QTextDocument;
class QTextEdit;
class VQX3LinkLabel;
class VQX3TextStorage;

// Attributed-text operations: link runs, the message-body text, measuring and
// comparing. A link run carries the link (an anchor), the standard blue and a single
// underline over its whole text.
namespace VQX3NSAttributedStringExtension {

inline const QString ClassName = QStringLiteral("NSAttributedString+VQX3Extension");

// The platform's standard blue, the colour of every link run.
QColor standardBlueColor();
// The schemes a link may lead to when clicked; any other link is shown as plain text.
const QStringList& allowedLinkSchemes();
bool isAllowedLinkScheme(const QUrl& url);
// The text with every link of a scheme that may not be opened turned into plain text.
VQX3AttributedString withAllowedLinksOnly(const VQX3AttributedString& value);
// The text parses, strictly, as an absolute URL (with a scheme).
std::optional<QUrl> urlFromText(const QString& text);
// The link that the whole text forms as the link detector sees it (a bare host gains
// "https://"); nothing when no single detected link covers all of it.
std::optional<QUrl> detectedLinkURL(const QString& text);

// A link run with the font and a paragraph of the line-break mode; nothing for an
// empty text or an empty URL.
std::optional<VQX3AttributedString> hyperlinkWithString(const QString& text, const QUrl& url, const QFont& font,
                                                        VQX3LineBreakMode lineBreakMode);
std::optional<VQX3AttributedString> hyperlinkWithString(const QString& text, const QUrl& url, const QFont& font);
// A link run with the link, colour and underline only.
std::optional<VQX3AttributedString> hyperlinkWithString(const QString& text, const QUrl& url);
// The text, linked when one detected link covers all of it, else plain.
VQX3AttributedString hyperLinkWithString(const QString& text);

// A message body in the theme's message font, word-wrapped.
VQX3AttributedString attributedStringForMessageBody(const QString& text);
// The greatest single-line width of any member drawn with the attributes' font; 0
// for an empty set.
double maxCharWidthOfCharactersInSet(const QStringList& characters, const QTextCharFormat& attributes);
// Text and attributes against an attributed string; the plain text against a string.
bool isEqualToString(const VQX3AttributedString& string, const VQX3AttributedString& other);
bool isEqualToString(const VQX3AttributedString& string, const QString& other);

} // namespace VQX3NSAttributedStringExtension

// Labels that show their web addresses as links.
namespace VQX3NSTextFieldExtensions {

// A label that is not editable, is selectable, has no border and no background.
VQX3LinkLabel* label(QWidget* parent = nullptr);
// The text in the font of its first character (other attributes dropped), each
// detected web address of an allowed scheme turned into a link run in that font.
VQX3AttributedString attributedStringWithLinks(const VQX3AttributedString& text,
                                               VQX3LineBreakMode lineBreakMode = VQX3LineBreakMode::ByTruncatingTail);
void setAttributedStringValueWithLinks(VQX3LinkLabel* field, const VQX3AttributedString& text,
                                       VQX3LineBreakMode lineBreakMode = VQX3LineBreakMode::ByTruncatingTail);

} // namespace VQX3NSTextFieldExtensions

// Marking the links of a long text view in batches.
namespace VQX3NSTextViewExtension {

inline const QString ClassName = QStringLiteral("NSTextView+VQX3Extension");
inline constexpr qsizetype LinkUpdateBatchSize = 30;
inline constexpr double LinkUpdateBatchInterval = 0.5;

// One link to mark, two entries: under the location key the detector's match (its
// range locates the link, its text is what was found there), under the link key the
// link run (a VQX3AttributedString) to lay over that range.
inline const QString VQX3NSTextViewLocationKey = QStringLiteral("VQX3NSTextViewLocationKey");
inline const QString VQX3NSTextViewLinkKey = QStringLiteral("VQX3NSTextViewLinkKey");
using VQX3PendingLinkUpdate = QVariantMap;

// The links of the text, in text order, in batches of at most 30.
QList<QList<VQX3PendingLinkUpdate>> linkUpdateBatches(const QString& text);
// Marks each update whose range still holds the text found there, merging the link's
// attributes into what the range carries (its font stays); the others are skipped.
// Answers how many were marked.
int applyLinkUpdates(QTextDocument* storage, const QList<VQX3PendingLinkUpdate>& updates);
// Applies the batch after the delay on the main thread; dropped when the storage is
// gone by then. Callable from any thread.
void scheduleLinkUpdateInTextStorage(const QPointer<QTextDocument>& storage,
                                     const QList<VQX3PendingLinkUpdate>& updates, double delay);
// The same for the text of a view that paints itself; the storage tells once per batch.
int applyLinkUpdates(VQX3TextStorage* storage, const QList<VQX3PendingLinkUpdate>& updates);
void scheduleLinkUpdateInTextStorage(const QPointer<VQX3TextStorage>& storage,
                                     const QList<VQX3PendingLinkUpdate>& updates, double delay);
// Detects the links of the view's text on a background thread and marks them
// afterwards, 30 at a time, the batches 0.5 seconds apart.
void updateLinks(QTextEdit* view);
void updateLinks(VQX3TextStorage* storage);

} // namespace VQX3NSTextViewExtension
