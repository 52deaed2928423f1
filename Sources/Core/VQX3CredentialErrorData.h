#pragma once

#include "Platform/VQXLibrary/VQXLClientDelegate.h"

#include <QMetaType>

#include <memory>

class VQXLChallenge;

// A credential request of the client library waiting in the error center: the
// challenge and the handler that answers it.
struct VQX3CredentialErrorData {
    inline static const QString ClassName = QStringLiteral("VQX3CredentialErrorData");

    std::shared_ptr<VQXLChallenge> challenge;
    VQXLClientDelegate::CredentialCompletion completionHandler;

    // Both are required: a missing one is logged and gives no object.
    static std::shared_ptr<VQX3CredentialErrorData>
    initWithChallenge(std::shared_ptr<VQXLChallenge> challenge,
                      VQXLClientDelegate::CredentialCompletion completionHandler);
};
using VQX3CredentialErrorDataPtr = std::shared_ptr<VQX3CredentialErrorData>;
Q_DECLARE_METATYPE(VQX3CredentialErrorDataPtr)
