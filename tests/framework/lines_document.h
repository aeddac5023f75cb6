// A document of text lines, the least a document can hold, for testing the framework's open,
// save and follow steps without any program's document: a count, then each line.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "framework/cstring.h"
#include "framework/document.h"

class CLinesDoc : public CDocument {
public:
    // A larger count is taken for damage, as a program refuses a table it cannot hold.
    static constexpr int kMaxLines = 100;

    std::vector<CString> m_lines;

    void DeleteContents() override { m_lines.clear(); }
    void Serialize(CArchive& ar) override;

protected:
    std::unique_ptr<CDocument> CreateBlank() const override;
    void TakeContents(CDocument& loaded) override;
};

// A document of these lines, in order.
std::unique_ptr<CLinesDoc> LinesOf(std::initializer_list<const char*> lines);
