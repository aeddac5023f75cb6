#include "store/quondadoc.h"

#include <utility>

#include "framework/archive.h"

CQuondaDoc::CQuondaDoc() {
    MakeBlank();
}

void CQuondaDoc::MakeBlank() {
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

bool CQuondaDoc::IsBlank() const {
    if (m_count != 0) return false;
    for (int i = 0; i < MAX_TASKS; ++i) {
        if (!m_text[i].empty() || m_state[i] != TASK_OPEN || m_mark[i] != 0 ||
            m_showTime[i] != 0 || m_time[i].GetTime() != 0 || m_doneTime[i].GetTime() != 0) {
            return false;
        }
    }
    return true;
}

void CQuondaDoc::DeleteContents() {
    m_count = 0;
}

void CQuondaDoc::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_count;
        for (int i = 0; i < m_count; ++i) {
            ar << m_text[i] << m_time[i] << m_showTime[i] << m_mark[i] << m_state[i]
               << m_doneTime[i];
        }
        return;
    }
    int count;
    ar >> count;
    // No table holds such a count: refused like a file that ends early.
    if (count < 0 || count > MAX_TASKS) {
        throw CArchiveException(CArchiveException::Cause::EndOfFile);
    }
    m_count = count;
    for (int i = 0; i < count; ++i) {
        ar >> m_text[i] >> m_time[i] >> m_showTime[i] >> m_mark[i] >> m_state[i] >> m_doneTime[i];
    }
}

std::unique_ptr<CDocument> CQuondaDoc::CreateBlank() const {
    return std::make_unique<CQuondaDoc>();
}

void CQuondaDoc::TakeContents(CDocument& loaded) {
    auto& from = static_cast<CQuondaDoc&>(loaded);
    for (int i = 0; i < from.m_count; ++i) {
        m_text[i] = std::move(from.m_text[i]);
        m_state[i] = from.m_state[i];
        m_mark[i] = from.m_mark[i];
        m_showTime[i] = from.m_showTime[i];
        m_time[i] = from.m_time[i];
        m_doneTime[i] = from.m_doneTime[i];
    }
    m_count = from.m_count;
}
