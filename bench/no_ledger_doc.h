// NoLedgerDoc: the task table with no ledger, the baseline the ledger's cost is measured against:
// its reads and saves skip every step the ledger adds.
#pragma once

#include <QString>
#include <memory>

#include "store/quondadoc.h"

class NoLedgerDoc : public CQuondaDoc {
protected:
    std::unique_ptr<CDocument> CreateBlank() const override {
        return std::make_unique<NoLedgerDoc>();
    }
    void OnFileRead(const QString&) override {}
    void OnFileReplacing(const QString&) override {}
    void OnFileReplaced(const QString&, bool) override {}
};
