#pragma once
// Error codes left by every record-store operation. The codes the rest of the system tests
// have fixed values; 90 carries the database engine's own code and text, 100 our own text.
namespace hal::store {

enum StoreError : int {
    Ok = 0,
    NoFile = 2,         // file not found
    NoPath = 3,         // folder not found
    AccessDenied = 5,   // open refused by another station's open mode, or no permission
    RecordHeld = 32,    // another station or thread holds the record
    NoRecord = 33,      // end of file, or no current record
    NotFound = 35,      // fetch by key found nothing
    NotOpen = 37,       // the table is not open
    DuplicateKey = 40,  // a unique key already has this value
    BadKey = 46,        // a key is damaged
    BadLayout = 47,     // the stored layout differs from the description
    AlreadyOpen = 52,   // treated as success by callers
    Unsupported = 80,   // the operation does not apply to this kind of table
    RecordChanged = 89, // another station changed or deleted the record since it was read
    EngineError = 90,   // the engine's own error; its code and text are kept
    StoreFailure = 100, // a store-specific failure; its text is kept
};

}  // namespace hal::store
