#pragma once
// Where the diary's stored tables live: the data folder, or the database server that
// "[Database] Server=" of the settings file names.
#include "platform/IniFile.h"

namespace hal::data {

// Chooses the record store before any table is opened. False, after telling the user why,
// when the setting names a server that cannot be used as written.
bool chooseRecordStore(const platform::IniFile& settings);

}  // namespace hal::data
