#pragma once

#include <QPointer>

#include <QList>
#include <QWidget>

#include "Sources/Toolkit/VQX3MouseViews.h"

#include <functional>
#include <memory>

class KXSharingApplicationWindow;
class QListWidget;
class VQX3HoverButton;
class QTimer;
class VQX3ContentSharing;
class VQX3SelectSharingApplicationRowView;

inline const QString VQX3AutomationCollaborationSharingApplicationPickerIdentifier =
    QStringLiteral("VQX3AutomationCollaborationSharingApplicationPickerIdentifier");
inline const QString VQX3AutomationCollaborationSharingTitleLabelIdentifier =
    QStringLiteral("VQX3AutomationCollaborationSharingTitleLabelIdentifier");
inline const QString VQX3AutomationCollaborationSharingApplicationListIdentifier =
    QStringLiteral("VQX3AutomationCollaborationSharingApplicationListIdentifier");
inline const QString VQX3AutomationCollaborationSharingShareButtonIdentifier =
    QStringLiteral("VQX3AutomationCollaborationSharingShareButtonIdentifier");
inline const QString VQX3AutomationCollaborationSharingCancelButtonIdentifier =
    QStringLiteral("VQX3AutomationCollaborationSharingCancelButtonIdentifier");

// Whoever shows the application picker: every way out of the picker asks it to take
// the picker away.
class VQX3SelectSharingApplicationWindowViewControllerDelegate {
public:
    virtual ~VQX3SelectSharingApplicationWindowViewControllerDelegate() = default;
    virtual void closeSelectSharingApplicationWindowView() = 0;
};

// The panel that lists other applications' windows that can be shared: the presenter
// marks one and shares it with SHARE, or leaves with CANCEL or a click beside the
// controls. The list follows the desktop while it is open.
class VQX3SelectSharingApplicationWindowViewController : public VQX3MouseEventConsumingView {
    Q_OBJECT

public:
    inline static const QString ClassName = QStringLiteral("VQX3SelectSharingApplicationWindowViewController");
    static constexpr int RefreshIntervalMs = 1000;

    VQX3SelectSharingApplicationWindowViewController(std::shared_ptr<VQX3ContentSharing> contentSharing,
                                                     QList<std::shared_ptr<KXSharingApplicationWindow>> windows,
                                                     VQX3SelectSharingApplicationWindowViewControllerDelegate* delegate,
                                                     QWidget* parent = nullptr);
    ~VQX3SelectSharingApplicationWindowViewController() override;

    // Held weakly: nothing is asked of a delegate that has gone.
    VQX3SelectSharingApplicationWindowViewControllerDelegate* delegate() const;

    // The view around the panel when the picker fills an area of a window: a press on it
    // leaves the picker like CANCEL.
    void setConsumingView(QWidget* view);
    QWidget* consumingView() const { return m_consumingView; }

    void reloadData();
    void share();
    void cancel();
    QList<std::shared_ptr<KXSharingApplicationWindow>> windowsList() const { return m_windowsList; }
    std::shared_ptr<KXSharingApplicationWindow> selectedWindow() const { return m_selectedWindow; }
    QListWidget* tableView() const { return m_tableView; }
    // The view of a row, or nothing past the end.
    VQX3SelectSharingApplicationRowView* rowView(int row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillTable();
    // Marks the chosen row and unmarks the others; no selection (-1) changes nothing.
    void updateClickedRowView(int row);
    void changeAllRowsVisibleStateToNormal();
    void close();

    std::shared_ptr<VQX3ContentSharing> m_contentSharing;
    QList<std::shared_ptr<KXSharingApplicationWindow>> m_windowsList;
    std::shared_ptr<KXSharingApplicationWindow> m_selectedWindow;
    QListWidget* m_tableView = nullptr;
    VQX3HoverButton* m_shareButton = nullptr;
    VQX3HoverButton* m_cancelButton = nullptr;
    QTimer* m_refresh = nullptr;
    VQX3SelectSharingApplicationWindowViewControllerDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    QPointer<QWidget> m_consumingView;
    std::shared_ptr<VQX3MouseEventConsumingViewDelegate> m_consumingRelay;
};
