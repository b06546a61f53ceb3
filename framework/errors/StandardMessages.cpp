/*
 * Defines the built-in framework message table as constant rows, one per msg::Id, each giving a
 * severity level, a title and a text with placeholders such as %File, %ErrorText, %Field, %Message
 * and %Key. standardMessageEntries turns the rows into MessageEntry values once, on its first
 * call. standardMessagesPacked passes that same cached list to MessageTable::pack, so the entry
 * list and the packed bytes come from the same rows.
 */
#include "errors/StandardMessages.h"

#include "errors/Level.h"

namespace hal {
namespace {

// One table row; kRows holds 52 of them in ascending id order, one for each enumerator of msg::Id,
// which is why id 32 has no row.
struct Row {
    // Id from msg::Id, whose enumerators are quint16; each appears exactly once in kRows.
    msg::Id id;
    // Severity of the message, turned into its numeric code by levelCode when the entries are
    // built.
    Level level;
    // Title and text point at string literals that live for the whole program, so a Row owns no
    // memory and copying one copies only pointers.
    const char* title;
    const char* text;
};

// clang-format off
const Row kRows[] = {
    {msg::RetrievalError, Level::Notify, "Record Retrieval Error",
     "Error: (%ErrorText) attempting to access a record from the %File file.  Returning to previous window."},
    {msg::AccessDenied, Level::Notify, "Access Denied",
     "Could not get write access to %File so trying read-only."},
    {msg::AddAnother, Level::User, "Record Added",
     "This record has been added to the file. Do you want to add another record?"},
    {msg::InsertError, Level::Notify, "Record Insert Error",
     "An error was experienced during the creation of a record.|File: %File|Error: %ErrorText."},
    {msg::AddNewRecord, Level::Notify, "Add New Record?",
     "Record match not found, do you wish to add a new one?"},
    {msg::CloseError, Level::Notify, "File Access Error",
     "File %File could not be closed.  Error: %ErrorText."},
    {msg::RecordChanged, Level::Notify, "Record Was Not Updated",
     "This record was changed by another station."},
    {msg::RecordChangedRedisplay, Level::Notify, "Record Was Not Updated",
     "This record was changed by another station. Those changes will now be displayed. Use the Ditto Button or Ctrl+H to recall your changes."},
    {msg::RecordChangedOrDeleted, Level::Notify, "Record Retrieval Error",
     "This record was changed or deleted by another station.|Error: (%ErrorText) attempting to access a record from the %File file."},
    {msg::ConfirmCancel, Level::User, "Changes will be lost!",
     "Are you sure you want to cancel?"},
    {msg::ConfirmDelete, Level::User, "Confirm Delete",
     "Are you sure you want to delete the highlighted record?"},
    {msg::CreateError, Level::Fatal, "File Creation Error",
     "Error: (%ErrorText) creating %File."},
    {msg::DeleteError, Level::Notify, "Record was not deleted",
     "An error (%ErrorText) was experienced when deleting a record from the %File file."},
    {msg::NoDeleteForm, Level::Notify, "Invalid Request",
     "This form cannot be used to delete a record"},
    {msg::DuplicateKey, Level::Notify, "Creates Duplicate",
     "This record cannot be added, as it would create a duplicate entry in the file"},
    {msg::NotInFile, Level::Notify, "Field contents error",
     "The value of %Field must be found in the %Message file."},
    {msg::NotInList, Level::Notify, "Value Error",
     "The value of %Field must be in the list : %Message."},
    {msg::OutOfRange, Level::Notify, "Range Error",
     "The value of %Field must be in range %Message."},
    {msg::NotLower, Level::Notify, "Range Error",
     "The value of %Field must be lower than %Message."},
    {msg::NotHigher, Level::Notify, "Range Error",
     "The value of %Field must be higher than %Message."},
    {msg::LoadError, Level::Notify, "File Load Error",
     "%File File Load Error.  Error: %ErrorText."},
    {msg::ParserNextRecord, Level::Fatal, "WMF Parser Error",
     "Get next record from file %File failed."},
    {msg::NoInsertForm, Level::Notify, "Invalid Request",
     "This form cannot be used to insert a record"},
    {msg::TransactionError, Level::Notify, "Transaction cancelled",
     "Error: (%ErrorText) attempting to frame the transaction on %File."},
    {msg::NoRecords, Level::Notify, "No Records",
     "There are no records available to process."},
    {msg::OpenError, Level::Fatal, "File Access Error",
     "File %File could not be opened.  Error: %ErrorText."},
    {msg::ProcedureUndefined, Level::Notify, "Procedure not defined",
     "The Procedure %Message has not been defined."},
    {msg::UpdateError, Level::Notify, "Record was not updated",
     "An error (%ErrorText) was experienced when making changes to the %File file."},
    {msg::KeyRebuildError, Level::Fatal, "Key was not built",
     "Error: (%ErrorText) repairing key for %File."},
    {msg::InvalidKey, Level::Notify, "Invalid Key",
     "%File key file is invalid. Key must be rebuilt."},
    {msg::RecordHeld, Level::Notify, "Record not read",
     "A record held by another station was encountered reading from the %File file."},
    {msg::RestrictDelete, Level::Notify, "Referential Integrity Delete Error",
     "This record is referenced from the file %File. This record cannot be deleted while these references exist."},
    {msg::RestrictUpdate, Level::Notify, "Referential Integrity Update Error",
     "This record is referenced from the file %File. Linking field(s) have been restricted from change and have been reset to original values."},
    {msg::AutoNumberFailed, Level::User, "Auto Increment Error",
     "Attempts to automatically number this record have failed.|File: %File|Key: %Key|Error: %ErrorText.|Try Again?"},
    {msg::RetryDelete, Level::User, "Record Delete Error",
     "An error was experienced deleting this record. Do you want to try to delete it again?"},
    {msg::RetryUpdate, Level::User, "Record Update Error",
     "An error was experienced changing this record. Do you want to try to save again?"},
    {msg::SaveChanges, Level::User, "Save Record",
     "Do you want to save the changes to this record?"},
    {msg::BeginningOfFile, Level::User, "Beginning of File Error",
     "The beginning of the file %File was encountered. Do you want to start again from the end of the file?"},
    {msg::EndOfFile, Level::User, "End of File Error",
     "The end of the file %File was encountered. Do you want to start again from the beginning?"},
    {msg::NoUpdateForm, Level::Notify, "Invalid Request",
     "This form cannot be used to update a record"},
    {msg::UsedBeforeOpen, Level::Program, "File Usage Error",
     "Attempt to use file (%File) before it was opened"},
    {msg::ViewOpenError, Level::Notify, "View Open Error",
     "Error: (%ErrorText) attempting to open the current VIEW. Filter and Range Limits ignored."},
    {msg::UnsupportedQbeColumn, Level::Notify, "Unsupported QBE Column",
     "The saved QBE column, %Field is not supported. It will be dropped from the query."},
    {msg::SmtpError, Level::Notify, "SMTP Error",
     "The following SMTP Error occurred: %Message"},
    {msg::NntpError, Level::Notify, "NNTP Error",
     "%Message"},
    {msg::WinsockError, Level::Notify, "Winsock Error",
     "%Message"},
    {msg::ParserQueue, Level::Fatal, "WMF Parser Error",
     "Adding record to queue failed. Parsing %File."},
    {msg::ParserInvalidFile, Level::Fatal, "WMF Parser Error",
     "The File %File is not a valid WMF file."},
    {msg::ParserInvalidControl, Level::Fatal, "WMF Parser Error",
     "Invalid %Field control found. Parsing %File."},
    {msg::ParserMissingId, Level::Fatal, "WMF Parser Error",
     "Cannot find %Field id. Parsing %File."},
    {msg::ReportCommentError, Level::Notify, "Report Writer Error",
     "Poorly Formed Comment String \"%Message\" at Position %Field."},
    {msg::ReportUnknownProperty, Level::Notify, "Report Writer Error",
     "Unknown Property %Message."},
};
// clang-format on

}  // namespace

// Returns a reference to a function-local static filled once by the lambda below; C++ runs that
// initialisation exactly once even with concurrent first callers, and later calls return the same
// vector without rebuilding it.
const std::vector<MessageEntry>& standardMessageEntries()
{
    static const std::vector<MessageEntry> entries = [] {
        std::vector<MessageEntry> out;
        // Row order carries over, so entry i corresponds to kRows[i]; nothing here sorts the rows
        // or checks them for duplicate ids.
        for (const Row& row : kRows) {
            // The level code is narrowed to quint8 for MessageEntry; fromLatin1 maps each byte of
            // the ASCII literals to the same character. The fifth field is left empty for every
            // standard message.
            out.push_back({row.id, static_cast<quint8>(levelCode(row.level)), QString::fromLatin1(row.title),
                           QString::fromLatin1(row.text), QString()});
        }
        // Built as a local and returned, so the static is const and complete before any caller can
        // see it.
        return out;
    }();
    // The reference stays valid for the rest of the program because the vector is never changed
    // after construction.
    return entries;
}

// Packs again on each call; only the entry list is cached.
QByteArray standardMessagesPacked() { return MessageTable::pack(standardMessageEntries()); }

}  // namespace hal
