#include "KXErrorDomain.h"

#include <QVariantMap>

Error KXMakeError(int code, int protocolCode) {
    QVariantMap userInfo;
    if (protocolCode != 0) {
        userInfo.insert(KXProtocolErrorCode, protocolCode);
    }
    return Error(KXErrorDomain, code, userInfo);
}
