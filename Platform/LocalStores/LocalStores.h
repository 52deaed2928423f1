#pragma once

#include "Platform/Desktop/LocalStoresModule.h"

// What the module's entry (LocalStoresEntry) points to.
AddressBookSnapshot readDesktopAddressBooks(const LocalStoresEntry::Error& report);
// Every vCard of a text; an empty list with an error text when the text holds none.
QList<AddressBookPerson> readVCards(const QString& text, QString* error);
QString writeVCards(const QList<AddressBookPerson>& persons);
LocalCalendarSnapshot readDesktopCalendars(const QDateTime& from, const QDateTime& to,
                                           const LocalStoresEntry::Error& report);
void* watchDesktopCalendars(std::function<void()> changed, const LocalStoresEntry::Error& report);
void stopWatchingDesktopCalendars(void* watch);
