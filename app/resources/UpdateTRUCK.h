#pragma once
// "Truck Details": one truck of the fleet.
#include "resources/ResourceForm.h"

namespace hal::app {

class UpdateTRUCK : public ResourceForm {
public:
    explicit UpdateTRUCK(DiaryData& data, QWidget* parent = nullptr);
    static const ResourceFormLayout& layout();
    // Runs the request in the global request on the truck in TRUCK's buffer.
    static ui::Response call(DiaryData& data, QWidget* parent) { return ResourceForm::call(data, layout(), parent); }
};

}  // namespace hal::app
