#include "VQX3CredentialErrorData.h"

#include "Platform/KXU/VQX3Log.h"

VQX3CredentialErrorDataPtr
VQX3CredentialErrorData::initWithChallenge(std::shared_ptr<VQXLChallenge> challenge,
                                           VQXLClientDelegate::CredentialCompletion completionHandler) {
    const QString operation = QStringLiteral("initWithChallenge:completionHandler:");
    if (!challenge) {
        VQX3Log::error("[%@] %@ Invalid parameter not satisfying: %@", ClassName, operation,
                       QStringLiteral("challenge"));
        return nullptr;
    }
    if (!completionHandler) {
        VQX3Log::error("[%@] %@ Invalid parameter not satisfying: %@", ClassName, operation,
                       QStringLiteral("completionHandler"));
        return nullptr;
    }
    return std::make_shared<VQX3CredentialErrorData>(
        VQX3CredentialErrorData{std::move(challenge), std::move(completionHandler)});
}
