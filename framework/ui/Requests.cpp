/*
 * Each accessor returns a function-local static, made on first use and then shared by every
 * caller.
 */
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

bool& globalBufferPrimed()
{
    static bool primed = false;
    return primed;
}

}  // namespace hal::ui
