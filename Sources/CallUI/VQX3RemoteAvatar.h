#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

class QLabel;
class VQX3ContactsManager;

// Looks up the contact of a call's far end and, once it is found with a picture, shows
// that picture on the label and hands it to keep while owner lives; a picture fetched
// later comes with the contact's reload.
void VQX3ShowRemoteAvatar(VQX3ContactsManager& contacts, const QString& remoteAddress, QLabel* avatar, QObject* owner,
                          std::function<void(const QImage&)> keep);
