#include "VQX3AnimatedEmojisViewController.h"

#include "VQX3AnimatedEmojiCollectionItem.h"
#include "VQX3AnimatedEmojisHelper.h"

#include "Platform/Foundation/Localization.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

VQX3AnimatedEmojisViewController::VQX3AnimatedEmojisViewController(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 10);
    layout->setSpacing(2);
    m_close = new QPushButton(QStringLiteral("\u2715"), this);
    m_close->setObjectName(VQX3AutomationQIBAnimatedEmojiCloseIdentifier);
    m_close->setAccessibleName(VQX3LocalizedString("VQX3QIBAnimatedEmojiClose", "Close"));
    m_close->setFlat(true);
    m_close->setFixedSize(20, 20);
    connect(m_close, &QPushButton::clicked, this, [this] { closeButtonClicked(); });
    layout->addWidget(m_close, 0, Qt::AlignRight);
    m_grid = new QGridLayout;
    m_grid->setSpacing(0);
    layout->addLayout(m_grid);
}

void VQX3AnimatedEmojisViewController::setEmojisDict(const QVariantMap& emojisDict) {
    m_emojisDict = emojisDict;
    reloadData();
}

void VQX3AnimatedEmojisViewController::setEmojisSortedList(const QStringList& emojisSortedList) {
    m_emojisSortedList = emojisSortedList;
    reloadData();
}

void VQX3AnimatedEmojisViewController::reloadData() {
    while (QLayoutItem* item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int index = 0; index < numberOfItems(); ++index) {
        const QString key = m_emojisSortedList.at(index);
        auto* item = new VQX3AnimatedEmojiCollectionItem(index, key, this);
        // The grid always shows still pictures; a key without an image has an empty cell.
        const QVariant imageName = m_emojisDict.value(key);
        item->setImage(VQX3AnimatedEmojisHelper::retrieveStaticAnimojiFromImageName(
            imageName.isValid() ? imageName.toString() : QString()));
        connect(item, &QToolButton::clicked, this, [this, index] { didSelectItemAtIndex(index); });
        m_grid->addWidget(item, index / Columns, index % Columns);
    }
    adjustSize();
}

void VQX3AnimatedEmojisViewController::didSelectItemAtIndex(int index) {
    if (index < 0 || index >= numberOfItems()) {
        return;
    }
    if (m_completionHandler) {
        // The handler may close the picker and with it this view: keep a copy.
        auto handler = m_completionHandler;
        handler(m_emojisSortedList.at(index));
    }
}

void VQX3AnimatedEmojisViewController::closeButtonClicked() {
    if (m_completionHandler) {
        auto handler = m_completionHandler;
        handler(QString());
    }
}

void VQX3AnimatedEmojisViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), CornerRadius, CornerRadius);
    // White in every theme: the emojis are drawn for a white ground.
    painter.fillPath(path, QColor(Qt::white));
}
