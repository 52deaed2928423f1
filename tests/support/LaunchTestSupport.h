#pragma once

#include <QString>
#include <QStringList>

// A private desktop for the launch tests: xdg-mime in its generic form, and XDG data
// and config folders that hold only what the test puts there.
namespace LaunchTestSupport {

void useGenericDesktop();
// Writes "<XDG_DATA_HOME>/applications/<desktopId>" listing the schemes.
QString installApplication(const QString& desktopId, const QStringList& schemes,
                           const QString& exec = QStringLiteral("/bin/true %u"));
QString readFile(const QString& path);

} // namespace LaunchTestSupport
