#pragma once
// Level codes. The same small numbers mark a message's severity in the message table and tell
// the caller of a data-layer, error-manager, list or process operation how things went.
namespace hal {

enum class Level : int {
    Benign = 0,   // carry on: nothing went wrong, or the user said Yes
    User = 1,     // a question for the user (as a result: the user answered)
    Program = 2,  // a programming fault; shown and handled like Fatal
    Fatal = 3,    // the program ends after the message
    Cancel = 4,   // the user cancelled (or answered No)
    Notify = 5,   // a failure was reported and the caller survives it
};

inline constexpr int levelCode(Level level) { return static_cast<int>(level); }

}  // namespace hal
