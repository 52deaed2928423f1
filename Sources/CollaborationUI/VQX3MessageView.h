#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QVariantAnimation;

inline const QString VQX3AutomationMessageViewIdentifier = QStringLiteral("VQX3AutomationMessageViewIdentifier");
inline const QString VQX3AutomationMessageViewTitleTextFieldIdentifier =
    QStringLiteral("VQX3AutomationMessageViewTitleTextFieldIdentifier");
inline const QString VQX3AutomationMessageViewMessageTextFieldIdentifier =
    QStringLiteral("VQX3AutomationMessageViewMessageTextFieldIdentifier");

// The banner over a collaboration's content: a title and a message, each only when
// given, centred in white on a blue-grey ground.
class VQX3MessageView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3MessageView");
    static constexpr int Margin = 10;

    VQX3MessageView(const QString& title, const QString& message, QWidget* parent = nullptr);

    QLabel* titleTextField() const { return m_titleField; }
    QLabel* messageTextField() const { return m_messageField; }
    // Changes nothing when the banner was made without that text.
    void setTitle(const QString& title);
    void setMessage(const QString& message);
    // 0 transparent to 1 opaque.
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    // Animates the opacity to the value (shown while above 0).
    void fadeTo(double opacity);
    static constexpr int FadeMs = 250;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_titleField = nullptr;
    QLabel* m_messageField = nullptr;
    double m_opacity = 1.0;
    QPointer<QVariantAnimation> m_fade;
};
