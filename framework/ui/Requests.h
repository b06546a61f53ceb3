#pragma once
// Request and response codes, and the two program-wide globals through which a caller hands a
// request to the window it opens and reads back the outcome.
#include <QtGlobal>

namespace hal::ui {

enum class Request : quint8 { None = 0, Insert = 1, Change = 2, Delete = 3, Select = 4, Print = 5, View = 6 };
enum class Response : quint8 { None = 0, Completed = 1, Cancelled = 2 };

// Main thread only, like the windows that use them.
Request& globalRequest();
Response& globalResponse();
// Set by a caller that has put values into the record buffer for an insert request (a list's
// range values): the form primes the record without clearing them. The form clears it.
bool& globalBufferPrimed();

}  // namespace hal::ui
