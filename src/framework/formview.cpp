/*
 * Builds a scrollable form from a template and gives derived views numbered access to its controls
 * and timers. The constructor creates the controls, and the first OnInitialUpdate binds them
 * through DoDataExchange, later calls leaving the bindings alone. Viewport resizes arrive in
 * resizeEvent and go on to OnSize, while each timeout goes to OnTimer with its id.
 */
#include "framework/formview.h"

#include <QFont>
#include <QResizeEvent>
#include <QTimer>

#include "framework/dialogtemplate.h"
#include "framework/fonts.h"
#include "framework/framewnd.h"
#include "framework/resourcetables.h"

const DialogTemplate* FindFormTemplate(int id) {
    return FindResource(RegisteredResources().forms, id);
}

CFormView::CFormView(int templateId, CDocument* document, QWidget* parent)
    : QScrollArea(parent), m_document(document), m_form(new QWidget) {
    setFrameShape(QFrame::NoFrame);
    // The form follows the visible area but never shrinks below its designed size; below that
    // the scroll bars take over.
    setWidgetResizable(true);

    const DialogTemplate* form = FindFormTemplate(templateId);
    Q_ASSERT(form != nullptr);
    if (form != nullptr) {
        // The font is set first because the dialog units are measured from it, and they turn the
        // template's size and control positions into pixels.
        setFont(TemplateFont(form->fontFace, form->fontPointSize));
        const DialogUnits units(font());
        m_designedSize = units.MapSize(form->cx, form->cy);
        m_form->setMinimumSize(m_designedSize);
        for (const ControlTemplate& control : form->controls) CreateControl(control, units, m_form);
    }
    setWidget(m_form);
}

CFormView::~CFormView() = default;

void CFormView::OnInitialUpdate() {
    if (!m_bound) {
        DoDataExchange();
        m_bound = true;
    }
}

// A control is looked up by its object name, the id in decimal, among the form's direct children
// only.
QWidget* CFormView::GetDlgItem(int id) const {
    return m_form->findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

CFrameWnd* CFormView::GetParentFrame() const {
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<CFrameWnd*>(w)) return frame;
    }
    return nullptr;
}

QSize CFormView::GetClientSize() const {
    return viewport()->size();
}

QSize CFormView::GetDesignedSize() const {
    return m_designedSize;
}

// The larger of each dimension wins: a 400x300 design asked for 500x200 gets 500x300. Each call
// starts from the designed size, so a later, smaller request lowers the minimum again.
void CFormView::SetMinimumFormSize(const QSize& size) {
    m_form->setMinimumSize(m_designedSize.expandedTo(size));
}

void CFormView::SetTimer(int id, int period) {
    // A new id gets a null slot here, filled once; a stopped timer is reused, so its timeout stays
    // connected only once.
    QTimer*& timer = m_timers[id];
    if (timer == nullptr) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { OnTimer(id); });
    }
    timer->start(period);
}

void CFormView::KillTimer(int id) {
    const auto found = m_timers.find(id);
    if (found != m_timers.end()) found->second->stop();
}

int CFormView::GetTimerPeriod(int id) const {
    const auto found = m_timers.find(id);
    if (found == m_timers.end() || !found->second->isActive()) return 0;
    return found->second->interval();
}

void CFormView::OnSize(int, int) {}

void CFormView::OnTimer(int) {}

// Reaches here for every size change of the visible area, also when a scroll bar comes or goes.
void CFormView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    const QSize client = GetClientSize();
    OnSize(client.width(), client.height());
}
