#include "VQX3NumberFormatter.h"

#include <algorithm>

VQX3NumberFormatter::VQX3NumberFormatter(QObject* parent) : QValidator(parent) {}

bool VQX3NumberFormatter::isAcceptableText(const QString& text) {
    if (text.isEmpty()) {
        return true;
    }
    qsizetype index = 0;
    if (text.at(0) == QLatin1Char('+') || text.at(0) == QLatin1Char('-')) {
        index = 1;
    }
    if (index == text.size()) {
        return false;
    }
    for (; index < text.size(); ++index) {
        const QChar c = text.at(index);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

VQX3NumberFormatter::PartialValidation VQX3NumberFormatter::isPartialStringValid(const QString& partialString,
                                                                                 Range proposedSelectedRange,
                                                                                 const QString& originalString,
                                                                                 Range originalSelectedRange) {
    if (!isAcceptableText(partialString)) {
        return {false, false, originalString, originalSelectedRange};
    }
    if (partialString.size() <= MaximumLength) {
        return {true, false, partialString, proposedSelectedRange};
    }
    // Too long: keep the old text around the edited range and as much of what was
    // inserted there as fits. A field that already holds more than the maximum
    // (set by the program) takes deletions but no new characters.
    const qsizetype total = originalString.size();
    const qsizetype location = std::clamp<qsizetype>(originalSelectedRange.location, 0, total);
    const qsizetype length = std::clamp<qsizetype>(originalSelectedRange.length, 0, total - location);
    const qsizetype keptAfter = total - location - length;
    const qsizetype insertedLength = std::max<qsizetype>(0, partialString.size() - location - keptAfter);
    const qsizetype room = std::max<qsizetype>(0, MaximumLength - total + length);
    const qsizetype kept = std::min(room, insertedLength);
    const QString text =
        originalString.left(location) + partialString.mid(location, kept) + originalString.mid(location + length);
    return {false, true, text, Range{location + kept, 0}};
}

QString VQX3NumberFormatter::stringForObjectValue(const QVariant& object) const {
    return object.typeId() == QMetaType::QString ? object.toString() : QString();
}

bool VQX3NumberFormatter::getObjectValue(QVariant* object, const QString& string) const {
    if (object) {
        *object = string;
    }
    return true;
}

QValidator::State VQX3NumberFormatter::validate(QString& input, int& pos) const {
    // The line edit tells only the new text and caret; the edit is what lies
    // between the common start and the common end of the old and the new text,
    // ending at the caret.
    const QString& original = m_lastText;
    const qsizetype shorter = std::min(original.size(), input.size());
    qsizetype prefix = 0;
    const qsizetype prefixLimit = std::min<qsizetype>(shorter, pos);
    while (prefix < prefixLimit && original.at(prefix) == input.at(prefix)) {
        ++prefix;
    }
    qsizetype suffix = 0;
    const qsizetype suffixLimit = std::min(shorter - prefix, input.size() - std::max<qsizetype>(pos, prefix));
    while (suffix < suffixLimit && original.at(original.size() - 1 - suffix) == input.at(input.size() - 1 - suffix)) {
        ++suffix;
    }
    const Range originalRange{prefix, original.size() - prefix - suffix};
    const PartialValidation result = isPartialStringValid(input, Range{pos, 0}, original, originalRange);
    if (result.accepted) {
        m_lastText = input;
        return Acceptable;
    }
    if (result.replaced) {
        input = result.text;
        pos = static_cast<int>(result.selection.location);
        m_lastText = input;
        return Acceptable;
    }
    return Invalid;
}
