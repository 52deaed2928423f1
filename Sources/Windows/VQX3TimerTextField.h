#pragma once

#include <QLabel>

inline const QString VQX3AutomationTimerTextFieldIdentifier = QStringLiteral("VQX3AutomationTimerTextFieldIdentifier");

// A text field for running durations (12:34, 1:02:03) whose width changes only when the
// number of characters does: every character counts as the font's widest digit and
// every ":" as the separator's width, so a proportional font does not make it jitter.
class VQX3TimerTextField : public QLabel {
public:
    inline static const QString ClassName = QStringLiteral("VQX3TimerTextField");
    static constexpr int Height = 20;

    explicit VQX3TimerTextField(QWidget* parent = nullptr);

    void setFont(const QFont& font);
    void setStringValue(const QString& text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    void setupCharWidths();
    double calculateMaxCharWidth() const;
    double calculateSeparatorWidth() const;
    qsizetype calculateNumberOfTimeSeparators() const;

    double maxCharWidth() const { return m_maxCharWidth; }
    void setMaxCharWidth(double width) { m_maxCharWidth = width; }
    double maxSeparatorWidth() const { return m_maxSeparatorWidth; }
    void setMaxSeparatorWidth(double width) { m_maxSeparatorWidth = width; }

protected:
    void changeEvent(QEvent* event) override;

private:
    double m_maxCharWidth = 0;
    double m_maxSeparatorWidth = 0;
};
