/*
 * Lets the user pick a file to attach and tells which kinds of call can be started now. chooseFile
 * opens a dialog and returns at once; the answer arrives later through the callback. The dialog's
 * list runs through a filter that puts each path to shouldEnableURL, so what may be chosen is
 * decided in one place. callAvailability is independent of this and gathers its answers from the
 * call session manager.
 */
#include "VQX3ConversationViewEnvironment.h"

#include "VQX3ConversationAttachments.h"

#include "VQX3ConversationViewController.h"

#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"

#include "Platform/Foundation/Localization.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

#include <utility>

// A window-modal file dialog that answers once, when a file was chosen or the user gave up.
namespace {
// The chooser's list with the items it does not offer dimmed and not selectable.
class ChooserFilter : public QSortFilterProxyModel {
public:
    ChooserFilter(QObject* parent, bool richContentAllowed)
        : QSortFilterProxyModel(parent), m_richContentAllowed(richContentAllowed) {}
    // Items are dimmed rather than hidden. The path comes from the file system model behind the
    // proxy; an item without one keeps its usual flags.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
        const QString path = index.data(QFileSystemModel::FilePathRole).toString();
        if (!path.isEmpty() && !VQX3ConversationViewEnvironment::shouldEnableURL(path, m_richContentAllowed)) {
            flags &= ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
        return flags;
    }

private:
    bool m_richContentAllowed;
};
} // namespace

bool VQX3ConversationViewEnvironment::shouldEnableURL(const QString& path, bool richContentAllowed) {
    const QFileInfo info(path);
    // A folder must stay enabled to be opened. One with a suffix is refused, as it may be a
    // package: "Photos" passes, "Notes.app" does not.
    if (info.isDir()) {
        return info.suffix().isEmpty();
    }
    // Tested before the rich content rule, so that rule cannot let an executable through.
    if (VQX3ConversationAttachments::isExecutable(path)) {
        return false;
    }
    return richContentAllowed || VQX3ConversationAttachments::isGenericTypeForFilePath(path);
}

void VQX3ConversationViewEnvironment::chooseFile(QWidget* parent, const QString& conversationName,
                                                 bool richContentAllowed,
                                                 std::function<void(const QString& path)> chosen) {
    auto* dialog =
        new QFileDialog(parent, VQX3LocalizedString("VQX3QIBChooseFileWindowMessage", "Choose a file for %@...")
                                    .replace(QStringLiteral("%@"), conversationName));
    dialog->setLabelText(QFileDialog::Accept, VQX3LocalizedString("VQX3QIBSendButtonTitle", "Add"));
    dialog->setObjectName(VQX3AutomationQIBAttachFileDialogIdentifier);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // The proxy model works just with Qt's own dialog; a native one would ignore the filter.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setProxyModel(new ChooserFilter(dialog, richContentAllowed));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Both handlers share this flag, which keeps the callback to one answer.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen, answered](const QString& path) {
        *answered = true;
        chosen(path);
    });
    QObject::connect(dialog, &QDialog::rejected, dialog, [chosen, answered] {
        if (!*answered) {
            *answered = true;
            // An empty path tells the caller that the user gave up.
            chosen(QString());
        }
    });
    dialog->open();
}

VQX3ConversationViewEnvironment::CallAvailability
VQX3ConversationViewEnvironment::callAvailability(const std::shared_ptr<VQX3CallSessionManager>& sessions) {
    CallAvailability availability;
    // Without a session manager calling is not allowed, and the other answers keep their defaults.
    availability.callingAllowed = sessions && sessions->isCallingAllowed();
    if (availability.callingAllowed) {
        const auto audio = sessions->audioFeatureManager();
        availability.audioCallCanBeStarted = audio && audio->audioCallCanBeStarted();
        const auto video = sessions->videoFeatureManager();
        availability.videoCallCanBeStarted = video && video->videoCallCanBeStarted();
        availability.otherPhoneActivated = audio && audio->isOtherPhoneActivated();
    }
    return availability;
}
