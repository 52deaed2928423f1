/*
 * Builds one-line log texts for contacts, the contact service, data retrievals and data sets. Each
 * text starts with a type name and the object's address, so that log lines about the same object
 * can be matched. Names and matching addresses pass through one encoding helper before they reach
 * the text, and source lists through another that turns them into words.
 */
#include "VQX3KXDescriptions.h"

#include "VQX3ContactsManager.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Support/VQX3NSString.h"

namespace VQX3KXDescriptions {

namespace {

// A new field that can identify a person must go through here before it is put into a description.
QString kxDescriptionEncoded(const QString& text) {
    return VQX3NSString::encodeConfidentialDataWithDefaultMethod(text);
}

// The formatter takes plain integers, so the enum values are converted one by one in their given
// order; an empty list is passed on empty.
QString kxDescriptionSources(const QList<KXContactSourceType>& sources) {
    QList<int> values;
    values.reserve(sources.size());
    for (const auto source : sources) {
        values.append(int(source));
    }
    return VQX3ValueToString::stringWithKXContactSources(values);
}

} // namespace

QString description(const KXContact& contact) {
    // The matching address is a person's mail address or number: it is written in
    // confidential form like the names.
    return cocoaFormat(QStringLiteral("%@=%p %@ { firstName='%@', lastName='%@', uniqueAddressForMatching='%@' }"),
                       QStringLiteral("KXContact"), static_cast<const void*>(&contact),
                       kxDescriptionSources(contact.contactSources()), kxDescriptionEncoded(contact.firstName()),
                       kxDescriptionEncoded(contact.lastName()),
                       kxDescriptionEncoded(contact.uniqueAddressForMatching()));
}

// Savability is not read from the contact but asked of the contacts manager at each call, so the
// text shows the state at the moment of logging.
QString description(const KXEditableContact& contact) {
    return cocoaFormat(
        QStringLiteral("%@=%p { firstName='%@', lastName='%@', uniqueAddressForMatching='%@', isSavable=%hhd }"),
        QStringLiteral("KXEditableContact"), static_cast<const void*>(&contact),
        kxDescriptionEncoded(contact.firstName()), kxDescriptionEncoded(contact.lastName()),
        kxDescriptionEncoded(contact.uniqueAddressForMatching()), VQX3ContactsManager::isContactSavable(contact));
}

QString description(const KXContactService& service) {
    return cocoaFormat(QStringLiteral("%@=%p { isAvailable=%hhd, sources=%@ }"), QStringLiteral("KXContactService"),
                       static_cast<const void*>(&service), service.serviceAvailable(),
                       kxDescriptionSources(service.availableContactSourceTypes()));
}

// Takes untyped pointers so that the header's templates can share one body for every element type.
// Both are printed as addresses and never followed, so a retrieval that has no data set yet can
// pass null.
QString dataRetrievalDescription(const void* retrieval, bool cancelled, bool completed, qint64 requestId,
                                 const void* dataSet) {
    return cocoaFormat(QStringLiteral("%@=%p { isCancelled=%hhd, isCompleted=%hhd, requestID=%ld, dataSet=%p }"),
                       QStringLiteral("KXDataRetrieval"), retrieval, cancelled, completed, requestId, dataSet);
}

// The count comes from the caller, because the type of the data set is no longer known here.
QString dataSetDescription(const void* dataSet, qint64 count) {
    return cocoaFormat(QStringLiteral("%@=%p { count=%ld }"), QStringLiteral("KXDataSet"), dataSet, count);
}

} // namespace VQX3KXDescriptions
