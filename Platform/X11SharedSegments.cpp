#include "Platform/X11SharedSegments.h"

#include "Platform/X11Connection.h"

#include <xcb/res.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>

namespace X11SharedSegments {

using X11Connection::Reply;

std::vector<uint32_t> owned(uint32_t ownResource)
{
    std::vector<uint32_t> segments;
    xcb_connection_t* c = X11Connection::connection();
    if (!c || ownResource == 0 || !X11Connection::hasExtension("X-Resource"))
        return segments;
    // The server names each resource type by an atom of the type's name.
    const uint32_t type = X11Connection::atom("ShmSeg");
    if (type == 0)
        return segments;
    // Asked for every type: the server answers a request for one type with nothing.
    const xcb_res_resource_id_spec_t every { 0, 0 };
    const Reply<xcb_res_query_resource_bytes_reply_t> reply(xcb_res_query_resource_bytes_reply(
        c, xcb_res_query_resource_bytes(c, ownResource, 1, &every), nullptr));
    if (!reply)
        return segments;
    for (auto sizes = xcb_res_query_resource_bytes_sizes_iterator(reply.get()); sizes.rem > 0;
         xcb_res_resource_size_value_next(&sizes)) {
        const xcb_res_resource_id_spec_t& spec = sizes.data->size.spec;
        if (spec.type == type)
            segments.push_back(spec.resource);
    }
    std::sort(segments.begin(), segments.end());
    return segments;
}

bool writeThroughServer(uint32_t segment, int64_t bytes)
{
    xcb_connection_t* c = X11Connection::connection();
    const uint32_t root = X11Connection::rootWindow();
    if (!c || root == 0 || segment == 0 || bytes <= 0)
        return false;
    const Reply<xcb_get_geometry_reply_t> screen(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr));
    // Whole rows of the screen, four bytes a pixel at this depth, as many as the segment holds:
    // only the pages written count, not which pixels land where.
    if (!screen || screen->depth != 24 || screen->width == 0)
        return false;
    const int64_t row = int64_t(screen->width) * 4;
    const int rows = int(std::min<int64_t>(screen->height, bytes / row));
    if (rows <= 0)
        return false;
    // In bands of about 2 MB, each asked for once the last is done: the server handles one
    // request at a time, and a request of the GUI thread that comes meanwhile then waits for one
    // band, not for the whole buffer.
    const int band = int(std::max<int64_t>(1, (int64_t(2) << 20) / row));
    for (int top = 0; top < rows; top += band) {
        const int height = std::min(band, rows - top);
        const Reply<xcb_shm_get_image_reply_t> image(xcb_shm_get_image_reply(c,
            xcb_shm_get_image(c, root, 0, int16_t(top), screen->width, uint16_t(height), ~0u,
                XCB_IMAGE_FORMAT_Z_PIXMAP, segment, uint32_t(top * row)),
            nullptr));
        if (!image)
            return false;
    }
    return true;
}

} // namespace X11SharedSegments
