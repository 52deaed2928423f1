#pragma once

#include "Platform/VornuKexcore/Contacts/KXContactSearch.h"

#include <QString>

#include <memory>

class KXContact;
class KXContactService;
class KXEditableContact;

// The log texts of the SDK's contact objects. Names (and the address a contact is
// matched by) appear only in confidential form; an absent object is "(null)".
namespace VQX3KXDescriptions {

// "KXContact=<address> [<sources>] { firstName='..', lastName='..', uniqueAddressForMatching='..' }".
QString description(const KXContact& contact);
// "KXEditableContact=<address> { firstName='..', lastName='..', uniqueAddressForMatching='..', isSavable=<0|1> }".
QString description(const KXEditableContact& contact);
// "KXContactService=<address> { isAvailable=<0|1>, sources=[..] }".
QString description(const KXContactService& service);

// The two shapes shared by every kind of data retrieval and data set.
QString dataRetrievalDescription(const void* retrieval, bool cancelled, bool completed, qint64 requestId,
                                 const void* dataSet);
QString dataSetDescription(const void* dataSet, qint64 count);

// "KXDataRetrieval=<address> { isCancelled=<0|1>, isCompleted=<0|1>, requestID=<n>, dataSet=<address> }".
template <class T>
QString description(const KXDataRetrievalOf<T>& retrieval) {
    return dataRetrievalDescription(&retrieval, retrieval.isCancelled(), retrieval.isCompleted(),
                                    retrieval.serviceRequestId(), retrieval.dataSet().get());
}

// "KXDataSet=<address> { count=<n> }".
template <class T>
QString description(const KXDataSetOf<T>& dataSet) {
    return dataSetDescription(&dataSet, dataSet.count());
}

template <class T>
QString description(const std::shared_ptr<T>& object) {
    return object ? description(*object) : QStringLiteral("(null)");
}

} // namespace VQX3KXDescriptions
