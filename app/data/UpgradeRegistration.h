#pragma once
// What start-up tells the data upgrade about the diary's tables: each table and alias with its
// prefix, name and structure version, the earlier release's file to take data from, every
// earlier field name (an alias's fields also under its base table's names), and the values
// of OPTIONS fields new to a stored file.
namespace hal::data {
class DataUpgrade;
}

namespace hal::app {

void registerDataUpgrade(data::DataUpgrade& upgrade);

}  // namespace hal::app
