#pragma once

#include <QString>
#include <QStringList>

class VQXLXSDConfigItemConferenceFqdnSipDialList;

// Operations the application adds to the conference dial-list item.
namespace VQX3VQXLXSDConfigItemConferenceFqdnSipDialListExtension {

// False without an item, without values or for a null host; else isDomainName over the values.
bool containsHost(const VQXLXSDConfigItemConferenceFqdnSipDialList* item, const QString& host);
// True when an entry equals the name without regard to case; the whole name must match.
bool isDomainName(const QString& name, const QStringList& list);

} // namespace VQX3VQXLXSDConfigItemConferenceFqdnSipDialListExtension
