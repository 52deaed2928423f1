#pragma once

#include "Sources/Toolkit/VQX3DrawnViews.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

class VQX3HoverButton;

// The settings window itself: its identifier (alerts of the settings name it as their
// host), its title and its background. It takes the keyboard like any window.
class VQX3ConfigurationWindow : public QWidget {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConfigurationWindow");

    explicit VQX3ConfigurationWindow(QWidget* parent = nullptr);
};

// The view controller's root view: both lists, the header and its Done and Back buttons.
class VQX3ConfigurationView : public QWidget {
public:
    explicit VQX3ConfigurationView(QWidget* parent = nullptr) : QWidget(parent) {}

    VQX3HoverButton* doneButton() const { return m_doneButton; }
    VQX3HoverButton* backButton() const { return m_backButton; }
    void setDoneButton(VQX3HoverButton* button) { m_doneButton = button; }
    void setBackButton(VQX3HoverButton* button) { m_backButton = button; }

private:
    QPointer<VQX3HoverButton> m_doneButton;
    QPointer<VQX3HoverButton> m_backButton;
};

// The right pane's header: the screen's title over at most two lines, the last one cut
// with an ellipsis when the title is longer, and the line under it.
class VQX3ConfigurationViewWithSettings : public QWidget {
public:
    explicit VQX3ConfigurationViewWithSettings(QWidget* parent = nullptr);

    QLabel* configurationTitleLabel() const { return m_configurationTitleLabel; }
    VQX3LineView* lineView() const { return m_lineView; }
    void setLineView(VQX3LineView* line) { m_lineView = line; }
    // Shows the title (the whole text stays the label's accessible name) and the line.
    void setTitle(const QString& title);
    QString title() const { return m_title; }

    // The text as it fits in the width over at most that many lines, words wrapped and
    // the last line that fits ending in an ellipsis when some of it is left over.
    static QString fittedTitle(const QString& title, const QFont& font, int width, int maximumLines = 2);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refit();

    QPointer<QLabel> m_configurationTitleLabel;
    QPointer<VQX3LineView> m_lineView;
    QString m_title;
};
