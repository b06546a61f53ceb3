#pragma once
// The result of an internal store step: a StoreError code, the text for the error manager and,
// behind EngineError, the engine's own result code. Handles keep their last failure as the
// record-store contract asks; the helpers behind them hand failures back as a Status.
#include "store/StoreError.h"

#include <QString>
#include <utility>

namespace hal::store {

struct Status {
    int code = Ok;
    QString text;
    int engine = 0;  // the engine's result code, 0 when the failure is our own

    Status() = default;
    Status(int c, QString t, int e = 0) : code(c), text(std::move(t)), engine(e) {}

    bool ok() const { return code == Ok; }
    explicit operator bool() const { return ok(); }
};

}  // namespace hal::store
