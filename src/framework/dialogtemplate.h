// Dialog templates as the resource tables give them: caption, client size, font and controls,
// measured in dialog units, and the building of those controls as Qt widgets. A dialog unit is
// a quarter of the font's average character width across, an eighth of its height down.
#pragma once

#include <QRect>
#include <QSize>
#include <vector>

class QFont;
class QLabel;
class QString;
class QWidget;

// Static is a left-aligned text; Icon shows the icon resource whose number is its text.
enum class ControlKind { DefPushButton, PushButton, Edit, AutoCheckBox, ListBox, Static, Icon };

// Styles of a control, combined with |. Qt's edits always scroll sideways and its lists never
// round their height to whole rows, so those two styles need no flag.
namespace ControlStyle {
constexpr unsigned TabStop = 1u << 0;
constexpr unsigned Border = 1u << 1;
constexpr unsigned VScroll = 1u << 2;
constexpr unsigned Sort = 1u << 3;
constexpr unsigned CenterVertical = 1u << 4;  // a static text centred top to bottom
constexpr unsigned ModelData = 1u << 5;       // a list box whose rows its owner's model gives
constexpr unsigned Password = 1u << 6;        // an edit that shows a mark for each character
}  // namespace ControlStyle

struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* text;  // UTF-8
    int x, y, cx, cy;
    unsigned style;
    // What a screen reader calls the control (UTF-8); null leaves it to the control's own text,
    // which a button, a captioned check box or a label has and a list, a field, a bare check box
    // or an icon has not.
    const char* accessibleName = nullptr;
};

struct DialogTemplate {
    int id;
    const char* caption;  // UTF-8
    int cx, cy;           // the client area; the platform places the dialog
    const char* fontFace;
    int fontPointSize;
    std::vector<ControlTemplate> controls;  // in tab order
};

// The dialog template numbered id among the registered resources; null when there is none.
const DialogTemplate* FindDialogTemplate(int id);

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    QSize MapSize(int cx, int cy) const;
    QRect MapRect(int x, int y, int cx, int cy) const;

private:
    int m_baseX;  // the average character width, in pixels
    int m_baseY;  // the character height, in pixels
};

// Creates the control as a child of parent, named by its number and placed by its template. A
// label given an accessible name keeps its text as the accessible description, so that a reader
// says both.
QWidget* CreateControl(const ControlTemplate& control, const DialogUnits& units, QWidget* parent);

// Changes the text of a label made by CreateControl, its accessible description with it when the
// label has a name of its own.
void SetStaticText(QLabel* label, const QString& text);
