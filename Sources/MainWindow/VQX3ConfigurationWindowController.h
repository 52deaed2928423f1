#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QWidget;

// The settings window. Its settings model and views come with the settings window
// itself; for now it opens, names the category it was asked for and closes, and the
// window manager finds it by its identifier.
class VQX3ConfigurationWindowController : public QObject {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConfigurationWindowController");

    VQX3ConfigurationWindowController();
    ~VQX3ConfigurationWindowController() override;

    // Shows the window at the category and subcategory (empty for the first) for the
    // application mode. The completion handler runs once, when the window closes.
    void showWindow(const QString& categoryKey, const QString& subcategoryKey, std::optional<int> applicationMode,
                    std::function<void()> completionHandler);
    void close();
    QWidget* window() const;
    bool isVisible() const;
    QString selectedCategoryKey() const { return m_categoryKey; }
    QString selectedSubcategoryKey() const { return m_subcategoryKey; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<QWidget> m_window;
    QLabel* m_category = nullptr;
    QString m_categoryKey;
    QString m_subcategoryKey;
    std::function<void()> m_completion;
};
