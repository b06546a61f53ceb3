#pragma once
// The messages the framework raises on behalf of the program, by id.
#include "errors/MessageTable.h"

#include <QByteArray>
#include <vector>

namespace hal {

namespace msg {
// Message ids of the standard table (32 is not used).
enum Id : quint16 {
    RetrievalError = 1,
    AccessDenied = 2,
    AddAnother = 3,
    InsertError = 4,
    AddNewRecord = 5,
    CloseError = 6,
    RecordChanged = 7,
    RecordChangedRedisplay = 8,
    RecordChangedOrDeleted = 9,
    ConfirmCancel = 10,
    ConfirmDelete = 11,
    CreateError = 12,
    DeleteError = 13,
    NoDeleteForm = 14,
    DuplicateKey = 15,
    NotInFile = 16,
    NotInList = 17,
    OutOfRange = 18,
    NotLower = 19,
    NotHigher = 20,
    LoadError = 21,
    ParserNextRecord = 22,
    NoInsertForm = 23,
    TransactionError = 24,
    NoRecords = 25,
    OpenError = 26,
    ProcedureUndefined = 27,
    UpdateError = 28,
    KeyRebuildError = 29,
    InvalidKey = 30,
    RecordHeld = 31,
    RestrictDelete = 33,
    RestrictUpdate = 34,
    AutoNumberFailed = 35,
    RetryDelete = 36,
    RetryUpdate = 37,
    SaveChanges = 38,
    BeginningOfFile = 39,
    EndOfFile = 40,
    NoUpdateForm = 41,
    UsedBeforeOpen = 42,
    ViewOpenError = 43,
    UnsupportedQbeColumn = 44,
    SmtpError = 45,
    NntpError = 46,
    WinsockError = 47,
    ParserQueue = 48,
    ParserInvalidFile = 49,
    ParserInvalidControl = 50,
    ParserMissingId = 51,
    ReportCommentError = 52,
    ReportUnknownProperty = 53,
};
}  // namespace msg

// The standard table as entries, and in the packed form the error manager loads at start-up.
const std::vector<MessageEntry>& standardMessageEntries();
QByteArray standardMessagesPacked();

}  // namespace hal
