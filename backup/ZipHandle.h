#pragma once
// Ownership of libzip archives: an archive that is not closed explicitly is discarded, so an
// early return never leaves a half-written file behind or a handle open.
#include <memory>
#include <zip.h>

namespace hal::backup {

struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipFileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFileHandle = std::unique_ptr<zip_file_t, ZipFileClose>;

}  // namespace hal::backup
