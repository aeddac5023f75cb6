// DeferredIconStyle: the application's own style, except that the tool bar extension icons are
// read the first time they are drawn or measured instead of when they are asked for.
#pragma once

#include <QProxyStyle>

// Every menu bar asks its style for the extension button's icon when it is made, and Qt reads
// that image by asking every image plugin whether it reads PNG first: four libraries and their
// dependencies loaded before the first window can show, for a button that appears only when
// the menus no longer fit across the window.
class DeferredIconStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// Puts DeferredIconStyle over the style the application has chosen (by -style, the
// environment or the desktop), made anew by its name. A style that has no name is left alone.
void InstallDeferredIconStyle();
