#pragma once

#include "VQX3MouseViews.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

class QVBoxLayout;
class VQX3DecoratedView;
class VQX3ImageView;
class VQX3LinkLabel;

// The grey strip on top of a tab section: an icon followed directly by a white title.
class VQX3ContentTabSectionHeaderView : public QWidget {
    Q_OBJECT
public:
    inline static const int HorizontalPadding = 4;
    // No title shows the empty text.
    explicit VQX3ContentTabSectionHeaderView(const QImage& image = QImage(), const QString& title = QString(),
                                             QWidget* parent = nullptr);

    VQX3ImageView* imageView() const { return m_imageView; }
    VQX3LinkLabel* titleLabel() const { return m_titleLabel; }
    QString title() const;
    void setTitle(const QString& title);
    QImage image() const;
    // A null image shows an empty one.
    void setImage(const QImage& image);

private:
    void setUpViews();
    void setUpConstraints();
    VQX3ImageView* m_imageView = nullptr;
    VQX3LinkLabel* m_titleLabel = nullptr;
};

// A vertical section of a tab page: an optional header on top of a stack of content
// views, all at the top of the section.
class VQX3ContentTabSectionView : public QWidget {
    Q_OBJECT
public:
    // A section made without a header ignores setHeaderHidden.
    explicit VQX3ContentTabSectionView(bool withHeader = true, QWidget* parent = nullptr);

    VQX3ContentTabSectionHeaderView* headerView() const { return m_headerView; }
    QVBoxLayout* containerStackView() const { return m_stack; }
    // The views of the stack in order, the header first while it is shown.
    QList<QWidget*> arrangedSubviews() const;

    // The header and an absent view are never content.
    void addContentView(QWidget* view);
    void removeContentView(QWidget* view);
    // Every content view goes; the header stays.
    void removeAllContentViews();
    double contentViewSpacing() const;
    void setContentViewSpacing(double spacing);
    bool headerHidden() const { return m_headerHidden; }
    void setHeaderHidden(bool hidden);
    void updateHeaderHidden();

private:
    bool inStack(QWidget* view) const;
    bool m_headerHidden = false;
    QPointer<VQX3ContentTabSectionHeaderView> m_headerView;
    QVBoxLayout* m_stack = nullptr;
};

// A title centred in a speech bubble, 15 points below its top and above its bottom.
class VQX3TitleView : public QWidget {
    Q_OBJECT
public:
    inline static const int TitleVerticalPadding = 15;
    explicit VQX3TitleView(QWidget* parent = nullptr);

    VQX3DecoratedView* bubbleView() const { return m_bubble; }
    VQX3LinkLabel* titleLabel() const { return m_titleLabel; }
    QString title() const;
    void setTitle(const QString& title);
    QFont titleFont() const;
    void setTitleFont(const QFont& font);

private:
    void setUpViews();
    VQX3DecoratedView* m_bubble = nullptr;
    VQX3LinkLabel* m_titleLabel = nullptr;
};

// A clickable row with a title and an icon; every press in it goes to the delegate.
class VQX3LabelButtonItemView : public VQX3MouseClickHandlerView {
    Q_OBJECT
public:
    // No title shows "Unknown" in the user's language.
    static VQX3LabelButtonItemView* viewWithTitle(const QString& title, const QImage& image,
                                                  std::weak_ptr<VQX3MouseClickHandlerViewDelegate> delegate);
    explicit VQX3LabelButtonItemView(QWidget* parent = nullptr);

    VQX3LinkLabel* titleLabel() const { return m_titleLabel; }
    VQX3ImageView* icon() const { return m_icon; }

private:
    VQX3LinkLabel* m_titleLabel = nullptr;
    VQX3ImageView* m_icon = nullptr;
};

// A row with a title and a value.
class VQX3LabelWithValueView : public QWidget {
    Q_OBJECT
public:
    // An absent title or value shows "Unknown" in the user's language.
    static VQX3LabelWithValueView* viewWithTitle(const QString& title, const QString& value);
    explicit VQX3LabelWithValueView(QWidget* parent = nullptr);

    VQX3LinkLabel* titleLabel() const { return m_titleLabel; }
    VQX3LinkLabel* valueLabel() const { return m_valueLabel; }

private:
    VQX3LinkLabel* m_titleLabel = nullptr;
    VQX3LinkLabel* m_valueLabel = nullptr;
};
