// CFormView: a view of a document built from a form template: the template's controls on a form
// that scrolls when the view is smaller than the form's designed size. Size changes of the
// visible area reach OnSize; numbered message timers reach OnTimer.
#pragma once

#include <QScrollArea>
#include <map>

class CDocument;
class CFrameWnd;
class QTimer;
struct DialogTemplate;

// The form template numbered id among the registered resources; null when there is none.
const DialogTemplate* FindFormTemplate(int id);

class CFormView : public QScrollArea {
    Q_OBJECT
public:
    CFormView(int templateId, CDocument* document, QWidget* parent = nullptr);
    ~CFormView() override;

    // Prepares the view for its document: binds the controls on the first call.
    virtual void OnInitialUpdate();
    // The document's contents were replaced (its file changed outside and was read again): the
    // view shows them anew. The base does nothing.
    virtual void OnUpdate() {}

    // The control numbered id, or null.
    QWidget* GetDlgItem(int id) const;
    CDocument* GetDocument() const { return m_document; }
    // The frame window the view sits in, or null.
    CFrameWnd* GetParentFrame() const;
    // The size of the visible area of the form, in pixels.
    QSize GetClientSize() const;
    // The form's designed size in pixels: the scroll range.
    QSize GetDesignedSize() const;
    // The form does not shrink below size either, for a view whose controls need more room
    // than the designed size: below it the scroll bars take over.
    void SetMinimumFormSize(const QSize& size);

    // Arms timer id to call OnTimer every period milliseconds; a timer already armed takes the
    // new period and starts counting again.
    void SetTimer(int id, int period);
    void KillTimer(int id);
    // The period of timer id, or 0 when it is not armed.
    int GetTimerPeriod(int id) const;

protected:
    // Binds control members to their controls.
    virtual void DoDataExchange() {}
    // The visible area is now cx x cy pixels.
    virtual void OnSize(int cx, int cy);
    virtual void OnTimer(int id);

    template <class Control>
    void BindControl(int id, Control*& member) {
        member = qobject_cast<Control*>(GetDlgItem(id));
        Q_ASSERT(member != nullptr);
    }

    void resizeEvent(QResizeEvent* event) override;

private:
    CDocument* m_document;
    QWidget* m_form;
    QSize m_designedSize;
    std::map<int, QTimer*> m_timers;
    bool m_bound = false;
};
