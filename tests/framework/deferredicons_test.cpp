// The menu bar's extension icon is read only when the button shows, and then looks exactly as
// the style's own icon does.
#include "framework/deferredicons.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QStyleFactory>
#include <memory>

namespace {

// Fusion, counting how often the extension icons are asked of it.
class CountingStyle : public QProxyStyle {
public:
    CountingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (which == SP_ToolBarHorizontalExtensionButton ||
            which == SP_ToolBarVerticalExtensionButton) {
            ++*m_extensionIcons;
        }
        return QProxyStyle::standardIcon(which, option, widget);
    }

    // Shared, so that the count outlives the style, which the application deletes.
    std::shared_ptr<int> m_extensionIcons = std::make_shared<int>(0);
};

// Fusion without the extension icons: shows that the pictures below hold the icon at all.
class NoExtensionIconStyle : public QProxyStyle {
public:
    NoExtensionIconStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (which == SP_ToolBarHorizontalExtensionButton) return QIcon();
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

class DeferredIconsTest : public ::testing::Test {
protected:
    ~DeferredIconsTest() override { QApplication::setStyle(QStyleFactory::create(m_before)); }

    // A window too narrow for its menus, so that the menu bar shows its extension button.
    static QImage NarrowWindowMenuBar() {
        QMainWindow window;
        for (const char* title : {"ファイル(&F)", "編集(&E)", "表示(&V)", "ヘルプ(&H)"}) {
            window.menuBar()->addMenu(QString::fromUtf8(title));
        }
        window.resize(90, 60);
        window.show();
        return window.menuBar()->grab().toImage();
    }

    const QString m_before = QApplication::style()->name();
};

TEST_F(DeferredIconsTest, TheIconIsReadWhenTheButtonShowsNotWhenTheMenuBarIsMade) {
    auto* counting = new CountingStyle;
    const std::shared_ptr<int> asked = counting->m_extensionIcons;
    QApplication::setStyle(new DeferredIconStyle(counting));

    {
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
        EXPECT_EQ(*asked, 0);
    }
    NarrowWindowMenuBar();
    EXPECT_EQ(*asked, 1);
}

TEST_F(DeferredIconsTest, TheButtonLooksAsTheStylesOwn) {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QImage own = NarrowWindowMenuBar();
    QApplication::setStyle(new DeferredIconStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    const QImage deferred = NarrowWindowMenuBar();
    QApplication::setStyle(new NoExtensionIconStyle);
    const QImage without = NarrowWindowMenuBar();

    ASSERT_FALSE(own.isNull());
    ASSERT_FALSE(own == without) << "the menu bar shows no extension icon to compare";
    EXPECT_TRUE(own == deferred) << "the extension button is drawn differently";
}

// On a screen of device pixel ratio 2 the button asks its icon for twice its size: the deferred
// icon answers with the style's own image of that size, sharp, not a small one scaled up.
TEST_F(DeferredIconsTest, AtDevicePixelRatio2TheIconIsTheStylesOwnSharpImage) {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    DeferredIconStyle deferred(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon own = fusion->standardIcon(which);
        const QIcon ours = deferred.standardIcon(which);
        for (const QSize size : {QSize(8, 8), QSize(16, 16)}) {
            SCOPED_TRACE(size.width());
            const QPixmap sharp = own.pixmap(size, 2.0);
            ASSERT_GT(sharp.width(), size.width()) << "the style has no larger image";
            const QPixmap drawn = ours.pixmap(size, 2.0);
            EXPECT_EQ(drawn.size(), sharp.size());
            EXPECT_EQ(drawn.devicePixelRatio(), sharp.devicePixelRatio());
            EXPECT_TRUE(drawn.toImage() == sharp.toImage());
        }
    }
}

TEST_F(DeferredIconsTest, InstallingKeepsTheChosenStyle) {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    InstallDeferredIconStyle();

    auto* installed = dynamic_cast<DeferredIconStyle*>(QApplication::style());
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed->baseStyle()->name().toLower(), QStringLiteral("windows"));
}

}  // namespace
