#pragma once
// "Select from Drivers": any person not hidden, crew included, for the crew names of a job.
#include "resources/ResourceList.h"

namespace hal::app {

class SelectALIAS_DRIVER : public ResourceList {
public:
    explicit SelectALIAS_DRIVER(DiaryData& data, QWidget* parent = nullptr);
    static const ResourceListLayout& layout();
    // Runs the picker; the chosen name, or an empty text when none was chosen.
    static QString pick(DiaryData& data, QWidget* parent);
};

}  // namespace hal::app
