#pragma once

#include "Sources/CallUI/VQX3CallStackView.h"

#include "Platform/Foundation/Notifications.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QMimeData;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;
class VQX3CallSessionManager;
class VQX3CallStackItemViewController;
class VQX3MainWindowSession;
class VQX3CallMenusSession;

// The list of current calls under the main window's content: a row for every call to
// be shown and for every call still being set up, newest first. It decides when a row
// is made, replaced or removed and which kind of row a call gets, and animates its own
// height (0 without calls, at most an active bridged-line row and a bridged-line row).
// It is its own view: the call stack view, which holds the table and animates.
class VQX3CallStackViewController : public VQX3CallStackView {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallStackViewController");

    // The rows follow the session's calls and ask its contacts and windows, and the
    // menus' session for the calls' menus.
    VQX3CallStackViewController(std::shared_ptr<VQX3MainWindowSession> session,
                                std::shared_ptr<VQX3CallMenusSession> menus, QWidget* parent = nullptr);
    ~VQX3CallStackViewController() override;

    // The rows in display order: calls by descending id (those the engine still
    // knows), then the calls being set up.
    QList<VQX3CallStackItemViewController*> itemViewControllers();
    VQX3CallStackItemViewController* itemViewControllerForCallID(qint64 callId) const;
    VQX3CallStackItemViewController* itemViewControllerForPreparativeCallID(qint64 preparativeCallId) const;
    float expectedCallStackViewHeight();
    void updateViewHeightWithCompletionHandler(std::function<void()> completion, bool animated = true);
    void toggleDialPadForCallStackActiveItem();
    QString callSessionManagerSortedCallsString() const;

    int reloadCount() const { return m_reloads; }
    // The drag of the rows at these positions: one call id per row whose call may be
    // dragged; nothing when none may.
    QMimeData* mimeDataForRowIndexes(const QList<int>& rows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using RowPtr = std::unique_ptr<VQX3CallStackItemViewController>;
    std::shared_ptr<VQX3CallSessionManager> callSessionManager() const;
    void createCallStackItem(const Notification& notification);
    void removeItemViewControllerForCallID(const Notification& notification);
    void createCallStackItemForPreparativeCallID(const Notification& notification);
    void removeItemViewControllerForPreparativeCallID(const Notification& notification);
    RowPtr viewControllerForCallID(qint64 callId, const QString& notificationName);
    bool addTableViewIfNeeded();
    bool removeTableViewIfNeeded();
    void store(std::map<qint64, RowPtr>& map, qint64 key, RowPtr row);
    void retire(RowPtr row);
    void reloadData();
    void startDrag(VQX3CallStackItemViewController* row, const QPoint& pressPoint);

    const std::shared_ptr<VQX3MainWindowSession> m_session;
    const std::shared_ptr<VQX3CallMenusSession> m_menus;
    std::map<qint64, RowPtr> m_callIDToItemViewControllerMap;
    std::map<qint64, RowPtr> m_preparativeCallIDToItemViewControllerMap;
    QList<VQX3CallStackItemViewController*> m_itemViewControllers;
    std::vector<ObserverToken> m_tokens;
    QPoint m_pressPoint;
    QPointer<QWidget> m_pressedRow;
    int m_reloads = 0;
};
