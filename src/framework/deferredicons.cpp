#include "framework/deferredicons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QWidget>

namespace {

// An icon that asks its style for the real one only when something needs its images; from then
// on it answers as the real icon does.
class DeferredStandardIcon : public QIconEngine {
public:
    DeferredStandardIcon(QStyle* style, QStyle::StandardPixmap which, const QWidget* widget)
        : m_style(style), m_which(which), m_widget(const_cast<QWidget*>(widget)) {}

    QIconEngine* clone() const override { return new DeferredStandardIcon(*this); }
    QString key() const override { return QStringLiteral("DeferredStandardIcon"); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // QIcon has aligned rect to the actual size already; centring inside it changes nothing.
        Loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Loaded().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Loaded().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // size is in device pixels here; QIcon wants it in the icon's own units.
        return Loaded().pixmap(size / scale, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Loaded().availableSizes(mode, state);
    }
    QString iconName() override { return Loaded().name(); }
    bool isNull() override { return Loaded().isNull(); }

private:
    const QIcon& Loaded() {
        if (!m_loaded) {
            m_loaded = true;
            // The style may have been replaced since; the application's present one answers then.
            QStyle* style = m_style != nullptr ? m_style.data() : QApplication::style();
            m_icon = style->standardIcon(m_which, nullptr, m_widget);
        }
        return m_icon;
    }

    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_which;
    QPointer<QWidget> m_widget;
    bool m_loaded = false;
    QIcon m_icon;
};

}  // namespace

QIcon DeferredIconStyle::standardIcon(StandardPixmap which, const QStyleOption* option,
                                      const QWidget* widget) const {
    const bool extension =
        which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton;
    // With an option the icon may depend on what it holds, which is gone by the time it is read.
    if (!extension || option != nullptr) return QProxyStyle::standardIcon(which, option, widget);
    return QIcon(new DeferredStandardIcon(baseStyle(), which, widget));
}

void InstallDeferredIconStyle() {
    const QString name = QApplication::style()->name();
    if (name.isEmpty()) return;
    QStyle* base = QStyleFactory::create(name);
    if (base == nullptr) return;
    QApplication::setStyle(new DeferredIconStyle(base));
}
