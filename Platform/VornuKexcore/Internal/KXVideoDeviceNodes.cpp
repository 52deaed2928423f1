#include "KXVideoDeviceNodes.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace KXVideoDeviceNodes {

QList<Camera> cameras(const QString& folder) {
    static const QRegularExpression node(QStringLiteral("^video(\\d+)$"));
    QList<std::pair<int, QString>> nodes;
    for (const QString& name : QDir(folder).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (const auto match = node.match(name); match.hasMatch()) {
            nodes.append({match.captured(1).toInt(), QDir(folder).filePath(name)});
        }
    }
    std::sort(nodes.begin(), nodes.end());
    QList<Camera> found;
    for (const auto& [number, path] : nodes) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        v4l2_capability capability{};
        const bool asked = ::ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0;
        ::close(fd);
        if (!asked) {
            continue;
        }
        // What this node does (a camera's metadata node shares its card's capabilities);
        // a memory-to-memory converter is no camera.
        const quint32 caps =
            (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
        if (!(caps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE)) ||
            (caps & (V4L2_CAP_VIDEO_M2M | V4L2_CAP_VIDEO_M2M_MPLANE))) {
            continue;
        }
        const auto* card = reinterpret_cast<const char*>(capability.card);
        found.append({QString::fromUtf8(card, int(qstrnlen(card, sizeof(capability.card)))), path});
    }
    return found;
}

bool hasSoundCards(const QString& cardsFile) {
    QFile file(cardsFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // " 0 [PCH            ]: HDA-Intel - HDA Intel PCH", or "--- no soundcards ---".
    static const QRegularExpression card(QStringLiteral("^\\s*\\d+\\s+\\["), QRegularExpression::MultilineOption);
    return card.match(QString::fromUtf8(file.readAll())).hasMatch();
}

} // namespace KXVideoDeviceNodes
