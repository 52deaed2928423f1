/*
 * Builds one pop-up choice from the XML reader and can hand it back as a map. Reading walks the
 * nodes below the choice's element and fills in the title key and the value, while the shared
 * reading state carries a stop or refusal to the caller. The reader must stand on the choice's own
 * element at the start.
 */
#include "VQX3XSDConfigurationSelectionItem.h"

#include "VQX3SettingsLayout.h"
#include "VQX3XSDConfigurationItem.h"

std::shared_ptr<VQX3XSDConfigurationSelectionItem>
VQX3XSDConfigurationSelectionItem::initWithReader(_xmlTextReader* reader, VQX3SettingsLayoutReading& reading) {
    using namespace VQX3SettingsLayout;
    auto item = std::make_shared<VQX3XSDConfigurationSelectionItem>();
    item->readAttributes(reader);
    // Taken before the first advance: children lie deeper, so the loop ends once the reader is
    // back at this depth.
    const int itemDepth = depth(reader);
    bool more = advance(reader, reading);
    while (more && !reading.stopped && !reading.refused && depth(reader) > itemDepth && nodeType(reader) != 0) {
        const int type = nodeType(reader);
        if (type == NodeElement || type == NodeText || type == NodeCData) {
            // Loose text gets an empty name and so stops the reading like an unknown element;
            // other node types, such as comments, are passed over.
            const std::string_view name = type == NodeElement ? localNameView(reader) : std::string_view();
            const bool isTitle = name == "titleKey";
            if (!isTitle && name != "value") {
                reading.stopped = true;
                break;
            }
            ElementText text;
            if (!readElementText(reader, reading, &text)) {
                break;
            }
            if (isTitle) {
                item->m_titleKey = text.toString();
            } else {
                item->m_value = number(text, reading);
            }
        }
        more = advance(reader, reading);
    }
    // An early end still returns the item with what was read so far; the caller has to look at
    // reading to tell.
    return item;
}

QVariantMap VQX3XSDConfigurationSelectionItem::dictionary() const {
    QVariantMap map;
    if (!m_titleKey.isNull()) {
        map.insert(QStringLiteral("titleKey"), m_titleKey);
    }
    // Tests whether a value is set, not whether it is nonzero, so a choice standing for 0 keeps
    // its entry.
    if (m_value) {
        map.insert(QStringLiteral("value"), *m_value);
    }
    return map;
}
