#pragma once
// "Absences": every absence of every person, its form opened from New, Open, View and Delete.
#include "resources/ResourceList.h"

namespace hal::app {

class BrowseABSENCE : public ResourceList {
public:
    explicit BrowseABSENCE(DiaryData& data, QWidget* parent = nullptr);
    static const ResourceListLayout& layout();
    // Opens the list (its rights permitting) and returns its response.
    static ui::Response call(DiaryData& data, QWidget* parent);
};

}  // namespace hal::app
