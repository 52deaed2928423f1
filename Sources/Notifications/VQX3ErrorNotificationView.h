#pragma once

#include "Sources/Core/VQX3ErrorNotification.h"

#include "Sources/Toolkit/VQX3HoverTracking.h"

#include <QWidget>

#include <functional>

inline const QString VQX3AutomationErrorCenterRowViewDescriptionTextField =
    QStringLiteral("VQX3AutomationErrorCenterRowViewDescriptionTextField");
inline const QString VQX3AutomationErrorNotificationViewIdentifier =
    QStringLiteral("VQX3AutomationErrorNotificationViewIdentifier");
// A row is named by its notification's type number.
inline const QString VQX3AutomationErrorCenterRowViewIdentifierFormat =
    QStringLiteral("VQX3AutomationErrorCenterRowView%ld");

class QLabel;
class VQX3ErrorNotificationView;
class VQX3ImageView;

// Told when the pointer enters or leaves a row of the error-center list.
class VQX3ErrorNotificationViewDelegate {
public:
    virtual ~VQX3ErrorNotificationViewDelegate() = default;
    virtual void mouseEnteredView(VQX3ErrorNotificationView*) {}
    virtual void mouseExitedView(VQX3ErrorNotificationView*) {}
};

// One row of the error-center list: an emblem (informational or error), the entry's
// styled text and, for an entry that offers an action, a chevron. The row lights up
// under the pointer and reports a press to its click handler.
class VQX3ErrorNotificationView : public VQX3HoverTracking<QWidget> {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ErrorNotificationView");
    static constexpr int EmblemLeft = 14;
    static constexpr int TextLeft = 44;
    static constexpr int TextTop = 12;

    explicit VQX3ErrorNotificationView(QWidget* parent = nullptr);

    void configureWithNotification(const VQX3ErrorNotificationPtr& notification, const QString& attributedDescription);
    static QString imageNameForErrorNotification(const VQX3ErrorNotificationPtr& notification);

    // The delegate outlives its rows (they are its children); nullptr for none.
    void setViewDelegate(VQX3ErrorNotificationViewDelegate* delegate) { m_viewDelegate = delegate; }
    void setClickHandler(std::function<void()> handler) { m_clickHandler = std::move(handler); }
    qint64 notificationTypeNumber() const { return m_notificationTypeNumber; }
    // Whether the entry the row last showed carried no data (its text and chevron are
    // then its type's alone).
    bool showedEntryWithoutData() const { return m_showedEntryWithoutData; }
    QLabel* descriptionTextField() const { return m_descriptionTextField; }
    VQX3ImageView* imgView() const { return m_imgView; }
    VQX3ImageView* chevronImgView() const { return m_chevronImgView; }
    bool isHighlighted() const { return hover(); }
    void mouseEntered() { handleMouseEntered(); }
    void mouseExited() { handleMouseExited(); }

protected:
    void hoverDidBegin() override;
    void hoverDidEnd() override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setBackgroundKey(const QString& key);
    void layoutParts();

    VQX3ErrorNotificationViewDelegate* m_viewDelegate = nullptr;
    std::function<void()> m_clickHandler;
    qint64 m_notificationTypeNumber = -1;
    bool m_actionable = false;
    bool m_showedEntryWithoutData = false;
    QLabel* m_descriptionTextField = nullptr;
    VQX3ImageView* m_imgView = nullptr;
    VQX3ImageView* m_chevronImgView = nullptr;
};
