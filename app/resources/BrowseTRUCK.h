#pragma once
// "Trucks": the fleet, its forms opened from New, Open, View and Delete.
#include "resources/ResourceList.h"

namespace hal::app {

class BrowseTRUCK : public ResourceList {
public:
    explicit BrowseTRUCK(DiaryData& data, QWidget* parent = nullptr);
    static const ResourceListLayout& layout();
    // Opens the list (its rights permitting) and returns its response.
    static ui::Response call(DiaryData& data, QWidget* parent);
};

}  // namespace hal::app
