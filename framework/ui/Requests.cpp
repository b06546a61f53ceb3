#include "ui/Requests.h"

namespace hal::ui {

Request& globalRequest()
{
    static Request request = Request::None;
    return request;
}

Response& globalResponse()
{
    static Response response = Response::None;
    return response;
}

}  // namespace hal::ui
