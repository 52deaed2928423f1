#pragma once

#include <QNetworkReply>

// The SDK code of a request that failed on the network: the server not reached, a
// time-out, a cancel, or a server certificate that did not verify (only that one is
// "untrusted").
int KXErrorCodeForNetworkError(QNetworkReply::NetworkError error);
