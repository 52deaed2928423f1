#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/Toolkit/VQX3SectionControllers.h"

#include <QList>
#include <QPointer>

#include <vector>

class QVBoxLayout;
class VQX3BLAItemViewController;

// The "Bridged Lines" section: one row per bridged line the server gives the user, with
// the calls on each line. Rows follow the call engine's groups whenever the connection
// changes (matched by owner, so a line that stays keeps its row), and each row reads
// its calls again when calls come, start or end.
class VQX3BLADisclosureViewController : public VQX3DisclosureViewController {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3BLADisclosureViewController");

    VQX3BLADisclosureViewController(const QString& title, qint64 type, void* delegate, QWidget* parent = nullptr);

    QList<VQX3BLAItemViewController*> bridgedLineViewControllers() const;
    // 42 plus the rows' heights.
    double contentViewHeight() const override;
    void setupBridgedLineAppearanceItemViews();
    void updateLineAppearanceCalls();
    int lineAppearancePopupRequests() const { return m_popupRequests; }
    void openLineAppearancePopup() { ++m_popupRequests; }

private:
    QVBoxLayout* m_stack = nullptr;
    QList<QPointer<VQX3BLAItemViewController>> m_rows;
    std::vector<ObserverToken> m_tokens;
    int m_popupRequests = 0;
};
