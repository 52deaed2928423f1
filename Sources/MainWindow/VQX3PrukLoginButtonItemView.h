#pragma once

#include "Sources/Toolkit/VQX3LinkLabel.h"
#include "Sources/Toolkit/VQX3SectionViews.h"

#include <QImage>
#include <QPointer>
#include <QString>

#include <memory>

inline const QString VQX3AutomationPrukLoginButtonItemViewDescriptionLabelIdentifier =
    QStringLiteral("VQX3AutomationPrukLoginButtonItemViewDescriptionLabelIdentifier");
inline const QString VQX3AutomationPrukLoginButtonItemViewIdentifier =
    QStringLiteral("VQX3AutomationPrukLoginButtonItemViewIdentifier");

// The dashboard row that invites the user to sign in to the cloud service: the title
// in the theme's red, a line of description under it and an icon; the whole row is
// one button (a press, Return, Enter or Space, or a screen reader's press) that goes to
// its delegate.
class VQX3PrukLoginButtonItemView : public VQX3LabelButtonItemView {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3PrukLoginButtonItemView");

    // A missing title or description shows "Unknown".
    static VQX3PrukLoginButtonItemView* viewWithTitle(const QString& title, const QString& description,
                                                      const QImage& image,
                                                      std::weak_ptr<VQX3MouseClickHandlerViewDelegate> delegate);
    static VQX3PrukLoginButtonItemView* viewWithTitle(const QString& title, const QImage& image,
                                                      std::weak_ptr<VQX3MouseClickHandlerViewDelegate> delegate);
    explicit VQX3PrukLoginButtonItemView(QWidget* parent = nullptr);

    VQX3LinkLabel* descriptionLabel() const { return m_descriptionLabel; }
    void setDescriptionLabel(VQX3LinkLabel* label) { m_descriptionLabel = label; }
    // What a press does: tells the delegate.
    void press();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<VQX3LinkLabel> m_descriptionLabel;
    std::weak_ptr<VQX3MouseClickHandlerViewDelegate> m_clickDelegate;
};
