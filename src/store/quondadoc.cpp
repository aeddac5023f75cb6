#include "store/quondadoc.h"

CQuondaDoc::CQuondaDoc() {
    for (int i = 0; i < MAX_TASKS; ++i) {
        m_text[i].clear();
        m_state[i] = TASK_OPEN;
        m_mark[i] = 0;
        m_showTime[i] = 0;
        m_time[i] = CTime(0);
        m_doneTime[i] = CTime(0);
    }
    m_count = 0;
}

bool CQuondaDoc::OnNewDocument() { return CDocument::OnNewDocument(); }
