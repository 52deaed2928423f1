#pragma once

#include <QLabel>

// A one-line plain-text label that draws its text cut at the tail with "…" when its
// width is too small for it, so that a text never seems to run under the control next
// to it. text() stays the whole text (screen readers read it whole).
class VQX3ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit VQX3ElidedLabel(QWidget* parent = nullptr);
    // The text as drawn in the current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
