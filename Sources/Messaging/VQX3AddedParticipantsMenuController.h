#pragma once

#include "Sources/Toolkit/VQX3MenuFlowController.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;
class VQX3MenuNode;

// The list a joined row shows while the pointer rests on it when several joined at
// once: a dimmed "Added(n)" header over their names. While it is open the message table
// does not scroll: every opening and closing is announced.
class VQX3AddedParticipantsMenuController : public VQX3MenuFlowControlerDelegate,
                                            public std::enable_shared_from_this<VQX3AddedParticipantsMenuController> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3AddConversationParticipantView");
    // Object: whether the list is open now.
    inline static const QString DidChangeMenuVisibilityNotification =
        QStringLiteral("VQX3AddConversationParticipantViewDidChangeMenuVisibilityNotification");
    inline static const QString WindowIdentifier = QStringLiteral("VQX3AutomationQIBAddedParticipantsMenuIdentifier");
    static constexpr int MenuWidth = 190;
    static constexpr int ItemHeight = 34;

    static std::shared_ptr<VQX3AddedParticipantsMenuController> create();
    ~VQX3AddedParticipantsMenuController() override;

    // The header and one entry per name, in order.
    static std::shared_ptr<VQX3MenuNode> menuForNames(const QStringList& names);
    // Shows the list for the names next to the rectangle of the view; the key tells
    // which row it stands for, so the same row does not open it twice.
    void showForNames(const QStringList& names, QWidget* view, const QRect& rect, const QString& key);
    void closeMenu();
    bool isMenuOpen() const { return m_menuFlowController && m_menuFlowController->menuOpen(); }
    QString shownKey() const { return isMenuOpen() ? m_key : QString(); }
    VQX3MenuWindow* menuWindow() const { return m_menuWindow; }

    void menuDidClose() override;

private:
    VQX3AddedParticipantsMenuController() = default;
    std::shared_ptr<VQX3MenuFlowController> m_menuFlowController;
    QPointer<VQX3MenuWindow> m_menuWindow;
    QString m_key;
};
