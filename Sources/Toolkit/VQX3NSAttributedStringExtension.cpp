/*
 * Turns addresses in text into link runs, for short labels and for long texts. Either way a
 * detector finds candidates, a strict URL parse and a scheme list decide which may be opened, and
 * a link run is built from those that pass. A label gets its finished text in one go. A long text
 * is copied, searched in the background and marked in delayed batches, so each batch compares its
 * ranges with the current text before laying attributes over them. Helpers for message bodies,
 * measuring and comparing stand beside this.
 */
#include "VQX3NSAttributedStringExtension.h"

#include <QGuiApplication>
#include <QPalette>

#include "Sources/Support/VQX3FontExtension.h"
#include "VQX3LinkLabel.h"
#include "VQX3TextStorage.h"
#include "Sources/Support/VQX3NSString.h"

#include "Platform/Foundation/Dispatch.h"

#include <QFontMetricsF>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace VQX3NSAttributedStringExtension {

// Read from the palette at each call, so new link runs follow a palette change; runs already built
// keep the colour they were given.
QColor standardBlueColor() { return QGuiApplication::palette().color(QPalette::Link); }

const QStringList& allowedLinkSchemes() {
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"),  QStringLiteral("mailto"),
                                        QStringLiteral("tel"),  QStringLiteral("callto"), QStringLiteral("sip"),
                                        QStringLiteral("sips")};
    return schemes;
}

bool isAllowedLinkScheme(const QUrl& url) {
    // A relative address has an empty scheme, which is not in the list, so it is refused like an
    // unknown one.
    return url.isValid() && allowedLinkSchemes().contains(url.scheme(), Qt::CaseInsensitive);
}

VQX3AttributedString withAllowedLinksOnly(const VQX3AttributedString& value) {
    VQX3AttributedString shown = value;
    // The loop walks the runs of the original while the copy is changed, so the ranges it reads
    // stay fixed.
    for (const VQX3AttributedString::Run& run : value.runs()) {
        if (run.attributes.isAnchor() && !isAllowedLinkScheme(QUrl(run.attributes.anchorHref()))) {
            QTextCharFormat plain = run.attributes;
            plain.setAnchor(false);
            // The address goes together with the anchor flag, so no target is left behind in the
            // run.
            plain.clearProperty(QTextFormat::AnchorHref);
            shown.setAttributes(plain, run.location, run.length);
        }
    }
    return shown;
}

std::optional<QUrl> urlFromText(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid() || url.scheme().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

std::optional<QUrl> detectedLinkURL(const QString& text) {
    const QList<QRegularExpressionMatch> matches = VQX3NSString::linksLocation(text);
    // The one match must start at 0 and be as long as the text. "example.com" passes; "see
    // example.com" fails because its match starts at 4, and two addresses fail on the count.
    if (matches.size() != 1 || matches.first().capturedStart(0) != 0 ||
        matches.first().capturedLength(0) != text.size()) {
        return std::nullopt;
    }
    return urlFromText(VQX3NSString::stringWithHTTPScheme(text));
}

namespace {
QTextCharFormat linkAttributes(const QUrl& url) {
    QTextCharFormat format;
    format.setAnchor(true);
    // The address is stored percent-encoded; readers such as isAllowedLinkScheme's callers parse
    // it back into a QUrl.
    format.setAnchorHref(url.toString(QUrl::FullyEncoded));
    format.setForeground(standardBlueColor());
    format.setFontUnderline(true);
    return format;
}
} // namespace

std::optional<VQX3AttributedString> hyperlinkWithString(const QString& text, const QUrl& url, const QFont& font,
                                                        VQX3LineBreakMode lineBreakMode) {
    if (text.isEmpty() || url.isEmpty()) {
        return std::nullopt;
    }
    QTextCharFormat format;
    format.setFont(font);
    format.merge(linkAttributes(url)); // after the font, which carries an underline of its own
    format.setProperty(VQX3AttributedString::LineBreakModeProperty, int(lineBreakMode));
    return VQX3AttributedString(text, format);
}

std::optional<VQX3AttributedString> hyperlinkWithString(const QString& text, const QUrl& url, const QFont& font) {
    // With no mode given, a link too long for its line is cut at the end.
    return hyperlinkWithString(text, url, font, VQX3LineBreakMode::ByTruncatingTail);
}

std::optional<VQX3AttributedString> hyperlinkWithString(const QString& text, const QUrl& url) {
    if (text.isEmpty() || url.isEmpty()) {
        return std::nullopt;
    }
    // No font is set here on purpose of merging: when linkUpdateBatches lays this run over a
    // document, the font already there stays.
    return VQX3AttributedString(text, linkAttributes(url));
}

VQX3AttributedString hyperLinkWithString(const QString& text) {
    if (const std::optional<QUrl> url = detectedLinkURL(text)) {
        // The shown text stays as written; only the address behind it gains a scheme.
        return VQX3AttributedString(text, linkAttributes(*url));
    }
    return VQX3AttributedString(text);
}

VQX3AttributedString attributedStringForMessageBody(const QString& text) {
    const QString name = VQX3FontExtension::fontNameForKeyPath(QStringLiteral("VQX3HelveticaNeue")).toString();
    const int size = int(VQX3FontExtension::fontSizeForKeyPath(QStringLiteral("VQX3DefaultFontSize")));
    QTextCharFormat format;
    format.setFont(VQX3FontExtension::fontWithName(name, float(size)));
    format.setProperty(VQX3AttributedString::LineBreakModeProperty, int(VQX3LineBreakMode::ByWordWrapping));
    // A null text becomes an empty one that is not null, so the result has a real string in either
    // case.
    return VQX3AttributedString(text.isNull() ? QLatin1String("") : text, format);
}

double maxCharWidthOfCharactersInSet(const QStringList& characters, const QTextCharFormat& attributes) {
    const QFontMetricsF metrics(attributes.font());
    // Starting at 0 gives the result for an empty list. With members 6, 9 and 7 wide the answer is
    // 9.
    double widest = 0;
    for (const QString& member : characters) {
        widest = qMax(widest, metrics.size(Qt::TextSingleLine, member).width());
    }
    return widest;
}

bool isEqualToString(const VQX3AttributedString& string, const VQX3AttributedString& other) { return string == other; }

bool isEqualToString(const VQX3AttributedString& string, const QString& other) { return string.string() == other; }

} // namespace VQX3NSAttributedStringExtension

namespace VQX3NSTextFieldExtensions {

using namespace VQX3NSAttributedStringExtension;

VQX3LinkLabel* label(QWidget* parent) { return new VQX3LinkLabel(parent); }

VQX3AttributedString attributedStringWithLinks(const VQX3AttributedString& text, VQX3LineBreakMode lineBreakMode) {
    // The first character's attributes are read below, so there must be at least one character.
    if (text.isEmpty()) {
        return VQX3AttributedString(QLatin1String(""));
    }
    QTextCharFormat fontAttributes;
    // Copies only the properties the font sets explicitly; the rest stay unset in the format
    // instead of being fixed at their defaults.
    fontAttributes.setFont(text.attributesAtIndex(0).font(), QTextCharFormat::FontPropertiesSpecifiedOnly);
    // Lines through or under the text are decorations, not the font.
    for (const int decoration : {int(QTextFormat::FontUnderline), int(QTextFormat::TextUnderlineStyle),
                                 int(QTextFormat::FontStrikeOut), int(QTextFormat::FontOverline)}) {
        // Without this, an underlined first character would underline the whole text, and plain
        // text would look like a link.
        fontAttributes.clearProperty(decoration);
    }
    VQX3AttributedString result(text.string(), fontAttributes);
    VQX3NSString::enumerateLinksUsingBlock(
        text.string(), [&](const QRegularExpressionMatch& match, const QString& matched) {
            const std::optional<QUrl> url = urlFromText(matched);
            // A match without a scheme of its own stays plain text here, while linkUpdateBatches
            // falls back to hyperLinkWithString for it.
            if (!url || !isAllowedLinkScheme(*url)) {
                return;
            }
            if (const auto link = hyperlinkWithString(matched, *url, fontAttributes.font(), lineBreakMode)) {
                // The match's offsets were taken from the original text. They fit the result as
                // long as each replacement is as long as the range it replaces.
                result.replaceCharactersInRange(match.capturedStart(0), match.capturedLength(0), *link);
            }
        });
    return result;
}

void setAttributedStringValueWithLinks(VQX3LinkLabel* field, const VQX3AttributedString& text,
                                       VQX3LineBreakMode lineBreakMode) {
    if (!field) {
        return;
    }
    // The label and the link runs inside its text get the same mode.
    field->setLineBreakMode(lineBreakMode);
    field->setAttributedStringValue(attributedStringWithLinks(text, lineBreakMode));
}

} // namespace VQX3NSTextFieldExtensions

namespace VQX3NSTextViewExtension {

using namespace VQX3NSAttributedStringExtension;

QList<QList<VQX3PendingLinkUpdate>> linkUpdateBatches(const QString& text) {
    QList<QList<VQX3PendingLinkUpdate>> batches;
    VQX3NSString::enumerateLinksUsingBlock(text, [&](const QRegularExpressionMatch& match, const QString& matched) {
        const std::optional<QUrl> url = urlFromText(matched);
        // The dereference holds because urlFromText answers a URL only for a text that is not
        // empty and has a scheme, which are the cases hyperlinkWithString needs. Otherwise the
        // fallback adds a scheme, or returns text without an anchor, whose empty address fails the
        // scheme test below.
        const VQX3AttributedString link = url ? *hyperlinkWithString(matched, *url) : hyperLinkWithString(matched);
        // Only a link that may be opened is marked.
        if (!isAllowedLinkScheme(QUrl(link.attributesAtIndex(0).anchorHref()))) {
            return;
        }
        // Opens a batch only when there is a link to put in it, so no batch is ever empty. 65
        // links give batches of 30, 30 and 5; a text without links gives none.
        if (batches.isEmpty() || batches.last().size() >= LinkUpdateBatchSize) {
            batches.append(QList<VQX3PendingLinkUpdate>());
        }
        batches.last().append(VQX3PendingLinkUpdate{{VQX3NSTextViewLocationKey, QVariant::fromValue(match)},
                                                    {VQX3NSTextViewLinkKey, QVariant::fromValue(link)}});
    });
    return batches;
}

namespace {
// Where the update's link lies, what was found there and the run to lay over it.
struct LinkUpdate {
    qsizetype location = 0;
    qsizetype length = 0;
    QString matchedText;
    VQX3AttributedString link;
};
// Unpacks both map entries. A missing location entry reads as a default match with start -1 and
// length 0, which both versions of applyLinkUpdates skip.
LinkUpdate readUpdate(const VQX3PendingLinkUpdate& update) {
    const auto match = update.value(VQX3NSTextViewLocationKey).value<QRegularExpressionMatch>();
    return {match.capturedStart(0), match.capturedLength(0), match.captured(0),
            update.value(VQX3NSTextViewLinkKey).value<VQX3AttributedString>()};
}

bool rangeHoldsText(const QTextDocument* storage, qsizetype location, const QString& text) {
    // The last position is the document's closing block break.
    if (location < 0 || location + text.size() > storage->characterCount() - 1) {
        return false;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (storage->characterAt(int(location + i)) != text.at(i)) {
            return false;
        }
    }
    return true;
}
} // namespace

int applyLinkUpdates(QTextDocument* storage, const QList<VQX3PendingLinkUpdate>& updates) {
    if (!storage) {
        return 0;
    }
    int applied = 0;
    QTextCursor cursor(storage);
    // Groups the changes of the batch into one undo step. The loop leaves an update only by
    // continue, so the closing endEditBlock is reached on every path.
    cursor.beginEditBlock();
    for (const VQX3PendingLinkUpdate& pending : updates) {
        const LinkUpdate update = readUpdate(pending);
        // The text may have changed since it was copied: mark only what still reads
        // as the link that was found.
        if (update.length != update.matchedText.size() ||
            !rangeHoldsText(storage, update.location, update.matchedText)) {
            continue;
        }
        for (const VQX3AttributedString::Run& run : update.link.runs()) {
            // Run positions count from the start of the link, so the link's own position is added.
            // The first call drops the old selection and the second extends it: a link at 10 with
            // one run of 19 characters selects 10 to 29.
            cursor.setPosition(int(update.location + run.location));
            cursor.setPosition(int(update.location + run.location + run.length), QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(run.attributes);
        }
        ++applied;
    }
    cursor.endEditBlock();
    return applied;
}

void scheduleLinkUpdateInTextStorage(const QPointer<QTextDocument>& storage,
                                     const QList<VQX3PendingLinkUpdate>& updates, double delay) {
    // The updates are captured by value because the caller's list may be gone when the delay ends.
    // The guarded pointer turns null if the storage is destroyed meanwhile.
    dispatchAfter(delay, [storage, updates] {
        if (storage) {
            applyLinkUpdates(storage, updates);
        }
    });
}

int applyLinkUpdates(VQX3TextStorage* storage, const QList<VQX3PendingLinkUpdate>& updates) {
    if (!storage) {
        return 0;
    }
    int applied = 0;
    for (const VQX3PendingLinkUpdate& pending : updates) {
        const LinkUpdate update = readUpdate(pending);
        // As in a document: only what still reads as the link that was found.
        const QString& text = storage->attributedString().string();
        // The bounds are tested before the comparison. A text shortened since the copy fails here,
        // and a changed one of sufficient length fails on the content.
        if (update.length != update.matchedText.size() || update.location < 0 ||
            update.location + update.length > text.size() ||
            QStringView(text).mid(update.location, update.length) != update.matchedText) {
            continue;
        }
        for (const VQX3AttributedString::Run& run : update.link.runs()) {
            storage->addAttributes(run.attributes, update.location + run.location, run.length);
        }
        ++applied;
    }
    // Editing is closed once after the whole batch, and not at all when every update was skipped,
    // so an unchanged text causes no notice.
    if (applied > 0) {
        storage->endEditing();
    }
    return applied;
}

void scheduleLinkUpdateInTextStorage(const QPointer<VQX3TextStorage>& storage,
                                     const QList<VQX3PendingLinkUpdate>& updates, double delay) {
    dispatchAfter(delay, [storage, updates] {
        if (storage) {
            applyLinkUpdates(storage, updates);
        }
    });
}

namespace {
// The detection job of one call: the batches of the copied text, scheduled at once,
// each half a second after the one before.
template <typename Storage>
void detectLinksInBackground(const QString& text, const QPointer<Storage>& storage) {
    // The job searches its own copy of the text. It only hands the storage pointer on; the
    // scheduled call is what looks at the storage.
    dispatchGlobal([text, storage] {
        const QList<QList<VQX3PendingLinkUpdate>> batches = linkUpdateBatches(text);
        double delay = 0;
        for (const QList<VQX3PendingLinkUpdate>& batch : batches) {
            scheduleLinkUpdateInTextStorage(storage, batch, delay);
            // The loop does not wait, so delays add up from the same start: three batches are
            // scheduled at 0, 0.5 and 1.0 seconds.
            delay += LinkUpdateBatchInterval;
        }
    });
}
} // namespace

void updateLinks(QTextEdit* view) {
    if (!view) {
        return;
    }
    // The plain text has one character for each document position, so offsets found in the copy
    // can serve as cursor positions later.
    detectLinksInBackground(view->document()->toPlainText(), QPointer<QTextDocument>(view->document()));
}

void updateLinks(VQX3TextStorage* storage) {
    if (!storage) {
        return;
    }
    detectLinksInBackground(storage->attributedString().string(), QPointer<VQX3TextStorage>(storage));
}

} // namespace VQX3NSTextViewExtension
