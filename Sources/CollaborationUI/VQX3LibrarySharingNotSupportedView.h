#pragma once

#include <QWidget>

class QLabel;

inline const QString VQX3AutomationLibrarySharingNotSupportedViewTextOverlayViewIdentifier =
    QStringLiteral("VQX3AutomationLibrarySharingNotSupportedViewTextOverlayViewIdentifier");
inline const QString VQX3AutomationLibrarySharingNotSupportedViewExclamationMarkViewIdentifier =
    QStringLiteral("VQX3AutomationLibrarySharingNotSupportedViewExclamationMarkViewIdentifier");
inline const QString VQX3AutomationLibrarySharingNotSupportedViewMessageFirstLineIdentifier =
    QStringLiteral("VQX3AutomationLibrarySharingNotSupportedViewMessageFirstLineIdentifier");
inline const QString VQX3AutomationLibrarySharingNotSupportedViewMessageSecondLineIdentifier =
    QStringLiteral("VQX3AutomationLibrarySharingNotSupportedViewMessageSecondLineIdentifier");

// The dark panel of a library sharing, which this client cannot show: who shares it and
// a hint to ask for another kind of sharing, the name in bold.
class VQX3LibrarySharingNotSupportedView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3LibrarySharingNotSupportedView");

    explicit VQX3LibrarySharingNotSupportedView(const QString& presenterName, QWidget* parent = nullptr);

    QString presenterName() const { return m_presenterName; }
    QLabel* exclamationMarkView() const { return m_emblem; }
    QLabel* messageFirstLine() const { return m_firstLine; }
    QLabel* messageSecondLine() const { return m_secondLine; }

    // Pure: the format filled with the name, as rich text with the first occurrence of
    // the name bold; the text itself is escaped.
    static QString messageMarkup(const QString& format, const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_presenterName;
    QLabel* m_emblem = nullptr;
    QLabel* m_firstLine = nullptr;
    QLabel* m_secondLine = nullptr;
};
