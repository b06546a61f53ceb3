#pragma once
// "Crew/Driver Details": one person of the staff, driver or crew.
#include "resources/ResourceForm.h"

namespace hal::app {

class UpdateDRIVER : public ResourceForm {
public:
    explicit UpdateDRIVER(DiaryData& data, QWidget* parent = nullptr);
    static const ResourceFormLayout& layout();
    // Runs the request in the global request on the person in DRIVER's buffer.
    static ui::Response call(DiaryData& data, QWidget* parent) { return ResourceForm::call(data, layout(), parent); }
};

}  // namespace hal::app
